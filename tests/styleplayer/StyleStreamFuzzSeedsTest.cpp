// Small styles that seed the fuzzing of the streaming loader (byte 0 of a
// seed chooses the piece sizes). With TESS_WRITE_FUZZ_SEEDS=<folder> they
// are written there (the kept ones are fuzz/corpus/style_stream_load/seed_*).
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tess {
namespace {

using namespace tess::test;

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The seeds share one head and differ in the chunk added to it, so each leads the loader into
// another reader. Each must load by itself before it is written out.
TEST(StyleStreamFuzzSeeds, SeedsLoad)
{
    const uint8_t range[6] = {0, 2, 7, 0, 127, 1};
    TrackBuilder main;
    main.text(0, 0x06, "SFF2")
        .meta(0, 0x58, {3, 2, 24, 8})
        .program(0, 2, 5)
        .sysEx(0, {0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x10, 0xF7})
        .text(0, 0x06, "Main A")
        .noteOn(10, 8, 40, 100)
        .running(200, {40, 0})
        .text(300, 0x06, "Fill In AA")
        .noteOn(0, 9, 36, 64)
        .endOfTrack(100);
    const Bytes head = SmfBuilder().header(0, 1, 480).track(main).bytes();
    TrackBuilder inner;
    // Main B is missing from the head, so the "rsec" and "rtrk" seeds bring in a section of their
    // own. Its note is on channel 10, the source named in tr09-tr10.
    inner.text(0, 0x06, "Main B").noteOn(0, 10, 40, 100).noteOff(480, 10, 40).endOfTrack(0);
    struct Seed {
        const char* name;
        Bytes bytes;
    };
    const Seed seeds[] = {
        {"plain", cat(head, chunk("CASM", cseg("Main A,Fill In AA", {ctb2(10, 10, range)})))},
        {"rsec", cat(head, chunk("Rsec", cat(chunk("Sdec", text("Main B")), chunk("MTrk", inner.body()))))},
        {"rtrk", cat(head, chunk("Rtrk", cat(chunk("Tdec", text("Main B;tr09-tr10,")), chunk("MTrk", inner.body()))))},
        {"ghst", cat(head, chunk("Ghst", text("S/Pop.STY/Main C/tr09.GST")))},
        {"rvce", cat(head, chunk("Rvce", chunk("MTrk", TrackBuilder().program(0, 3, 7).endOfTrack().body())))},
    };
    // Null when the variable is unset, and then the test only loads the seeds. The folder must
    // exist already, since opening a file does not create it.
    const char* dir = std::getenv("TESS_WRITE_FUZZ_SEEDS");
    for (const Seed& s : seeds) {
        WorkArea area;
        EXPECT_EQ(loadStyle(area, s.bytes), kAccLoadOk) << s.name;
        if (dir) {
            // The selector byte goes into the file only; the load above gets the bare style.
            const Bytes withSelector = cat({0x17}, s.bytes);
            // Binary mode keeps byte 0x0A from being widened to a line-end pair on Windows.
            std::ofstream file(std::string(dir) + "/seed_" + s.name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(withSelector.data()), std::streamsize(withSelector.size()));
        }
    }
}

} // namespace
} // namespace tess
