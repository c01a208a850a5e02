// Parsing of "MTrk" bodies: running status, system exclusive, meta events,
// dropped and supplied end-of-track events, and malformed bodies.
#include "model/CChunkBase.h"
#include "support/SmfBuilder.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// One row of the table: the bytes after the chunk header, the result code, and the track as dump()
// shows it, including the end-of-track event the reader supplies.
struct BodyCase {
    const char* name;
    Bytes body;
    Result code;
    std::vector<Ev> events;
    uint32_t endPos;              // where reading leaves the position
    uint32_t length = 0xFFFFFFFF; // the declared body length; all of it when not set
};

// Failing bodies still leave a closed track: the events read so far stay and one end-of-track
// follows at the tick reached. A cut-off program change after delta 5 therefore gives eot(5).
TEST(TrackChunkRead, BodiesByTable)
{
    const uint8_t on = 0x90, off = 0x80;
    // An end-of-track met before the end of the body is dropped, but its delta still counts: 0x10
    // before it and 0x20 after it put the next note-off at 0x30. The end position shows what was
    // consumed: a data byte without a running status stops at 1, just behind the delta, while the
    // status F1 is consumed and stops at 2.
    const std::vector<BodyCase> cases = {
        {"running status", {0x00, 0x90, 0x3C, 0x64, 0x00, 0x3E, 0x64}, kOk,
         {note(0, on, 0, 0x3C, 0x64), note(0, on, 0, 0x3E, 0x64), eot(0)}, 7},
        {"data byte first", {0x00, 0x3C, 0x64}, 0x8000000a, {eot(0)}, 1},
        {"system status F1", {0x00, 0xF1, 0x00}, 0x8000000a, {eot(0)}, 2},
        {"end-of-track in mid-body",
         {0x00, 0x90, 0x3C, 0x64, 0x10, 0xFF, 0x2F, 0x00, 0x20, 0x80, 0x3C, 0x00}, kOk,
         {note(0, on, 0, 0x3C, 0x64), note(0x30, off, 0, 0x3C, 0), eot(0x30)}, 12},
        {"end-of-track closing the body", {0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x2F, 0x00}, kOk,
         {note(0, on, 0, 0x3C, 0x64), eot(0x60)}, 8},
        {"truncated note-on", {0x00, 0x92, 0x3C}, 0x80000027, {eot(0)}, 2},
        {"truncated program change", {0x05, 0xC2}, 0x80000029, {eot(5)}, 2},
        {"program change and pressure", {0x00, 0xC1, 0x05, 0x01, 0xD1, 0x40, 0x00, 0x41}, kOk,
         {note(0, 0xC0, 1, 5, 0), note(1, 0xD0, 1, 0x40, 0), note(1, 0xD0, 1, 0x41, 0), eot(1)}, 8},
        {"system exclusive", {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xF7, 0x02, 0x01, 0x02}, kOk,
         {{0, 0xF0, 0, 0, 0, {0x7E, 0x7F, 0xF7}}, {0, 0xF7, 0, 0, 0, {0x01, 0x02}}, eot(0)}, 11},
        {"running status survives sysex and meta",
         {0x00, 0x91, 0x3C, 0x64, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xFF, 0x01, 0x01, 0x41, 0x00, 0x3E, 0x64}, kOk,
         {note(0, on, 1, 0x3C, 0x64), {0, 0xF0, 0, 0, 0, {0xF7}}, metaEv(0, 0x01, {0x41}), note(0, on, 1, 0x3E, 0x64),
          eot(0)}, 16},
        {"event runs past the chunk", {0x00, 0x90, 0x3C, 0x64}, 0x8000000b, {note(0, on, 0, 0x3C, 0x64), eot(0)}, 3,
         3},
        // Lengths near 2^32 must be compared with what remains, not added to
        // the position, where they would wrap.
        {"sysex length near 2^32", {0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x01}, 0x80000036, {eot(0)}, 7},
        {"meta length near 2^32", {0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}, 0x80000045, {eot(0)}, 8},
        {"skipped end-of-track length near 2^32",
         {0x00, 0xFF, 0x2F, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x90, 0x3C, 0x64}, 0x80000045, {eot(0)}, 8},
        {"sysex longer than the data", {0x00, 0xF0, 0x05, 0x01, 0x02}, 0x80000036, {eot(0)}, 3},
        {"delta unfinished", {0x00, 0x90, 0x3C, 0x64, 0x81}, 0x80000023, {note(0, on, 0, 0x3C, 0x64), eot(0)}, 5},
    };
    for (const auto& c : cases) {
        CTrk trk;
        uint32_t pos = 0;
        // The marker 0xFFFFFFFF stands for the full body size; the row that sets 3 for a 4-byte
        // body makes the note end behind the declared chunk.
        const uint32_t length = c.length == 0xFFFFFFFF ? uint32_t(c.body.size()) : c.length;
        EXPECT_EQ(CChunkBase::readTrackEvents(c.body.data(), uint32_t(c.body.size()), &pos, length, &trk), c.code)
            << c.name;
        EXPECT_EQ(dump(trk), c.events) << c.name;
        EXPECT_EQ(pos, c.endPos) << c.name;
        // Holds for the failing rows too: a huge declared length must not carry the position
        // outside the buffer.
        EXPECT_LE(pos, c.body.size()) << c.name;
    }
}

// A declared length of 0 succeeds and adds nothing, not even an end-of-track, although the buffer
// holds a byte. A null buffer is refused with its own code.
TEST(TrackChunkRead, EmptyBodyGivesEmptyTrack)
{
    const Bytes body = {0x00};
    CTrk trk;
    uint32_t pos = 0;
    EXPECT_EQ(CChunkBase::readTrackEvents(body.data(), 1, &pos, 0, &trk), kOk);
    EXPECT_TRUE(trk.isEmpty());
    EXPECT_EQ(CChunkBase::readTrackEvents(nullptr, 1, &pos, 1, &trk), 0x80000001u);
}

TEST(TrackChunkRead, BodyLongerThanTheDataFails)
{
    // The declared length runs past the buffer; the events that are there are
    // kept, the track is closed and the failure is reported.
    const Bytes body = TrackBuilder().noteOn(0, 0, 60, 100).noteOff(10, 0, 60).endOfTrack().body();
    // One byte too many is the smallest overrun, and the two large values lie near the top of the
    // 32-bit range.
    for (const uint32_t length : {uint32_t(body.size() + 1), 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        CTrk trk;
        uint32_t pos = 0;
        // The same code as for an unfinished delta: with the data used up, the reader still
        // expects another event. The end-of-track in the body is replaced by the supplied one, so
        // just one appears, at tick 10.
        EXPECT_EQ(CChunkBase::readTrackEvents(body.data(), uint32_t(body.size()), &pos, length, &trk), 0x80000023u)
            << length;
        EXPECT_EQ(dump(trk), (std::vector<Ev>{note(0, 0x90, 0, 60, 100), note(10, 0x80, 0, 60, 0), eot(10)}))
            << length;
        EXPECT_EQ(pos, body.size());
    }
}

} // namespace
} // namespace tess::test
