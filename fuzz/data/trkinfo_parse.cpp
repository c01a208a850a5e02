// Parses arbitrary text as "trkInfo" elements and reads each into a fresh
// track record. What a record writes must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/CTrkInfo.h"
#include "document/CXmlTree.h"

namespace {

std::string writeText(const tess::CTrkInfo& t, int32_t index)
{
    tess::tXmlLines lines;
    discard(t.writeXml(index, lines), "fuzz");
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    for (const tess::CXmlNode& node : tree.nodes) {
        tess::CTrkInfo t;
        int32_t index = -1;
        if (t.readXml(node, index) != tess::kOk)
            continue;
        const std::string first = writeText(t, index);
        tess::CXmlTree again;
        if (again.parse(first) != tess::kOk || again.nodes.size() != 1)
            std::abort();
        tess::CTrkInfo back;
        int32_t index2 = -1;
        if (back.readXml(again.nodes.front(), index2) != tess::kOk || index2 != index)
            std::abort();
        if (writeText(back, index2) != first)
            std::abort();
        tess::CTrkInfo copy;
        copy = back;
        copy.reset();
    }
    return 0;
}
