// Recognition steps: bass absorption, tension marks and their effect on the
// reported chord.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"
#include "ChordFeed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tess::test;

constexpr uint16_t bit(int pc)
{
    return static_cast<uint16_t>(1u << pc);
}

TEST(VoicingSteps, BassAThirdBelowAbsorbsIntoASeventhChord)
{
    struct Case {
        uint16_t intervals;
        int root, bass;
        uint16_t want;
        int wantRoot;
    };
    const Case cases[] = {
        {0x091, 0, 9, 0x489, 9},     // A under C major: A min7
        {0x049, 11, 7, 0x491, 7},    // G under B dim: G 7
        {0x089, 4, 0, 0x891, 0},     // C under E min: C Maj7
        {0x089, 0, 9, 0x449, 9},     // A under C min: A min7b5
        {0x249, 11, 7, 0x491, 7},    // G under B dim7: G 7
        {0x449, 11, 7, 0x491, 7},
        {0x289, 4, 0, 0x891, 0},
        {0x091, 0, 5, 0x091, 0},     // a fifth below: unchanged
        {0x491, 0, 9, 0x491, 0},     // sevenths are left alone
        {0x091, 0, 0, 0x091, 0},
    };
    for (const auto& c : cases) {
        pryne_Reset();
        pryne_St.chord = PryneChordData{c.intervals, bit(c.root), bit(c.bass), 0};
        pryne_AbsorbBass();
        EXPECT_EQ(pryne_St.chord.intervals, c.want) << std::hex << c.intervals << " bass " << c.bass;
        EXPECT_EQ(pryne_St.chord.root, bit(c.wantRoot)) << std::hex << c.intervals << " bass " << c.bass;
        EXPECT_EQ(pryne_St.chord.bass, bit(c.bass));
    }
}

TEST(VoicingSteps, BassUnderAChordThroughTheLibrary)
{
    struct Case {
        std::initializer_list<int> notes;
        const char* want;
        int wantBass;
    };
    const Case cases[] = {
        {{45, 60, 64, 67}, "A min7", 9},
        {{43, 59, 62, 65}, "G 7", 7},
        {{36, 64, 67, 71}, "C Maj7", 0},
    };
    for (const auto& c : cases) {
        std::vector<NoteEvent> ev;
        addChord(ev, 0, 1920, c.notes);
        const auto readings = runSection(ev);
        for (uint32_t t : {40u, 1000u, 1900u}) {
            const auto r = chordAt(readings, t);
            EXPECT_EQ(chordName(r.root, r.type), c.want) << t;
            EXPECT_EQ(r.bass, c.wantBass) << t;
        }
    }
}

class TensionMarks : public ::testing::Test {
protected:
    void SetUp() override { pryne_Reset(); }
    void played(int pc, int times) { pryne_St.hist[0][pc] = static_cast<uint16_t>(times); }
    void voiced(std::initializer_list<int> notes)
    {
        PryneKeys k{};
        for (int n : notes)
            pryne_SetKey(k, static_cast<uint8_t>(n));
        pryne_SetGroup(pryne_St.voicing.group[1], k);
    }
};

TEST_F(TensionMarks, SingleNoteGainsItsFifth)
{
    played(7, 1);
    voiced({48});
    PryneChordData c{0x001, bit(0), bit(0), 0};
    pryne_AddTensionMarks(c);
    EXPECT_EQ(c.intervals, 0x081);   // C "1+5"
    EXPECT_EQ(c.tension, 0x080);

    // Not when F# was played, nor with F voiced.
    played(6, 1);
    PryneChordData d{0x001, bit(0), bit(0), 0};
    pryne_AddTensionMarks(d);
    EXPECT_EQ(d.intervals, 0x001);
    played(6, 0);
    voiced({48, 53});
    PryneChordData e{0x001, bit(0), bit(0), 0};
    pryne_AddTensionMarks(e);
    EXPECT_EQ(e.intervals, 0x001);
}

TEST_F(TensionMarks, OpenFifthGainsTheThirdPlayedBefore)
{
    played(4, 2);
    voiced({48, 55});
    PryneChordData c{0x081, bit(0), bit(0), 0};
    pryne_AddTensionMarks(c);
    EXPECT_EQ(c.intervals, 0x091);   // C "Maj"
    EXPECT_EQ(c.tension, 0x010);

    // Both thirds heard: nothing is added.
    played(3, 2);
    PryneChordData d{0x081, bit(0), bit(0), 0};
    pryne_AddTensionMarks(d);
    EXPECT_EQ(d.intervals, 0x081);

    // A chord kept from the previous eighth with its marks is left as it is.
    pryne_St.lastChord = PryneChordData{0x091, bit(0), bit(0), 0x010};
    PryneChordData kept = pryne_St.lastChord;
    pryne_AddTensionMarks(kept);
    EXPECT_EQ(kept.intervals, 0x091);
    EXPECT_EQ(kept.tension, 0x010);
}

TEST_F(TensionMarks, ThirdAndSeventhGainTheFifth)
{
    played(7, 1);
    voiced({48, 52, 58});
    PryneChordData c{0x411, bit(0), bit(0), 0};   // "1+3+b7"
    pryne_AddTensionMarks(c);
    EXPECT_EQ(c.intervals, 0x491);   // "7"
    // An augmented chord never takes a fifth.
    PryneChordData aug{0x111, bit(0), bit(0), 0};
    pryne_AddTensionMarks(aug);
    EXPECT_EQ(aug.intervals, 0x111);
}

TEST(VoicingSteps, SingleNoteAfterItsFifthReadsOpenFifth)
{
    // G heard in the bar before, then C alone: C "1+5".
    std::vector<NoteEvent> ev;
    addChord(ev, 0, 1920, {55});
    addChord(ev, 1920, 3840, {48});
    const auto r = chordAt(runSection(ev), 2000);
    EXPECT_EQ(chordName(r.root, r.type), "C 1+5");
}

}  // namespace
