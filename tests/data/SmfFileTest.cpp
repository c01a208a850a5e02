// Whole files: reading into the song image and writing back.
#include "model/CSmf.h"
#include "support/SmfBuilder.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Times are deltas, and both tracks add up to 1920: 960 + 960 in the first, 240 + 240 + 1440 in
// the second. Running status is used where a status repeats, and the note after the SysEx spells
// its status out again, because SysEx cancels running status. The byte-for-byte comparison depends
// on these choices matching the writer's.
Bytes twoTrackSong()
{
    return SmfBuilder()
        .header(1, 2, 480)
        .track(TrackBuilder()
                   .text(0, 0x03, "Tempo")
                   .tempo(0, 500000)
                   .meta(0, 0x58, {4, 2, 24, 8})
                   .sysEx(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                   .text(960, 0x06, "Main A")
                   .endOfTrack(960))
        .track(TrackBuilder()
                   .program(0, 1, 33)
                   .control(0, 1, 7, 100)
                   .running(0, {10, 64})
                   .noteOn(0, 1, 40, 90)
                   .running(240, {40, 0})
                   .running(0, {43, 90})
                   .sysEx(0, {0x43, 0x10, 0x4C, 0x08, 0x01, 0x01, 0x00, 0xF7})
                   .noteOn(240, 1, 43, 0)
                   .channel(0, 0xE1, 0x00, 0x40)
                   .endOfTrack(1440))
        .bytes();
}

TEST(SmfFile, FormatOneSongWritesBackByteIdentical)
{
    const Bytes in = twoTrackSong();
    CSmf smf;
    ASSERT_EQ(smf.readFromBytes(in), kOk);
    EXPECT_EQ(smf.getHead().getFormat(), 1);
    EXPECT_EQ(smf.getHead().getTrackCount(), 2);
    EXPECT_EQ(smf.getHead().getDivision(), 480);
    ASSERT_EQ(smf.getTrackCount(), 2u);
    // The track image holds absolute ticks, so the final deltas of 960 and 1440 both read back as
    // 1920.
    EXPECT_EQ(dump(*smf.getTrack(0)).back(), eot(1920));
    EXPECT_EQ(dump(*smf.getTrack(1)).back(), eot(1920));
    EXPECT_EQ(smf.getTrack(2), nullptr);

    Bytes out;
    ASSERT_EQ(smf.writeToBytes(out), kOk);
    EXPECT_EQ(out, in);
}

TEST(SmfFile, UnknownChunksAreKeptRawAndNotWritten)
{
    const Bytes song = twoTrackSong();
    const Bytes in = SmfBuilder().raw(song).chunk("XYZW", {1, 2, 3, 4}).chunk("CASM", {9}).bytes();
    CSmf smf;
    ASSERT_EQ(smf.readFromBytes(in), kOk);
    // Raw chunks keep their ID and big-endian length along with the body: 12 bytes for the first
    // and 9 for the second. The second read appends another 21, which makes the 42 checked below.
    EXPECT_EQ(smf.getRawChunks(), (Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 4, 1, 2, 3, 4, 'C', 'A', 'S', 'M', 0, 0, 0, 1, 9}));
    Bytes out;
    ASSERT_EQ(smf.writeToBytes(out), kOk);
    EXPECT_EQ(out, song);

    // Reading again adds to what is held; clear() starts afresh.
    ASSERT_EQ(smf.readFromBytes(in), kOk);
    EXPECT_EQ(smf.getRawChunks().size(), 42u);
    EXPECT_EQ(smf.clear(), tess::kOk);
    EXPECT_TRUE(smf.getRawChunks().empty());
    EXPECT_EQ(smf.getHead().getDivision(), 480);
    EXPECT_EQ(smf.getTrackCount(), 0u);
}

// A style image whose section objects cannot be deleted.
class FailingSections : public CSmf {
public:
    // `clear()` has to reach this override through the virtual call for its failure to show.
    Result clearSections() override { return 0x80000007; }
};

