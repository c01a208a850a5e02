/*
 * Writes analysis records as XML, reads them back and checks what survives. The helpers go both
 * ways: one joins the written lines into a single text, the other parses a text and hands the
 * children of its root to the record. Around that round trip the tests check which elements the
 * reader passes over, which index numbers it refuses, and how clearing the whole record differs
 * from clearing its sections.
 */
#include "data/XmlTestText.h"
#include "document/CXmlTree.h"
#include "engine/analysis/CAnadInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;

std::string written(const CAnadInfo& a)
{
    tXmlLines out;
    EXPECT_EQ(a.writeXml(out), kOk);
    return joined(out);
}

// Parses a whole "anadInfo" element and reads its children.
Result readText(CAnadInfo& a, const std::string& text)
{
    CXmlTree tree;
    EXPECT_EQ(tree.parse(text), kOk);
    // EXPECT_EQ doesn't leave the function, so after a failed parse the list may be empty, and
    // front() on an empty list is undefined.
    if (tree.nodes.empty())
        return fail(0xF);
    return a.readFabSecXml(tree.nodes.front().children);
}

// Makes a section with 16 track records. Channel 9 gets a part and a table number of its own, so a
// round trip that loses track data shows up.
CSecInfo section(const char* name, int32_t timeS, int32_t timeE)
{
    CSecInfo s;
    s.name = name;
    s.timeS = timeS;
    s.timeE = timeE;
    s.trkInfo.resize(16);
    s.trkInfo[9].asgn.part = 8;
    s.trkInfo[9].asgn.prmMain.ctab = 6;
    return s;
}

// Puts something into each member the clearing test looks at. A member left empty here would pass
// that test even if clear() forgot it, so a new member needs a line here and a check there.
void fillEveryMember(CAnadInfo& a)
{
    a.anadValues.values16 = {1, 2};
    a.anadValues.valueLists64 = {{3}, {4, 5}};
    a.anadValues.values64 = {6};
    a.anadValues.value32 = 7;
    a.anadValues.values64b = {8};
    a.anadValues.value64 = 9;
    a.valuePairs = {{1, 2}};
    a.fabriSec.addSecInfo(section("Main A", 0, 1920));
    // Bars count from 0: marking bar 3 grows the flags to the 4 entries that the clearing test
    // expects.
    a.barFlags.setIntro(3);
    a.drumBarLabels.resize(2);
    a.chSuiteList.resize(3);
    a.chSuiteOrder.resize(1);
    a.rhythmFillMarks = {0, 4};
    a.labelRecords = {{1, 2, 3, 4, 5}};
    a.rhythmRuns = {{0, 3, 2, 0, {2}}};
}

TEST(AnalysisInfoRecord, EmptyRecordWritesEmptySectionList)
{
    EXPECT_EQ(written(CAnadInfo{}), "<anadInfo>\n  <fabSec>\n  </fabSec>\n</anadInfo>\n");
}

TEST(AnalysisInfoRecord, RoundTripKeepsTheText)
{
    CAnadInfo a;
    a.fabriSec.addSecInfo(section("Main A", 0, 7680));
    a.fabriSec.addSecInfo(section("Fill In AA", 7680, 9600));
    const std::string text = written(a);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // these lines.
    EXPECT_EQ(text.rfind("<anadInfo>\n  <fabSec>\n    <secInfo no=\"0\">\n", 0), 0u) << text;
    // The three closing lines have 15, 12 and 12 characters with their line ends, 39 together.
    EXPECT_EQ(text.substr(text.size() - 39), "    </secInfo>\n  </fabSec>\n</anadInfo>\n");

    CAnadInfo back;
    ASSERT_EQ(readText(back, text), kOk);
    ASSERT_EQ(back.fabriSec.sections.size(), 2u);
    EXPECT_EQ(back.fabriSec.getSecName(1), "Fill In AA");
    EXPECT_EQ(back.fabriSec.getSecTimeE(0), 7680);
    EXPECT_EQ(back.fabriSec.getTrkPart(0, 9), 8);
    // Writing the copy again compares every written field at once, including those not checked one
    // by one above.
    EXPECT_EQ(written(back), text);
}

