/*
 * Pins down how failure codes record a path: nesting shifts the inner code left by one hex digit,
 * or two when wide, puts the step in the low end and keeps the top bit set, so the outermost step
 * is read last.
 */
#include "model/ResultCode.h"

#include <gtest/gtest.h>

namespace {

struct NestCase {
    tess::Result inner;
    uint32_t step;
    bool wide;
    tess::Result expected;
};

TEST(ResultCode, NestsStepsFromOutsideIn)
{
    static constexpr NestCase cases[] = {
        {0x80000003u, 2, false, 0x80000032u},
        {0x80000032u, 1, false, 0x80000321u},
        {0x80000003u, 5, true, 0x80000305u},
        // Computed in 32 bits: the oldest digits fall off.
        {0x87654321u, 9, false, 0xF6543219u},
        {0x87654321u, 9, true, 0xE5432109u},
    };
    for (const auto& c : cases) {
        const auto got = c.wide ? tess::nest8(c.inner, c.step) : tess::nest(c.inner, c.step);
        EXPECT_EQ(got, c.expected) << std::hex << c.inner << " step " << c.step;
    }
    EXPECT_EQ(tess::fail(10), 0x8000000Au);
    EXPECT_FALSE(tess::failed(tess::kOk));
    EXPECT_TRUE(tess::failed(tess::fail(1)));
}

TEST(ResultCode, MergeKeepsBothFailures)
{
    using tess::fail, tess::merge, tess::nest;
    EXPECT_EQ(merge(tess::kOk, fail(0xb)), fail(0xb));
    // The expected values match a bitwise OR: 3 and 0xb give 0xb, so the smaller code cannot be
    // read back.
    EXPECT_EQ(merge(fail(3), fail(0xb)), 0x8000000Bu);
    // The form an end-of-track failure takes after an earlier reading failure.
    EXPECT_EQ(merge(nest(fail(2), 3), nest(nest(fail(2), 3), 0xe)), 0x8000023Fu);
}

} // namespace
