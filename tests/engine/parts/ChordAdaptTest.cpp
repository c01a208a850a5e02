#include "engine/parts/adaptChord.h"

#include "engine/parts/PartsFixtures.h"

#include <gtest/gtest.h>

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
    // A chord without a letter fails the preset conversion.
    tAdaptNote n;
    EXPECT_EQ(adaptChord::convertByPreset(5, tChordInfo{0, 127, 0, 127, 127}, 60, 0, 127, 3, 1, n), fail(1));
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
    EXPECT_TRUE(adaptChord::compareEventOrder(newEvent(5, 0x80, 0, 60, 0), newEvent(5, 0x90, 0, 61, 100)));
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
