/*
 * Checks how sections chosen by name become pairs of numbers, target first and source second, and
 * how such pairs rebuild a section list. The numbers run from 0 for Main A, 4 for Fill In AA, 8
 * for Intro A and 12 for Ending A. CVariConvert gathers a choice from sections or from stored
 * pairs, toPairs lists it, and applyVariConvertInfo replaces the sections with renamed copies. The
 * last tests take pairs through their text element and back.
 */
#include "document/CVariConvert.h"
#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

// Lays the sections end to end, 3840 long each, so section i starts at i * 3840 and timeS tells
// which source a rebuilt section came from.
CFabricateSec listOf(std::initializer_list<const char*> names)
{
    CFabricateSec f;
    int32_t t = 0;
    for (const char* n : names) {
        CSecInfo s;
        s.name = n;
        s.timeS = t;
        s.timeE = t += 3840;
        f.addSecInfo(s);
    }
    return f;
}

std::vector<tVariPair> pairsOf(const CVariConvert& v)
{
    // The {77, 77} entry must be gone afterwards: toPairs replaces the list instead of adding to
    // it.
    std::vector<tVariPair> out{{77, 77}};
    v.toPairs(out);
    return out;
}

TEST(VariationConvert, CollectsTheChoiceFromTheSections)
{
    const CFabricateSec f = listOf({"Main A", "Main B", "Main C", "Main D", "Fill In AA", "Fill In BB",
                                    "Fill In CC", "Fill In DD", "Intro A", "Intro C", "Ending A", "Ending B"});
    CVariConvert v;
    v.collectFromSections(f);
    EXPECT_EQ(v.intro, 10);
    EXPECT_EQ(v.firstMain, 0);
    EXPECT_EQ(v.secondMain, 3);
    EXPECT_EQ(v.ending, 13);
    EXPECT_EQ(v.intros, (std::vector<int32_t>{8, 10}));
    EXPECT_EQ(v.mains, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(v.endings, (std::vector<int32_t>{12, 13}));
    // The choice lands on fixed targets: intro 9, mains 0 and 1, their fills 4 and 5, ending 13.
    // Main D as second main thus gives {1, 3} and its fill {5, 7}.
    EXPECT_EQ(pairsOf(v), (std::vector<tVariPair>{{9, 10}, {0, 0}, {4, 4}, {1, 3}, {5, 7}, {13, 13}}));
}

TEST(VariationConvert, FillOnlyOfItsOwnMain)
{
    CVariConvert v;
    // Fill In BA belongs to no main, as its letters differ, and Intro D and Ending D are not taken
    // up. With a single main, secondMain stays -1.
    v.collectFromSections(listOf({"Main B", "Fill In AA", "Intro D", "Ending D", "Fill In BA"}));
    EXPECT_EQ(v.firstMain, 1);
    EXPECT_EQ(v.secondMain, -1);
    EXPECT_EQ(v.intro, -1);
    EXPECT_EQ(v.findFillOfMain(0), 4);
    EXPECT_EQ(v.findFillOfMain(1), -1);
    EXPECT_EQ(v.findFillOfMain(4), -1);
    EXPECT_EQ(pairsOf(v), (std::vector<tVariPair>{{0, 1}}));
}

TEST(VariationConvert, LoadFromPairs)
{
    const CFabricateSec f = listOf({"Main C", "Intro D", "Ending C", "Fill In CC", "Intro B"});
    CVariConvert v;
    // Two pairs name target 0 and the later one wins, so firstMain is 3 although the sections hold
    // no Main D. The lists come from the sections alone, so mains has just 2.
    v.loadFromPairs(f, {{0, 2}, {13, 14}, {0, 3}, {4, 6}, {9, 9}});
    EXPECT_EQ(v.firstMain, 3);
    EXPECT_EQ(v.secondMain, -1);
    EXPECT_EQ(v.ending, 14);
    EXPECT_EQ(v.intro, 9);
    EXPECT_EQ(v.mains, (std::vector<int32_t>{2}));
    EXPECT_EQ(v.intros, (std::vector<int32_t>{9}));
    EXPECT_EQ(v.fills, (std::vector<int32_t>{6}));
    EXPECT_EQ(v.endings, (std::vector<int32_t>{14}));
}

TEST(VariationConvert, ApplyRebuildsTheSections)
{
    CFabricateSec f = listOf({"Main A", "Main D", "Intro A"});
    f.sections[1].chord = {{0, 0x31, 0, 127, 127}};
    // {0, 3} and {1, 3} each yield a copy of Main D. The sources 21 and 12 match no section here,
    // so those pairs add nothing.
    applyVariConvertInfo({{0, 3}, {1, 3}, {9, 21}, {25, 3}, {13, 12}}, f);
    ASSERT_EQ(f.sections.size(), 3u);
    EXPECT_EQ(f.sections[0].name, "Main A");
    EXPECT_EQ(f.sections[1].name, "Main B");
    EXPECT_EQ(f.sections[2].name, "Main D"); // target 25 keeps the name
    for (const CSecInfo& s : f.sections) {
        EXPECT_EQ(s.timeS, 3840);
        EXPECT_EQ(s.chord.size(), 1u);
    }
}

TEST(VariationConvert, ApplyTheCollectedPairs)
{
    CFabricateSec f = listOf({"Main A", "Main B", "Main C", "Main D", "Fill In AA", "Fill In BB",
                              "Fill In CC", "Fill In DD", "Intro A", "Intro C", "Ending A", "Ending B"});
    CVariConvert v;
    v.collectFromSections(f);
    std::vector<tVariPair> pairs;
    v.toPairs(pairs);
    applyVariConvertInfo(pairs, f);
    std::vector<std::string> names;
    std::vector<int32_t> starts;
    for (const CSecInfo& s : f.sections) {
        names.push_back(s.name);
        starts.push_back(s.timeS / 3840);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Intro B", "Main A", "Fill In AA", "Main B", "Fill In BB",
                                               "Ending B"}));
    // Copies keep their source's start and are not laid out anew: Intro B comes from Intro C at
    // index 9, Main B from Main D at index 3.
    EXPECT_EQ(starts, (std::vector<int32_t>{9, 0, 4, 3, 7, 11}));
}

