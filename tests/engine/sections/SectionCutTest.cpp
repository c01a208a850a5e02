// Cutting one section out of a song: held notes, the pedal, crashes at the
// borders, notes that belong to the next section, and refused ranges.
#include "engine/parseSMF.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tess {
namespace {

using test::newEvent;

constexpr uint16_t kDivision = 480;
constexpr uint32_t kBar = 1920;
constexpr uint8_t kDrumCh = 9;
constexpr uint8_t kCrash = 49;
constexpr uint32_t kLateWidth = 72; // quantise length 180 ticks, hard, centred

// (time, note, velocity; 0 for a note-off)
using Note = std::tuple<uint32_t, uint8_t, uint8_t>;

class SectionCut : public ::testing::Test {
protected:
    SectionCut() : parser(&config, &env)
    {
        config.qntData = tQntData{1, 2, 1, 0};
        discard(source.setHead(CHead(1, 16, kDivision)), "fixture");
        for (int n = 0; n < 16; ++n)
            discard(source.push(new CTrk), "fixture");
        info.division = kDivision;
        info.trkInfo.resize(16);
        info.setTrkAtri(kDrumCh, 1);
        for (uint32_t b = 0; b <= 12; ++b)
            info.BarLine.push_back(b * kBar);
        sec.name = "Main A";
        sec.timeS = int32_t(2 * kBar);
        sec.timeE = int32_t(4 * kBar);
    }

    void add(uint8_t ch, CEvnt* e) { discard(source.getTrack(ch)->insertEvent(e), "fixture"); }
    void note(uint8_t ch, uint32_t on, uint32_t off, uint8_t n, uint8_t vel = 100)
    {
        add(ch, newEvent(on, 0x90, ch, n, vel));
        add(ch, newEvent(off, 0x80, ch, n, 0));
    }
    void pedal(uint32_t t, bool down) { add(0, newEvent(t, 0xB0, 0, 64, down ? 127 : 0)); }

    Result cut()
    {
        discard(CSmf::deleteTracks(out.getTracks()), "fixture");
        discard(out.setHead(CHead(1, 16, kDivision)), "fixture");
        CSetupData chase(true);
        prm.emplace();
        prm->exportMode = exportMode;
        return parser.cutSection(1, sec, source, info, mixer, out, chase, *prm, tempo);
    }

    std::vector<Note> notes(uint8_t ch) const
    {
        std::vector<Note> list;
        for (const CEvnt* e : out.getTrack(ch)->getEvents()) {
            if (e->status() == 0x90 && e->data2() > 0)
                list.emplace_back(e->time(), e->data1(), e->data2());
            else if (e->status() == 0x80 || e->status() == 0x90)
                list.emplace_back(e->time(), e->data1(), 0);
        }
        return list;
    }

    uint32_t endOfTrack(uint8_t ch) const
    {
        const CEvnt* last = out.getTrack(ch)->getEvents().back();
        EXPECT_TRUE(last->status() == 0xFF && last->metaType() == 0x2F);
        return last->time();
    }

    OrvathConfig config;
    StyleEnvPrm env;
    parseSMF parser;
    CSmf source;
    CSmf out;
    CInfoSmf info;
    CFabricateSec sections;
    mixerMngr mixer{&sections};
    CSecInfo sec;
    std::optional<tStyleBuildPrm> prm;
    uint8_t exportMode = 1;
    tTempoPrm tempo;
};

TEST_F(SectionCut, HeldNoteIsStruckAgainAtTickZeroAndClosedAtItsOwnTime)
{
    note(1, kBar, 3 * kBar, 60, 90);
    note(1, 2 * kBar + 480, 2 * kBar + 900, 64, 80);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{0, 60, 90}, {480, 64, 80}, {900, 64, 0}, {kBar, 60, 0}}), notes(1));
    EXPECT_EQ(2 * kBar, endOfTrack(1));
    ASSERT_EQ(16u, out.getTrackCount());
}

TEST_F(SectionCut, NoteReleasedWithinTheRestrikeWindowIsNeitherStruckNorReleased)
{
    note(1, kBar, 2 * kBar + 30, 60);
    note(2, kBar, 2 * kBar + kLateWidth + 10, 62);
    ASSERT_EQ(kOk, cut());
    EXPECT_TRUE(notes(1).empty());
    EXPECT_EQ((std::vector<Note>{{0, 62, 100}, {kLateWidth + 10, 62, 0}}), notes(2));
}

TEST_F(SectionCut, PedalDefersNoteOffsToItsReleaseInsideTheSection)
{
    // Track 0 carries the pedal; its notes are struck before the start and
    // released under the pedal.
    pedal(kBar, true);
    note(0, kBar + 100, kBar + 400, 60);
    note(0, kBar + 100, kBar + 500, 64);
    pedal(2 * kBar + 960, false);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{0, 60, 100}, {0, 64, 100}, {960, 60, 0}, {960, 64, 0}}), notes(0));
}

