// Malformed style images give -2, a full work area -1; never a crash.
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tess {
namespace {

using namespace tess::test;

// Starts from a small style that loads, damages or extends it in one place and checks the loader's
// result code. The track returned here is left open, so a test can append events before file()
// closes it and adds the header and any chunks that follow the track. Other tests shrink the work
// area instead, to tell a lack of room from a format error, or add oddities that must still load.
TrackBuilder plainTrack(const char* sff = "SFF2")
{
    TrackBuilder t;
    t.text(0, 0x06, sff).text(0, 0x06, "Main A").noteOn(0, 8, 60, 100).noteOff(480, 8, 60);
    return t;
}

// The track is taken by value, so closing it here leaves the caller's builder open for more
// events.
Bytes file(TrackBuilder t, const Bytes& after = {}, uint16_t division = 480)
{
    t.endOfTrack(0);
    Bytes out = SmfBuilder().header(0, 1, division).track(t).bytes();
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const uint8_t kRange[6] = {0, 1, 7, 0, 127, 1};

TEST(StyleLoadBadInput, MalformedImagesAreFormatErrors)
{
    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // Each row builds its image only when called. Patched offsets count from the start of the
    // file: after the 8-byte chunk head, bytes 8-9 are the format, 10-11 the track count and 12-13
    // the division, high byte first.
    const Case cases[] = {
        {"no SFF marker", [] { return file(plainTrack("Nothing")); }},
        {"SFF with another level", [] { return file(plainTrack("SFF3")); }},
        {"track before MThd", [] { return chunk("MTrk", plainTrack().endOfTrack().body()); }},
        {"format 3", [] {
             Bytes b = file(plainTrack());
             b[9] = 3;
             return b;
         }},
        {"division 0", [] {
             Bytes b = file(plainTrack());
             b[12] = b[13] = 0;
             return b;
         }},
        {"time-code division", [] {
             Bytes b = file(plainTrack());
             // The top bit of the division selects time code instead of ticks per quarter; 0xE7 is
             // -25 as a signed byte, for 25 frames per second.
             b[12] = 0xE7;
             return b;
         }},
        {"Tdec outside Rtrk", [] { return file(plainTrack(), chunk("Tdec", {'M'})); }},
        {"table before its Sdec",
         [] { return file(plainTrack(), chunk("CASM", chunk("CSEG", ctb2(8, 8, kRange)))); }},
        {"Sdec outside CSEG", [] { return file(plainTrack(), chunk("CASM", chunk("Sdec", {'M'}))); }},
        {"CSEG overrun", [] {
             Bytes body = join({chunk("Sdec", {'M', 'a', 'i', 'n', ' ', 'A'}), ctb2(8, 8, kRange)});
             Bytes c = chunk("CSEG", body);
             // Only the low byte of the CSEG length is lowered. The CASM chunk around it is built
             // afterwards and keeps a length that matches its content.
             c[7] = uint8_t(c[7] - 10); // declared shorter than its parts
             return file(plainTrack(), chunk("CASM", c));
         }},
        {"Sdec longer than the collection buffer",
         [] { return file(plainTrack(), chunk("CASM", cseg(std::string(1100, ','), {}))); }},
        {"end of track with a length", [] {
             TrackBuilder t = plainTrack();
             // The end-of-track event must have length 0; this one carries one data byte.
             t.meta(0, 0x2F, {1});
             return file(t);
         }},
        {"delta of five bytes", [] {
             TrackBuilder t = plainTrack();
             // Four bytes with the top bit set and then 0x00 make five, while a variable-length
             // number may have at most four. A complete note-on follows, so the delta is the only
             // thing wrong.
             t.raw({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1});
             return file(t);
         }},
        {"sysex length of five bytes", [] {
             TrackBuilder t = plainTrack();
             // The 0x00 in front is a valid delta; the five-byte number is the length after 0xF0.
             t.raw({0x00, 0xF0, 0x81, 0x80, 0x80, 0x80, 0x00});
             return file(t);
         }},
        {"21 time signatures", [] {
             TrackBuilder t = plainTrack();
             for (int i = 0; i < 21; ++i)
                 t.meta(1, 0x58, {4, 2, 24, 8});
             return file(t);
         }},
        {"time signature off every marker", [] {
             TrackBuilder t = plainTrack();
             // The plain track ends at tick 480, so this lands at 580, while the markers are at
             // tick 0.
             t.meta(100, 0x58, {3, 2, 24, 8});
             return file(t);
         }},
        {"256-bar section", [] {
             TrackBuilder t = plainTrack();
             // The plain track already reaches tick 480, so the event lands at exactly 256 * 1920,
             // which is 256 bars of 4/4.
             t.control(256 * 1920 - 480, 8, 7, 1);
             return file(t);
         }},
        {"container ending inside a chunk", [] {
             Bytes inner = chunk("MTrk", TrackBuilder().endOfTrack().body());
             // The inner chunk loses two bytes before it is wrapped, so the container's own length
             // is right and only the chunk inside runs past the end.
             inner.resize(inner.size() - 2);
             return file(plainTrack(), chunk("OTSc", inner));
         }},
        {"Ghst part name over 24 characters", [] {
             const std::string path = "STYLES/X.STY/Main A/" + std::string(30, 'M') + ".GST";
             return file(plainTrack(), chunk("Ghst", Bytes(path.begin(), path.end())));
         }},
        {"Tdec item with 17 mappings", [] {
             std::string text = "Main A";
             for (int i = 0; i < 17; ++i)
                 text += ";tr09-tr10";
             return file(plainTrack(), chunk("Rtrk", chunk("Tdec", Bytes(text.begin(), text.end()))));
         }},
        {"Ghst body longer than the collection buffer",
         [] { return file(plainTrack(), chunk("Ghst", Bytes(1030, 'x'))); }},
        {"image ends inside a chunk", [] {
             Bytes b = file(plainTrack());
             // The last byte belongs to the end-of-track event, so the track's declared length now
             // reaches one byte past the image.
             b.pop_back();
             return b;
         }},
    };
    for (const Case& c : cases) {
        WorkArea area;
        EXPECT_EQ(loadStyle(area, c.make()), kAccLoadBadFormat) << c.what;
    }
    WorkArea area;
    // Without this check, a fault in the shared plain file could make every row above pass for the
    // wrong reason.
    EXPECT_EQ(loadStyle(area, file(plainTrack())), kAccLoadOk) << "the plain file itself loads";
}

TEST(StyleLoadBadInput, FullWorkAreaIsOutOfRoom)
{
    TrackBuilder t = plainTrack();
    // The notes are never released and there are 100 pitches for 200 note-ons, so each pitch is
    // started twice by this loop.
    for (int i = 0; i < 200; ++i)
        t.noteOn(1, 8, uint8_t(i % 100), 100);
    const Bytes bytes = file(t);
    // The last two sizes are given as room beyond the header, so the header fits there and the
    // space runs out later.
    const uint32_t sizes[] = {64, uint32_t(sizeof(StyleHeader)) + 1000, uint32_t(sizeof(StyleHeader)) + 1500};
    for (uint32_t size : sizes) {
        WorkArea area(size);
        EXPECT_EQ(loadStyle(area, bytes), kAccLoadNoRoom) << size;
    }
    // The same bytes load when there is more room, which shows that the errors above come from the
    // size alone.
    WorkArea enough(uint32_t(sizeof(StyleHeader)) + 4000);
    EXPECT_EQ(loadStyle(enough, bytes), kAccLoadOk);
}

TEST(StyleLoadBadInput, ASecondHeaderNeedsTheRoomLeft)
{
    // A style that leaves less room than a header takes, then another "MThd".
    TrackBuilder t = plainTrack();
    for (int i = 0; i < 400; ++i)
        t.noteOn(1, 8, uint8_t(i % 100), 100).noteOff(1, 8, uint8_t(i % 100));
    const Bytes one = file(t);
    WorkArea measure;
    ASSERT_EQ(loadStyle(measure, one), kAccLoadOk);
    // The first load serves to measure how much the style takes, so that the tight size below
    // follows from it and not from a fixed number.
    const uint32_t stored = measure.header().dwTotalSize;
    // The style must be large enough that its own track does not run out of room in the tight
    // area, or the error would not come from the second header.
    ASSERT_GT(stored, uint32_t(sizeof(StyleHeader)) + 1400) << "the track needs its full room at its start";
    Bytes two = one;
    const Bytes header = SmfBuilder().header(0, 1, 480).bytes();
    two.insert(two.end(), header.begin(), header.end());
    // This is 8 bytes less than the stored style and one more header need, so the first style fits
    // and the second header does not.
    WorkArea tight(stored + uint32_t(sizeof(StyleHeader)) - 8);
    EXPECT_EQ(loadStyle(tight, two), kAccLoadNoRoom);
}

TEST(StyleLoadBadInput, TolerableOddsAreNotErrors)
{
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t present;
    };
    // The second marker falls at tick 480, after the notes of the first. The section still counts
    // once, so the expected mask stays 1, bit 0 for "Main A".
    TrackBuilder twice = plainTrack();
    twice.text(0, 0x06, "Main A").noteOn(0, 9, 50, 1);
    TrackBuilder stray = plainTrack();
    stray.noteOff(0, 8, 61);
    const Case cases[] = {
        {"unknown chunk skipped", file(plainTrack(), chunk("Zzzz", {1, 2, 3})), 1},
        {"table outside CSEG skipped", file(plainTrack(), ctb2(8, 8, kRange)), 1},
        {"a section met twice keeps its first block", file(twice), 1},
        {"note-off without note-on", file(stray), 1},
        {"invalid Ghst path ignored", file(plainTrack(), chunk("Ghst", {'a', 'b'})), 1},
        {"empty Tdec", file(plainTrack(), chunk("Rtrk", chunk("Tdec", {}))), 1},
    };
    for (const Case& c : cases) {
        WorkArea area;
        EXPECT_EQ(loadStyle(area, c.bytes), kAccLoadOk) << c.what;
        EXPECT_EQ(area.header().dwSectPresent, c.present) << c.what;
    }
}

} // namespace
} // namespace tess
