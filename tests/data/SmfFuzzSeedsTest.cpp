// Small songs that seed the fuzzing of the reader. Each must read without
// error and write back; with TESS_WRITE_FUZZ_SEEDS=<folder> in the environment
// they are also written there (the kept seeds are fuzz/corpus/smf_read/seed_*).
#include "model/CSmf.h"
#include "support/FuzzSeeds.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// A seed is a name, the file's bytes and the code that reading them must return.
std::vector<FuzzSeed> seeds()
{
    // The first argument of each call is a delta time, so this track ends at tick 750 (240 + 3 x
    // 10 + 480). running() supplies data bytes without a status byte: {64, 100} after a note-on is
    // a second note-on, and velocity 0 turns a note-on into a note-off.
    const TrackBuilder notes = TrackBuilder()
                                   .program(0, 0, 5)
                                   .noteOn(0, 0, 60, 100)
                                   .running(0, {64, 100})
                                   .noteOn(240, 0, 60, 0)
                                   .running(0, {64, 0})
                                   .control(0, 0, 64, 127)
                                   .channel(10, 0xE0, 0, 64)
                                   .channel(10, 0xD0, 30)
                                   .channel(10, 0xA0, 60, 10)
                                   .endOfTrack(480);
    // In meta 0x58 the denominator is a power of two, so {4, 2, 24, 8} means 4/4; in 0x59 the byte
    // 0xFE is -2, two flats.
    const TrackBuilder conductor = TrackBuilder()
                                       .text(0, 0x03, "Song")
                                       .tempo(0, 500000)
                                       .meta(0, 0x58, {4, 2, 24, 8})
                                       .meta(0, 0x59, {0xFE, 0})
                                       .sysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                                       .sysEx(0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
                                       .text(960, 0x06, "Main A")
                                       .meta(0, 0x7F, {0x43, 0x7B, 0x01, 0x31, 0x00, 0x31, 0x00})
                                       .endOfTrack(960);
    // The third argument of chunk() states a length other than the real one: notes.body() is far
    // shorter than 200 bytes, hence the error code of truncated_track. The two deltas of
    // long_delta are the largest that four bytes can hold; their sum, 0x1FFFFFFE, still fits in 32
    // bits.
    return {
        {"format0", SmfBuilder().header(0, 1, 480).track(notes).bytes(), kOk},
        {"format1", SmfBuilder().header(1, 2, 96).track(conductor).track(notes).bytes(), kOk},
        {"raw_chunks",
         SmfBuilder().header(1, 1, 480).track(notes).chunk("CASM", {'C', 'S', 'E', 'G', 0, 0, 0, 0}).chunk("abcd", {1})
             .bytes(),
         kOk},
        {"escape_sysex", SmfBuilder().header(0, 1, 1920).track(TrackBuilder().sysEx(0, {0xF0, 0x43}, 0xF7).sysEx(5, {0xF7}, 0xF7).endOfTrack()).bytes(), kOk},
        {"mid_eot", SmfBuilder().header(0, 1, 24).track(TrackBuilder().noteOn(0, 9, 36, 1).endOfTrack(0).noteOff(100, 9, 36)).bytes(), kOk},
        {"long_delta", SmfBuilder().header(0, 1, 480).track(TrackBuilder().noteOn(0x0FFFFFFF, 1, 1, 1).noteOn(0x0FFFFFFF, 1, 1, 0)).bytes(), kOk},
        {"empty_track", SmfBuilder().header(1, 2, 480).chunk("MTrk", {}).track(TrackBuilder().endOfTrack()).bytes(), kOk},
        {"truncated_track", SmfBuilder().header(0, 1, 480).chunk("MTrk", notes.body(), 200).bytes(), 0x80023572},
    };
}

TEST(SmfFuzzSeeds, ReadAndWriteBack)
{
    // Both names repeat entries of seeds(), so a seed renamed there must be renamed here.
    expectSeedsReadAndWriteBack<CSmf>(seeds(), {"escape_sysex", "empty_track"});
}

} // namespace
} // namespace tess::test
