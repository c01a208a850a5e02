/*
 * Checks small numeric code conversions and the section names against literal expected values.
 * Each test walks a table whose rows hold inputs and the results they must give, including
 * out-of-range inputs, which pins down the fallback a caller receives. Where two maps are
 * inverses, they are also chained and must return to the starting value. The tests share no state,
 * so they can run in any order.
 */
#include "document/CodeMaps.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

using namespace tess;

namespace {

TEST(CodeMaps, RootCodeAndPitchClass)
{
    // The rows agree with reading the low nibble, 1 to 7, as a natural note from C to B and the
    // high nibble minus 3 as a semitone shift, wrapped to 0..11. So 0x57 is 11 + 2 = 13, which
    // wraps to 1. A nibble out of range, as in 0x38 or 0x71, gives 0, the same answer as a valid
    // C.
    struct Case {
        uint8_t code;
        uint8_t pitch;
    };
    const Case cases[] = {
        {0x31, 0}, {0x41, 1}, {0x22, 1}, {0x04, 2}, {0x57, 1}, {0x01, 9}, {0x37, 11},
        {0x67, 2}, {0x17, 9}, {0x30, 0}, {0x38, 0}, {0x3F, 0}, {0x71, 0}, {127, 0}, {0xFF, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rootCodeToPitchClass(c.code), c.pitch) << std::hex << int(c.code);

    // The way back knows one spelling per pitch class, so only this direction round-trips: 0x22
    // maps to 1, but 1 maps back to 0x41.
    const uint8_t expected[12] = {0x31, 0x41, 0x32, 0x42, 0x33, 0x34, 0x44, 0x35, 0x45, 0x36, 0x46, 0x37};
    for (uint8_t pc = 0; pc < 12; ++pc) {
        EXPECT_EQ(pitchClassToRootCode(pc), expected[pc]);
        EXPECT_EQ(rootCodeToPitchClass(pitchClassToRootCode(pc)), pc);
    }
    EXPECT_EQ(pitchClassToRootCode(12), 0);
    EXPECT_EQ(pitchClassToRootCode(255), 0);
}

TEST(CodeMaps, QuantizeStep)
{
    struct Case {
        uint16_t division;
        uint8_t index;
        uint16_t step;
    };
    // A step is a length at 480 ticks scaled by division / 480, with the division first held to
    // 48..1920. Division 30 at index 7 therefore gives 480 * 48 / 480 = 48. An index above 11
    // falls back to the 120-tick length.
    const Case cases[] = {
        // Every length at 480 ticks per quarter.
        {480, 0, 80}, {480, 1, 120}, {480, 2, 180}, {480, 3, 160}, {480, 4, 240}, {480, 5, 360},
        {480, 6, 320}, {480, 7, 480}, {480, 8, 720}, {480, 9, 640}, {480, 10, 960}, {480, 11, 1440},
        {480, 12, 120}, {480, 255, 120},
        {30, 7, 48}, {0, 12, 12}, {4000, 7, 1920}, {65535, 11, 5760},
        {96, 0, 16}, {100, 0, 16}, // 80 * 100 / 480 truncates
    };
    for (const Case& c : cases)
        EXPECT_EQ(quantizeStepTicks(c.division, c.index), c.step) << c.division << " " << int(c.index);

    EXPECT_DOUBLE_EQ(quantizeRatio(0), 0.13);
    EXPECT_DOUBLE_EQ(quantizeRatio(1), 0.4);
    EXPECT_DOUBLE_EQ(quantizeRatio(7), 0.4);
}

TEST(CodeMaps, QuantizeWindows)
{
    struct Case {
        uint16_t division;
        tQntData setting; // enable, length, strength, direction
        bool half;
        tQntWindow window; // enable, step, early, late
    };
    // The base window is step * ratio with the fraction dropped: 240 * 0.4 = 96 on both sides for
    // direction 0. The one-sided rows agree with splitting it by 1.9 and 0.1, which gives 182 and
    // 9. The half variant halves the step first, so 180 becomes 90 and the window 36. With enable
    // cleared the sizes are still computed.
    const Case cases[] = {
        {480, {1, 4, 1, 1}, false, {1, 240, 182, 9}},
        {480, {0, 4, 1, 0}, false, {0, 240, 96, 96}},
        {480, {1, 4, 1, 2}, false, {1, 240, 9, 182}},
        {480, {1, 4, 1, 5}, false, {1, 240, 182, 9}}, // unknown direction acts as backward
        {480, {1, 4, 0, 0}, false, {1, 240, 31, 31}},
        {480, {1, 2, 1, 0}, true, {1, 90, 36, 36}},
        {480, {1, 1, 1, 1}, true, {1, 60, 45, 2}},
        {20, {1, 12, 1, 0}, false, {1, 12, 4, 4}},
    };
    for (const Case& c : cases) {
        tQntWindow w;
        w.step = 999;
        if (c.half)
            calcQuantizeHalfWindow(c.division, c.setting, w);
        else
            calcQuantizeWindow(c.division, c.setting, w);
        EXPECT_EQ(w, c.window) << "len " << int(c.setting.qntLen) << " dir " << int(c.setting.qntOffsetRatio)
                               << " got " << w.step << "/" << w.early << "/" << w.late;
    }
}

TEST(CodeMaps, TicksPer50ms)
{
    // The result is division * 50000 / tempo in whole ticks: 480 * 50000 / 500000 = 48. At tempo
    // 60000001 the quotient is about 0.4, hence 0.
    EXPECT_EQ(ticksPer50ms(480, 500000), 48u);
    EXPECT_EQ(ticksPer50ms(960, 400000), 120u);
    EXPECT_EQ(ticksPer50ms(480, 60000001), 0u);
    // The fastest tempo at the largest division neither wraps nor divides by zero.
    EXPECT_EQ(ticksPer50ms(65535, 1), 3276750000u);
    EXPECT_EQ(ticksPer50ms(65535, 0), 3276750000u);
}

TEST(CodeMaps, DefaultConvForCtab)
{
    // Expected rule per ctab 0..15 for main f=0 (minor flag clear / set),
    // main f=1, and non-main f=0 / f=1.
    const uint8_t mainF0[16] = {3, 0, 1, 1, 0, 0, 0, 0, 0, 9, 1, 11, 10, 0, 0, 0};
    // The minor flag matters only for ctab 1 and 4, where it turns rule 0 into 12.
    const uint8_t mainF0Mm[16] = {3, 12, 1, 1, 12, 0, 0, 0, 0, 9, 1, 11, 10, 0, 0, 0};
    const uint8_t mainF1[16] = {7, 0, 5, 5, 0, 0, 0, 0, 0, 6, 5, 11, 10, 0, 0, 0};
    const uint8_t mainF1Mm[16] = {7, 12, 5, 5, 12, 0, 0, 0, 0, 6, 5, 11, 10, 0, 0, 0};
    for (uint8_t ctab = 0; ctab < 16; ++ctab) {
        SCOPED_TRACE(int(ctab));
        EXPECT_EQ(defaultConvForCtab(ctab, 1, 0, 0), mainF0[ctab]);
        EXPECT_EQ(defaultConvForCtab(ctab, 1, 0, 1), mainF0Mm[ctab]);
        EXPECT_EQ(defaultConvForCtab(ctab, 1, 1, 0), mainF1[ctab]);
        EXPECT_EQ(defaultConvForCtab(ctab, 1, 1, 1), mainF1Mm[ctab]);
        // Outside the main case ctab 0 alone gets a rule other than 0; the minor flag is set here
        // to show that it no longer matters.
        EXPECT_EQ(defaultConvForCtab(ctab, 0, 0, 1), ctab == 0 ? 3 : 0);
        EXPECT_EQ(defaultConvForCtab(ctab, 0, 1, 1), ctab == 0 ? 7 : 0);
        EXPECT_EQ(defaultConvForCtab(ctab, 1, 2, 1), 0);
        EXPECT_EQ(defaultConvForCtab(ctab, 0, 255, 0), 0);
    }
    EXPECT_EQ(defaultConvForCtab(200, 1, 0, 1), 0);
}

TEST(CodeMaps, AllowedRules)
{
    // Bit n set = rule n allowed, per ctab, without / with the extended flag.
    struct Case {
        uint8_t ctab;
        uint32_t plain;
        uint32_t extended;
    };
    constexpr auto bits = [](std::initializer_list<int> rules) {
        uint32_t m = 0;
        for (int r : rules)
            m |= 1u << r;
        return m;
    };
    const Case cases[] = {
        {0, bits({3, 5, 13}), bits({3, 5, 13})},
        {1, bits({0}), bits({0})},
        {2, bits({1, 5}), bits({1, 5, 9, 14, 15})},
        {3, bits({1, 3, 4, 5, 7, 8}), bits({1, 3, 4, 5, 7, 8, 14})},
        {4, bits({0}), bits({0})},
        {5, bits({0}), bits({0})},
        {8, bits({0}), bits({0})},
        {9, bits({9}), bits({9})},
        {10, bits({1, 3, 4, 5, 7, 8}), bits({1, 3, 4, 5, 7, 8, 14})},
        {11, bits({11}), bits({11})},
        {12, bits({10}), bits({10})},
        {13, bits({0}), bits({0})},
        {14, bits({0}), bits({0})},
        {255, bits({0}), bits({0})},
    };
    for (const Case& c : cases) {
        for (int conv = 0; conv < 20; ++conv) {
            SCOPED_TRACE(testing::Message() << "ctab " << int(c.ctab) << " conv " << conv);
            // The bound comes before the shift because rules 16 to 19 must be refused for every
            // ctab in the table. Shift binds tighter than &, so the expression picks out bit conv.
            EXPECT_EQ(isValidMainConv(0, c.ctab, static_cast<uint8_t>(conv)), conv < 16 && (c.plain >> conv & 1));
            EXPECT_EQ(isValidMainConv(1, c.ctab, static_cast<uint8_t>(conv)), conv < 16 && (c.extended >> conv & 1));
        }
    }
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int conv = 0; conv < 256; ++conv) {
        const auto v = static_cast<uint8_t>(conv);
        EXPECT_EQ(isValidLoConv(1, v), conv == 3 || conv == 5 || conv == 13) << conv;
        EXPECT_EQ(isValidLoConv(0, v), conv == 0) << conv;
    }
}

TEST(CodeMaps, SectionMaps)
{
    struct Row {
        std::string_view name;
        uint8_t grid;
        uint8_t order;
    };
    // Indexed by section kind.
    const Row rows[20] = {
        {"Main A", 0, 2},      {"Main B", 6, 4},      {"Main C", 12, 6},     {"Main D", 18, 8},
        {"Fill In AA", 1, 1},  {"Fill In BB", 7, 3},  {"Fill In CC", 13, 5}, {"Fill In DD", 19, 7},
        {"Intro A", 3, 0},     {"Intro B", 9, 11},    {"Intro C", 15, 13},   {"Intro D", 21, 15},
        {"Ending A", 4, 10},   {"Ending B", 10, 12},  {"Ending C", 16, 14},  {"Ending D", 22, 19},
        {"Fill In AB", 2, 16}, {"Fill In BA", 8, 9},  {"Fill In CD", 14, 17}, {"Fill In DC", 20, 18},
    };
    // Each row is followed both ways: kind 17, Fill In BA, has grid 8 and order 9, grid 8 leads
    // back to 17, and order 9 leads to grid 8.
    for (uint8_t kind = 0; kind < 20; ++kind) {
        SCOPED_TRACE(rows[kind].name);
        EXPECT_EQ(kSecKindNames[kind], rows[kind].name);
        EXPECT_EQ(secKindToGrid(kind), rows[kind].grid);
        EXPECT_EQ(secKindToOrder(kind), rows[kind].order);
        EXPECT_EQ(secGridToKind(rows[kind].grid), kind);
        EXPECT_EQ(secOrderToGrid(rows[kind].order), rows[kind].grid);
    }
    const uint8_t orderToGrid[20] = {3, 1, 0, 7, 6, 13, 12, 19, 18, 8, 4, 9, 10, 15, 16, 21, 2, 14, 20, 22};
    const char* sequence[20] = {"Intro A", "Fill In AA", "Main A", "Fill In BB", "Main B", "Fill In CC",
                                "Main C", "Fill In DD", "Main D", "Fill In BA", "Ending A", "Intro B",
                                "Ending B", "Intro C", "Ending C", "Intro D", "Fill In AB", "Fill In CD",
                                "Fill In DC", "Ending D"};
    // secGridToKind can return -1, so using its result as an index relies on secOrderToGrid giving
    // a used grid number for places 0 to 19.
    for (uint8_t place = 0; place < 20; ++place) {
        EXPECT_EQ(secOrderToGrid(place), orderToGrid[place]);
        EXPECT_EQ(kSecKindNames[secGridToKind(secOrderToGrid(place))], sequence[place]);
    }
    // Grid numbers come in groups of six whose last one is unused, hence the gaps. This map
    // reports failure as -1, while the other three return 255.
    for (uint8_t grid : std::initializer_list<uint8_t>{5, 11, 17, 23, 24, 255})
        EXPECT_EQ(secGridToKind(grid), -1) << int(grid);
    EXPECT_EQ(secKindToGrid(20), 255);
    // This is -1 seen as unsigned, so a failed secGridToKind result passed on here ends as 255 and
    // not as a real grid number.
    EXPECT_EQ(secKindToGrid(0xFFFFFFFFu), 255);
    EXPECT_EQ(secKindToOrder(20), 255);
    EXPECT_EQ(secOrderToGrid(20), 255);
    EXPECT_EQ(secOrderToGrid(255), 255);
}

} // namespace
