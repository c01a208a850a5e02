#include "engine/parts/adaptChord.h"

#include "engine/parts/PartsFixtures.h"
#include "styleplayer/AccTranspose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace tess {
namespace {

using test::addNote;
using test::newEvent;

int32_t pitchOf(const tAdaptNote& n)
{
    int32_t p = -1;
    return n.resultPitch(p) ? p : -1;
}

TEST(ChordAdapt, ConversionRules)
{
    struct Case {
        const char* what;
        uint8_t conv;
        uint8_t org;
        int32_t pitch;
    };
    const Case cases[] = {
        {"conv 1: C moves down to B", 1, 60, 59},
        {"conv 1: D moves up to E", 1, 62, 64},
        {"conv 1: A, equal distances, moves up", 1, 69, 71},
        {"conv 3: E to C", 3, 64, 60},
        {"conv 0 keeps", 0, 61, 61},
    };
    for (const Case& c : cases) {
        adaptChord::tNoteRow row;
        ASSERT_TRUE(adaptChord::noteRow(c.conv, row)) << c.what;
        tAdaptNote n;
        n.org = c.org;
        const size_t i = c.org % 12;
        adaptChord::setCandidates(c.org, row.up[i], row.down[i], row.keep[i] == 1, 0, 127, n);
        EXPECT_EQ(pitchOf(n), c.pitch) << c.what;
    }
    // A target outside 0..127 never reaches a note: the note keeps its pitch.
    tAdaptNote high;
    high.org = 126;
    adaptChord::setMove(126, 5, 125, 127, high);
    EXPECT_EQ(high.adapt, kAdaptUndecided);
}

TEST(ChordAdapt, ConversionTablesEveryRow)
{
    // Per-note rows: keep a target, up and down to the next target strictly
    // above and below; code 0 keeps everything.
    struct NoteCase {
        uint8_t conv;
        std::vector<int> targets;
    };
    const NoteCase notes[] = {{1, {4, 7, 11}},  {2, {0, 3, 7}}, {12, {0, 3, 7}}, {3, {0}},
                              {4, {0, 7}},      {9, {3, 5, 10}}, {13, {0, 4, 7}}};
    for (const NoteCase& c : notes) {
        adaptChord::tNoteRow row;
        ASSERT_TRUE(adaptChord::noteRow(c.conv, row)) << int(c.conv);
        auto isTarget = [&](int pc) {
            return std::find(c.targets.begin(), c.targets.end(), (pc + 24) % 12) != c.targets.end();
        };
        for (int i = 0; i < 12; ++i) {
            int up = 1, down = 1;
            while (!isTarget(i + up))
                ++up;
            while (!isTarget(i - down))
                ++down;
            EXPECT_EQ(row.keep[size_t(i)], isTarget(i) ? 1 : 0) << int(c.conv) << "/" << i;
            EXPECT_EQ(row.up[size_t(i)], up) << int(c.conv) << "/" << i;
            EXPECT_EQ(row.down[size_t(i)], -down) << int(c.conv) << "/" << i;
        }
    }
    adaptChord::tNoteRow none;
    ASSERT_TRUE(adaptChord::noteRow(0, none));
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(none.keep[size_t(i)], 1) << i;
        EXPECT_EQ(none.up[size_t(i)], 12) << i;
        EXPECT_EQ(none.down[size_t(i)], -12) << i;
    }
    for (int conv : {5, 6, 7, 8, 10, 11, 14})
        EXPECT_FALSE(adaptChord::noteRow(uint8_t(conv), none)) << conv;

    // Chord-shape rows, as listed.
    struct ShapeCase {
        uint8_t conv;
        adaptChord::tShapeRow shifts;
    };
    const ShapeCase shapes[] = {
        {1, {-1, -2, 2, 1, 0, -1, 1, 0, -1, 2, 1, 0}},   {2, {0, -1, 1, 0, -1, -2, 1, 0, -1, -2, 2, 1}},
        {12, {0, -1, 1, 0, -1, -2, 1, 0, -1, -2, 2, 1}}, {9, {-2, 2, 1, 0, -1, 0, -1, -2, 2, 1, 0, -1}},
        {13, {0, -1, -2, 1, 0, -1, 1, 0, -1, -2, 2, 1}},
    };
    for (const ShapeCase& c : shapes) {
        adaptChord::tShapeRow row;
        ASSERT_TRUE(adaptChord::shapeRow(c.conv, row)) << int(c.conv);
        EXPECT_EQ(row, c.shifts) << int(c.conv);
    }
    adaptChord::tShapeRow noShape;
    for (int conv : {0, 3, 4, 10, 11})
        EXPECT_FALSE(adaptChord::shapeRow(uint8_t(conv), noShape)) << conv;

