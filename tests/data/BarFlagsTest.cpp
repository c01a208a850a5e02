/*
 * Checks the per-bar flag array: seven flag families, each with a getter, a setter and a clear,
 * share one list of bar records. A setter grows the list up to the bar it is given, getters answer
 * false outside it, and clearing a family keeps the length. The families are put in one table of
 * callables, so the independence and bounds tests run the same steps on each of them. Resizing and
 * the limit kMaxBars are tested on the shared length.
 */
#include "model/CBarFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tess::CBarFlags;

struct FlagOps {
    std::string name;
    std::function<bool(const CBarFlags&, int32_t)> is;
    std::function<bool(CBarFlags&, int32_t)> set;
    std::function<void(CBarFlags&)> clear;
};

const std::vector<FlagOps>& allFlags()
{
    // Member pointers fit these callables because the flags object is passed as the first
    // argument. A new flag family needs a row here to be covered by the table-driven tests.
    static const std::vector<FlagOps> ops = {
        {"Count", &CBarFlags::isCount, &CBarFlags::setCount, &CBarFlags::clearCount},
        {"DBC", &CBarFlags::isDbc, &CBarFlags::setDbc, &CBarFlags::clearDbc},
        {"ending", &CBarFlags::isEnding, &CBarFlags::setEnding, &CBarFlags::clearEnding},
        {"inst", &CBarFlags::isInst, &CBarFlags::setInst, &CBarFlags::clearInst},
        {"intro", &CBarFlags::isIntro, &CBarFlags::setIntro, &CBarFlags::clearIntro},
        {"IrrMeter", &CBarFlags::isIrrMeter, &CBarFlags::setIrrMeter, &CBarFlags::clearIrrMeter},
        {"tempo", &CBarFlags::isTempo, &CBarFlags::setTempo, &CBarFlags::clearTempo},
    };
    return ops;
}

TEST(BarFlags, SetterGrowsTheArrayAndGettersCheckBounds)
{
    CBarFlags flags;
    EXPECT_FALSE(flags.isTempo(0));
    EXPECT_TRUE(flags.setTempo(9));
    EXPECT_EQ(flags.size(), 10);
    // Growing to bar 9 creates bars 0 to 8 as well, and these must start with the flag off.
    for (int32_t bar = 0; bar < 9; ++bar) {
        EXPECT_FALSE(flags.isTempo(bar)) << bar;
    }
    EXPECT_TRUE(flags.isTempo(9));
    EXPECT_FALSE(flags.isTempo(-1));
    EXPECT_FALSE(flags.isTempo(10));

    flags.clearTempo();
    EXPECT_EQ(flags.size(), 10);
    EXPECT_FALSE(flags.isTempo(9));
}

TEST(BarFlags, EachFlagIsItsOwn)
{
    const auto& ops = allFlags();
    for (size_t i = 0; i < ops.size(); ++i) {
        // A fresh object per round keeps the clear of one family from hiding the effect of the
        // next.
        CBarFlags flags;
        // Every flag set on bars 1 and 3, then one family cleared.
        for (const auto& op : ops) {
            op.set(flags, 1);
            op.set(flags, 3);
        }
        // The highest bar set is 3, so the length is 4 however many families set it.
        EXPECT_EQ(flags.size(), 4);
        ops[i].clear(flags);
        EXPECT_EQ(flags.size(), 4);
        for (size_t j = 0; j < ops.size(); ++j) {
            // Just the cleared family may read false on bars 1 and 3; a clear that wiped whole
            // records would fail for the other six.
            const bool expect = j != i;
            EXPECT_EQ(ops[j].is(flags, 1), expect) << ops[j].name << " after clearing " << ops[i].name;
            EXPECT_EQ(ops[j].is(flags, 3), expect) << ops[j].name << " after clearing " << ops[i].name;
            EXPECT_FALSE(ops[j].is(flags, 0)) << ops[j].name;
            EXPECT_FALSE(ops[j].is(flags, 2)) << ops[j].name;
        }
    }
}

TEST(BarFlags, SettingAnEarlierBarKeepsTheLength)
{
    CBarFlags flags;
    flags.setDbc(5);
    flags.setIntro(2);
    EXPECT_EQ(flags.size(), 6);
    EXPECT_TRUE(flags.isIntro(2));
    EXPECT_TRUE(flags.isDbc(5));
    EXPECT_FALSE(flags.isIntro(5));
}

TEST(BarFlags, ResizeCutsOrGrowsWithZeroRecords)
{
    CBarFlags flags;
    flags.setInst(2);
    flags.setInst(7);
    flags.resize(5);
    EXPECT_EQ(flags.size(), 5);
    EXPECT_TRUE(flags.isInst(2));
    EXPECT_FALSE(flags.isInst(7));

    // Bar 7 was set before the cut to 5. Growing back over it must give a zero record, not the old
    // flag.
    flags.resize(8);
    EXPECT_EQ(flags.size(), 8);
    EXPECT_FALSE(flags.isInst(7));
    ASSERT_NE(flags.record(7), nullptr);
    EXPECT_EQ(*flags.record(7), tess::tBarFlagRec{});
    EXPECT_EQ(flags.record(8), nullptr);
    EXPECT_EQ(flags.record(-1), nullptr);

    // A negative length is taken as 0.
    flags.resize(-3);
    EXPECT_EQ(flags.size(), 0);
}

TEST(BarFlags, OutsideIndexesChangeNothing)
{
    CBarFlags flags;
    // Bar 1 gives length 2, which is the size expected below whenever a bar is refused.
    flags.setCount(1);
    struct Case {
        int32_t bar;
        bool accepted;
    };
    const Case cases[] = {
        {-1, false},
        {INT32_MIN, false},
        {CBarFlags::kMaxBars, false},
        {INT32_MAX, false},
        {CBarFlags::kMaxBars - 1, true},
    };
    for (const auto& c : cases) {
        // Each case works on its own copy, since the accepted bar kMaxBars - 1 grows the list to
        // its full length.
        CBarFlags copy = flags;
        for (const auto& op : allFlags()) {
            EXPECT_EQ(op.set(copy, c.bar), c.accepted) << op.name << " " << c.bar;
            EXPECT_EQ(op.is(copy, c.bar), c.accepted) << op.name << " " << c.bar;
        }
        EXPECT_EQ(copy.size(), c.accepted ? c.bar + 1 : 2) << c.bar;
        EXPECT_TRUE(copy.isCount(1));
    }
    // A length above the limit is cut to kMaxBars, not refused.
    flags.resize(INT32_MAX);
    EXPECT_EQ(flags.size(), CBarFlags::kMaxBars);
}

} // namespace