// The pedal is down from a value of 64 on: 64 holds the note-offs to the
// release, 63 neither holds them nor, after a 127, keeps the pedal down.
TEST_F(SectionCut, PedalIsDownFromSixtyFour)
{
    const struct {
        uint8_t down, up;
        std::vector<Note> expected;
    } cases[] = {
        {64, 0, {{0, 60, 100}, {960, 60, 0}}},
        {63, 0, {}},
        {127, 63, {{0, 60, 100}, {960, 60, 0}}},
        {127, 64, {{0, 60, 100}, {2 * kBar, 60, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.down) + " then " + std::to_string(c.up));
        discard(source.getTrack(0)->clear(), "fixture");
        add(0, newEvent(kBar, 0xB0, 0, 64, c.down));
        note(0, kBar + 100, kBar + 400, 60);
        add(0, newEvent(2 * kBar + 960, 0xB0, 0, 64, c.up));
        ASSERT_EQ(kOk, cut());
        EXPECT_EQ(c.expected, notes(0));
    }
}

// A pedal released exactly at timeS ends every note it held there: none
// sounds in the section, none is left hanging. Notes held back from before
// the start, and a note struck again at the start (the channel start came
// with a note-on of the tick) whose note-off of that tick was held back.
TEST_F(SectionCut, PedalReleasedExactlyAtTheStartWritesNoDeferredNoteOff)
{
    const struct {
        const char* what;
        bool other;         // another note struck at timeS, before the release
        bool offAtTheStart; // the held note's note-off at timeS, after that note-on
        std::vector<Note> expected;
    } cases[] = {
        {"the held note alone", false, false, {}},
        {"note-off before the start", true, false, {{0, 62, 90}, {300, 62, 0}}},
        {"note-off at the start, after the channel start", true, true, {{0, 62, 90}, {300, 62, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(0)->clear(), "fixture");
        pedal(kBar, true);
        add(0, newEvent(kBar + 100, 0x90, 0, 60, 100));
        if (!c.offAtTheStart)
            add(0, newEvent(kBar + 400, 0x80, 0, 60, 0));
        if (c.other)
            add(0, newEvent(2 * kBar, 0x90, 0, 62, 90));
        if (c.offAtTheStart)
            add(0, newEvent(2 * kBar, 0x80, 0, 60, 0));
        pedal(2 * kBar, false);
        if (c.other)
            add(0, newEvent(2 * kBar + 300, 0x80, 0, 62, 0));
        ASSERT_EQ(kOk, cut());
        EXPECT_EQ(c.expected, notes(0));
    }
}

TEST_F(SectionCut, CrashAtTheEndIsPulledIntoIntrosAndFillsOnly)
{
    const uint32_t length = 2 * kBar;
    note(kDrumCh, 4 * kBar, 4 * kBar + 400, kCrash);
    for (const char* name : {"Intro A", "Fill In AA", "Main A"}) {
        SCOPED_TRACE(name);
        sec.name = name;
        ASSERT_EQ(kOk, cut());
        if (std::string(name) == "Main A")
            EXPECT_TRUE(notes(kDrumCh).empty());
        else
            EXPECT_EQ((std::vector<Note>{{length - 10, kCrash, 100}, {length, kCrash, 0}}), notes(kDrumCh));
    }
}

TEST_F(SectionCut, OpeningCrashAndItsRepeatBeforeTheNoteOffAreRemoved)
{
    add(kDrumCh, newEvent(2 * kBar, 0x90, kDrumCh, kCrash, 100));
    add(kDrumCh, newEvent(2 * kBar + 60, 0x90, kDrumCh, kCrash, 100));
    add(kDrumCh, newEvent(2 * kBar + 400, 0x80, kDrumCh, kCrash, 0));
    note(kDrumCh, 2 * kBar + 960, 2 * kBar + 1000, kCrash);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{960, kCrash, 100}, {1000, kCrash, 0}}), notes(kDrumCh));
}

TEST_F(SectionCut, ChordJustBeforeTheEndBelongsToTheNextSectionWhenItRingsOn)
{
    const uint32_t at = 4 * kBar - 60;
    for (uint8_t n : {uint8_t(60), uint8_t(64), uint8_t(67)})
        note(2, at, 4 * kBar + kLateWidth + 1, n);
    for (uint8_t n : {uint8_t(48), uint8_t(52)})
        note(3, at, 4 * kBar + 50, n);
    ASSERT_EQ(kOk, cut());
    EXPECT_TRUE(notes(2).empty());
    const uint32_t rel = at - 2 * kBar;
    EXPECT_EQ((std::vector<Note>{{rel, 48, 100}, {rel, 52, 100}, {2 * kBar, 48, 0}, {2 * kBar, 52, 0}}), notes(3));
}

