/*
 * Checks how a list of two modes drives the engine it is built on: which entry is current at the
 * start, what style size each allows, and how selecting an entry puts its environment into the
 * engine. Every test builds a fresh core and gives the list a pointer to it, so the effects of a
 * selection are read back from the core. The entries are smart pointers, which some tests empty or
 * drop to reach the fallback results.
 */
#include "engine/ModelModeList.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(ModelModeList, StartsInTheUpperFamilyMatchingTheEngine)
{
    VelbrookCore core;
    ModelModeList list(&core);
    EXPECT_EQ(list.current, 1);
    EXPECT_TRUE(list.isHoxleyMode());
    EXPECT_EQ(list.modes[1]->getStyleEnvPrm(), core.engine.StyleEnvPrm);
    EXPECT_EQ(list.modes[0]->getName(), "Lidwen");
    EXPECT_EQ(list.modes[1]->getName(), "Hoxley");
}

TEST(ModelModeList, SizeLimits)
{
    VelbrookCore core;
    ModelModeList list(&core);
    EXPECT_EQ(list.currentStyleSizeLimitKB(), -1);
    EXPECT_TRUE(list.isStyleSizeMutable());
    EXPECT_EQ(list.styleSizeLimitKB(0), 50);
    EXPECT_EQ(list.styleSizeLimitKB(1), -1);
    EXPECT_EQ(list.styleSizeLimitKB(2), -1);
    EXPECT_EQ(list.select(0), kOk);
    EXPECT_EQ(list.currentStyleSizeLimitKB(), 50);
    EXPECT_FALSE(list.isStyleSizeMutable());
    // With the current slot emptied the limit falls back to -1, yet the size stays immutable, so
    // mutability cannot be worked out from the limit alone.
    list.modes[0].reset();
    EXPECT_EQ(list.currentStyleSizeLimitKB(), -1);
    EXPECT_FALSE(list.isStyleSizeMutable());
}

TEST(ModelModeList, SelectGivesTheEngineTheModesEnvironment)
{
    VelbrookCore core;
    ModelModeList list(&core);
    core.styleDirty = false;
    EXPECT_TRUE(list.isChangeFromHoxleyToLidwen(0));
    EXPECT_FALSE(list.isChangeFromHoxleyToLidwen(1));
    struct Case {
        int32_t index;
        Result code;
        int32_t current;
        StyleEnvPrm env;
    };
    // The rows share one list and run in order: the refused 2 and -1 must leave index and
    // environment as row 0 set them.
    const Case cases[] = {
        {0, kOk, 0, {0, 0, 1, 1}},
        {2, 0x80000001, 0, {0, 0, 1, 1}},
        {-1, 0x80000001, 0, {0, 0, 1, 1}},
        {1, kOk, 1, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.select(c.index), c.code) << c.index;
        EXPECT_EQ(list.current, c.current) << c.index;
        EXPECT_EQ(core.engine.StyleEnvPrm, c.env) << c.index;
    }
    EXPECT_TRUE(core.isStyleDirty());
    // An emptied slot has its own code, distinct from the 0x80000001 of an index out of range.
    list.modes[0].reset();
    EXPECT_EQ(list.select(0), 0x80000002u);
    EXPECT_EQ(list.current, 1);
}

TEST(ModelModeList, MatchingModeDecidedByTheStyleFormatFirst)
{
    VelbrookCore core;
    ModelModeList list(&core);
    struct Case {
        StyleEnvPrm wanted;
        int32_t index;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, 0}, // older format, whatever else
        {{0, 0, 1, 1}, 0},
        {{1, 0, 1, 1}, 1}, // newer format
        {{1, 1, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        // 9 is no index of the list, so a call that forgot to write its result would show.
        int32_t index = 9;
        EXPECT_EQ(list.findMatchingMode(c.wanted, index), kOk);
        EXPECT_EQ(index, c.index);
    }
    // A byte no mode has is passed over; with no mode left in the race the
    // first candidate wins.
    int32_t index = 9;
    list.modes[1].reset();
    EXPECT_EQ(list.findMatchingMode({1, 1, 0, 0}, index), kOk);
    EXPECT_EQ(index, 0);
    list.modes.resize(1);
    EXPECT_EQ(list.findMatchingMode({1, 1, 0, 0}, index), kOk);
    EXPECT_EQ(index, 0);
    list.modes.clear();
    EXPECT_EQ(list.findMatchingMode({1, 1, 0, 0}, index), 0x80000001u);
    EXPECT_EQ(index, -1);
}

} // namespace
} // namespace tess
