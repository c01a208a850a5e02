/*
 * Drives one manager over a section list and a setup object and checks that song and section time
 * signatures agree or differ as expected. The test is one running story: each step starts from the
 * state the previous one left, so the order of the calls matters.
 */
#include "document/timeSigMngr.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

CSecInfo section(const char* name, uint8_t num, uint8_t den)
{
    CSecInfo s;
    s.name = name;
    s.tsNumerator = num;
    s.tsDenominator = den;
    return s;
}

TEST(TimeSignatureManager, SongAndSections)
{
    CFabricateSec f;
    CSetupData setup(true);
    timeSigMngr m(&f, &setup);
    EXPECT_TRUE(m.isUniform());

    m.setSongTimeSignature({960, 4, 4});
    EXPECT_EQ(m.getSongTimeSignature(), (tTimeSig{960, 4, 4}));
    f.addSecInfo(section("Main B", 3, 4));
    f.addSecInfo(section("", 5, 4)); // unnamed: no kind, not checked
    EXPECT_FALSE(m.isUniform());
    // Sections count from one here, so index 1 is sections[0], while index 0 answers with the
    // song's own signature.
    EXPECT_EQ(m.getSecTimeSignature(1), (tTimeSig{0, 3, 4}));
    EXPECT_EQ(m.getSecTimeSignature(0), (tTimeSig{960, 4, 4}));

    EXPECT_EQ(m.setSecTimeSignature({0, 4, 4}, 1), 0);
    EXPECT_TRUE(m.isUniform());
    // Only two sections exist, so index 5 is refused with 1.
    EXPECT_EQ(m.setSecTimeSignature({0, 2, 2}, 5), 1);

    m.setSongTimeSignature({0, 2, 4}); // the sections keep their own
    EXPECT_EQ(f.sections[0].tsNumerator, 4);
    EXPECT_EQ(f.sections[1].tsNumerator, 5);
    EXPECT_FALSE(m.isUniform());

    m.setAllTimeSignature({0, 6, 8});
    EXPECT_EQ(setup.timeSig(), (tTimeSig{0, 6, 8}));
    EXPECT_EQ(f.sections[1].tsNumerator, 6);
    EXPECT_EQ(f.sections[0].tsDenominator, 8);
    EXPECT_TRUE(m.isUniform());
}

} // namespace
} // namespace tess