TEST_F(SectionCut, NoteOnWithoutNoteOffNearTheEndCountsAsRingingOn)
{
    add(4, newEvent(4 * kBar - 60, 0x90, 4, 60, 100));
    note(4, 2 * kBar, 2 * kBar + 100, 62);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{0, 62, 100}, {100, 62, 0}}), notes(4));
}

TEST_F(SectionCut, NoteOnAtTheEndIsNotWrittenAndOpenNotesCloseAtTheLength)
{
    add(5, newEvent(2 * kBar + 100, 0x90, 5, 60, 100));
    note(5, 4 * kBar, 4 * kBar + 100, 62);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{100, 60, 100}, {2 * kBar, 60, 0}}), notes(5));
}

TEST_F(SectionCut, HeaderAndProgramChangeAtTheStart)
{
    add(0, test::newMeta(0, 0x51, {0x07, 0xA1, 0x20})); // 120 beats per minute
    add(0, test::newMeta(kBar, 0x51, {0x06, 0x1A, 0x80})); // 150
    add(3, newEvent(2 * kBar, 0xC0, 3, 5));
    note(3, 2 * kBar, 2 * kBar + 100, 60);
    // Channel 3 plays the bass in the style, so the export keeps its voice.
    sec.trkInfo.assign(16, CTrkInfo{});
    sec.trkInfo[3].asgn.part = 10;
    sections.addSecInfo(sec);
    ASSERT_EQ(kOk, cut());
    bool marker = false;
    bool tempoMeta = false;
    for (const CEvnt* e : out.getTrack(0)->getEvents()) {
        marker |= e->status() == 0xFF && e->metaType() == 0x06 && e->time() == 0;
        tempoMeta |= e->status() == 0xFF && e->metaType() == 0x51 && e->time() == 0;
    }
    EXPECT_TRUE(marker);
    EXPECT_TRUE(tempoMeta);
    EXPECT_EQ(150, tempo.tempoMainA);
    std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> voice;
    for (const CEvnt* e : out.getTrack(3)->getEvents())
        if (e->status() == 0xB0 || e->status() == 0xC0)
            voice.emplace_back(e->status(), e->data1(), e->data2());
    // The channel start writes the voice; the program change at the start
    // follows it as its own triple.
    ASSERT_GE(voice.size(), 3u);
    EXPECT_EQ(std::make_tuple(uint8_t(0xC0), uint8_t(5), uint8_t(0)), voice.back());
    EXPECT_EQ(2, std::count(voice.begin(), voice.end(), std::make_tuple(uint8_t(0xC0), uint8_t(5), uint8_t(0))));
}

TEST_F(SectionCut, FixedTempoKeepsTempoEventsOut)
{
    tempo.fixTempo = 1;
    add(0, test::newMeta(2 * kBar + 100, 0x51, {0x07, 0xA1, 0x20}));
    ASSERT_EQ(kOk, cut());
    for (const CEvnt* e : out.getTrack(0)->getEvents())
        EXPECT_FALSE(e->status() == 0xFF && e->metaType() == 0x51);
}

