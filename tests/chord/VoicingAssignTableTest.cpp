// The voicing assigners, one row per case code: from one fixed set of held
// notes, bass and scratch sets, each code gives its voice groups, group flags,
// bass note and detect mode. Run with TESS_PRINT_VOICING_TABLE=1 to print the
// rows the code gives now (for reviewing a deliberate change).
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_2VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_KEYUTIL.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_LEGATO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// This is the recogniser's global state, not a copy: the assigners read the arranged values from
// it and write their groups back into it.
PryneState& S = pryne_St;

PryneKeys keys(std::initializer_list<int> notes)
{
    PryneKeys k{};
    for (int n : notes)
        pryne_SetKey(k, static_cast<uint8_t>(n));
    return k;
}

// Lists the notes in ascending order with single spaces, so {55, 36} gives "36 55" and an empty
// set gives "". The group texts in the rows must follow the same form to match.
std::string notesOf(const PryneKeys& k)
{
    std::string s;
    for (int n = 0; n < 128; ++n)
        if (pryne_IsKeyOn(k, static_cast<uint8_t>(n))) {
            if (!s.empty())
                s += ' '; // not "" + ...: GCC 12 at -O3 reports a false overlap there
            s += std::to_string(n);
        }
    return s;
}

// One arrangement that gives every code something to move: a bass, a lower
// and an upper chord voice and a melody pair, with the scratch sets of the
// analyses holding notes of their own registers.
void arrange(std::initializer_list<int> held)
{
    // The blank state goes in before the reset. In the other order it would wipe whatever starting
    // values the reset puts in place.
    S = PryneState{}; // nothing left from an earlier row
    pryne_Reset();
    S.timing = kPryneJust;
    S.beat = 0;
    S.upBeat = 0;
    S.strong = 1;
    S.keyOn = keys(held);
    // The count is taken from the set just stored, so a test may pass any number of held notes
    // without keeping a second number in step.
    S.keyOnNum = pryne_CountKeys(S.keyOn);
    pryne_FillNoteSlots();
    // The old bass 33 is not among the held notes and lies below the lowest of them, 36. A row
    // with 33 in group 0 therefore kept the old bass, and one with 36 took the lowest held note.
    S.bassNote = S.vB = 33;
    S.detectMode = 0x2F;
    // Many notes occur in one source only, so a row's text shows where a group came from: 40 is
    // carry, "43 47" chordVoice, 50 lowerPart, 52 melodyPart and 57 upperPart. In the clusters 67
    // marks lowCluster, 60 upperCluster and 79 topSet.
    S.carry = keys({40});
    S.chordVoice = keys({43, 47});
    S.lowerPart = keys({50});
    S.melodyPart = keys({52});
    S.upperPart = keys({57});
    S.topSet = keys({76, 79});
    S.lowCluster = keys({64, 67});
    S.upperCluster = keys({55, 60});
    pryne_SetGroup(S.last8.group[1], keys({48, 55}));
    pryne_SetGroup(S.last8.group[2], keys({64}));
    // 6 is 2 + 4, the bits of groups 1 and 2 filled just above. Change it together with those
    // groups.
    S.last8.flags = 6;
}

// The flags add 1, 2, 4 and 8 for groups 0 to 3. They are compared apart from the group texts, so
// a row can expect a flag over an empty group, as three-voice code 29 does with flags 11 and
// nothing in group 3.
struct Row {
    int code;
    int flags, bass, detect;
    const char* g0;
    const char* g1;
    const char* g2;
    const char* g3;
};

// Reads back only the numbers. The group pointers stay null because the row does not own its text;
// check builds the strings itself, so do not read g0 to g3 from this result.
Row observe(int code)
{
    return Row{code, S.wFlags, S.wBass, S.wDetectMode, nullptr, nullptr, nullptr, nullptr};
}