TEST(SmfFile, ClearReportsFailingSectionsAfterResetting)
{
    FailingSections smf;
    EXPECT_EQ(smf.setHead(CHead(1, 2, 96)), tess::kOk);
    EXPECT_EQ(smf.push(new CTrk), tess::kOk);
    // The caller sees `clear()`'s own code, not the 0x80000007 returned by the override. The
    // failure does not cut the reset short: the track is gone and the header is back to 0, 0, 480.
    EXPECT_EQ(smf.clear(), 0x80000075u);
    EXPECT_EQ(smf.getTrackCount(), 0u);
    EXPECT_EQ(smf.getHead().getFormat(), 0);
    EXPECT_EQ(smf.getHead().getTrackCount(), 0);
    EXPECT_EQ(smf.getHead().getDivision(), 480);
    EXPECT_EQ(CSmf().clear(), kOk);
}

TEST(SmfFile, StoreRawChunkCodes)
{
    struct Case {
        const char* name;
        Bytes data;
        Result code;
        uint32_t pos;
        Bytes raw;
    };
    // On success the stored bytes include the ID in front of the start position. A missing length
    // leaves the position at 4; a body that does not fit leaves it at 8, past the length, with
    // nothing stored. In the last case 8 + 0xFFFFFFFC wraps to 4 in 32 bits, which would seem to
    // fit into 9 bytes, so the bound must not be tested with a wrapping sum.
    const Case cases[] = {
        {"whole chunk", {'a', 'b', 'c', 'd', 0, 0, 0, 2, 7, 8, 9}, kOk, 10, {'a', 'b', 'c', 'd', 0, 0, 0, 2, 7, 8}},
        {"empty body", {'a', 'b', 'c', 'd', 0, 0, 0, 0}, kOk, 8, {'a', 'b', 'c', 'd', 0, 0, 0, 0}},
        {"no length", {'a', 'b', 'c', 'd', 0, 0}, 0x80000022, 4, {}},
        {"body past the end", {'a', 'b', 'c', 'd', 0, 0, 0, 3, 7, 8}, 0x80000004, 8, {}},
        {"length near 2^32", {'a', 'b', 'c', 'd', 0xFF, 0xFF, 0xFF, 0xFC, 7}, 0x80000004, 8, {}},
    };
    for (const auto& c : cases) {
        CSmf smf;
        // Reading starts behind the four ID bytes, as if the caller had already looked at them.
        uint32_t pos = 4;
        EXPECT_EQ(smf.storeRawChunk(c.data.data(), uint32_t(c.data.size()), &pos), c.code) << c.name;
        EXPECT_EQ(pos, c.pos) << c.name;
        EXPECT_EQ(smf.getRawChunks(), c.raw) << c.name;
    }
}

TEST(SmfFile, HeaderIsWrittenAsStored)
{
    CSmf smf;
    // The header claims 2 tracks while 3 are pushed. The writer emits the stored count and still
    // writes all three tracks.
    EXPECT_EQ(smf.setHead(CHead(1, 2, 96)), tess::kOk);
    for (int i = 0; i < 3; ++i) {
        auto* trk = new CTrk;
        EXPECT_EQ(trk->setEndOfTrack(), tess::kOk);
        EXPECT_EQ(smf.push(trk), tess::kOk);
    }
    Bytes out;
    ASSERT_EQ(smf.writeToBytes(out), kOk);
    const Bytes expected = SmfBuilder()
                               .header(1, 2, 96)
                               .track(TrackBuilder().endOfTrack())
                               .track(TrackBuilder().endOfTrack())
                               .track(TrackBuilder().endOfTrack())
                               .bytes();
    EXPECT_EQ(out, expected);
}