// The song's tempo, key and chord at exactly the section start are what is
// in force there: the header holds them, once each, and Main A's tempo
// follows; a channel start holds the voice the song chooses at that tick.
TEST_F(SectionCut, EventsAtTheStartTickAreInForceInTheHeaderAndChannelStart)
{
    using Meta = std::pair<uint8_t, std::vector<uint8_t>>; // type, data
    const Meta t120{0x51, {0x07, 0xA1, 0x20}}, t150{0x51, {0x06, 0x1A, 0x80}}, t140{0x51, {0x06, 0x8A, 0x1B}};
    const Meta cMajor{0x59, {0, 0}}, eFlatMinor{0x59, {0xFA, 1}}, gMajor{0x59, {1, 0}};
    const Meta chordC{0x7F, {0x43, 0x7B, 0x01, 0x31, 0x00, 0x31, 0x00}};
    const Meta chordF{0x7F, {0x43, 0x7B, 0x01, 0x34, 0x00, 0x34, 0x00}};
    const Meta noChord{0x7F, {0x43, 0x7B, 0x01, 0x7F, 0x7F, 0x7F, 0x7F}}; // the header writes none
    const Meta meter34{0x58, {3, 2, 24, 8}};
    struct Case {
        const char* what;
        uint32_t start;                 // the section's first tick
        std::vector<Meta> atZero, atStart;
        std::vector<Meta> header;       // tempo, key and chord at tick 0 of the cut, in order
        uint16_t tempoMainA;
    };
    const Case cases[] = {
        {"once at the first tick", 0, {t140, gMajor}, {}, {gMajor, t140}, 140},
        {"a default-looking pair first, at the first tick", 0, {t120, cMajor, t140, meter34, eFlatMinor}, {},
         {eFlatMinor, t140}, 140},
        {"a later start with its own tempo, key and chord", 2 * kBar, {t120, cMajor, chordC},
         {t150, eFlatMinor, chordF}, {chordF, eFlatMinor, t150}, 150},
        {"a later start with two of each", 2 * kBar, {t140}, {t120, cMajor, chordC, t150, gMajor, chordF},
         {chordF, gMajor, t150}, 150},
        {"nothing at a later start", 2 * kBar, {t150, gMajor, chordC}, {}, {chordC, gMajor, t150}, 150},
        {"no chord at a later start: the song's own stays", 2 * kBar, {t150, gMajor, chordC}, {noChord},
         {gMajor, t150, noChord}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(0)->clear(), "fixture");
        discard(source.getTrack(3)->clear(), "fixture");
        for (const Meta& m : c.atZero)
            add(0, test::newMeta(0, m.first, m.second));
        for (const Meta& m : c.atStart)
            add(0, test::newMeta(c.start, m.first, m.second));
        // The channel's voice at the start: its volume comes first at that tick.
        add(3, newEvent(c.start, 0xB0, 3, 7, 90));
        add(3, newEvent(c.start, 0xB0, 3, 0, 8));
        add(3, newEvent(c.start, 0xC0, 3, 5));
        note(0, c.start + 100, c.start + 200, 60);
        note(3, c.start + 100, c.start + 200, 48);
        sec.timeS = int32_t(c.start);
        sec.timeE = int32_t(c.start + 2 * kBar);
        sec.tsNumerator = 4;
        sec.tsDenominator = 4;
        tempo = tTempoPrm{};
        exportMode = 0; // keeps the song's own program change
        ASSERT_EQ(kOk, cut());
        std::vector<Meta> header;
        int meters = 0;
        for (const CEvnt* e : out.getTrack(0)->getEvents()) {
            if (e->status() != 0xFF || e->time() != 0)
                continue;
            meters += e->metaType() == 0x58;
            if (e->metaType() == 0x51 || e->metaType() == 0x59 || e->metaType() == 0x7F)
                header.emplace_back(e->metaType(), std::vector<uint8_t>(e->dataPtr(), e->dataPtr() + e->dataLength()));
        }
        EXPECT_EQ(c.header, header);
        EXPECT_EQ(1, meters); // the section's own, not the song's 3/4
        EXPECT_EQ(c.tempoMainA, tempo.tempoMainA);
        std::vector<std::tuple<uint8_t, uint8_t>> voice; // bank MSB and program, in order
        uint8_t msb = 0xFF;
        for (const CEvnt* e : out.getTrack(3)->getEvents()) {
            if (e->time() == 0 && e->status() == 0xB0 && e->data1() == 0)
                msb = e->data2();
            if (e->time() == 0 && e->status() == 0xC0)
                voice.emplace_back(msb, e->data1());
        }
        // The channel start chooses the voice, and the song's own program
        // change follows it with the same voice.
        EXPECT_EQ((std::vector<std::tuple<uint8_t, uint8_t>>{{8, 5}, {8, 5}}), voice);
    }
}

TEST_F(SectionCut, RangesTheSongCannotHoldAreRefused)
{
    const std::vector<std::pair<int32_t, int32_t>> ranges = {
        {int32_t(2 * kBar), int32_t(2 * kBar)},  // zero length
        {int32_t(3 * kBar), int32_t(2 * kBar)},  // reversed
        {-480, int32_t(kBar)},                   // before the song
        {int32_t(40 * kBar), int32_t(41 * kBar)}, // after it
        {int32_t(12 * kBar), int32_t(13 * kBar)}, // from the last bar line on
    };
    for (const auto& [s, e] : ranges) {
        sec.timeS = s;
        sec.timeE = e;
        EXPECT_EQ(fail(0xF), cut()) << s << ".." << e;
        EXPECT_EQ(0u, out.getTrackCount());
    }
}