// Takes the assigner as a plain function pointer and arranges the state afresh for each row, so
// rows do not depend on their order and one can be added or removed alone.
void check(const char* what, const std::vector<Row>& rows, void (*assign)(uint8_t), std::initializer_list<int> held)
{
    // Only the variable's presence counts, so even an empty value turns printing on. The checks
    // still run when printing.
    const bool print = std::getenv("TESS_PRINT_VOICING_TABLE") != nullptr;
    for (const Row& want : rows) {
        arrange(held);
        assign(static_cast<uint8_t>(want.code));
        const Row got = observe(want.code);
        // Named strings keep the text alive for the c_str() calls below, and they make the
        // comparisons with the rows go by content, not by pointer.
        const std::string g[4] = {notesOf(S.wg[0]), notesOf(S.wg[1]), notesOf(S.wg[2]), notesOf(S.wg[3])};
        // Prints in the layout of the tables with the observed values, so the output can replace
        // the rows directly. It comes before the checks, so a failing row is printed too.
        if (print)
            std::printf("        {%d, %d, %d, 0x%02X, \"%s\", \"%s\", \"%s\", \"%s\"},\n", want.code, got.flags,
                        got.bass, got.detect, g[0].c_str(), g[1].c_str(), g[2].c_str(), g[3].c_str());
        SCOPED_TRACE(std::string(what) + " code " + std::to_string(want.code));
        // EXPECT rather than ASSERT lets the loop go on, so one run reports every differing row.
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.bass, want.bass);
        EXPECT_EQ(got.detect, want.detect);
        EXPECT_EQ(g[0], want.g0);
        EXPECT_EQ(g[1], want.g1);
        EXPECT_EQ(g[2], want.g2);
        EXPECT_EQ(g[3], want.g3);
    }
}

// Fixes the second argument so that the two-argument assigner fits check's function pointer.
void assignTwo(uint8_t code) { pryne_AssignTwoVoices(code, 0); }
void assignTwoAppended(uint8_t code) { pryne_AssignTwoVoices(code, 1); }

TEST(VoicingAssignTable, TwoVoices)
{
    // code, flags, bass, detect mode, groups 0 (bass) to 3 (melody)
    const std::vector<Row> rows = {
        {0, 3, 33, 0x2F, "33", "36 55", "", ""},
        {1, 11, 33, 0x2F, "33", "36", "", "55"},
        {2, 5, 33, 0x31, "33", "", "36 55", ""},
        {3, 9, 33, 0x11, "33", "", "", "36 55"},
        {4, 9, 36, 0x11, "36", "", "", "55"},
        {16, 5, 36, 0x31, "36", "", "55", ""},
        {5, 7, 33, 0x4F, "33", "48 55", "36 55", ""},
        {6, 11, 33, 0x2F, "33", "48 55", "", "36 55"},
        {7, 15, 33, 0x4F, "33", "48 55", "36", "55"},
        {8, 3, 33, 0x2F, "33", "43 47", "", ""},
        {9, 3, 33, 0x2F, "33", "40", "", ""},
        {10, 3, 36, 0x2F, "36", "33 43 47", "", ""},
        {11, 3, 36, 0x2F, "36", "40", "", ""},
        {12, 3, 36, 0x2F, "36", "55", "", ""},
        {13, 8, 255, 0x11, "", "", "", "36 55"},
        {14, 4, 255, 0x31, "", "", "36 55", ""},
        {15, 11, 36, 0x2F, "36", "33 48 55", "", "55"},
        {20, 9, 33, 0x11, "33", "", "", "55"},
        {21, 3, 33, 0x2F, "33", "55", "", ""},
        {22, 1, 33, 0x10, "33", "", "", ""},
        {23, 13, 33, 0x31, "33", "", "36", "55"},
    };
    // The third held note, 64, turns up in no expected group, so these codes place only 36 and 55
    // from the held notes. Code 7 shows the mix: old bass 33, last eighth's "48 55", then 36 and
    // 55 apart, giving flags 1 + 2 + 4 + 8 = 15.
    check("two", rows, assignTwo, {36, 55, 64});
}

// Same codes and held notes as the table above, with the second argument at 1. Only codes 4, 16
// and 12 differ: they keep the bass 33 and put 36 into group 1, where the plain form makes 36 the
// bass. Code 4 goes from flags 9 to 11 that way.
TEST(VoicingAssignTable, TwoVoicesAppended)
{
    const std::vector<Row> rows = {
        {0, 3, 33, 0x2F, "33", "36 55", "", ""},
        {1, 11, 33, 0x2F, "33", "36", "", "55"},
        {2, 5, 33, 0x31, "33", "", "36 55", ""},
        {3, 9, 33, 0x11, "33", "", "", "36 55"},
        {4, 11, 33, 0x2F, "33", "36", "", "55"},
        {16, 7, 33, 0x4F, "33", "36", "55", ""},
        {5, 7, 33, 0x4F, "33", "48 55", "36 55", ""},
        {6, 11, 33, 0x2F, "33", "48 55", "", "36 55"},
        {7, 15, 33, 0x4F, "33", "48 55", "36", "55"},
        {8, 3, 33, 0x2F, "33", "43 47", "", ""},
        {9, 3, 33, 0x2F, "33", "40", "", ""},
        {10, 3, 36, 0x2F, "36", "33 43 47", "", ""},
        {11, 3, 36, 0x2F, "36", "40", "", ""},
        {12, 3, 33, 0x2F, "33", "36 55", "", ""},
        {13, 8, 255, 0x11, "", "", "", "36 55"},
        {14, 4, 255, 0x31, "", "", "36 55", ""},
        {15, 11, 36, 0x2F, "36", "33 48 55", "", "55"},
        {20, 9, 33, 0x11, "33", "", "", "55"},
        {21, 3, 33, 0x2F, "33", "55", "", ""},
        {22, 1, 33, 0x10, "33", "", "", ""},
        {23, 13, 33, 0x31, "33", "", "36", "55"},
    };
    check("two appended", rows, assignTwoAppended, {36, 55, 64});
}

