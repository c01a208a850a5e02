/*
 * Checks that escapeXml and unescapeXml undo each other, and that unescaping leaves alone whatever
 * is not exactly one of the five entities.
 */
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

#include <string>

using tess::CSmfUtil;

namespace {

TEST(XmlEscape, EscapesTheFiveSpecialCharactersAndRoundTrips)
{
    struct Case {
        std::string plain, escaped;
    };
    // The last case gives its length, 4, because a plain literal would end at the zero byte.
    const Case cases[] = {
        {"<A&B>", "&lt;A&amp;B&gt;"},
        {"\"it's\"", "&quot;it&apos;s&quot;"},
        {"Main A", "Main A"},
        {"", ""},
        {"&lt;", "&amp;lt;"},
        {std::string("a\0b\xff", 4), std::string("a\0b\xff", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSmfUtil::escapeXml(c.plain), c.escaped);
        EXPECT_EQ(CSmfUtil::unescapeXml(c.escaped), c.plain);
    }
}

TEST(XmlEscape, UnescapeDecodesOnlyTheFiveEntitiesOnce)
{
    struct Case {
        const char* in;
        const char* want;
    };
    // Decoded text is not scanned again, so &amp;lt; stops at &lt;. Names need their semicolon and
    // lower case.
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&nbsp;&#60;&#x3c;", "&nbsp;&#60;&#x3c;"},
        {"x&lt", "x&lt"},
        {"&", "&"},
        {"&&gt;", "&>"},
        {"&apos&quot;", "&apos\""},
        {"&LT;", "&LT;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSmfUtil::unescapeXml(c.in), c.want) << c.in;
}

} // namespace