// A note-on near the end that rings past timeE + 72 belongs to the next
// section when it lies within a quarter of the section, a quarter bar and
// half a beat of the end; the first limit that binds decides.
TEST_F(SectionCut, AnticipationLimitsAtTheirExactBoundaries)
{
    struct Case {
        const char* what;
        uint8_t numerator, denominator;
        uint32_t length; // section length in ticks
        uint32_t early;  // ticks before timeE
        uint32_t ringsPast; // note-off this far after timeE
        bool removed;
    };
    const Case cases[] = {
        {"start window: 71 before the end", 4, 4, 2 * kBar, 71, 73, true},
        {"start window: 72 before the end", 4, 4, 2 * kBar, 72, 73, false},
        {"released at timeE + 72 does not ring on", 4, 4, 2 * kBar, 60, 72, false},
        {"half a beat of 4/16 (60)", 4, 16, 2 * kBar, 60, 73, true},
        {"past half a beat of 4/16", 4, 16, 2 * kBar, 61, 73, false},
        {"a quarter bar of 1/16 (30)", 1, 16, 2 * kBar, 30, 73, true},
        {"past a quarter bar of 1/16", 1, 16, 2 * kBar, 31, 73, false},
        {"a quarter of a 200-tick section", 4, 4, 200, 50, 73, true},
        {"past a quarter of a 200-tick section", 4, 4, 200, 51, 73, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(2)->clear(), "fixture");
        sec.tsNumerator = c.numerator;
        sec.tsDenominator = c.denominator;
        sec.timeE = sec.timeS + int32_t(c.length);
        const uint32_t end = uint32_t(sec.timeE);
        note(2, end - c.early, end + c.ringsPast, 60);
        ASSERT_EQ(kOk, cut());
        if (c.removed)
            EXPECT_TRUE(notes(2).empty());
        else
            EXPECT_EQ((std::vector<Note>{{c.length - c.early, 60, 100}, {c.length, 60, 0}}), notes(2));
    }
}

// A note struck before the start is struck again at tick 0 unless its
// note-off comes within the restrike window: the smallest of the start
// window (72), a quarter of the section, a quarter bar and half a beat.
TEST_F(SectionCut, RestrikeWindowLimitsAtTheirExactBoundaries)
{
    struct Case {
        const char* what;
        uint8_t numerator, denominator;
        uint32_t length;
        uint32_t releasedAfterStart;
        bool struck;
    };
    const Case cases[] = {
        {"start window (72)", 4, 4, 2 * kBar, 72, false},
        {"past the start window", 4, 4, 2 * kBar, 73, true},
        {"half a beat of 4/16 (60)", 4, 16, 2 * kBar, 60, false},
        {"past half a beat of 4/16", 4, 16, 2 * kBar, 61, true},
        {"a quarter bar of 1/16 (30)", 1, 16, 2 * kBar, 30, false},
        {"past a quarter bar of 1/16", 1, 16, 2 * kBar, 31, true},
        {"a quarter of a 100-tick section", 4, 4, 100, 25, false},
        {"past a quarter of a 100-tick section", 4, 4, 100, 26, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(1)->clear(), "fixture");
        sec.tsNumerator = c.numerator;
        sec.tsDenominator = c.denominator;
        sec.timeE = sec.timeS + int32_t(c.length);
        note(1, kBar, uint32_t(sec.timeS) + c.releasedAfterStart, 60, 90);
        ASSERT_EQ(kOk, cut());
        if (c.struck)
            EXPECT_EQ((std::vector<Note>{{0, 60, 90}, {c.releasedAfterStart, 60, 0}}), notes(1));
        else
            EXPECT_TRUE(notes(1).empty());
    }
}

