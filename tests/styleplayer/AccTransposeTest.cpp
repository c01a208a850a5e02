// Note transposition by channel table, and the shared tables' telling rows.
#include "AccRecordingHost.h"
#include "engine/CtabPresetTables.h"
#include "styleplayer/AccTranspose.h"
#include "styleplayer/NoteTransposeTables.h"

#include <gtest/gtest.h>

#include <array>

namespace tess {
namespace {

using namespace tess::test;

// Returns the first note and, on request, the second; 255 in either means no note. Both start at
// 0, so an expected 255 has to be written by the conversion itself.
uint8_t convert(const AccPartChannel& p, uint8_t note, uint8_t* second = nullptr)
{
    uint8_t out = 0, out2 = 0;
    acc_ConvertNote(p, note, &out, &out2);
    if (second)
        *second = out2;
    return out;
}

TEST(AccTranspose, TellingRowsOfTheTables)
{
    const NoteTransposeTables& t = noteTransposeTables();
    using Row = std::array<int, 12>;
    // Reads the class of each of the twelve semitones above the source root, for one NTT and one
    // source chord type. Type 0 is the major row and type 8 the minor row in the cases below; 34
    // is no chord.
    auto classRow = [&](uint32_t ntt, uint32_t type) {
        Row r{};
        for (int i = 0; i < 12; ++i)
            r[size_t(i)] = t.noteClass[ntt][type][i];
        return r;
    };
    // Reads the semitones to add to a note of one class, by its distance above the chord root. The
    // distance plus the offset lands on the tone the class stands for.
    auto offsetRow = [&](uint32_t c, uint32_t type) {
        Row r{};
        for (int i = 0; i < 12; ++i)
            r[size_t(i)] = t.offset[c][type][i];
        return r;
    };
    struct ClassCase {
        uint32_t ntt;
        Row major, minor;
    };
    // Classes mark the role of a note. In NTT 1, class 1 sits on 0, 4 and 7 for major and on 0, 3
    // and 7 for minor. From NTT 3 on, class 9 follows the third (4 or 3), 11 the fifth, 10 the
    // sixth (9 or 8) and 12 the seventh (11 or 10); the other notes keep class 0, which has no
    // offset.
    const ClassCase classes[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {1, 3, 2, 3, 1, 3, 3, 1, 3, 2, 3, 3}, {1, 3, 2, 1, 3, 2, 3, 1, 3, 3, 3, 3}},
        {2, {4, 3, 2, 3, 5, 3, 3, 6, 3, 2, 3, 3}, {4, 3, 2, 5, 3, 2, 3, 6, 3, 3, 3, 3}},
        {3, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
        {4, {0, 0, 0, 0, 9, 0, 0, 11, 0, 0, 0, 0}, {0, 0, 0, 9, 0, 0, 0, 11, 0, 0, 0, 0}},
        {5, {0, 0, 0, 0, 9, 0, 0, 0, 0, 10, 0, 0}, {0, 0, 0, 9, 0, 0, 0, 0, 10, 0, 0, 0}},
        {6, {0, 0, 0, 0, 9, 0, 0, 11, 0, 10, 0, 0}, {0, 0, 0, 9, 0, 0, 0, 11, 10, 0, 0, 0}},
        {7, {0, 0, 0, 0, 9, 0, 0, 0, 0, 10, 0, 12}, {0, 0, 0, 9, 0, 0, 0, 0, 10, 0, 12, 0}},
        {8, {0, 0, 0, 0, 9, 0, 0, 11, 0, 10, 0, 12}, {0, 0, 0, 9, 0, 0, 0, 11, 10, 0, 12, 0}},
        {9, {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 12}, {0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 12, 0}},
        {10, {0, 0, 0, 0, 9, 0, 0, 11, 0, 0, 0, 12}, {0, 0, 0, 9, 0, 0, 0, 11, 0, 0, 12, 0}},
    };
    for (const ClassCase& c : classes) {
        EXPECT_EQ(classRow(c.ntt, 0), c.major) << c.ntt;
        EXPECT_EQ(classRow(c.ntt, 8), c.minor) << c.ntt;
        Row none{};
        if (c.ntt == 1 || c.ntt == 2)
            none.fill(3);
        EXPECT_EQ(classRow(c.ntt, 34), none) << c.ntt;
    }
    struct OffsetCase {
        uint32_t cls;
        Row major, minor;
    };
    // Class 4 leads to the root, so distance 4 gets -4 and distance 5 gets +7, reaching 12. Class
    // 7 also leads to the root but takes the nearer one: distance 5 gets -5, distance 7 gets +5.
    // Classes 5 and 9 differ in the same way for the third, 6 and 8 for the fifth. Class 3 moves
    // chord tones down a semitone and leaves the rest alone.
    const OffsetCase offsets[] = {
        {0, {}, {}},
        {1, {0, -1, -2, 1, 0, -1, 1, 0, -1, -2, 2, 1}, {0, -1, 1, 0, -1, -2, 1, 0, -1, -2, 2, 1}},
        {2, {0, -1, 0, -1, 0, -1, 1, 0, -1, 0, -1, 1}, {0, -1, 0, 0, -1, 0, -1, 0, -1, -2, 2, 1}},
        {3, {-1, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0}, {-1, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, 0}},
        {4, {0, -1, -2, -3, -4, 7, 6, 5, 4, 3, 2, 1}, {0, -1, -2, -3, -4, 7, 6, 5, 4, 3, 2, 1}},
        {5, {4, 3, 2, 1, 0, -1, -2, -3, -4, 7, 6, 5}, {3, 2, 1, 0, -1, -2, -3, -4, 7, 6, 5, 4}},
        {6, {7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}, {7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}},
        {7, {0, -1, -2, -3, -4, -5, -6, 5, 4, 3, 2, 1}, {0, -1, -2, -3, -4, -5, -6, 5, 4, 3, 2, 1}},
        {8, {-5, -6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}, {-5, -6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}},
        {9, {4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, 5}, {3, 2, 1, 0, -1, -2, -3, -4, -5, -6, 5, 4}},
        {10, {-3, -4, -5, -6, 5, 4, 3, 2, 1, 0, -1, -2}, {-4, -5, -6, 5, 4, 3, 2, 1, 0, -1, -2, -3}},
        {11, {-5, -6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}, {-5, -6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4}},
        {12, {-1, -2, -3, -4, -5, -6, 5, 4, 3, 2, 1, 0}, {-2, -3, -4, -5, -6, 5, 4, 3, 2, 1, 0, -1}},
    };
    for (const OffsetCase& c : offsets) {
        EXPECT_EQ(offsetRow(c.cls, 0), c.major) << c.cls;
        EXPECT_EQ(offsetRow(c.cls, 8), c.minor) << c.cls;
        EXPECT_EQ(offsetRow(c.cls, 34), Row{}) << c.cls;
    }
    // Class 4 goes to another chord tone for the chords that leave the root
    // to the bass.
    const std::pair<uint32_t, int> rootPlace[] = {{2, 11}, {3, 11}, {4, 2}, {6, 2}, {10, 10}, {11, 10}, {18, 9}};
    // Offsets of class 4 run from -4 to 7, so a tone above 7 is reached from below: tone 11
    // becomes -1, while tone 2 stays 2.
    for (auto [type, tone] : rootPlace)
        EXPECT_EQ(t.offset[4][type][0], tone > 7 ? tone - 12 : tone) << type;
    // The index is the distance from the source root to the chord root. A class can change with it
    // so that notes move less: class 4, the root, becomes 6, the fifth, over distances 3 to 6, and
    // 5, the third, over 7 to 10. Class 11 keeps its role over every distance.
    const Row rot4{4, 4, 4, 6, 6, 6, 6, 5, 5, 5, 5, 4}, rot8{8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 8, 8};
    for (int d = 0; d < 12; ++d) {
        EXPECT_EQ(t.rotation[4][d], rot4[size_t(d)]);
        EXPECT_EQ(t.rotation[8][d], rot8[size_t(d)]);
        EXPECT_EQ(t.rotation[11][d], 11);
    }
    struct GuitarCase {
        uint32_t ntt, block, root;
        Row notes;
    };
    // Each row holds twelve slots, picked by the note modulo 12, with 255 for a slot that plays
    // nothing. The block counts octaves of input notes from 48, so block 3 serves notes 84 to 95.
    // The second table index combines both as block * 12 + root.
    const GuitarCase guitar[] = {
        {0, 0, 0, {48, 43, 255, 255, 48, 52, 255, 55, 255, 60, 255, 64}},
        {0, 0, 7, {43, 50, 43, 255, 47, 50, 255, 55, 255, 59, 255, 67}},
        {0, 3, 0, {48, 55, 255, 255, 60, 64, 255, 67, 255, 72, 255, 76}},
        {2, 0, 0, {48, 43, 255, 255, 255, 52, 255, 55, 255, 60, 255, 64}},
        {2, 0, 7, {43, 50, 255, 255, 255, 55, 255, 59, 255, 62, 255, 67}},
    };
    for (const GuitarCase& g : guitar) {
        Row r{};
        for (int i = 0; i < 12; ++i)
            r[size_t(i)] = t.guitar[g.ntt][g.block * 12 + g.root][0][i];
        EXPECT_EQ(r, g.notes) << g.ntt << "/" << g.block << "/" << g.root;
    }
    EXPECT_EQ(t.interval[3][60], 9);
    for (uint32_t type = 0; type < 36; ++type)
        EXPECT_EQ(t.secondNoteType[type] != 0, type == 4 || type == 6 || (type >= 10 && type <= 14) ||
                                                   (type >= 18 && type <= 27) || type == 29)
            << type;
}

TEST(AccTranspose, ConversionCases)
{
    resetChannels();
    struct Case {
        const char* what;
        uint8_t ntr, ntt, highKey, lo, hi;
        uint8_t root, type, note, expected;
    };
    // The high key decides the octave: root 2 is within 6, so 60 becomes 62, while root 9 lies
    // above it and gives 60 + 9 - 12 = 57. Limits fold by octaves unless bit 7 is set, which drops
    // the note instead: 130 is limit 2 with that bit. With low 80 and high 70, note 60 rises to 84
    // and then falls to 60; the low limit is not applied a second time.
    const Case cases[] = {
        {"root transposition over D", 0, 0, 6, 0, 127, 2, 0, 60, 62},
        {"root transposition over A, above the high key", 0, 0, 6, 0, 127, 9, 0, 60, 57},
        {"root fixed keeps every note with NTT 0", 1, 0, 7, 0, 127, 5, 8, 61, 61},
        {"no chord leaves root-fixed notes unchanged", 1, 2, 7, 0, 127, 0, 34, 64, 64},
        {"root-fixed chord note to the minor third", 1, 2, 7, 0, 127, 0, 8, 64, 63},
        {"dropped below a low limit with bit 7", 0, 0, 6, 130, 127, 0, 0, 1, 255},
        {"folded up to a low limit", 0, 0, 6, 2, 127, 0, 0, 1, 13},
        {"dropped above a high limit with bit 7", 0, 0, 6, 0, 0x80 | 70, 0, 0, 72, 255},
        {"folded down to a high limit", 0, 0, 6, 0, 70, 0, 0, 84, 60},
        {"low above high folds up then down", 0, 0, 6, 80, 70, 0, 0, 60, 60},
        {"NTR 3 gives no note", 3, 0, 6, 0, 127, 0, 0, 60, 255},
        {"NTT 11 gives no note", 0, 11, 6, 0, 127, 0, 0, 60, 255},
        {"guitar NTT 3 gives no note", 2, 3, 6, 0, 127, 0, 0, 60, 255},
        {"guitar NTT 3 gives no note at 96 and above either", 2, 3, 6, 0, 127, 0, 0, 100, 255},
        {"guitar below 48 is dropped", 2, 0, 6, 0, 127, 0, 0, 47, 255},
        {"guitar 96 and above passes", 2, 0, 6, 0, 127, 7, 0, 100, 100},
        {"guitar C shape on G", 2, 0, 6, 0, 127, 7, 0, 59, 67},
    };
    for (const Case& c : cases) {
        const auto t = table(11, 11, c.ntr, c.ntt, c.highKey, c.lo, c.hi);
        // The bass chord is set equal to the chord here, so none of these cases tells the two
        // apart.
        const AccPartChannel& p = bindPart(t, c.root, c.type);
        EXPECT_EQ(convert(p, c.note), c.expected) << c.what;
    }
}

TEST(AccTranspose, RootWindowAndSecondNote)
{
    resetChannels();
    // During the window after a root change, RTR 2 plays on the target root.
    auto t = table(11, 11, 1, 2, 7, 0, 127, 2);
    AccPartChannel& p = bindPart(t, 7, 0);
    // A negative value opens the window and 0 closes it; the conversion reads it from the shared
    // engine state on each call.
    g_acc.state.lChordWindow = -960;
    EXPECT_EQ(convert(p, 64), 67); // nearest G
    g_acc.state.lChordWindow = 0;
    EXPECT_EQ(convert(p, 64), 62); // the source third rotates to the fifth of G
    // The second note: root fixed, NTT 2, a second-note type, a nonzero
    // velocity byte: the root tone doubled at the nearest root.
    t[48] = 128 + 10;
    // Type 4 is one of the types flagged in secondNoteType; the same note under an unflagged type
    // would not exercise the doubling.
    AccPartChannel& q = bindPart(t, 0, 4);
    uint8_t second = 0;
    convert(q, 60, &second);
    EXPECT_EQ(second, 60);
    // Byte 48 is an offset around 128, so 138 adds 10: 100 becomes 110, and 125 would reach 135
    // and is held at 127.
    EXPECT_EQ(acc_SecondVelocity(100, t.data()), 110);
    EXPECT_EQ(acc_SecondVelocity(125, t.data()), 127);
}

TEST(AccTranspose, WriterPresetsStayInsideTheirLimitsOverEveryChord)
{
    resetChannels();
    const uint8_t types[] = {0, 1, 2, 7, 8, 10, 11, 12, 15, 17, 18, 19, 20, 22, 25, 29, 30, 31, 32, 34};
    for (auto form : {tCtabPresetForm::Ctb2, tCtabPresetForm::Audition, tCtabPresetForm::Ctab}) {
        for (uint32_t index = 0; index <= ctabpreset::kDummyIndex; ++index) {
            // Not every index exists in every form, so a missing record is skipped and does not
            // fail the test.
            const tCtabPresetRecord* rec = findCtabPreset(form, index);
            if (!rec)
                continue;
            std::vector<uint8_t> t(rec->begin(), rec->end());
            // The source channel selects the part that bindPart() uses, and bit 7 of the editable
            // byte is needed for the part to sound. Without these changes a preset could pass by
            // staying silent.
            t[ctb::kSrcCh] = 11;
            t[ctb::kDstCh] = 11;
            t[ctb::kEditable] = 0x80;
            for (uint8_t root = 0; root < 12; ++root)
                for (uint8_t type : types) {
                    AccPartChannel& p = bindPart(t, root, type);
                    for (uint8_t note = 0; note < 128; ++note) {
                        // Repeats the engine's choice of range to know which limits apply. Each
                        // range takes six bytes, so 0, 6 and 12 are the low, middle and high one.
                        // The casts matter: a lower bound of 200 compares as -56, and then no note
                        // falls below it.
                        const uint8_t* range = t.data() + ctb::kRange0 +
                                               (int8_t(note) < int8_t(t[28]) ? 0 : int8_t(note) > int8_t(t[29]) ? 12 : 6);
                        uint8_t out = 0, out2 = 0;
                        acc_ConvertNote(p, note, &out, &out2);
                        if (out == 255)
                            continue;
                        ASSERT_LT(out, 128);
                        if (range[0] == 2)
                            continue; // guitar voicings ignore the limits
                        // Bit 7 of a limit says whether to drop or fold and is not part of the
                        // note number. Limits that cross are not checked, since no note could
                        // satisfy both.
                        const uint8_t lo = range[3] & 0x7F, hi = range[4] & 0x7F;
                        if (lo <= hi) {
                            EXPECT_GE(out, lo) << index << " " << int(root) << "/" << int(type) << " " << int(note);
                            EXPECT_LE(out, hi) << index << " " << int(root) << "/" << int(type) << " " << int(note);
                        }
                    }
                }
        }
    }
}

// A table with its own parameters in each range and the middle range at
// notes 48-72 (bytes 28 and 29).
struct Range {
    uint8_t ntr, ntt, highKey, lo, hi, rtr;
};

// Starts from the plain table and overwrites its three six-byte range blocks in the order low,
// middle, high. The members of Range stand in the same order as the bytes of a block.
std::vector<uint8_t> rangedTable(const Range& low, const Range& mid, const Range& high, uint8_t midLow = 48,
                                 uint8_t midHigh = 72)
{
    std::vector<uint8_t> t = table(11, 11, 0, 0, 6, 0, 127);
    t[ctb::kMidLow] = midLow;
    t[ctb::kMidHigh] = midHigh;
    const Range* ranges[] = {&low, &mid, &high};
    for (int r = 0; r < 3; ++r) {
        uint8_t* b = t.data() + ctb::kRange0 + 6 * r;
        const Range& g = *ranges[r];
        b[0] = g.ntr, b[1] = g.ntt, b[2] = g.highKey, b[3] = g.lo, b[4] = g.hi, b[5] = g.rtr;
    }
    return t;
}

TEST(AccTranspose, RangesLimitsHighKeyAndGuitarBassAtTheirBoundaries)
{
    // Three rules with different results, so that the output shows which range was used. Over root
    // 2 the first adds 2 semitones (47 becomes 49), the second returns the note unchanged, and the
    // third gives 255.
    constexpr Range kTranspose{0, 0, 11, 0, 127, 1}, kKeep{1, 0, 7, 0, 127, 1}, kNone{3, 0, 7, 0, 127, 1};
    struct Case {
        const char* what;
        std::vector<uint8_t> table;
        uint8_t root, type, bassRoot, mute;
        bool window;
        uint8_t note, expected;
    };
    const auto split = rangedTable(kTranspose, kKeep, kNone);
    const auto limits = rangedTable(kKeep, Range{1, 0, 7, 40, 80, 1}, kKeep, 0, 127);
    const auto dropLimits = rangedTable(kKeep, Range{1, 0, 7, 0x80 | 40, 0x80 | 80, 1}, kKeep, 0, 127);
    // key6 and key5 differ by one in the high key, which puts root 6 just inside one and just
    // outside the other: 66 against 54 for note 60.
    const auto key6 = rangedTable(kKeep, Range{0, 0, 6, 0, 127, 2}, kKeep, 0, 127);
    const auto key5 = rangedTable(kKeep, Range{0, 0, 5, 0, 127, 2}, kKeep, 0, 127);
    // Bit 7 of the NTT makes the lowest guitar slots follow the bass chord. With chord G over bass
    // C, note 49 gives 48 and not the 50 that G has in slot 1, while note 50 still takes slot 2 of
    // G, which is 43.
    const auto guitarBass = rangedTable(kKeep, Range{2, 0x80, 7, 0, 127, 1}, kKeep, 0, 127);
    // The high range has high key 0, so root 2 lies above it and note 73 becomes 73 + 2 - 12 = 63.
    // The other two ranges would give 75 or 73.
    const auto splitDown = rangedTable(kTranspose, kKeep, Range{0, 0, 0, 0, 127, 1});
    // Within the window, RTR 2 and 4 play the root in place of the note: 64 over root 6 becomes
    // 66. RTR 3 and 5 go on transposing it, which gives 70.
    auto rtr = [&](uint8_t r) { return rangedTable(kKeep, Range{0, 0, 6, 0, 127, r}, kKeep, 0, 127); };
    // With a fixed root the window moves to the nearest root. Note 65 is 5 above 60 and goes down;
    // 66 is 6 away from both 60 and 72 and goes up.
    const auto fixedWindow = rangedTable(kKeep, Range{1, 0, 7, 0, 127, 2}, kKeep, 0, 127);
    const auto guitarWindow = rangedTable(kKeep, Range{2, 0, 7, 0, 127, 2}, kKeep, 0, 127);
    const Case cases[] = {
        {"below byte 28: low range", split, 2, 0, 2, 0, false, 47, 49},
        {"at byte 28: middle range", split, 2, 0, 2, 0, false, 48, 48},
        {"at byte 29: middle range", split, 2, 0, 2, 0, false, 72, 72},
        {"above byte 29: high range", split, 2, 0, 2, 0, false, 73, 255},
        {"byte 28 compares signed",
         rangedTable(kTranspose, kKeep, kNone, 200, 72), 2, 0, 2, 0, false, 10, 10},
        {"at the low limit: kept", limits, 0, 0, 0, 0, false, 40, 40},
        {"below the low limit: an octave up", limits, 0, 0, 0, 0, false, 39, 51},
        {"at the high limit: kept", limits, 0, 0, 0, 0, false, 80, 80},
        {"above the high limit: an octave down", limits, 0, 0, 0, 0, false, 81, 69},
        {"at a dropping low limit: kept", dropLimits, 0, 0, 0, 0, false, 40, 40},
        {"below a dropping low limit: none", dropLimits, 0, 0, 0, 0, false, 39, 255},
        {"at a dropping high limit: kept", dropLimits, 0, 0, 0, 0, false, 80, 80},
        {"above a dropping high limit: none", dropLimits, 0, 0, 0, 0, false, 81, 255},
        {"high key equal to the root: up", key6, 6, 0, 6, 0, false, 60, 66},
        {"high key below the root: down", key5, 6, 0, 6, 0, false, 60, 54},
        {"root window, high key equal to the root", key6, 6, 0, 6, 0, true, 60, 66},
        {"root window, high key below the root", key5, 6, 0, 6, 0, true, 60, 54},
        {"root window on the source root", key6, 0, 0, 0, 0, true, 64, 60},
        {"muted chord: none", key6, 2, 0, 2, 1, false, 60, 255},
        {"guitar bass, n mod 12 = 1: the bass chord", guitarBass, 7, 0, 0, 0, false, 49, 48},
        {"guitar bass, n mod 12 = 2: the chord", guitarBass, 7, 0, 0, 0, false, 50, 43},
        {"guitar bass, same chord: no change", guitarBass, 7, 0, 7, 0, false, 49, 50},
        {"guitar bass, bass muted: none", guitarBass, 7, 0, 0, 2, false, 48, 255},
        {"guitar bass, chord muted: plays", guitarBass, 7, 0, 0, 1, false, 48, 48},
        {"above byte 29: the high range's own rule", splitDown, 2, 0, 2, 0, false, 73, 63},
        {"RTR 4 takes the root window too", rtr(4), 6, 0, 6, 0, true, 64, 66},
        {"RTR 3 keeps the table rule in the window", rtr(3), 6, 0, 6, 0, true, 64, 70},
        {"RTR 5 keeps the table rule in the window", rtr(5), 6, 0, 6, 0, true, 64, 70},
        {"root fixed window, 5 above the root: down", fixedWindow, 0, 0, 0, 0, true, 65, 60},
        {"root fixed window, 6 above the root: up", fixedWindow, 0, 0, 0, 0, true, 66, 72},
        {"guitar window: the note drops to its C", guitarWindow, 7, 0, 7, 0, true, 52, 43},
        {"guitar without the window: its own slot", guitarWindow, 7, 0, 7, 0, false, 52, 47},
    };
    for (const Case& c : cases) {
        resetChannels();
        AccPartChannel& p = bindPart(c.table, c.root, c.type);
        // These three must follow bindPart(), which copies the chord root to the bass root and
        // evaluates the mute bits, and would overwrite them. The window needs the same care,
        // because resetChannels() clears it.
        p.bBassRoot = c.bassRoot;
        p.bMute = c.mute;
        g_acc.state.lChordWindow = c.window ? -960 : 0;
        EXPECT_EQ(convert(p, c.note), c.expected) << c.what;
    }
}

TEST(AccTranspose, SecondNoteOnlyForAnAudibleChord)
{
    auto t = table(11, 11, 1, 2, 7, 0, 127);
    t[48] = 128 + 10;
    for (uint8_t mute : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        resetChannels();
        AccPartChannel& q = bindPart(t, 0, 4);
        q.bMute = mute;
        uint8_t second = 0;
        convert(q, 60, &second);
        // Mute bit 0 silences the chord and the second note with it. Value 2 mutes the bass chord
        // alone and leaves the second note in place.
        EXPECT_EQ(second, mute == 1 ? 255 : 60) << int(mute);
    }
    // The source third (class 5) rotates to the class-4 tone over roots 3-6
    // semitones above the source root: then the second note is the nearest
    // root, else there is none.
    t[ctb::kSrcType] = 0;
    // Roots 2 and 7 lie just outside the span in which the third becomes the root, so both give
    // 255. Roots 3 and 6 are its ends and give 60 + 3 and 60 + 6.
    const std::pair<uint8_t, uint8_t> overRoot[] = {{2, 255}, {3, 63}, {6, 66}, {7, 255}};
    for (auto [root, expected] : overRoot) {
        resetChannels();
        uint8_t second = 0;
        convert(bindPart(t, root, 4), 64, &second);
        EXPECT_EQ(second, expected) << int(root);
    }
}

// The chord-note rule the chord adaptation shares, and the fold after it.
TEST(AccTranspose, ChordNoteRuleAndFold)
{
    struct Case {
        const char* what;
        uint8_t note, srcType, root, type, ntr, ntt, highKey;
        bool ok;
        int32_t out;
    };
    // The refused cases sit one step past the last accepted value: note 128 after 127, type 59
    // after 58, root 12 after 11 and NTT 11 after 10. An accepted result has not been folded yet,
    // which is why it is a signed 32-bit value that may lie outside 0 to 127.
    const Case cases[] = {
        {"E over C minor: the third goes down", 64, 0, 0, 8, 0, 1, 7, true, 63},
        {"root D, high key above: up a tone", 60, 0, 2, 0, 0, 0, 7, true, 62},
        {"root A, high key below: an octave lower", 60, 0, 9, 0, 0, 0, 6, true, 57},
        {"root fixed: E over A minor", 64, 0, 9, 8, 1, 1, 7, true, 64},
        {"last chord type", 60, 0, 0, 58, 0, 0, 7, true, 60},
        {"the top note", 127, 0, 0, 0, 0, 0, 7, true, 127},
        {"a note beyond 127", 128, 0, 0, 0, 0, 0, 7, false, 0},
        {"a type beyond the tables", 60, 0, 0, 59, 0, 0, 7, false, 0},
        {"a source type beyond the tables", 60, 59, 0, 0, 0, 0, 7, false, 0},
        {"a table beyond the tables", 60, 0, 0, 0, 0, 11, 7, false, 0},
        {"a root beyond the octave", 60, 0, 12, 0, 0, 0, 7, false, 0},
        {"no such rule", 60, 0, 0, 0, 2, 0, 7, false, 0},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        EXPECT_EQ(acc_TransposeChordNote(c.note, 0, c.srcType, c.root, c.type, c.ntr, c.ntt, c.highKey, out), c.ok)
            << c.what;
        // After a refusal the output carries no meaning, so it is compared for accepted cases
        // alone.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.what;
        }
    }
    struct Fold {
        int32_t note;
        uint8_t low, high, expected;
    };
    // Folding also brings results outside the MIDI range back: 128 becomes 116 and -3 becomes 9.
    // Note 10 with high limit 5 would fold to -2, which is no note, so the answer is 255. A limit
    // with bit 7 still admits the limit itself: 41 stays, 40 is dropped.
    const Fold folds[] = {{127, 0, 127, 127}, {128, 0, 127, 116}, {-3, 0, 127, 9},  {10, 0, 5, 255},
                          {40, 0x80 | 41, 127, 255}, {41, 0x80 | 41, 127, 41}, {90, 0, 0x80 | 89, 255},
                          {0, 0, 127, 0},     {-12, 0, 127, 0}};
    for (const Fold& f : folds)
        EXPECT_EQ(acc_FoldNoteLimits(f.note, f.low, f.high), f.expected)
            << f.note << " " << int(f.low) << "-" << int(f.high);
    // The guitar lookup refuses what no table holds.
    EXPECT_EQ(acc_GuitarNote(52, 0, 0, 7), 47);
    // Each block of twelve notes from 48 has its own voicings.
    EXPECT_EQ(acc_GuitarNote(49, 0, 0, 7), 50);
    // Notes 84 to 95 read block 3: its slots 0, 1, 2 and 11 over root C hold 48, 55, nothing and
    // 76, as in the row checked in the table test above.
    EXPECT_EQ(acc_GuitarNote(84, 0, 0, 0), 48);
    EXPECT_EQ(acc_GuitarNote(85, 0, 0, 0), 55);
    EXPECT_EQ(acc_GuitarNote(86, 0, 0, 0), 255);
    EXPECT_EQ(acc_GuitarNote(95, 0, 0, 0), 76);
    // NTT 3, root 12 and type 59 each lie just past the guitar tables; 255 is returned for them
    // and no table is read out of bounds.
    EXPECT_EQ(acc_GuitarNote(52, 3, 0, 7), 255);
    EXPECT_EQ(acc_GuitarNote(52, 0, 0, 12), 255);
    EXPECT_EQ(acc_GuitarNote(52, 0, 59, 7), 255);
}

// Every rule measures from the chunk's source root, which need not be C.
TEST(AccTranspose, RulesMeasureFromASourceRootOtherThanC)
{
    struct Case {
        const char* what;
        uint8_t note, srcRoot, root, ntr, ntt, highKey;
        int32_t out;
    };
    // The interval added is chord root minus source root: from D to E it is 2, from D to C it is
    // -2. The high key is compared with the chord root itself: E is 4 and lies above 3, so 64
    // drops to 52, although the distance of 2 would not exceed it. In the last case -2 wraps to
    // 10, where the source third F sharp turns into G, the fifth of C.
    const Case cases[] = {
        {"source D, chord E: up a tone", 62, 2, 4, 0, 0, 11, 64},
        {"source D, chord C: down a tone", 62, 2, 0, 0, 0, 11, 60},
        {"source D, chord E above the high key: an octave lower", 62, 2, 4, 0, 0, 3, 52},
        {"root fixed: the source third over G becomes its root", 66, 2, 7, 1, 2, 7, 67},
        {"root fixed: the root distance wraps below the source", 66, 2, 0, 1, 2, 7, 67},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        ASSERT_TRUE(acc_TransposeChordNote(c.note, c.srcRoot, 0, c.root, 0, c.ntr, c.ntt, c.highKey, out))
            << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
    struct PartCase {
        const char* what;
        uint8_t srcRoot, root, rtr;
        bool window;
        uint8_t note, expected;
    };
    // Both window cases end on F sharp but in different octaves: source root 7 lies above the
    // target 6 and gives 54, while source root 5 lies below it and gives 66.
    const PartCase parts[] = {
        {"chunk source D, chord E", 2, 4, 1, false, 62, 64},
        {"root window, source above the target: no octave up", 7, 6, 2, true, 60, 54},
        {"root window, source below the target: an octave up", 5, 6, 2, true, 60, 66},
    };
    for (const PartCase& c : parts) {
        resetChannels();
        auto t = table(11, 11, 0, 0, 6, 0, 127, c.rtr);
        // The source chord is written before binding, so the part never sees the C of the plain
        // table. Type 0 replaces that table's source type 2.
        t[ctb::kSrcRoot] = c.srcRoot;
        t[ctb::kSrcType] = 0;
        AccPartChannel& p = bindPart(t, c.root, 0);
        g_acc.state.lChordWindow = c.window ? -960 : 0;
        EXPECT_EQ(convert(p, c.note), c.expected) << c.what;
    }
}

} // namespace
} // namespace tess