TEST(VariationConvertElement, WriteAndReadBack)
{
    tXmlLines out;
    EXPECT_EQ(writeVariConvertInfo({}, out), kOk);
    EXPECT_EQ(out, (tXmlLines{"<variConvertInfo>\n", "</variConvertInfo>\n"}));

    out.clear();
    const std::vector<tVariPair> pairs{{9, 9}, {0, 0}, {4, 4}};
    EXPECT_EQ(writeVariConvertInfo(pairs, out), kOk);
    ASSERT_EQ(out.size(), 3u);
    // All pairs share one list item. Its first line has two blanks and the rest four, so two more
    // in front of the item bring the first line level with the others.
    EXPECT_EQ(out[1], "  9, 9\n    0, 0\n    4, 4\n");

    // As the project writer places it: every item two blanks in.
    std::string text;
    for (const std::string& item : out)
        text += "  " + item;
    std::vector<tVariPair> back{{1, 1}};
    ASSERT_EQ(readVariConvertInfo(back, parseOne(text)), kOk);
    EXPECT_EQ(back, pairs);
    tXmlLines again;
    EXPECT_EQ(writeVariConvertInfo(back, again), tess::kOk);
    EXPECT_EQ(again, out);
    ASSERT_EQ(readVariConvertInfo(back, parseOne(joined(out))), kOk);
    EXPECT_EQ(back, pairs);
}

TEST(VariationConvertElement, BadLines)
{
    // A missing comma or an empty side stops the reading there: the pair before the bad line
    // stays, and {4, 4} after it is not reached.
    for (const char* line : {"9 9", ",9", "9,"}) {
        std::vector<tVariPair> pairs;
        const std::string text = std::string("<variConvertInfo>\n  0, 1\n  ") + line + "\n  4, 4\n</variConvertInfo>\n";
        EXPECT_EQ(readVariConvertInfo(pairs, parseOne(text)), 0x80000001u) << line;
        EXPECT_EQ(pairs, (std::vector<tVariPair>{{0, 1}}));
    }
}

} // namespace
} // namespace tess