// Under the pedal, a held note is carried off (not struck again) when it is
// struck anew or the pedal is released within the restrike window.
TEST_F(SectionCut, PedalInsideTheRestrikeWindowCarriesHeldNotesOff)
{
    enum Action { strikeAgain, release, otherEvents };
    struct Case {
        const char* what;
        uint32_t at; // ticks after the start
        Action action;
        std::vector<Note> expected;
    };
    const Case cases[] = {
        {"struck anew within the window", 72, strikeAgain, {{72, 60, 100}, {2 * kBar, 60, 0}}},
        {"pedal released within the window", 72, release, {}},
        {"pedal released after the window", 73, release, {{0, 60, 100}, {73, 60, 0}}},
        // A volume change, and a soft note of another key released (and held
        // by the pedal) within the window, leave the held note alone.
        {"other events within the window", 20, otherEvents,
         {{0, 60, 100}, {20, 62, 50}, {2 * kBar, 60, 0}, {2 * kBar, 62, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(0)->clear(), "fixture");
        pedal(kBar, true);
        note(0, kBar + 100, kBar + 400, 60);
        if (c.action == strikeAgain) {
            note(0, 2 * kBar + c.at, 3 * kBar, 60);
        } else if (c.action == release) {
            pedal(2 * kBar + c.at, false);
        } else {
            add(0, newEvent(2 * kBar + c.at - 10, 0xB0, 0, 7, 90));
            note(0, 2 * kBar + c.at, 2 * kBar + c.at + 50, 62, 50);
        }
        ASSERT_EQ(kOk, cut());
        EXPECT_EQ(c.expected, notes(0));
    }
}

// Crash hits near the borders of a fill on the drum channel: the opening
// crash within half the late width is removed; a crash within half the early
// width before the end keeps the crash at timeE out; any other drum note's
// release does not.
TEST_F(SectionCut, CrashesNearTheBordersAtTheirExactBoundaries)
{
    const uint32_t s = 2 * kBar;
    const uint32_t e = 4 * kBar;
    struct Case {
        const char* what;
        std::vector<Note> hits; // source times
        std::vector<Note> expected;
    };
    const Case cases[] = {
        {"opening crash at late/2 is removed", {{s + 36, kCrash, 100}, {s + 40, kCrash, 0}}, {}},
        {"a crash past late/2 stays",
         {{s + 37, kCrash, 100}, {s + 40, kCrash, 0}},
         {{37, kCrash, 100}, {40, kCrash, 0}}},
        {"a crash at early/2 before the end keeps the end crash out",
         {{e - 36, kCrash, 100}, {e - 20, kCrash, 0}, {e, kCrash, 100}, {e + 400, kCrash, 0}},
         {{2 * kBar - 36, kCrash, 100}, {2 * kBar - 20, kCrash, 0}}},
        {"a crash before early/2 lets the end crash in",
         {{e - 37, kCrash, 100}, {e - 20, kCrash, 0}, {e, kCrash, 100}, {e + 400, kCrash, 0}},
         {{2 * kBar - 37, kCrash, 100}, {2 * kBar - 20, kCrash, 0}, {2 * kBar - 10, kCrash, 100},
          {2 * kBar, kCrash, 0}}},
        {"a snare at timeE is not pulled in", {{e, 38, 100}, {e + 100, 38, 0}}, {}},
        // Carried off: neither struck again nor released in the section.
        {"a crash held across the start", {{s - 100, kCrash, 100}, {s + 500, kCrash, 0}}, {}},
        {"a snare's release does not count as a crash",
         {{s + 100, 38, 100}, {s + 101, 38, 0}, {e, kCrash, 100}, {e + 400, kCrash, 0}},
         {{100, 38, 100}, {101, 38, 0}, {2 * kBar - 10, kCrash, 100}, {2 * kBar, kCrash, 0}}},
    };
    sec.name = "Fill In AA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(kDrumCh)->clear(), "fixture");
        for (const auto& [t, n, v] : c.hits)
            add(kDrumCh, newEvent(t, v ? 0x90 : 0x80, kDrumCh, n, v));
        ASSERT_EQ(kOk, cut());
        EXPECT_EQ(c.expected, notes(kDrumCh));
    }
}

// The channel's setup before the start is written at tick 0. In export mode
// a channel whose part no channel of the style carries loses its controllers
// and program changes, and a channel with no part in the section keeps its
// controllers but loses its program changes; outside export mode they stay.
TEST_F(SectionCut, ChannelSetupAtTickZeroAndExportOverrides)
{
    using Ctl = std::tuple<uint32_t, uint8_t, uint8_t>; // time, status, first data byte
    enum class Part { none, uncarried, carried };
    struct Case {
        const char* what;
        uint8_t exportMode;
        Part part;
        std::vector<Ctl> expected;
    };
    const std::vector<Ctl> all = {{0, 0xB0, 7}, {0, 0xB0, 10}, {300, 0xB0, 7}, {400, 0xC0, 9}};
    const Case cases[] = {
        {"no part, exported: the program change goes", 1, Part::none,
         {{0, 0xB0, 7}, {0, 0xB0, 10}, {300, 0xB0, 7}}},
        {"no part, not exported", 0, Part::none, all},
        {"a part no channel carries, exported", 1, Part::uncarried, {}},
        {"a part no channel carries, not exported", 0, Part::uncarried, all},
        {"a part its channel carries, exported", 1, Part::carried, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(6)->clear(), "fixture");
        add(6, newEvent(kBar, 0xB0, 6, 7, 90)); // volume and pan, before the start
        add(6, newEvent(kBar, 0xB0, 6, 10, 30));
        add(6, newEvent(2 * kBar + 300, 0xB0, 6, 7, 80));
        add(6, newEvent(2 * kBar + 400, 0xC0, 6, 9));
        note(6, 2 * kBar + 100, 2 * kBar + 200, 60);
        sec.trkInfo.assign(c.part == Part::none ? 0 : 16, CTrkInfo{});
        if (c.part != Part::none)
            sec.trkInfo[6].asgn.part = 10;
        sections = CFabricateSec{};
        if (c.part == Part::carried)
            sections.addSecInfo(sec);
        exportMode = c.exportMode;
        ASSERT_EQ(kOk, cut());
        std::vector<Ctl> events;
        for (const CEvnt* e : out.getTrack(6)->getEvents())
            if ((e->status() == 0xB0 && e->data1() != 0 && e->data1() != 32) || e->status() == 0xC0)
                events.emplace_back(e->time(), e->status(), e->data1());
        EXPECT_EQ(c.expected, events);
    }
}

// A section of none of the kinds has no mixer setup to differ from: its
// channel start writes what differs from the defaults, and a controller
// the song left at its default is not written.
TEST_F(SectionCut, ASectionOfNoKindStartsFromTheDefaults)
{
    sec.name = "Verse";
    add(6, newEvent(kBar, 0xB0, 6, 7, 100)); // volume and pan at their defaults
    add(6, newEvent(kBar, 0xB0, 6, 10, 64));
    add(6, newEvent(kBar, 0xB0, 6, 11, 90)); // expression below its default
    note(6, 2 * kBar + 100, 2 * kBar + 200, 60);
    ASSERT_EQ(kOk, cut());
    std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> controls;
    for (const CEvnt* e : out.getTrack(6)->getEvents())
        if (e->status() == 0xB0)
            controls.emplace_back(e->time(), e->data1(), e->data2());
    EXPECT_EQ((std::vector<std::tuple<uint32_t, uint8_t, uint8_t>>{{0, 11, 90}}), controls);
}

// The song's insertion-effect settings before the start go to the first
// track only, all at tick 0.
TEST_F(SectionCut, EffectSettingsBeforeTheStartOpenTheFirstTrackOnly)
{
    const std::vector<std::vector<uint8_t>> effect = {{0x43, 0x10, 0x4C, 0x03, 0x00, 0x02, 0x50, 0xF7},
                                                      {0x43, 0x10, 0x4C, 0x03, 0x00, 0x03, 0x30, 0xF7}};
    for (const auto& bytes : effect) {
        auto* e = newEvent(kBar, 0xF0);
        discard(e->setData(bytes.data(), uint32_t(bytes.size())), "fixture");
        add(0, e);
    }
    note(1, 2 * kBar + 100, 2 * kBar + 200, 60);
    ASSERT_EQ(kOk, cut());
    const auto sysEx = [&](uint8_t ch) {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> list;
        for (const CEvnt* e : out.getTrack(ch)->getEvents())
            if (e->status() == 0xF0) {
                uint32_t length = 0;
                discard(e->getDataLength(&length), "fixture");
                list.emplace_back(e->time(), std::vector<uint8_t>(e->dataPtr(), e->dataPtr() + length));
            }
        return list;
    };
    EXPECT_EQ((std::vector<std::pair<uint32_t, std::vector<uint8_t>>>{{0, effect[0]}, {0, effect[1]}}), sysEx(0));
    EXPECT_TRUE(sysEx(1).empty());
}

TEST_F(SectionCut, EveryOpenNoteOnIsClosedAndControllersOtherThanThePedalPass)
{
    // Two note-ons of one note without note-offs: two note-offs at the end.
    add(6, newEvent(2 * kBar + 100, 0x90, 6, 60, 100));
    add(6, newEvent(2 * kBar + 200, 0x90, 6, 60, 90));
    add(6, newEvent(2 * kBar + 300, 0xB0, 6, 7, 80));
    add(6, newEvent(2 * kBar + 400, 0xB0, 6, 64, 127));
    add(6, newEvent(2 * kBar + 500, 0xB0, 6, 64, 0));
    add(6, newEvent(2 * kBar + 600, 0xB0, 6, 3, 9)); // the section control of a sequence
    add(6, newEvent(2 * kBar + 700, 0xB0, 6, 4, 9));
    add(6, test::newMeta(2 * kBar + 800, 0x2F, {})); // the song's own end of track
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{100, 60, 100}, {200, 60, 90}, {2 * kBar, 60, 0}, {2 * kBar, 60, 0}}), notes(6));
    std::vector<std::pair<uint32_t, uint8_t>> controllers;
    for (const CEvnt* ev : out.getTrack(6)->getEvents())
        if (ev->status() == 0xB0 && ev->time() > 0)
            controllers.emplace_back(ev->time(), ev->data1());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint8_t>>{{300, 7}, {700, 4}}), controllers);
    int ends = 0;
    for (const CEvnt* ev : out.getTrack(6)->getEvents())
        ends += ev->status() == 0xFF && ev->metaType() == 0x2F;
    EXPECT_EQ(1, ends);
    EXPECT_EQ(2 * kBar, endOfTrack(6));
}