TEST(VoicingAssignTable, ThreeVoices)
{
    // Codes 28 to 32 and 50 to 52 take their chord voices and melody from the scratch parts 50, 57
    // and 52, not from the held notes.
    const std::vector<Row> rows = {
        {0, 3, 36, 0x2F, "36", "55 64", "", ""},
        {1, 11, 36, 0x2F, "36", "55", "", "64"},
        {2, 9, 36, 0x11, "36", "", "", "55 64"},
        {3, 5, 33, 0x31, "33", "", "36 55 64", ""},
        {4, 3, 33, 0x2F, "33", "36 55 64", "", ""},
        {5, 13, 33, 0x31, "33", "", "36 55", "64"},
        {6, 11, 33, 0x2F, "33", "36 55", "", "64"},
        {7, 7, 33, 0x4F, "33", "36", "55 64", ""},
        {8, 11, 33, 0x2F, "33", "43 47", "", "55 64"},
        {9, 11, 33, 0x2F, "33", "36", "", "55 64"},
        {10, 15, 33, 0x4F, "33", "36", "55", "64"},
        {11, 4, 255, 0x31, "", "", "36 55 64", ""},
        {12, 12, 255, 0x31, "", "", "36 55", "64"},
        {13, 11, 255, 0x2F, "36", "55", "", "64"},
        {14, 6, 255, 0x4F, "", "36", "55 64", ""},
        {15, 10, 255, 0x2F, "", "36", "", "55 64"},
        {16, 13, 36, 0x31, "36", "", "55", "64"},
        {18, 5, 36, 0x31, "36", "", "55 64", ""},
        {28, 3, 33, 0x2F, "33", "50", "", ""},
        {29, 11, 33, 0x2F, "33", "50", "", ""},
        {30, 7, 33, 0x4F, "33", "50", "", ""},
        {31, 7, 33, 0x4F, "33", "50", "57", ""},
        {32, 15, 33, 0x4F, "33", "50", "57", ""},
        {50, 15, 33, 0x4F, "33", "50", "57", "52"},
        {51, 7, 33, 0x31, "33", "50", "57", ""},
        {52, 11, 33, 0x2F, "33", "50", "", "52"},
        {53, 9, 33, 0x11, "33", "", "", "64"},
        {54, 3, 33, 0x2F, "33", "64", "", ""},
    };
    // Four notes are held but the top one, 76, appears in no row: the three lowest are what these
    // codes hand out. Code 10 gives each its own group over the old bass, 36, 55 and 64.
    check("three", rows, pryne_AssignThreeVoices, {36, 55, 64, 76});
}

