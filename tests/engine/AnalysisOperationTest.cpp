// The analysis operation: a composed song becomes a section list with parts,
// the playback copy and the variation list; re-analysing one section; the
// progress it reports.
#include "engine/VelbrookCore.h"
#include "engine/parts/partAssigner.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tess {
namespace {

// The callback is a plain function without a context argument, so its reports go into this shared
// list. A test that counts them has to empty it first.
std::vector<int32_t> g_reported;
void record(int32_t done, int32_t total)
{
    g_reported.push_back(done);
    EXPECT_EQ(total, VelbrookCore::kProgressTotal);
}

// Composes the song the tests share: two Mains with a one-chord fill between them, each with its
// own chords, so the analysis has section borders to find.
test::Bytes popSong()
{
    return test::SongComposer()
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Fill In AA", {"G7"}, test::Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, test::Groove::Busy)
        .smf();
}

TEST(AnalysisOperation, AnalysedSongHasSectionsPartsAndAPlaybackCopy)
{
    auto core = std::make_unique<VelbrookCore>();
    ASSERT_EQ(core->loadSmfBytes(popSong(), u"song.mid"), kOk);
    g_reported.clear();
    VelbrookCore::setProgressCallback(record);
    const Result r = core->analyze(0, true);
    // Taken off before the result is asserted, because a failing ASSERT leaves the test at once
    // and the callback would stay set for the tests after it.
    VelbrookCore::setProgressCallback(nullptr);
    ASSERT_EQ(r, kOk) << core->getErrorString();
    EXPECT_EQ(g_reported.size(), 5u) << "five steps of its own";
    const orvath& e = core->engine;
    EXPECT_FALSE(e.anadInfo.fabriSec.sections.empty());
    // However many tracks the song has, the playback copy is expected to hold them in one.
    EXPECT_EQ(e.SmfForPlay.getTrackCount(), 1u);
    EXPECT_FALSE(e.variConvertInfo.empty());
    EXPECT_NE(e.anadInfo.fabriSec.findSecInfo(0), nullptr);
    // getTrkPart takes a position in the list, not a section number, so number 0 is first turned
    // into its index. Channel 9 holds the drums.
    EXPECT_NE(e.anadInfo.fabriSec.getTrkPart(e.anadInfo.fabriSec.findSecIndex(0), 9), kPartNone)
        << "the drums carry a rhythm part";
    EXPECT_TRUE(core->isStyleDirty());
}

TEST(AnalysisOperation, ReanalysingOneSection)
{
    auto core = std::make_unique<VelbrookCore>();
    ASSERT_EQ(core->loadSmfBytes(popSong(), u"song.mid"), kOk);
    ASSERT_EQ(core->analyze(0, true), kOk) << core->getErrorString();
    orvath& e = core->engine;
    // A copy by value, since the calls below work on the engine's own list.
    const CFabricateSec before = e.anadInfo.fabriSec;
    // Section numbers 20 and 11 are both refused with the same code, and the list must keep its
    // length after that.
    EXPECT_EQ(e.reanalyzeSection(20, 0), 0x80000003u);
    EXPECT_EQ(e.reanalyzeSection(11, 0), 0x80000003u) << "Intro D has no section";
    EXPECT_EQ(e.anadInfo.fabriSec.sections.size(), before.sections.size());
    EXPECT_EQ(e.reanalyzeSection(0, 0), kOk);
    // The index is looked up again after the call, because re-analysis could have moved the
    // section within the list.
    const int32_t at = e.anadInfo.fabriSec.findSecIndex(0);
    EXPECT_EQ(at, before.findSecIndex(0)) << "put back where it was";
    EXPECT_EQ(e.anadInfo.fabriSec.getSecTimeS(at), before.getSecTimeS(at));
}

TEST(AnalysisOperation, PartMarkersOnlyWhenTheSongHasThem)
{
    auto core = std::make_unique<VelbrookCore>();
    ASSERT_EQ(core->loadSmfBytes(popSong(), u"song.mid"), kOk);
    // Without this precondition the request for markers would take the other path and the test
    // would say nothing about the fallback.
    ASSERT_FALSE(core->hasPartMarkers());
    // 0x400 asks for the markers; without any the analysis assigns the parts.
    ASSERT_EQ(core->analyze(0x400, true), kOk) << core->getErrorString();
    const CFabricateSec& list = core->engine.anadInfo.fabriSec;
    EXPECT_NE(list.getTrkPart(list.findSecIndex(0), 9), kPartNone);
}

} // namespace
} // namespace tess