TEST(SmfFile, WritingFailsWholeOrNotAtAll)
{
    CSmf empty;
    // Old content shows that a failed write empties the buffer instead of leaving it untouched.
    Bytes out = {1, 2, 3};
    EXPECT_EQ(empty.writeToBytes(out), 0x80000014u) << "no tracks";
    EXPECT_TRUE(out.empty());

    CSmf unordered;
    // A valid track comes first, so its bytes would be left in the buffer if the failure in the
    // second track did not discard them.
    auto* good = new CTrk;
    EXPECT_EQ(good->setEndOfTrack(), tess::kOk);
    EXPECT_EQ(unordered.push(good), tess::kOk);
    auto* bad = new CTrk;
    // Appending accepts times that run backwards, 10 and then 5. The order is checked when
    // writing, where the delta would be negative.
    EXPECT_EQ(bad->appendEvent(newEvent(10, 0x90, 0, 60, 1)), tess::kOk);
    EXPECT_EQ(bad->appendEvent(newEvent(5, 0x80, 0, 60, 0)), tess::kOk);
    EXPECT_EQ(unordered.push(bad), tess::kOk);
    EXPECT_EQ(unordered.writeToBytes(out), 0x80003424u);
    EXPECT_TRUE(out.empty());

    CSmf badChannel;
    auto* trk = new CTrk;
    EXPECT_EQ(trk->appendEvent(newEvent(0, 0x80, 0x20, 60, 0)), tess::kOk); // 0x80 | 0x20 would write A0
    EXPECT_EQ(badChannel.push(trk), tess::kOk);
    EXPECT_NE(badChannel.writeToBytes(out), kOk);
    EXPECT_TRUE(out.empty());
}

TEST(SmfFile, EventWriterRunningStatus)
{
    struct Case {
        const char* name;
        std::vector<CEvnt*> events;
        bool running;
        Bytes bytes;
    };
    // C++ has no zero-length arrays, so one unused byte provides a valid pointer for a SysEx of
    // length 0, which is written as F0 00.
    const uint8_t empty[] = {0};
    auto sysEx = [&](uint32_t t) {
        auto* e = newEvent(t, 0xF0);
        EXPECT_EQ(e->setData(empty, 0), tess::kOk);
        return e;
    };
    // A repeated status byte is dropped only if the flag is on and no SysEx or meta event came
    // between. In the last case C3 is therefore written again after the meta event, and D3 appears
    // because the status itself changes.
    std::vector<Case> cases;
    cases.push_back({"two note-ons on channel 3",
                     {newEvent(0, 0x90, 3, 60, 100), newEvent(10, 0x90, 3, 62, 100)},
                     true,
                     {0x00, 0x93, 60, 100, 10, 62, 100}});
    cases.push_back({"flag off",
                     {newEvent(0, 0x90, 3, 60, 100), newEvent(10, 0x90, 3, 62, 100)},
                     false,
                     {0x00, 0x93, 60, 100, 10, 0x93, 62, 100}});
    cases.push_back({"sysex between",
                     {newEvent(0, 0x90, 3, 60, 100), sysEx(0), newEvent(10, 0x90, 3, 62, 0)},
                     true,
                     {0x00, 0x93, 60, 100, 0x00, 0xF0, 0x00, 10, 0x93, 62, 0}});
    cases.push_back({"meta between",
                     {newEvent(0, 0xC0, 3, 5), newMeta(0, 0x01), newEvent(0, 0xC0, 3, 6), newEvent(0, 0xD0, 3, 7)},
                     true,
                     {0x00, 0xC3, 5, 0x00, 0xFF, 0x01, 0x00, 0x00, 0xC3, 6, 0x00, 0xD3, 7}});
    for (auto& c : cases) {
        CTrk trk;
        for (CEvnt* e : c.events)
            EXPECT_EQ(trk.appendEvent(e), tess::kOk);
        Bytes out;
        // The expected bytes begin with the first delta time: this call writes events without a
        // track chunk header.
        EXPECT_EQ(CChunkBase::writeTrackEvents(out, &trk, c.running), kOk) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
    Bytes out;
    // Zero means that no status is running yet.
    uint8_t last = 0;
    CEvnt odd;
    // F1 is neither a channel message nor the F0 or FF used above, and the event writer refuses it
    // with an error.
    EXPECT_EQ(odd.setStatus(0xF1), tess::kOk);
    EXPECT_EQ(CChunkBase::writeEvent(out, &last, 0, &odd, true), 0x80000009u);
}

} // namespace
} // namespace tess::test