TEST(VoicingAssignTable, FourVoices)
{
    // "72 76" is the two highest held notes and "76 79" is topSet, since 79 is not held; codes 2
    // and 3 differ in this way. Codes 40 and 41 take 36 as the bass and move the old bass 33 up
    // into group 1.
    const std::vector<Row> rows = {
        {0, 5, 36, 0x31, "36", "", "48 55 64 72 76", ""},
        {1, 13, 36, 0x31, "36", "", "55 60", "76"},
        {2, 11, 36, 0x2F, "36", "55 60", "", "72 76"},
        {3, 7, 36, 0x4F, "36", "55 60", "76 79", ""},
        {5, 11, 36, 0x2F, "36", "55 60", "", "76"},
        {6, 11, 36, 0x2F, "36", "48", "", "72 76"},
        {7, 7, 36, 0x4F, "36", "48", "76 79", ""},
        {8, 7, 33, 0x4F, "33", "36", "48 55 64 72 76", ""},
        {9, 15, 33, 0x4F, "33", "36", "55 60", "76"},
        {10, 15, 33, 0x4F, "33", "36", "55 60", "72 76"},
        {11, 15, 33, 0x4F, "33", "36", "55 60", "76 79"},
        {13, 11, 33, 0x2F, "33", "64 67", "", "76"},
        {14, 11, 33, 0x2F, "33", "64 67", "", "72 76"},
        {15, 7, 33, 0x4F, "33", "64 67", "76 79", ""},
        {16, 11, 33, 0x2F, "33", "36 48", "", "72 76"},
        {17, 7, 33, 0x4F, "33", "36 48", "76 79", ""},
        {18, 2, 255, 0x2F, "", "36 48 55 64 72 76", "", ""},
        {19, 10, 255, 0x2F, "", "64 67", "", "76"},
        {20, 10, 255, 0x2F, "", "64 67", "", "72 76"},
        {21, 6, 255, 0x4F, "", "64 67", "76 79", ""},
        {22, 10, 255, 0x2F, "", "36 48", "", "72 76"},
        {23, 6, 255, 0x4F, "", "36 48", "76 79", ""},
        {24, 11, 36, 0x2F, "36", "55 60", "", "72 76"},
        {25, 11, 33, 0x2F, "33", "64 67", "", "72 76"},
        {26, 10, 255, 0x2F, "", "64 67", "", "72 76"},
        {28, 3, 33, 0x2F, "33", "50", "", ""},
        {29, 11, 33, 0x2F, "33", "50", "", ""},
        {30, 3, 33, 0x2F, "33", "50", "", ""},
        {31, 11, 33, 0x2F, "33", "50", "", "57"},
        {32, 15, 33, 0x4F, "33", "50", "57", ""},
        {40, 7, 36, 0x4F, "36", "33", "48 55 64 72 76", ""},
        {41, 15, 36, 0x4F, "36", "33", "55 60", "76"},
        {50, 15, 33, 0x4F, "33", "50", "57", "52"},
        {51, 11, 33, 0x2F, "33", "50", "", "57"},
        {52, 11, 33, 0x2F, "33", "50", "", "52"},
    };
    // Six held notes let a row tell the lowest two, "36 48", from the top two, "72 76". Code 18
    // puts all six into group 1 with no bass.
    check("four", rows, pryne_AssignFourVoices, {36, 48, 55, 64, 72, 76});
}

// Two held notes over a kept bass below them: the upper note in the register
// of the last eighth's lower chord voice stays a chord voice (mode 4), one far
// above it becomes the melody over the bass alone (mode 1).
TEST(VoicingAssignTable, TwoVoicesOverAKeptBass)
{
    // last8Hi is the single note placed in the last eighth's group 1, the register that second is
    // measured against.
    struct Case {
        int second, bass, last8Hi;
        int flags, detect, mode;
        const char* g1;
        const char* g3;
    };
    // Against the old voice at 55, 60 is 5 semitones up and joins group 1, giving flags 1 + 2 = 3.
    // 72 is 17 semitones up and goes to group 3, giving 1 + 8 = 9.
    const Case cases[] = {
        {60, 53, 55, 3, 0x2F, 4, "60", ""},
        {72, 53, 55, 9, 0x11, 1, "", "72"},
    };
    for (const Case& c : cases) {
        // Sets the state by hand instead of through arrange, whose strong first beat, bass 33 and
        // filled scratch sets would make a different situation.
        S = PryneState{};
        pryne_Reset();
        S.timing = kPryneJust;
        S.beat = 1; // second beat, not a strong one
        S.upBeat = 0;
        S.strong = 0;
        S.keyOn = keys({48, c.second});
        // Written by hand, so it must match the set above. It holds as long as no case uses 48 as
        // its second note.
        S.keyOnNum = 2;
        pryne_FillNoteSlots();
        S.bassNote = S.vB = static_cast<uint8_t>(c.bass);
        S.detectMode = 0x10;
        S.newChordMark = 0; // the same notes were held a step before
        pryne_SetGroup(S.last8.group[1], keys({c.last8Hi}));
        S.last8.flags = 2;
        // Runs the whole analysis, which picks the case and fills the groups, where the tables
        // above hand a code straight to an assigner.
        pryne_TwoVoices();
        SCOPED_TRACE("second note " + std::to_string(c.second));
        EXPECT_EQ(S.bassNoteFlag, 1);
        EXPECT_EQ(S.wFlags, c.flags);
        EXPECT_EQ(S.wDetectMode, c.detect);
        EXPECT_EQ(S.mode, c.mode);
        // Group 0 must be exactly the old bass 53; the held 48, a fourth below it, does not
        // replace it. Group 2 has no check of its own, but flags 3 and 9 both leave out its bit,
        // 4.
        EXPECT_EQ(notesOf(S.wg[0]), std::to_string(c.bass));
        EXPECT_EQ(notesOf(S.wg[1]), c.g1);
        EXPECT_EQ(notesOf(S.wg[3]), c.g3);
    }
}

} // namespace