    // Guitar strings: every pitch class to the string's target, -6..+5.
    const int arpeggio[6] = {11, 9, 7, 5, 1, 0}, stroke[6] = {11, 9, 7, 5, 4, 2};
    for (uint8_t conv : {uint8_t(10), uint8_t(11)}) {
        const adaptChord::tGuitarTable& t = adaptChord::guitarTable(conv);
        for (size_t string = 0; string < 6; ++string)
            for (int i = 0; i < 12; ++i) {
                const int target = conv == 10 ? arpeggio[string] : stroke[string];
                const int shift = t[string][size_t(i)];
                EXPECT_TRUE(shift >= -6 && shift <= 5) << int(conv) << "/" << string << "/" << i;
                EXPECT_EQ(((i + shift) % 12 + 12) % 12, target) << int(conv) << "/" << string << "/" << i;
            }
    }
}

TEST(ChordAdapt, ActiveConversionTargetsTheSourceChord)
{
    // Conversion 6 aims at C minor: the tones of the song's D major land on
    // C, Eb and G.
    for (uint8_t org : {uint8_t(62), uint8_t(66), uint8_t(69)}) {
        tAdaptNote n;
        n.org = org;
        const tChordInfo dMajor{0, 0x32, 0, 127, 127};
        ASSERT_EQ(adaptChord::convertByPreset(6, dMajor, org, 0, 127, 2, 1, n), kOk);
        const int32_t p = pitchOf(n);
        const int pc = p % 12;
        EXPECT_TRUE(p >= 0 && (pc == 0 || pc == 3 || pc == 7)) << int(org) << " -> " << p;
    }
    // Codes of the preset conversion.
    struct Bad {
        tChordInfo chord;
        uint8_t kind;
        Result code;
    };
    const Bad bad[] = {
        {tChordInfo{0, 127, 0, 127, 127}, 3, fail(1)},  // no letter
        {tChordInfo{0, 0x71, 0, 127, 127}, 3, fail(2)}, // no accidental
        {tChordInfo{0, 0x31, 0, 127, 127}, 13, fail(7)},
        {tChordInfo{0, 0x31, 0, 127, 127}, 14, fail(6)},
        {tChordInfo{0, 0x31, 0, 127, 127}, 99, fail(7)},
    };
    for (const Bad& b : bad) {
        tAdaptNote n;
        EXPECT_EQ(adaptChord::convertByPreset(5, b.chord, 60, 0, 127, b.kind, 1, n), b.code) << int(b.kind);
    }
    // "BassMain" follows the bass of a slash chord: G over C/E is converted
    // from the bass E, not from the root C.
    adaptChord::tNttRecord fromE;
    fromE.chordRoot = 4;
    fromE.targetType = 30;
    fromE.ntt = 0x81;
    fromE.highKey = 3;
    fromE.lowLimit = 28;
    adaptChord::tNttRecord fromC = fromE;
    fromC.chordRoot = 0;
    const uint8_t expected = adaptChord::nttConvertNote(fromE, 43);
    ASSERT_NE(expected, adaptChord::nttConvertNote(fromC, 43));
    tAdaptNote fromBass;
    fromBass.org = 43;
    ASSERT_EQ(adaptChord::convertByPreset(7, tChordInfo{0, 0x31, 0, 0x33, 0}, 43, 28, 127, 0, 1, fromBass), kOk);
    EXPECT_TRUE(fromBass.up == expected || fromBass.low == expected || pitchOf(fromBass) == expected);
}

TEST(ChordAdapt, ResolutionRemovesCutsAndOrders)
{
    CTrk trk;
    addNote(trk, 0, 480, 60);   // becomes 64 like the next: same start and end
    addNote(trk, 0, 480, 64);
    addNote(trk, 960, 1200, 67); // short note, a longer one of its pitch starts inside
    addNote(trk, 1000, 1900, 69);
    tAdaptGroups groups(1);
    const tNoteIndex index(trk.getEvents());
    for (size_t i = 0; i < index.size(); ++i) {
        if (!index.isNoteOn(i))
            continue;
        auto n = std::make_unique<tAdaptNote>();
        n->on = index.pos(i);
        n->hasOff = true;
        n->off = index.pos(index.offOf(i));
        n->org = index.event(i)->data1();
        n->timeOn = int32_t(index.event(i)->time());
        n->timeOff = int32_t(index.offTime(i));
        n->timeRef = n->timeOff;
        n->adapt = kAdaptKeep;
        groups[0].notes.push_back(std::move(n));
    }
    groups[0].notes[0]->offset = 4;  // 60 -> 64
    groups[0].notes[3]->offset = -2; // 69 -> 67
    tPortamentoLinks links;
    ASSERT_EQ(adaptChord::resolve(groups, 1920, trk.getEvents(), links), kOk);
    std::vector<std::pair<uint32_t, int>> got;
    for (CEvnt* e : trk.getEvents())
        got.emplace_back(e->time(), CEvntAccessor(e).isNoteOn() ? e->data1() : -e->data1());
    const std::vector<std::pair<uint32_t, int>> expected = {
        {0, 64}, {480, -64}, {960, 67}, {999, -67}, {1000, 67}, {1900, -67},
    };
    EXPECT_EQ(got, expected);
    const std::unique_ptr<CEvnt> off(newEvent(5, 0x80, 0, 60, 0));
    const std::unique_ptr<CEvnt> on(newEvent(5, 0x90, 0, 61, 100));
    EXPECT_TRUE(adaptChord::compareEventOrder(off.get(), on.get()));
    EXPECT_FALSE(adaptChord::compareEventOrder(on.get(), off.get()));
}

