// Parses arbitrary text as "Mixer" elements and reads each into a fresh mixer
// manager, asks it the usual questions, and checks that what it writes reads
// back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/CFabricateSec.h"
#include "document/CXmlTree.h"
#include "document/mixerMngr.h"

namespace {

// Reads each "Mixer" element into a manager, writes it, reads that text into a second manager and
// demands identical text. Only then is the second manager queried and recalculated, so nothing
// those calls change can disturb the comparison.
std::string writeText(const tess::mixerMngr& m)
{
    tess::tXmlLines lines;
    if (m.writeXml(lines) != tess::kOk)
        std::abort();
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

void exercise(tess::mixerMngr& m)
{
    tess::CSetupData out(true);
    m.buildSmfSetup(out);
    m.buildSectionSetup(out, m.getSetup(), 1);
    // MIDI has 16 channels, so 16 itself is tried as an out-of-range one; the block loop below
    // likewise runs one past a byte's 255.
    for (uint32_t ch = 0; ch < 17; ++ch) {
        for (uint8_t cc : std::initializer_list<uint8_t>{0, 7, 10, 91, 94}) {
            uint8_t kind = 0;
            uint32_t value = 0;
            // The limit holds only for kinds 2 and up: kind 2 with value 128 aborts, kind 1 with
            // value 200 passes.
            if (m.getSmfOverride(ch, 0xB0, cc, true, kind, value) && value > 127 && kind >= 2)
                std::abort(); // never a data byte above 127
        }
    }
    const tess::chConv& c = m.getChConv();
    for (uint32_t b = 0; b < 257; ++b) {
        c.isInsPartUniquelyAssigned(b);
        c.getInsSource(b);
    }
    for (uint32_t ch = 0; ch < 17; ++ch) {
        uint8_t part = 0;
        c.getUniquePartAssgn(ch, part);
        std::vector<int32_t> blocks;
        c.getInsBlocksOfCh(ch, blocks);
    }
    for (uint32_t k = 0; k < 22; ++k) {
        for (uint32_t p = 0; p < 9; ++p)
            m.getStyleMixer().getSectionVolume(k, p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tess::CXmlTree tree;
    discard(tree.parse(std::string(reinterpret_cast<const char*>(data), size)), "fuzz");
    for (const tess::CXmlNode& node : tree.nodes) {
        tess::CFabricateSec secs;
        // The manager is given the address of the section list, so the list is declared first and
        // destroyed last.
        tess::mixerMngr m(&secs);
        discard(m.reset(), "fuzz");
        if (m.readXml(node.children) != tess::kOk)
            continue;
        const std::string first = writeText(m);
        tess::CXmlTree again;
        if (again.parse(first) != tess::kOk || again.nodes.size() != 1)
            std::abort();
        // A separate section list keeps anything the first read left behind from helping the
        // second.
        tess::CFabricateSec secs2;
        tess::mixerMngr back(&secs2);
        discard(back.reset(), "fuzz");
        if (back.readXml(again.nodes.front().children) != tess::kOk)
            std::abort();
        if (writeText(back) != first)
            std::abort();
        exercise(back);
        back.recalcStyleMixerKeepRatio();
    }
    return 0;
}
