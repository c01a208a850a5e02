// The part equaliser's coefficient lookup at the fixed table entries.

#include <gtest/gtest.h>

#include <cstdlib>

#include "synth/drivers/EqCoefficients.h"

namespace tess::synthtest {
namespace {

// Looks up equaliser coefficients for a band, frequency and gain, and checks them against known
// table entries, then checks how the arguments are turned into a row and a column.
TEST(EqCoefficientTest, AnchorsNeutralAndIndexing)
{
    struct Case {
        int band, row, col;
        int c0, c1, c2;
    };
    // Exactly the fixed entries; every row's column 32 starts with 8192.
    for (const Case c : {Case{1, 0, 0, 8137, -8100, 16089}, Case{1, 0, 32, 8192, -8155, 16309},
                         Case{1, 0, 64, 8247, -8099, 16309}, Case{1, 27, 64, 24921, 19760, -6063},
                         Case{2, 0, 0, 2061, -2052, 16365}, Case{2, 0, 64, 32557, -32520, 16309},
                         Case{2, 27, 0, 4225, 1563, 4808}, Case{1, 13, 32, 8192, -7488, 14976},
                         Case{2, 13, 32, 8192, -7488, 14976}, Case{1, 27, 32, 8192, 3031, -6063},
                         Case{2, 27, 32, 8192, 3031, -6063}}) {
        // This inverts the lookup's indexing: row 27 is frequency 4 + 54 = 58 and column 32 is
        // gain 64. Column 64 would need gain 128, beyond the 7-bit range, so 127 stands for it.
        const auto s = kvsyn::pelmar::lookupEqCoefficients(c.band, 2, 4 + 2 * c.row, c.col == 64 ? 127 : 2 * c.col);
        const int expected[3] = {c.c0, c.c1, c.c2};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.c[i], expected[i]) << c.band << " " << c.row << " " << c.col << " #" << i;
    }
    for (int band : {1, 2})
        for (int frequency = 4; frequency <= 59; frequency += 2)
            EXPECT_EQ(kvsyn::pelmar::lookupEqCoefficients(band, 2, frequency, 64).c[0], 8192) << band << " " << frequency;
    // With 0 as the second argument the result is flat, even though gain 100 is far from the
    // neutral 64.
    const auto flat = kvsyn::pelmar::lookupEqCoefficients(1, 0, 20, 100);
    EXPECT_EQ(flat.c[0], 8192);
    EXPECT_EQ(flat.c[1], 0);
    EXPECT_EQ(flat.c[2], 0);
    const auto a = kvsyn::pelmar::lookupEqCoefficients(1, 2, 4, 127);
    const auto b = kvsyn::pelmar::lookupEqCoefficients(1, 2, 5, 127);
    EXPECT_EQ(a.c[0], b.c[0]); // 127 reads column 64; frequency 5 reads row 0
    // Gain 126 reads column 63, so a different value shows that 127 is not simply halved to 63 as
    // well.
    const auto c63 = kvsyn::pelmar::lookupEqCoefficients(1, 2, 4, 126);
    EXPECT_NE(c63.c[0], a.c[0]);
}

} // namespace
} // namespace tess::synthtest