TEST(ChordAdapt, SectionOfAComposedSong)
{
    // A chord channel of C - Am converted for C: every kept or moved note of
    // "Stable for Main" lies on E, G or B.
    CSmf image;
    image.getHead().setDivision(480);
    auto* trk = new CTrk;
    for (uint8_t n : {uint8_t(60), uint8_t(64), uint8_t(67)})
        addNote(*trk, 0, 1800, n);
    for (uint8_t n : {uint8_t(57), uint8_t(60), uint8_t(64)})
        addNote(*trk, 1920, 3700, n);
    ASSERT_EQ(image.push(trk), kOk);
    CSecInfo sec;
    sec.name = "Main A";
    sec.timeS = 0;
    sec.timeE = 3840;
    sec.chord = {tChordInfo{0, 0x31, 0, 127, 127}, tChordInfo{1920, 0x36, 8, 127, 127}};
    sec.trkInfo.resize(1);
    sec.trkInfo[0].asgn.part = 11;
    sec.trkInfo[0].asgn.prmMain.ctab = 2;
    sec.trkInfo[0].asgn.prmMain.conv = 1;
    OrvathConfig config;
    config.forceConvMode = 0; // per note
    CInfoSmf master;
    master.division = 480;
    ASSERT_EQ(adaptChord(&config).adapt(master, sec, image), kOk);
    int notes = 0;
    for (CEvnt* e : trk->getEvents())
        if (CEvntAccessor(e).isNoteOn()) {
            ++notes;
            const int pc = e->data1() % 12;
            EXPECT_TRUE(pc == 4 || pc == 7 || pc == 11) << int(e->data1());
        }
    EXPECT_GT(notes, 0);
    // A section whose chords have no root converts as C.
    sec.chord = {tChordInfo{0, 127, 127, 127, 127}};
    EXPECT_EQ(adaptChord(&config).adapt(master, sec, image), kOk);
}

} // namespace
} // namespace tess

