// Part lookups over track records, the channel-table code maps and section
// kinds by name.
#include "document/CSecInfo.h"
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

CSecInfo sectionWithParts(std::vector<uint8_t> parts)
{
    // The position in trkInfo is the index the lookups take and return; the part is the one field
    // set here.
    CSecInfo sec;
    sec.trkInfo.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        sec.trkInfo[i].asgn.part = parts[i];
    return sec;
}

TEST(AnalysisLookups, FindTrackRecordWithPart)
{
    // Part 16 is the filler, so a search for 8, 10 or 12 can stop only at the records set below.
    std::vector<uint8_t> parts(16, 16);
    parts[3] = 10;
    parts[7] = 10;
    parts[9] = 8;
    const CSecInfo sec = sectionWithParts(parts);
    // k is the record to leave out of the search. Part 10 sits at 3 and 7, so k = 3 gives 7 and k
    // = 7 gives 3, while k = -1 leaves none out and gives the lower one. Finding nothing is still
    // kOk with -1; a k past the end is an error.
    struct Case { int32_t k; uint32_t part; Result code; int32_t found; };
    for (const Case& c : {Case{3, 10, kOk, 7}, Case{7, 10, kOk, 3}, Case{-1, 10, kOk, 3}, Case{9, 8, kOk, -1},
                          Case{0, 12, kOk, -1}, Case{16, 10, 0x80000001, -1}, Case{100, 10, 0x80000001, -1}}) {
        // The 99 shows that found is written in each case, the failing ones included.
        int32_t found = 99;
        EXPECT_EQ(CSmfUtil::findTrkInfoWithPart(sec, c.k, c.part, found), c.code) << c.k;
        EXPECT_EQ(found, c.found) << c.k;
        // The section lookup is compared just for the k values that the other lookup accepts.
        if (c.code == kOk) {
            found = 99;
            CSmfUtil::findSecTrkInfoWithPart(sec, c.k, c.part, found);
            EXPECT_EQ(found, c.found) << c.k;
        }
    }
}

TEST(AnalysisLookups, SectionLookupStaysInsideShortOrLongSections)
{
    // Fewer than 16 records: no read past the end.
    int32_t found = 99;
    CSmfUtil::findSecTrkInfoWithPart(sectionWithParts({16, 16, 11}), 0, 11, found);
    EXPECT_EQ(found, 2);
    CSmfUtil::findSecTrkInfoWithPart(CSecInfo(), 0, 11, found);
    EXPECT_EQ(found, -1);
    // More than 16: only the first 16 count.
    std::vector<uint8_t> parts(20, 16);
    parts[18] = 12;
    CSmfUtil::findSecTrkInfoWithPart(sectionWithParts(parts), 0, 12, found);
    EXPECT_EQ(found, -1);
    // The list lookup goes through all 20 records and reaches 18, where the section lookup above
    // gave -1.
    EXPECT_EQ(CSmfUtil::findTrkInfoWithPart(sectionWithParts(parts), 0, 12, found), kOk);
    EXPECT_EQ(found, 18);
}

TEST(AnalysisLookups, BarStatisticsAndChromaticShare)
{
    // Notes are summed per bar over the tracks: bar 0 has 2 + 4 = 6, bar 1 has 0 + 1 = 1, bar 2
    // has 5 and nothing from the shorter track. The comparison is strict, so bars 7 and 8, both 0,
    // give false.
    std::vector<CTrkInfo> trks(2);
    trks[0].agregate.CountNote.resize(3);
    trks[1].agregate.CountNote.resize(2);
    trks[0].agregate.CountNote[0].numNote = 2;
    trks[0].agregate.CountNote[2].numNote = 5;
    trks[1].agregate.CountNote[0].numNote = 4;
    trks[1].agregate.CountNote[1].numNote = 1;
    EXPECT_TRUE(CSmfUtil::compareTrkInfoStats(0, 2, trks));  // 6 > 5
    EXPECT_FALSE(CSmfUtil::compareTrkInfoStats(2, 0, trks));
    EXPECT_TRUE(CSmfUtil::compareTrkInfoStats(1, -1, trks)); // missing bars count 0
    EXPECT_FALSE(CSmfUtil::compareTrkInfoStats(7, 8, trks));

    CTrkInfo t;
    t.agregate.CountNote.resize(2);
    t.agregate.CountNote[0].numNote = 6;
    t.agregate.CountNote[1].numNote = 7; // 13 * 7 / 10 = 9
    // The share must exceed the truncated limit: 9 equals it and fails, 10 passes.
    t.agregate.sumCroma = 9;
    EXPECT_FALSE(CSmfUtil::isMostlyChromatic(t));
    t.agregate.sumCroma = 10;
    EXPECT_TRUE(CSmfUtil::isMostlyChromatic(t));
    // Large counts must not wrap the product.
    t.agregate.CountNote[0].numNote = 400000000;
    t.agregate.CountNote[1].numNote = 400000000;
    // 800000000 * 7 is 5600000000, more than 32 bits hold; the true limit is 560000000. A wrapped
    // product would give a limit of about 130 million, and the 500000000 below would then wrongly
    // pass.
    t.agregate.sumCroma = 2000000000;
    EXPECT_TRUE(CSmfUtil::isMostlyChromatic(t));
    t.agregate.sumCroma = 500000000;
    EXPECT_FALSE(CSmfUtil::isMostlyChromatic(t));
}

TEST(AnalysisLookups, CodeMaps)
{
    // Both arrays are indexed by the code itself, 0 to 17. The check on 255 after the loop shows
    // that a code beyond the table reads 0.
    const uint8_t groups[] = {0, 1, 1, 1, 1, 2, 2, 2, 2, 1, 3, 3, 2, 1, 1, 1, 0, 0};
    const uint8_t flags[] = {10, 34, 28, 12, 36, 12, 1, 1, 1, 12, 12, 12, 12, 0, 0, 0, 0, 0};
    for (uint8_t v = 0; v < 18; ++v) {
        EXPECT_EQ(CSmfUtil::getConvGroup(v), groups[v]) << int(v);
        EXPECT_EQ(CSmfUtil::getCtabFlags(v), flags[v]) << int(v);
    }
    EXPECT_EQ(CSmfUtil::getConvGroup(255), 0);
    EXPECT_EQ(CSmfUtil::getCtabFlags(255), 0);
}

TEST(AnalysisLookups, SectionIndexByName)
{
    // Kind 20 means that no name matched. The match is on the whole text: case, a trailing blank
    // or a missing letter each make it fail.
    struct Case { const char* name; uint32_t kind; };
    for (const Case& c : {Case{"Main A", 0}, Case{"Fill In DC", 19}, Case{"Ending D", 15}, Case{"main a", 20},
                          Case{"", 20}, Case{"Main A ", 20}, Case{"Main", 20}})
        EXPECT_EQ(CSmfUtil::getSectionIndex(c.name), c.kind) << c.name;
}

} // namespace
} // namespace tess::test
