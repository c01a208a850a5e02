// The project of the largest, densest song the engine takes: its document
// must stay inside what the element tree accepts, and it saves, reopens and
// snapshots like any other.
#include "ProjectFixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// Elements plus content lines, as the tree counts them against its limit.
std::size_t itemCount(const std::vector<CXmlNode>& nodes)
{
    std::size_t n = 0;
    std::vector<const CXmlNode*> work;
    for (const CXmlNode& node : nodes)
        work.push_back(&node);
    while (!work.empty()) {
        const CXmlNode* node = work.back();
        work.pop_back();
        n += 1 + node->lines.size();
        for (const CXmlNode& child : node->children)
            work.push_back(&child);
    }
    return n;
}

TEST(ProjectLargeSong, MaximalDenseSongSavesReopensAndSnapshots)
{
    uint32_t bars = 0;
    const std::vector<uint8_t> song = test::maximalDenseSong(bars);
    ASSERT_LE(song.size(), orvath::kMaxSmfBytes);
    ASSERT_GT(song.size(), orvath::kMaxSmfBytes - 8000);
    orvath engine;
    ASSERT_EQ(engine.loadSmfBytes(song, u"dense"), kOk) << engine.errorString;
    ASSERT_EQ(test::fillDenseAnalysis(engine, bars), kOk);
    ASSERT_GE(engine.anadInfo.fabriSec.sections.size(), 7u);

    const std::string doc = test::documentText(engine, false);
    CXmlTree tree;
    ASSERT_EQ(tree.parse(doc), kOk);
    const std::size_t items = itemCount(tree.nodes);
    RecordProperty("document_items", static_cast<int>(items));
    RecordProperty("document_bytes", static_cast<int>(doc.size()));
    // Room to spare: a song twice as dense would still be read.
    EXPECT_LT(items * 2, CXmlTree::kMaxItems) << items;

    test::TempFolder folder;
    const std::u16string path = folder.file("dense.xpz");
    ASSERT_EQ(engine.saveXmlZlibProject(path), kOk);
    orvath reopened;
    ASSERT_EQ(reopened.openXmlZlibProject(path), kOk) << reopened.errorString;
    EXPECT_EQ(test::firstDifference(test::documentText(reopened, false), doc), "");

    CXmlTree snap;
    ASSERT_EQ(engine.saveSnapshot(snap), kOk);
    engine.anadInfo.fabriSec.sections.clear();
    ASSERT_EQ(engine.restoreSnapshot(snap, true), kOk);
    EXPECT_EQ(test::firstDifference(test::documentText(engine, false), doc), "");
}

} // namespace
} // namespace tess