namespace tess {
namespace {

// One chord channel of a one-bar section over A minor, adapted with `conv`;
// the resulting note-on pitches in list order.
std::vector<int> adaptOneBar(uint8_t conv, uint8_t ctab, uint8_t forceMode, const std::vector<uint8_t>& pitches,
                             uint8_t split = 0, tChordInfo chord = tChordInfo{0, 0x36, 8, 127, 127})
{
    CSmf image;
    image.getHead().setDivision(480);
    auto* trk = new CTrk;
    for (uint8_t p : pitches)
        addNote(*trk, 0, 1800, p);
    EXPECT_EQ(image.push(trk), kOk);
    CSecInfo sec;
    sec.name = "Main A";
    sec.timeE = 1920;
    sec.chord = {chord};
    sec.trkInfo.resize(1);
    tTrkAssign& a = sec.trkInfo[0].asgn;
    a.part = 11;
    a.prmMain.ctab = ctab;
    a.prmMain.conv = conv;
    a.split = split;
    OrvathConfig config;
    config.forceConvMode = forceMode;
    CInfoSmf master;
    master.division = 480;
    EXPECT_EQ(adaptChord(&config).adapt(master, sec, image), kOk) << int(conv);
    std::vector<int> out;
    for (CEvnt* e : trk->getEvents())
        if (CEvntAccessor(e).isNoteOn())
            out.push_back(e->data1());
    return out;
}

TEST(ChordAdapt, EveryConversionCodeOverOneChord)
{
    struct Case {
        uint8_t conv;
        uint8_t ctab;
        std::vector<int> targets; // pitch classes of the source chord's rule
    };
    const Case cases[] = {
        {0, 13, {9, 0, 4}},       {1, 2, {4, 7, 11}},      {2, 2, {0, 3, 7}},    {3, 0, {0}},
        {4, 3, {0, 7}},           {5, 2, {0, 4, 7, 11}},   {6, 2, {0, 3, 7}},    {7, 2, {0}},
        {8, 2, {0, 7}},           {9, 9, {3, 5, 10}},      {10, 12, {11, 9, 7, 5, 1, 0}},
        {11, 11, {11, 9, 7, 5, 4, 2}},                     {12, 2, {0, 3, 7}},   {13, 0, {0, 4, 7}},
        {14, 2, {4, 7, 11}},      {15, 2, {4, 7, 11}},
    };
    const std::vector<uint8_t> amChordTones = {57, 60, 64, 69};
    for (const Case& c : cases)
        for (uint8_t mode : {uint8_t(0), uint8_t(2)}) {
            const std::vector<int> got = adaptOneBar(c.conv, c.ctab, mode, amChordTones);
            EXPECT_FALSE(got.empty()) << int(c.conv);
            for (int p : got)
                EXPECT_NE(std::find(c.targets.begin(), c.targets.end(), p % 12), c.targets.end())
                    << "conv " << int(c.conv) << " mode " << int(mode) << " gives " << p;
        }
    // With a low note, 14 keeps only the root below 49 and 15 root and fifth.
    for (int p : adaptOneBar(14, 2, 0, {45, 60, 64}))
        EXPECT_TRUE(p < 49 ? p % 12 == 0 : (p % 12 == 4 || p % 12 == 7 || p % 12 == 11)) << p;
    for (int p : adaptOneBar(15, 2, 0, {45, 60, 64}))
        EXPECT_TRUE(p < 49 ? (p % 12 == 0 || p % 12 == 7) : (p % 12 == 3 || p % 12 == 5 || p % 12 == 10)) << p;
}

TEST(ChordAdapt, ActivePartsPlayBackToTheSong)
{
    // Parts of a root-transposing kind ("Phrase melodic", "Phrase chordal"):
    // the adapted chord tones, played through the same tables for the song's
    // chord from the preset's source chord (C major seventh for conversion 5,
    // C minor for 6), are the song's pitch classes again.
    struct Case {
        uint8_t conv;
        uint8_t ctab;
        tChordInfo chord;
        uint8_t rootPc, type;
        std::vector<uint8_t> song;
    };
    const Case cases[] = {
        {6, 3, tChordInfo{0, 0x36, 8, 127, 127}, 9, 8, {57, 60, 64, 69}},   // A minor
        {6, 10, tChordInfo{0, 0x32, 8, 127, 127}, 2, 8, {62, 65, 69, 74}},  // D minor
        {5, 3, tChordInfo{0, 0x34, 2, 127, 127}, 5, 2, {53, 57, 60, 64}},   // F major seventh
        {5, 3, tChordInfo{0, 0x35, 2, 127, 127}, 7, 2, {55, 59, 62, 66}},   // G major seventh
    };
    for (const Case& c : cases) {
        const std::vector<int> adapted = adaptOneBar(c.conv, c.ctab, 0, c.song, 0, c.chord);
        ASSERT_EQ(adapted.size(), c.song.size()) << int(c.rootPc);
        adaptChord::tNttRecord back;
        back.chordRoot = 0;
        back.chordType = c.conv == 5 ? 2 : 8;
        back.targetRoot = c.rootPc;
        back.targetType = c.type;
        back.ntr = 0;
        back.ntt = c.ctab == 3 ? 1 : 2;
        std::vector<int> played, expected;
        for (int p : adapted)
            played.push_back(adaptChord::nttConvertNote(back, uint8_t(p)) % 12);
        for (uint8_t p : c.song)
            expected.push_back(p % 12);
        std::sort(played.begin(), played.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(played, expected) << "conv " << int(c.conv) << " root " << int(c.rootPc);
    }
}

// The adaptation moves notes by the style player's own rule, so the player
// takes them back exactly: both sides agree on every note, also where the
// limits fold a note out of the note numbers.
TEST(ChordAdapt, TheStylePlayerConvertsByTheSameRule)
{
    struct Limits {
        uint8_t low, high;
    };
    const Limits limits[] = {{0, 127}, {40, 70}, {0x80 | 50, 0x80 | 60}, {0, 5}, {120, 127}};
    uint8_t chunk[kCtb2RecordSize] = {};
    AccPartChannel part;
    part.pCtb2 = chunk;
    part.bMute = 0;
    int compared = 0;
    for (uint8_t ntr : {uint8_t(0), uint8_t(1)})
        for (uint8_t ntt = 0; ntt < 11; ++ntt)
            for (uint8_t srcType : {uint8_t(2), uint8_t(8)})
                for (uint8_t root = 0; root < 12; root += 5)
                    for (uint8_t type : {uint8_t(0), uint8_t(8), uint8_t(19), uint8_t(34)})
                        for (const Limits& l : limits) {
                            chunk[ctb::kSrcRoot] = 0;
                            chunk[ctb::kSrcType] = srcType;
                            part.bRoot = root;
                            part.bType = type;
                            const uint8_t range[6] = {ntr, ntt, 6, l.low, l.high, 1};
                            adaptChord::tNttRecord r;
                            r.chordRoot = 0;
                            r.chordType = srcType;
                            r.targetRoot = root;
                            r.targetType = type;
                            r.ntr = ntr;
                            r.ntt = ntt;
                            r.highKey = 6;
                            r.lowLimit = l.low;
                            r.highLimit = l.high;
                            for (int n = 0; n < 128; ++n, ++compared)
                                ASSERT_EQ(acc_ConvertChordNote(part, uint8_t(n), range),
                                          adaptChord::nttConvertChordNote(r, uint8_t(n)))
                                    << "ntr " << int(ntr) << " ntt " << int(ntt) << " root " << int(root) << " type "
                                    << int(type) << " limits " << int(l.low) << "-" << int(l.high) << " note " << n;
                        }
    EXPECT_GT(compared, 100000);
}

TEST(ChordAdapt, GuitarArpeggioRows)
{
    // Seven distinct notes take the rows 0, 1, 2, 3, 4, 4, 5 from the top:
    // B, A, G, F, C#, C# and C over C major.
    std::vector<tAdaptNote> notes(7);
    std::vector<tAdaptNote*> list;
    const uint8_t pitches[] = {84, 81, 79, 77, 73, 72, 60};
    for (size_t i = 0; i < 7; ++i) {
        notes[i].org = pitches[i];
        list.push_back(&notes[i]);
    }
    ASSERT_EQ(adaptChord::convertGuitarArpeggio(adaptChord::guitarTable(10), 0, 0, 100, 0, 127, 0, list), kOk);
    const int expected[] = {11, 9, 7, 5, 1, 1, 0};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(pitchOf(notes[i]) % 12, expected[i]) << i;
    // An adjustment that would leave the note numbers is not written.
    ASSERT_EQ(adaptChord::convertGuitarArpeggio(adaptChord::guitarTable(10), 0, 0, 100, 0, 127, 9, list), kOk);
    for (const tAdaptNote& n : notes)
        EXPECT_TRUE(pitchOf(n) == -1 || (pitchOf(n) >= 0 && pitchOf(n) <= 127));
    EXPECT_EQ(adaptChord::convertGuitarArpeggio(adaptChord::guitarTable(10), 0, 0, 100, 0, 127, 0, {}), fail(1));
}

TEST(ChordAdapt, MissingNoteOffIsNotWrittenThrough)
{
    CTrk trk;
    EXPECT_EQ(trk.insertEvent(newEvent(0, 0x90, 0, 60, 100)), kOk); // never ends
    tAdaptGroups groups(1);
    auto n = std::make_unique<tAdaptNote>();
    n->on = trk.getEvents().begin();
    n->org = 60;
    n->timeOff = n->timeRef = 1920;
    n->adapt = kAdaptUp;
    n->up = 64;
    groups[0].notes.push_back(std::move(n));
    tPortamentoLinks links;
    ASSERT_EQ(adaptChord::resolve(groups, 1920, trk.getEvents(), links), kOk);
    EXPECT_EQ(trk.getEvents().front()->data1(), 64);
}

// Per pitch, note-ons minus note-offs in list order: a note-off with no note
// sounding, or a note left sounding at the end, is reported.
std::string unbalancedNotes(const CTrk& trk)
{
    std::array<int, 128> sounding{};
    std::string out;
    for (CEvnt* e : trk.getEvents()) {
        const CEvntAccessor a(e);
        if (a.isNoteOn())
            ++sounding[e->data1()];
        else if (a.isNoteOff() && sounding[e->data1()]-- == 0)
            out += "orphan note-off " + std::to_string(e->data1()) + " at " + std::to_string(e->time()) + "; ";
    }
    for (size_t p = 0; p < 128; ++p)
        if (sounding[p] > 0)
            out += "note " + std::to_string(p) + " never released; ";
    return out;
}

// One bar of A minor then F major (from the second half), channel 0 converted
// by "convMin": a C goes to E flat over the first chord and to G over the second.
CSecInfo minorThenMajorBar(size_t channels)
{
    CSecInfo sec;
    sec.name = "Main A";
    sec.timeE = 1920;
    sec.chord = {tChordInfo{0, 0x36, 8, 127, 127}, tChordInfo{960, 0x34, 0, 127, 127}};
    sec.trkInfo.resize(channels);
    tTrkAssign& a = sec.trkInfo[0].asgn;
    a.part = 11;
    a.prmMain.ctab = 3;
    a.prmMain.conv = 6;
    return sec;
}

TEST(ChordAdapt, OverlappingNotesOfOnePitchKeepANoteOffEach)
{
    // Two Cs, the second struck before the first is released: each takes its
    // own note-off, first in, first out; a third never ends.
    {
        CTrk trk;
        addNote(trk, 0, 1000, 60);
        addNote(trk, 960, 1800, 60);
        EXPECT_EQ(trk.insertEvent(newEvent(1900, 0x90, 0, 60, 90)), kOk);
        const tNoteIndex index(trk.getEvents());
        ASSERT_EQ(index.size(), 5u);
        EXPECT_EQ(index.offOf(0), 2u);
        EXPECT_EQ(index.offOf(1), 3u);
        EXPECT_EQ(index.offOf(4), tNoteIndex::kNone);
        for (size_t i = 0; i < index.size(); ++i)
            EXPECT_EQ(index.indexOf(index.pos(i)), i);
        EXPECT_EQ(index.indexOf(trk.getEvents().end()), tNoteIndex::kNone);
    }
    // Through the adaptation: over A minor the first C goes to one pitch, over
    // F major the second to another; both still end, and nothing else does.
    struct Case {
        const char* what;
        uint32_t firstOff;
    };
    const Case cases[] = {{"overlapping", 1000}, {"one after the other", 900}};
    for (const Case& c : cases) {
        CSmf image;
        image.getHead().setDivision(480);
        auto* trk = new CTrk;
        addNote(*trk, 0, c.firstOff, 60);
        addNote(*trk, 960, 1800, 60);
        ASSERT_EQ(image.push(trk), kOk);
        CSecInfo sec = minorThenMajorBar(1);
        OrvathConfig config;
        CInfoSmf master;
        master.division = 480;
        ASSERT_EQ(adaptChord(&config).adapt(master, sec, image), kOk) << c.what;
        std::vector<int> ons;
        for (CEvnt* e : trk->getEvents())
            if (CEvntAccessor(e).isNoteOn())
                ons.push_back(e->data1());
        ASSERT_EQ(ons.size(), 2u) << c.what;
        EXPECT_NE(ons[0], ons[1]) << c.what << ": the case needs two different pitches";
        EXPECT_EQ(unbalancedNotes(*trk), "") << c.what;
    }
}

} // namespace
} // namespace tess

#include "engine/parts/quantize.h"
#include "support/SmfBuilder.h"

namespace tess {
namespace {

uint8_t chordTypeOf(const test::ComposedChord& c)
{
    const std::vector<uint8_t>& i = c.intervals;
    if (i == std::vector<uint8_t>{0, 3, 7})
        return 8;
    if (i == std::vector<uint8_t>{0, 4, 7, 10})
        return 19;
    if (i == std::vector<uint8_t>{0, 4, 7, 11})
        return 2;
    if (i == std::vector<uint8_t>{0, 3, 7, 10})
        return 10;
    return 0;
}

// A one-section song of the composer as a 16-track section image, its chords
// (one per bar) in the section record, channel `ch` given part C1 with `ctab`
// and `conv`. Returns the channel's note-ons before and after the adaptation.
struct ComposedSection {
    std::vector<std::pair<uint32_t, int>> before, after; // (time, pitch) of the channel
    std::vector<tChordInfo> chords;
};

ComposedSection adaptComposed(const std::vector<std::string>& chart, uint8_t ch, uint8_t ctab, uint8_t conv,
                              uint8_t forceMode)
{
    test::SongComposer song(480);
    song.section("Main A", chart);
    auto smf = test::readSong(song.smf());
    CInfoSmf master = test::masterOf(*smf, song.barTicks());
    CSmf image;
    EXPECT_EQ(quantize([] {}).quantizeSong(*smf, image, master, tQntData{0, 4, 1, 1}), kOk);
    ComposedSection out;
    CSecInfo sec;
    sec.name = "Main A";
    sec.timeE = int32_t(song.endTick());
    for (size_t b = 0; b < song.sections()[0].chords.size(); ++b) {
        const test::ComposedChord& c = song.sections()[0].chords[b];
        sec.chord.push_back(tChordInfo{uint32_t(b) * song.barTicks(), pitchClassToRootCode(c.root), chordTypeOf(c),
                                       127, 127});
    }
    out.chords = sec.chord;
    sec.trkInfo.resize(16);
    tTrkAssign& a = sec.trkInfo[ch].asgn;
    a.part = 11;
    a.prmMain.ctab = ctab;
    a.prmMain.conv = conv;
    for (CEvnt* e : image.getTrack(ch)->getEvents())
        if (CEvntAccessor(e).isNoteOn())
            out.before.emplace_back(e->time(), e->data1());
    OrvathConfig config;
    config.forceConvMode = forceMode;
    EXPECT_EQ(adaptChord(&config).adapt(master, sec, image), kOk);
    for (CEvnt* e : image.getTrack(ch)->getEvents())
        if (CEvntAccessor(e).isNoteOn())
            out.after.emplace_back(e->time(), e->data1());
    return out;
}

// Most notes of one pitch sounding at once on the track, with its events.
std::pair<int, std::string> mostSounding(const CTrk& trk)
{
    int sounding = 0, most = 0;
    std::string events;
    for (CEvnt* e : trk.getEvents()) {
        const CEvntAccessor a(e);
        if (!a.isNoteOn() && !a.isNoteOff())
            continue;
        sounding += a.isNoteOn() ? 1 : -1;
        most = std::max(most, sounding);
        events += std::to_string(e->time()) + (a.isNoteOn() ? " on " : " off ") + std::to_string(e->data1()) + "; ";
    }
    return {most, events};
}

TEST(ChordAdapt, OverlapsOfOnePitchEndAtTheReStrikeWhenQuantisedAndBothEndWhenAdapted)
{
    // A C struck again a beat before its release, as songs have them.
    test::TrackBuilder t;
    t.noteOn(0, 0, 60, 100).noteOn(960, 0, 60, 100).noteOff(480, 0, 60).noteOff(360, 0, 60).endOfTrack();
    auto smf = test::readSong(test::SmfBuilder().header(0, 1, 480).track(t).bytes());
    CInfoSmf master = test::masterOf(*smf, 1920);
    // The song itself keeps the overlap: the adaptation ends both notes, each
    // with its own note-off, and both still sound together.
    CTrk* song = smf->getTrack(0);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(mostSounding(*song).first, 2) << mostSounding(*song).second;
    CSecInfo sec = minorThenMajorBar(16);
    OrvathConfig config;
    ASSERT_EQ(adaptChord(&config).adapt(master, sec, *smf), kOk);
    EXPECT_EQ(unbalancedNotes(*song), "");
    EXPECT_EQ(mostSounding(*song).first, 2) << mostSounding(*song).second;
    // Quantising ends the first note at the re-strike (a channel sounds a
    // pitch once); the adaptation of that image ends both notes as well.
    auto again = test::readSong(test::SmfBuilder().header(0, 1, 480).track(t).bytes());
    CSmf image;
    ASSERT_EQ(quantize([] {}).quantizeSong(*again, image, master, tQntData{0, 4, 1, 1}), kOk);
    CTrk* trk = image.getTrack(0);
    ASSERT_NE(trk, nullptr);
    EXPECT_EQ(mostSounding(*trk).first, 1) << mostSounding(*trk).second;
    CSecInfo sec2 = minorThenMajorBar(16);
    ASSERT_EQ(adaptChord(&config).adapt(master, sec2, image), kOk);
    EXPECT_EQ(unbalancedNotes(*trk), "");
}

TEST(ChordAdapt, ComposedSectionLandsOnTheRuleTargets)
{
    // Chords, arpeggio and melody of C Am F G7 under "Stable for Main", per
    // note and by chord shape: every kept note is E, G or B.
    for (uint8_t ch : {uint8_t(0), uint8_t(2), uint8_t(3)})
        for (uint8_t mode : {uint8_t(0), uint8_t(2)}) {
            const ComposedSection s = adaptComposed({"C", "Am", "F", "G7"}, ch, 2, 1, mode);
            ASSERT_FALSE(s.after.empty());
            for (const auto& [t, p] : s.after)
                EXPECT_TRUE(p % 12 == 4 || p % 12 == 7 || p % 12 == 11)
                    << "channel " << int(ch) << " mode " << int(mode) << " at " << t << ": " << p;
        }
}

TEST(ChordAdapt, ComposedSectionPlaysBackToTheSong)
{
    // Minor charts under conversion 6 and major-seventh charts under 5, a
    // root-transposing kind: the adapted chord channel played through the
    // tables for each bar's chord gives the song's pitch classes back.
    struct Case {
        uint8_t conv;
        std::vector<std::string> chart;
    };
    const Case cases[] = {{6, {"Am", "Dm", "Em", "F#m"}}, {5, {"Cmaj7", "Fmaj7", "Bbmaj7", "Ebmaj7"}}};
    for (const Case& c : cases) {
        const ComposedSection s = adaptComposed(c.chart, 2, 3, c.conv, 0);
        ASSERT_EQ(s.after.size(), s.before.size());
        std::vector<std::pair<uint32_t, int>> played, expected;
        for (const auto& [t, p] : s.after) {
            const tChordInfo& chord = s.chords[t / 1920];
            adaptChord::tNttRecord back;
            back.chordType = c.conv == 5 ? 2 : 8;
            back.targetRoot = rootCodeToPitchClass(chord.root);
            back.targetType = chord.type;
            back.ntr = 0;
            back.ntt = 1;
            played.emplace_back(t, adaptChord::nttConvertNote(back, uint8_t(p)) % 12);
        }
        for (const auto& [t, p] : s.before)
            expected.emplace_back(t, p % 12);
        std::sort(played.begin(), played.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(played, expected) << "conv " << int(c.conv);
    }
}

// Chord shapes re-voice a segment from its top note down onto the targets
// (conversion 1: E, G, B), one target per interval class.
TEST(ChordAdapt, ChordShapeFromTheTopDown)
{
    struct Case {
        const char* what;
        int32_t offset;
        int8_t adjust;
        std::vector<uint8_t> orgs;
        std::vector<int32_t> pitches;
    };
    const Case cases[] = {
        {"C E G: G and E stay, C to the B below", 0, 0, {60, 64, 67}, {59, 64, 67}},
        {"adjust +1: the top E goes to G, C to E", 0, 1, {60, 64}, {64, 67}},
        {"adjust -1: the top E goes to B, C to G", 0, -1, {60, 64}, {55, 59}},
        {"adjust +3 is a whole turn of three targets", 0, 3, {60, 64}, {59, 64}},
        {"adjust +4 is one step", 0, 4, {60, 64}, {64, 67}},
        {"offset 2: the top lands on B, the rest below it", 2, 0, {60, 64, 67}, {64, 67, 71}},
        {"octaves keep their distance to the top", 0, 0, {55, 64, 67}, {55, 64, 67}},
    };
    adaptChord::tShapeRow row;
    ASSERT_TRUE(adaptChord::shapeRow(1, row));
    for (const Case& c : cases) {
        std::vector<tAdaptNote> notes(c.orgs.size());
        std::vector<tAdaptNote*> list;
        for (size_t i = 0; i < notes.size(); ++i) {
            notes[i].org = c.orgs[i];
            list.push_back(&notes[i]);
        }
        ASSERT_EQ(adaptChord::convertByShape(row, c.offset, 0, 100, 0, 127, c.adjust, list), kOk) << c.what;
        std::vector<int32_t> got;
        for (const tAdaptNote& n : notes)
            got.push_back(pitchOf(n));
        EXPECT_EQ(got, c.pitches) << c.what;
    }
    // Only the notes of the slice: in range and starting in [from, to).
    std::vector<tAdaptNote> notes(4);
    const uint8_t orgs[] = {60, 64, 100, 67};
    const int32_t onsets[] = {0, 10, 10, 50};
    std::vector<tAdaptNote*> list;
    for (size_t i = 0; i < 4; ++i) {
        notes[i].org = orgs[i];
        notes[i].timeOn = onsets[i];
        list.push_back(&notes[i]);
    }
    ASSERT_EQ(adaptChord::convertByShape(row, 0, 5, 50, 0, 96, 0, list), kOk);
    EXPECT_EQ(notes[0].adapt, kAdaptUndecided) << "before the slice";
    EXPECT_EQ(pitchOf(notes[1]), 64) << "the slice's top";
    EXPECT_EQ(notes[2].adapt, kAdaptUndecided) << "out of range";
    EXPECT_EQ(notes[3].adapt, kAdaptUndecided) << "at the slice's end";
}

// Guitar stroke: each note to its string's pitch class (conversion 11: B, A,
// G, F, E, D from the top string) in the top note's octave; a note without a
// string is removed.
TEST(ChordAdapt, GuitarStrokeStrings)
{
    struct Case {
        uint8_t org, strings;
        int32_t pitch; // -1: removed
    };
    const Case cases[] = {
        {72, 0x01, 83}, // top string: B
        {67, 0x20, 74}, // bottom string: D
        {64, 0x08, 77}, // string 3: F
        {60, 0x06, 81}, // strings 1 and 2: the lower number, A
        {55, 0x21, 83}, // strings 0 and 5: the top string
        {48, 0x00, -1}, // no string and nothing sounding with it
    };
    std::vector<tAdaptNote> notes(std::size(cases));
    std::vector<tAdaptNote*> list;
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i].org = cases[i].org;
        notes[i].strings = cases[i].strings;
        list.push_back(&notes[i]);
    }
    ASSERT_EQ(adaptChord::convertGuitarStroke(adaptChord::guitarTable(11), 0, 0, 100, 0, 127, list), kOk);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (cases[i].pitch < 0)
            EXPECT_TRUE(notes[i].isRemoved()) << int(cases[i].org);
        else
            EXPECT_EQ(pitchOf(notes[i]), cases[i].pitch) << int(cases[i].org);
    }
    // With an offset the result still lies on the string's pitch class.
    tAdaptNote top;
    top.org = 72;
    top.strings = 1;
    ASSERT_EQ(adaptChord::convertGuitarStroke(adaptChord::guitarTable(11), 2, 0, 100, 0, 127, {&top}), kOk);
    EXPECT_EQ(pitchOf(top), 83);
    EXPECT_EQ(adaptChord::convertGuitarStroke(adaptChord::guitarTable(11), 0, 0, 100, 0, 127, {}), fail(1));
}

} // namespace
} // namespace tess