// Each case starts from a record that already holds "Main A" at index 0, so the count shows
// whether the reader added sections and the name shows whether it overwrote the first. Had
// "fabSecX" been taken for the list by its first letters, section number 2 would have grown the
// list to 3.
TEST(AnalysisInfoRecord, ReaderSkipsWhatIsNotASectionList)
{
    const struct {
        const char* children;
        size_t sections;
    } cases[] = {
        // A list without children leaves the sections as they were.
        {"  <fabSec>\n  </fabSec>\n", 1},
        {"  <other>\n    <secInfo no=\"0\">\n    </secInfo>\n  </other>\n", 1},
        {"  <fabSecX>\n    <secInfo no=\"2\">\n    </secInfo>\n  </fabSecX>\n", 1},
        // Two lists are read in turn into the one list.
        {"  <fabSec>\n    <secInfo no=\"1\">\n      <name>Main B</name>\n    </secInfo>\n  </fabSec>\n"
         "  <fabSec>\n    <secInfo no=\"2\">\n      <name>Main C</name>\n    </secInfo>\n  </fabSec>\n",
         3},
    };
    for (const auto& c : cases) {
        CAnadInfo a;
        a.fabriSec.addSecInfo(section("Main A", 0, 1920));
        EXPECT_EQ(readText(a, std::string("<anadInfo>\n") + c.children + "</anadInfo>\n"), kOk) << c.children;
        EXPECT_EQ(a.fabriSec.sections.size(), c.sections) << c.children;
        EXPECT_EQ(a.fabriSec.getSecName(0), "Main A") << c.children;
    }
}

// A section number is used as an index that the list grows to, so a huge one in a file could ask
// for a huge allocation. Numbers that are too large and negative ones are refused with different
// codes. In the last case section 0 itself is valid and only its track number is out of range, yet
// the list must end up empty: a failed read leaves no half-read section.
TEST(AnalysisInfoRecord, IndexesAreBoundedBeforeTheyGrowAList)
{
    const struct {
        const char* children;
        Result code;
    } cases[] = {
        {"    <secInfo no=\"99999999\">\n    </secInfo>\n", 0x80000111},
        {"    <secInfo no=\"256\">\n    </secInfo>\n", 0x80000111},
        {"    <secInfo no=\"-5\">\n    </secInfo>\n", 0x80000011},
        {"    <secInfo no=\"0\">\n      <trkInfo no=\"70000\">\n      </trkInfo>\n    </secInfo>\n", 0x80001311},
    };
    for (const auto& c : cases) {
        CAnadInfo a;
        const Result r =
            readText(a, std::string("<anadInfo>\n  <fabSec>\n") + c.children + "  </fabSec>\n</anadInfo>\n");
        EXPECT_EQ(r, c.code) << c.children;
        EXPECT_TRUE(a.fabriSec.sections.empty()) << c.children;
    }
}

TEST(AnalysisInfoRecord, ClearEmptiesEveryMemberAndClearSectionsOnlyTheList)
{
    CAnadInfo a;
    fillEveryMember(a);
    // The copy is cleared while the original stays full, so the original can serve as the expected
    // value for what must remain.
    CAnadInfo kept = a;
    kept.clearSections();
    EXPECT_TRUE(kept.fabriSec.sections.empty());
    EXPECT_EQ(kept.anadValues, a.anadValues);
    EXPECT_EQ(kept.valuePairs, a.valuePairs);
    EXPECT_EQ(kept.barFlags.size(), 4);
    EXPECT_EQ(kept.drumBarLabels.size(), 2u);
    EXPECT_EQ(kept.chSuiteList, a.chSuiteList);
    EXPECT_EQ(kept.rhythmRuns, a.rhythmRuns);

    a.clear();
    // Comparing with a fresh value covers the whole group in one check.
    EXPECT_EQ(a.anadValues, tAnadValues{});
    EXPECT_TRUE(a.valuePairs.empty());
    EXPECT_TRUE(a.fabriSec.sections.empty());
    EXPECT_EQ(a.barFlags.size(), 0);
    EXPECT_TRUE(a.drumBarLabels.empty());
    EXPECT_TRUE(a.chSuiteList.empty());
    EXPECT_TRUE(a.chSuiteOrder.empty());
    EXPECT_TRUE(a.rhythmFillMarks.empty());
    EXPECT_TRUE(a.labelRecords.empty());
    EXPECT_TRUE(a.rhythmRuns.empty());
}

} // namespace
} // namespace tess
