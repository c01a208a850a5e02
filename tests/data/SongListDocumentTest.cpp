/*
 * Follows a <master> element from text to typed lists: the document is parsed into an element
 * tree, and the lines of each child go to the list reader for its kind. The expected values show
 * how names map to stored bytes. At the end the chords take the way back through the text writer,
 * so writer and reader are checked against each other.
 */
#include "document/CXmlTree.h"
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tess::CSmfUtil;

namespace {

// Song lists written the way the element writers write them, read back
// through the element tree and the list readers.
TEST(SongListDocument, ListsSurviveTheElementTree)
{
    // Holds the characters that XML escapes. The text is escaped on the way into the document and
    // must come back plain.
    const std::string marker = "Verse <1> & \"2\"";
    const std::string doc = "<master no=\"4\">\n"
                            "  <marker>\n"
                            "    0:" + CSmfUtil::escapeXml(marker) + "\n"
                            "    3840:Main A\n"
                            "  </marker>\n"
                            "  <BarLine>0,1920,3840</BarLine>\n"
                            "  <chord>\n"
                            "    0:C,Maj7,-,-\n"
                            "    1920:A,min7,E,-\n"
                            "  </chord>\n"
                            "  <TS>\n"
                            "    0:4,4\n"
                            "    3840:3,4\n"
                            "  </TS>\n"
                            "</master>\n";
    tess::CXmlTree tree;
    ASSERT_EQ(tree.parse(doc), 0u);
    ASSERT_EQ(tree.nodes.size(), 1u);
    const auto& master = tree.nodes[0];
    int32_t no = 0;
    EXPECT_TRUE(CSmfUtil::getAttrInt(master.attr, "no", no));
    EXPECT_EQ(no, 4);
    // The checks below address the children by position, so a list added to the document must go
    // at the end or the indices change.
    ASSERT_EQ(master.children.size(), 4u);

    std::vector<tess::tMarkerInfo> markers;
    EXPECT_TRUE(CSmfUtil::parseMarkerList(master.children[0].lines, markers));
    EXPECT_EQ(markers, (std::vector<tess::tMarkerInfo>{{0, marker}, {3840, "Main A"}}));

    std::vector<uint32_t> bars;
    // Bar lines share one line separated by commas, so this reader takes a single string where the
    // others take the list of lines.
    EXPECT_TRUE(CSmfUtil::parseBarLineList(master.children[1].lines.at(0), bars));
    EXPECT_EQ(bars, (std::vector<uint32_t>{0, 1920, 3840}));

    std::vector<tess::tChordInfo> chords;
    EXPECT_TRUE(CSmfUtil::parseChordList(master.children[2].lines, chords));
    // A natural root has 3 in its high nibble and the note, counted from C as 1, in the low one: C
    // is 0x31, E is 0x33 and A is 0x36. A "-" is stored as 127.
    EXPECT_EQ(chords, (std::vector<tess::tChordInfo>{{0, 0x31, 2, 127, 127}, {1920, 0x36, 10, 0x33, 127}}));

    std::vector<tess::tTimeSig> sigs;
    EXPECT_TRUE(CSmfUtil::parseTimeSigList(master.children[3].lines, sigs));
    EXPECT_EQ(sigs, (std::vector<tess::tTimeSig>{{0, 4, 4}, {3840, 3, 4}}));

    // The chord text that the names utility writes reads back unchanged.
    for (const auto& c : chords) {
        std::string text;
        CSmfUtil::formatChordText(c, text);
        std::vector<tess::tChordInfo> back;
        // The writer gives the names without a time, so the time and colon that the reader expects
        // are put in front.
        EXPECT_TRUE(CSmfUtil::parseChordList({std::to_string(c.time) + ":" + text}, back));
        EXPECT_EQ(back, std::vector<tess::tChordInfo>{c}) << text;
    }
}

} // namespace
