// Parses arbitrary text as "fabSec", "secInfo", "smfInfo" and
// "variConvertInfo" elements and reads each into a fresh record. What a
// record writes must read back and write the same text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/CVariConvert.h"
#include "document/CXmlTree.h"

namespace {

// Checks that records survive a write and a second read. The entry point picks a round trip by the
// name of each top-level node; input a record refuses is dropped quietly, but once a first read
// succeeds, any later refusal or difference aborts. The helpers join written lines into one string
// and parse it back as a single element.
std::string text(const tess::tXmlLines& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

// The returned reference points into the caller's tree, so that tree must outlive its use.
const tess::CXmlNode& parsedOne(tess::CXmlTree& tree, const std::string& s)
{
    if (tree.parse(s) != tess::kOk || tree.nodes.size() != 1)
        std::abort();
    return tree.nodes.front();
}

template <typename Record>
std::string writeText(const Record& r)
{
    tess::tXmlLines lines;
    if (r.writeXml(lines) != tess::kOk)
        std::abort();
    return text(lines);
}

// Compares the two written texts, not the input with the output, so a record may normalise what it
// reads: only its own text has to be stable.
template <typename Record>
void roundTrip(const tess::CXmlNode& node)
{
    Record first;
    if (first.readXml(node.children) != tess::kOk)
        return;
    const std::string once = writeText(first);
    tess::CXmlTree tree;
    Record second;
    if (second.readXml(parsedOne(tree, once).children) != tess::kOk)
        std::abort();
    if (writeText(second) != once)
        std::abort();
}

// The section index travels in the element itself, so the whole node is passed, not just its
// children. Starting at -1 lets an index that was never set be told from a real one, and the index
// must survive the trip too.
void roundTripSection(const tess::CXmlNode& node)
{
    tess::CSecInfo first;
    int32_t index = -1;
    if (first.readXml(node, index) != tess::kOk || index < 0)
        return;
    tess::tXmlLines lines;
    discard(first.writeXml(index, lines), "fuzz");
    const std::string once = text(lines);
    tess::CXmlTree tree;
    tess::CSecInfo second;
    int32_t index2 = -1;
    if (second.readXml(parsedOne(tree, once), index2) != tess::kOk || index2 != index)
        std::abort();
    lines.clear();
    discard(second.writeXml(index2, lines), "fuzz");
    if (text(lines) != once)
        std::abort();
}

void roundTripPairs(const tess::CXmlNode& node)
{
    std::vector<tess::tVariPair> pairs;
    if (tess::readVariConvertInfo(pairs, node) != tess::kOk)
        return;
    tess::tXmlLines lines;
    discard(tess::writeVariConvertInfo(pairs, lines), "fuzz");
    tess::CXmlTree tree;
    std::vector<tess::tVariPair> back;
    if (tess::readVariConvertInfo(back, parsedOne(tree, text(lines))) != tess::kOk || back != pairs)
        std::abort();
    // Arbitrary pairs are applied to a list holding a single section, so pairs with no counterpart
    // there are exercised as well.
    tess::CFabricateSec sections;
    tess::CSecInfo s;
    s.name = "Main A";
    sections.addSecInfo(s);
    tess::applyVariConvertInfo(pairs, sections);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    // The parse result is ignored on purpose: whatever nodes the tree holds afterwards are still
    // tried.
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    for (const tess::CXmlNode& node : tree.nodes) {
        if (node.name == "fabSec")
            roundTrip<tess::CFabricateSec>(node);
        else if (node.name == "smfInfo")
            roundTrip<tess::CInfoSmf>(node);
        else if (node.name == "secInfo")
            roundTripSection(node);
        else if (node.name == "variConvertInfo")
            roundTripPairs(node);
    }
    return 0;
}
