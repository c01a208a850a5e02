// Reading malformed files: every case returns its code, keeps what came
// before the fault and never reads past the data.
#include "model/CSmf.h"
#include "support/SmfBuilder.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

const Bytes kHeader = SmfBuilder().header(0, 1, 480).bytes();

// Puts a valid header in front, so that the result of a case depends on the chunks in rest alone.
Bytes withHeader(const SmfBuilder& rest)
{
    Bytes b = kHeader;
    b.insert(b.end(), rest.bytes().begin(), rest.bytes().end());
    return b;
}

TEST(SmfReadBadInput, CasesByTable)
{
    const TrackBuilder oneNote = TrackBuilder().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).endOfTrack();
    // Events are compared by absolute time: the deltas 0, 480 and 0 above become 0, 480 and 480.
    const std::vector<Ev> oneNoteEvents = {note(0, 0x90, 0, 60, 100), note(480, 0x80, 0, 60, 0), eot(480)};
    // tracks counts what the image holds after the read, failed or not; lastTrack is the dump of
    // the last of them and is not looked at when tracks is 0.
    struct Case {
        const char* name;
        Bytes file;
        Result code;
        size_t tracks;
        std::vector<Ev> lastTrack;
    };
    // Leftover bytes or a bad raw chunk after the last track still give kOk, while a fault inside
    // a track gives an error and keeps that track. A track that breaks off between events is
    // closed at the time reached: the second track of the last case ends at 7. In the wrap case
    // 'M' (77) is taken as the first delta time, so the track ends at tick 77.
    const std::vector<Case> cases = {
        {"empty", {}, 0x80000001, 0, {}},
        {"MThd of length 7", SmfBuilder().chunk("MThd", {0, 0, 0, 1, 1, 0xE0, 0}).bytes(), 0x80000362, 0, {}},
        {"MThd body cut short", SmfBuilder().chunk("MThd", {0, 0, 0, 1}, 6).bytes(), 0x80000362, 0, {}},
        {"trailing bytes shorter than a chunk header", withHeader(SmfBuilder().track(oneNote).raw({'M', 'T', 'r'})),
         kOk, 1, oneNoteEvents},
        {"unknown ID without a length", withHeader(SmfBuilder().track(oneNote).raw({'a', 'b', 'c', 'd', 0, 0})), kOk,
         1, oneNoteEvents},
        {"raw chunk longer than the data", withHeader(SmfBuilder().track(oneNote).chunk("CASM", {1, 2}, 3)), kOk, 1,
         oneNoteEvents},
        {"raw chunk length near 2^32",
         withHeader(SmfBuilder().chunk("XXXX", {1, 2}, 0xFFFFFFFF).track(oneNote)), kOk, 0, {}},
        {"MTrk longer than the data", withHeader(SmfBuilder().chunk("MTrk", oneNote.body(), 100)), 0x80023572, 1,
         oneNoteEvents},
        // Position + length would wrap to before the body: the body must be
        // parsed as events (here failing on 'T', a data byte without status),
        // not skipped and then read as chunks.
        {"MTrk length near 2^32",
         withHeader(SmfBuilder().chunk("MTrk", SmfBuilder().track(oneNote).bytes(), 0xFFFFFFF8)), 0x8000a572, 1,
         {eot('M')}},
        {"MTrk without a length", withHeader(SmfBuilder().raw({'M', 'T', 'r', 'k', 0, 0})), 0x80002472, 1, {}},
        {"track starting with a data byte", withHeader(SmfBuilder().track(TrackBuilder().raw({0x00, 0x3C, 0x64}))),
         0x8000a572, 1, {eot(0)}},
        {"second track fails, first kept",
         withHeader(SmfBuilder().track(oneNote).track(TrackBuilder().noteOn(7, 0, 1, 1).raw({0x00, 0x92, 0x3C}))),
         0x80027572, 2, {note(7, 0x90, 0, 1, 1), eot(7)}},
    };
    for (const auto& c : cases) {
        CSmf smf;
        EXPECT_EQ(smf.readFromBytes(c.file), c.code) << c.name;
        EXPECT_EQ(smf.getTrackCount(), c.tracks) << c.name;
        // The second condition keeps back() off an empty list when the count check above has
        // already failed.
        if (c.tracks && smf.getTrackCount()) {
            EXPECT_EQ(dump(*smf.getTracks().back()), c.lastTrack) << c.name;
        }
    }
}

TEST(SmfReadBadInput, HeaderNeedNotComeFirstAndLaterOneWins)
{
    const TrackBuilder t = TrackBuilder().endOfTrack();
    // The track counts in the headers, 9 and 3, do not match the two tracks present; the reader
    // takes the tracks it finds and keeps the last header's numbers as they are.
    const Bytes file = SmfBuilder().track(t).header(1, 9, 96).track(t).header(2, 3, 24).bytes();
    CSmf smf;
    // A division that neither header uses, so the check for 24 shows that the read replaced the
    // head.
    EXPECT_EQ(smf.setHead(CHead(0, 0, 1000)), tess::kOk);
    ASSERT_EQ(smf.readFromBytes(file), kOk);
    EXPECT_EQ(smf.getTrackCount(), 2u);
    EXPECT_EQ(smf.getHead().getFormat(), 2);
    EXPECT_EQ(smf.getHead().getTrackCount(), 3);
    EXPECT_EQ(smf.getHead().getDivision(), 24);

    // Without an "MThd" the old header stays; old tracks are dropped.
    ASSERT_EQ(smf.readFromBytes(SmfBuilder().track(t).bytes()), kOk);
    EXPECT_EQ(smf.getTrackCount(), 1u);
    EXPECT_EQ(smf.getHead().getDivision(), 24);
}

} // namespace
} // namespace tess::test