// The lowest and highest notes, and a note of velocity 1, are held notes like
// any other: struck again at tick 0 and closed at the section's length.
TEST_F(SectionCut, NotesAtTheEdgesOfTheRangeAreStruckAgainAndClosed)
{
    note(1, kBar, 5 * kBar, 0, 1);
    note(1, kBar, 5 * kBar, 127, 127);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{0, 0, 1}, {0, 127, 127}, {2 * kBar, 0, 0}, {2 * kBar, 127, 0}}), notes(1));
}

// A note-off of a note that is not sounding closes nothing: the next strike
// of that note keeps its velocity and its own release.
TEST_F(SectionCut, StrayNoteOffClosesNothing)
{
    struct Case {
        const char* what;
        bool underThePedal;
        std::vector<Note> expected;
    };
    const Case cases[] = {
        {"under the pedal inside the section", true, {{200, 60, 100}, {400, 60, 0}}},
        {"before the start, the note then held across it", false, {{0, 60, 100}, {kBar, 60, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(0)->clear(), "fixture");
        if (c.underThePedal) {
            pedal(2 * kBar + 50, true);
            add(0, newEvent(2 * kBar + 100, 0x80, 0, 60, 0));
            note(0, 2 * kBar + 200, 2 * kBar + 300, 60);
            pedal(2 * kBar + 400, false);
        } else {
            add(0, newEvent(kBar, 0x80, 0, 60, 0));
            note(0, kBar + 100, 3 * kBar, 60);
        }
        ASSERT_EQ(kOk, cut());
        EXPECT_EQ(c.expected, notes(0));
    }
}

// A key still held when the pedal comes up exactly at the start and let go
// within the restrike window is not struck again: the window is judged with
// the pedal up.
TEST_F(SectionCut, PedalUpAtTheStartJudgesHeldNotesWithThePedalUp)
{
    pedal(kBar, true);
    note(0, kBar + 100, 2 * kBar + 30, 60);
    note(0, kBar + 100, 2 * kBar + kLateWidth + 10, 62);
    pedal(2 * kBar, false);
    ASSERT_EQ(kOk, cut());
    EXPECT_EQ((std::vector<Note>{{0, 62, 100}, {kLateWidth + 10, 62, 0}}), notes(0));
}

TEST_F(SectionCut, NoteNumbersPastTheRangeFail)
{
    for (uint8_t status : {uint8_t(0x90), uint8_t(0x80)}) {
        SCOPED_TRACE(int(status));
        discard(source.getTrack(1)->clear(), "fixture");
        add(1, newEvent(2 * kBar + 100, status, 1, 128, status == 0x90 ? 100 : 0));
        EXPECT_EQ(nest(fail(2), 5), cut());
    }
}

// In export mode an edited style-mixer volume replaces the volume changes of
// the channel that carries the part with the part's level in the section.
TEST_F(SectionCut, ExportedVolumeTakesTheStyleMixersLevel)
{
    add(6, newEvent(2 * kBar + 300, 0xB0, 6, 7, 80));
    note(6, 2 * kBar + 100, 2 * kBar + 200, 60);
    sec.trkInfo.assign(16, CTrkInfo{});
    sec.trkInfo[6].asgn.part = 10;
    sections.addSecInfo(sec);
    mixerEditor& style = mixer.getStyleMixer();
    for (auto& row : style.mixOrg)
        row[10 & 7].volume = 100;
    style.mixEdit[kStyleMixWholeRow][10 & 7].volume = 64;
    style.editedVolume[10 & 7] = 1;
    ASSERT_EQ(kOk, cut());
    std::vector<std::pair<uint32_t, uint8_t>> volumes;
    for (const CEvnt* e : out.getTrack(6)->getEvents())
        if (e->status() == 0xB0 && e->data1() == 7 && e->time() > 0)
            volumes.emplace_back(e->time(), e->data2());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint8_t>>{{300, 64}}), volumes);
}

