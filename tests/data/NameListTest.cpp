/*
 * Checks which entries a name list keeps and how its lookup treats case, blanks and other bytes
 * under the two flags, down to the empty text and the empty list.
 */
#include "model/tNameList.h"

#include <gtest/gtest.h>

using namespace tess;

namespace {

TEST(NameList, Contains)
{
    const tNameList mainA({"Main A", "Main1", nullptr});
    ASSERT_EQ(mainA.entries(), (std::vector<std::string>{"Main A", "Main1"}));

    struct Case {
        std::string_view text;
        bool caseSensitive;
        bool keepSpaces;
        bool found;
    };
    // With keepSpaces off, blanks are dropped on both sides, so the entry "Main A" and the text "M
    // A I N A" both shrink to "MainA" before the case rule applies. With it on, even one trailing
    // blank makes a mismatch.
    const Case cases[] = {
        {"Main A", false, false, true},  {"main a", false, false, true}, {"MainA", false, false, true},
        {"M A I N A", false, false, true}, {"Main-A", false, false, false}, {"main a", true, false, false},
        {"MainA", true, false, true},    {"MainA", false, true, false},  {"Main A", true, true, true},
        {"Main\tA", false, false, false}, {"Main A ", false, true, false}, {"  main1", false, false, true},
        {"", false, false, false},       {"Main A2", false, false, false}, {"MAIN\xC4", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainA.contains(c.text, c.caseSensitive, c.keepSpaces), c.found)
            << '"' << c.text << "\" case " << c.caseSensitive << " spaces " << c.keepSpaces;

    // Non-ASCII bytes are compared as they are, never folded.
    const tNameList latin({"\xC4nde"});
    EXPECT_TRUE(latin.contains("\xC4NDE", false, false));
    EXPECT_FALSE(latin.contains("\xE4nde", false, false));

    const tNameList fill({"Fill In AA"});
    for (std::string_view t : {"fill in aa", "FillInAA", "Fill In AA", "FILLINAA"})
        EXPECT_TRUE(fill.contains(t, false, false)) << t;
    const tNameList tab({"Main\tA"});
    // Only the blank is dropped. A tab counts as an ordinary character in an entry as well, so
    // "mainA" misses here.
    EXPECT_TRUE(tab.contains("main\ta", false, false));
    EXPECT_FALSE(tab.contains("mainA", false, false));

    const tNameList none({});
    EXPECT_FALSE(none.contains("", false, false));
}

} // namespace
