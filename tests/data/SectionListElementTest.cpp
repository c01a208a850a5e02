/*
 * Checks the XML text of a section list: what writeXml emits, and how readXml places, merges and
 * refuses secInfo elements. Text is parsed first and the children of its root are handed to
 * readXml, so the root's own name plays no part. Reading merges into the sections already held,
 * which is why the tests start from a list whose contents they know.
 */
#include "document/CFabricateSec.h"
#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

std::string written(const CFabricateSec& f)
{
    tXmlLines out;
    EXPECT_EQ(f.writeXml(out), kOk);
    return joined(out);
}

Result readText(CFabricateSec& f, const std::string& text)
{
    return f.readXml(parseOne(text).children);
}

TEST(SectionListElement, EmptyListIsTwoLines)
{
    tXmlLines out;
    ASSERT_EQ(CFabricateSec{}.writeXml(out), kOk);
    EXPECT_EQ(out, (tXmlLines{"<fabSec>\n", "</fabSec>\n"}));
}

TEST(SectionListElement, SectionsAreIndentedAndNumbered)
{
    CFabricateSec f;
    CSecInfo a;
    a.name = "Main A";
    f.addSecInfo(a);
    a.name = "Fill In AA";
    a.trkInfo.resize(16);
    f.addSecInfo(a);
    const std::string text = written(f);
    EXPECT_EQ(text.rfind("<fabSec>\n  <secInfo no=\"0\">\n    <timeS>0</timeS>\n", 0), 0u) << text;
    EXPECT_NE(text.find("  <secInfo no=\"1\">\n"), std::string::npos);
    EXPECT_NE(text.find("    <trkInfo no=\"15\">\n"), std::string::npos);
    // The tail is 13 characters for the indented secInfo end tag plus 10 for the fabSec end tag,
    // line breaks included, hence 23.
    EXPECT_EQ(text.substr(text.size() - 23), "  </secInfo>\n</fabSec>\n");

    CFabricateSec back;
    ASSERT_EQ(readText(back, text), kOk);
    ASSERT_EQ(back.sections.size(), 2u);
    EXPECT_EQ(back.getSecKind(1), 4);
    EXPECT_EQ(written(back), text);
}

TEST(SectionListElement, IndexPlacesTheSectionAndFillsGaps)
{
    CFabricateSec f;
    ASSERT_EQ(readText(f, "<fabSec>\n  <other>\n  </other>\n  <secInfo no=\"3\">\n    <name>Main D</name>\n"
                          "  </secInfo>\n</fabSec>\n"),
              kOk);
    ASSERT_EQ(f.sections.size(), 4u);
    EXPECT_TRUE(f.isSecNameEmpty(0));
    EXPECT_TRUE(f.isSecNameEmpty(2));
    EXPECT_EQ(f.getSecKind(3), 3);
}

TEST(SectionListElement, ReadingKeepsTheSectionsItDoesNotName)
{
    CFabricateSec f;
    for (const char* n : {"Main A", "Main B", "Main C"}) {
        CSecInfo s;
        s.name = n;
        f.addSecInfo(s);
    }
    ASSERT_EQ(readText(f, "<fabSec>\n  <secInfo no=\"1\">\n    <name>Intro A</name>\n  </secInfo>\n</fabSec>\n"),
              kOk);
    ASSERT_EQ(f.sections.size(), 3u);
    EXPECT_EQ(f.getSecName(0), "Main A");
    EXPECT_EQ(f.getSecName(1), "Intro A");
    EXPECT_EQ(f.getSecName(2), "Main C");
    // An element without sections does not clear the list.
    ASSERT_EQ(readText(f, "<fabSec>\n</fabSec>\n"), kOk);
    EXPECT_EQ(f.sections.size(), 3u);
}

TEST(SectionListElement, Errors)
{
    // The kept field is the list size after the call. Sections read before a failing one stay, and
    // the failing one adds nothing, even at index 1. The highest index is 255, which gives 256
    // sections. A section's own error comes back moved up one hex digit with 1 appended: its 2
    // arrives as 21 and its 13 as 131.
    const struct {
        const char* children;
        Result code;
        size_t kept;
    } cases[] = {
        {"  <secInfo no=\"0\">\n  </secInfo>\n  <secInfo>\n  </secInfo>\n", 0x80000011, 1},
        {"  <secInfo no=\"-1\">\n  </secInfo>\n", 0x80000001, 0},
        {"  <secInfo no=\"255\">\n  </secInfo>\n", kOk, 256},
        {"  <secInfo no=\"256\">\n  </secInfo>\n", 0x80000011, 0},
        {"  <secInfo no=\"99999999\">\n  </secInfo>\n", 0x80000011, 0},
        {"  <secInfo no=\"0\">\n    <chord>\n      x\n    </chord>\n  </secInfo>\n", 0x80000021, 0},
        {"  <secInfo no=\"1\">\n    <trkInfo no=\"40\">\n    </trkInfo>\n  </secInfo>\n", 0x80000131, 0},
    };
    for (const auto& c : cases) {
        CFabricateSec f;
        EXPECT_EQ(readText(f, std::string("<fabSec>\n") + c.children + "</fabSec>\n"), c.code) << c.children;
        EXPECT_EQ(f.sections.size(), c.kept) << c.children;
    }
}

} // namespace
} // namespace tess