// The song's XG part parameters on the first track reach the track of their
// part: before the start through the channel setup at tick 0, inside the
// section at their own time, also when another event of that channel shares
// the tick.
TEST_F(SectionCut, PartParametersReachTheirChannelAtTheirOwnTime)
{
    struct Case {
        const char* what;
        // Source time of the volume parameter for part 2, and the volume
        // changes (time, value) expected on its track.
        uint32_t at;
        std::vector<std::pair<uint32_t, uint8_t>> expected;
    };
    const Case cases[] = {
        {"before the start", kBar, {{0, 50}}},
        {"on the tick of a note of the channel", 2 * kBar + 100, {{100, 50}}},
        {"between the channel's events", 2 * kBar + 150, {{150, 50}}},
        {"at the song's first tick", 0, {{0, 50}}},
        {"one tick after a note of the channel", 2 * kBar + 101, {{101, 50}}},
    };
    mixer.getChConv().partAssgn[2] = {10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        discard(source.getTrack(0)->clear(), "fixture");
        discard(source.getTrack(2)->clear(), "fixture");
        const std::vector<uint8_t> volume = {0x43, 0x10, 0x4C, 0x08, 0x02, 0x0B, 50, 0xF7};
        auto* e = newEvent(c.at, 0xF0);
        discard(e->setData(volume.data(), uint32_t(volume.size())), "fixture");
        add(0, e);
        note(2, 2 * kBar + 100, 2 * kBar + 200, 60);
        ASSERT_EQ(kOk, cut());
        std::vector<std::pair<uint32_t, uint8_t>> volumes;
        for (const CEvnt* ev : out.getTrack(2)->getEvents())
            if (ev->status() == 0xB0 && ev->data1() == 7)
                volumes.emplace_back(ev->time(), ev->data2());
        EXPECT_EQ(c.expected, volumes);
    }
}

} // namespace
} // namespace tess
