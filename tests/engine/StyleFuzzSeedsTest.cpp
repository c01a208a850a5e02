// Small styles that seed the fuzzing of the style reader. Each reads with its
// code and writes back; with TESS_WRITE_FUZZ_SEEDS=<folder> in the environment
// they are also written there (the kept seeds are fuzz/corpus/style_read/seed_*).
#include "CasmFixtures.h"
#include "engine/CSmfStyle.h"
#include "support/FuzzSeeds.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

std::vector<FuzzSeed> seeds()
{
    const TrackBuilder track = TrackBuilder()
                                   .text(0, 0x06, "SFF2")
                                   .sysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                                   .text(1920, 0x06, "Main A")
                                   .noteOn(0, 8, 36, 100)
                                   .running(240, {36, 0})
                                   .endOfTrack(1680);
    const Bytes head = SmfBuilder().header(0, 1, 480).track(track).bytes();
    const Bytes seg = cat(cat(chunk("Sdec", textBytes("Main A,Main B")), chunk("Ctab", ctabBody(8))),
                          cat(chunk("Ctb2", ctb2Body(9, {1, 0x12, 0x34, 1, 2, 3, 4})), chunk("Cntt", {9, 1})));
    return {
        {"style", cat(head, chunk("CASM", cat(chunk("CSEG", seg), chunk("CSEG", chunk("Sdec", textBytes("A,,B,")))))),
         kOk},
        {"raw_chunk", cat(cat(head, chunk("CASM", chunk("CSEG", chunk("Sdec", textBytes("Intro A"))))),
                          chunk("OTSc", {1, 2})),
         kOk},
        {"short_ctab", cat(head, chunk("CASM", chunk("CSEG", SmfBuilder().chunk("Ctab", ctabBody(8), 12).bytes()))),
         nest(nest(nest(nest(nest(0x80000026, 6), 8), 7), 7), 2)},
    };
}

TEST(StyleFuzzSeeds, ReadAndWriteBack)
{
    expectSeedsReadAndWriteBack<CSmfStyle>(seeds());
}

} // namespace
} // namespace tess::test
