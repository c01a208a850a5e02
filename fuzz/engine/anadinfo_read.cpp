// Reads arbitrary text as "anadInfo" elements. What a record reads must
// write, read back and write the same text again; the sections read are then
// built into "CASM" sections by every builder, which must not fail or crash
// whatever the parts and channel-table codes say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/CXmlTree.h"
#include "engine/CasmCombiner.h"
#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "engine/CasmSectionBuilders.h"
#include "engine/analysis/CAnadInfo.h"

namespace {

std::string written(const tess::CAnadInfo& a)
{
    tess::tXmlLines lines;
    if (a.writeXml(lines) != tess::kOk)
        std::abort();
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

void buildAll(const tess::CFabricateSec& sections)
{
    for (int32_t selector : {0, 1, 2}) {
        auto combiner = tess::CasmCombiner::create(selector);
        auto* builder = dynamic_cast<tess::CasmCombinerV2_0ForV2_0*>(combiner.get());
        std::vector<tess::CSection*> list;
        if (builder->createSections(sections, list) != tess::kOk)
            std::abort();
        discard(tess::CSection::deleteEntries(list), "fuzz");
    }
    std::vector<tess::CSection*> list;
    if (tess::createCasmSections(sections, list) != tess::kOk)
        std::abort();
    std::vector<tess::CSection*> byReference;
    // Without a reference only "StyOriginated" channels may fail.
    discard(tess::createCasmSectionsByReference(list, sections, byReference), "fuzz");
    discard(tess::CSection::deleteEntries(byReference), "fuzz");
    discard(tess::CSection::deleteEntries(list), "fuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    for (const tess::CXmlNode& node : tree.nodes) {
        if (node.name != "anadInfo")
            continue;
        tess::CAnadInfo first;
        if (first.readFabSecXml(node.children) != tess::kOk)
            continue;
        const std::string once = written(first);
        tess::CXmlTree again;
        if (again.parse(once) != tess::kOk || again.nodes.size() != 1)
            std::abort();
        tess::CAnadInfo second;
        if (second.readFabSecXml(again.nodes.front().children) != tess::kOk || written(second) != once)
            std::abort();
        buildAll(first.fabriSec);
    }
    return 0;
}
