/*
 * Checks the standard scores made by standardDeviation, where the mean maps to 50 and one standard
 * deviation to 10 points. One test covers single lists, the other index ranges, pooled rows and
 * matrix blocks.
 */
#include "engine/parts/standardDeviation.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(StandardScore, ScoresOfValues)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::vector<double> scores;
        double sd;
    };
    // For 1, 2, 3 the mean is 2 and the deviation sqrt(2/3) = 0.8165, so 1 scores 50 - 10 / 0.8165
    // = 37.753. With deviation 0 every score is 50.
    const Case cases[] = {
        {"one two three", {1, 2, 3}, {37.753, 50, 62.247}, 0.8165},
        {"all equal", {4, 4, 4}, {50, 50, 50}, 0},
        {"single value", {7}, {50}, 0},
        {"empty", {}, {}, 0},
        {"ten zeros and thirty", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30},
         {46.84, 46.84, 46.84, 46.84, 46.84, 46.84, 46.84, 46.84, 46.84, 46.84, 81.62}, 8.624},
    };
    standardDeviation sd;
    for (const Case& c : cases) {
        // The leading -1 shows that calc appends, so results start at index 1.
        std::vector<double> scores{-1};
        tStdDevStats stats;
        sd.calc(c.values, scores, stats);
        ASSERT_EQ(scores.size(), c.scores.size() + 1) << c.what;
        for (std::size_t i = 0; i < c.scores.size(); ++i)
            EXPECT_NEAR(scores[i + 1], c.scores[i], 0.01) << c.what;
        EXPECT_NEAR(stats.sd, c.sd, 0.001) << c.what;
        EXPECT_EQ(stats.count, static_cast<int>(c.values.size())) << c.what;
    }
}

TEST(StandardScore, RangesAndPools)
{
    standardDeviation sd;
    const std::vector<double> values{9, 1, 2, 3, 9};
    std::vector<double> scores;
    tStdDevStats stats;
    // Both indices are inclusive: 1 to 3 picks the values 1, 2, 3.
    sd.calcRange(values, 1, 3, scores, stats);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_NEAR(scores[0], 37.753, 0.01);

    // A last index equal to the size changes nothing, not even the record.
    tStdDevStats untouched{1, 2, 3, 4};
    std::vector<double> none;
    sd.calcRange(values, 0, 5, none, untouched);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(untouched.count, 2);

    std::vector<std::vector<double>> rows{{1}, {}, {2, 3}}, pooled;
    // All rows share one mean and deviation, and the empty row keeps its place.
    sd.calcPooled(rows, pooled, stats);
    ASSERT_EQ(pooled.size(), 3u);
    EXPECT_TRUE(pooled[1].empty());
    EXPECT_NEAR(pooled[2][1], 62.247, 0.01);

    std::vector<std::vector<double>> matrix{{9, 9, 9}, {9, 1, 2}, {9, 3, 2}}, block;
    // The block holds 1, 2, 3, 2.
    sd.calcMatrixRange(matrix, 1, 2, block, stats);
    ASSERT_EQ(block.size(), 2u);
    EXPECT_DOUBLE_EQ(stats.mean, 2.0);
    EXPECT_EQ(stats.count, 4);
}

} // namespace
} // namespace tess
