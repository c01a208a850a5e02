/*
 * Checks the engine object and the facade around it without loading a song: the fresh state, what
 * clearing drops and keeps, how error codes nest, and progress reports. The facade owns an engine,
 * and its setters write through to it while marking the style as changed. Most state belongs to
 * one object, but the progress callback and its count are shared by the whole program, so that
 * test has to set, reset and remove them in order.
 */
#include "engine/VelbrookCore.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tess {
namespace {

TEST(EngineObject, FreshEngineDefaults)
{
    const orvath e;
    EXPECT_EQ(e.editTempo, 120);
    EXPECT_FALSE(e.fixTempo);
    EXPECT_EQ(e.tempoMainA, 120);
    EXPECT_EQ(e.styleSizeLimit, 131072u);
    EXPECT_EQ(e.StyleEnvPrm, (StyleEnvPrm{1, 1, 0, 0}));
    EXPECT_FALSE(e.isSmfLoaded());
    EXPECT_FALSE(e.referSty);
    EXPECT_EQ(e.config.toBytes(), OrvathConfig().toBytes());
}

// Every field is first moved off its default, so a value that reads as default afterwards was
// really cleared. The song's data goes, while user settings and the last error message stay for
// the caller to show.
TEST(EngineObject, ClearKeepsSettingsAndMessage)
{
    orvath e;
    e.StyleEnvPrm = {0, 0, 1, 1};
    e.styleSizeLimit = 51200;
    e.referSty = true;
    e.config.maxLenMain = 8;
    e.errorString = "SMF read error!";
    e.secPickupTicks[3] = 480;
    e.SmfBuf = {'M', 'T', 'h', 'd'};
    e.FileName = u"song";
    e.editTempo = 90;
    e.fixTempo = true;
    e.tempoMainA = 91;
    e.prjBlock = {1, 2};
    e.secCandidates.push_back({});
    e.variConvertInfo.push_back({1, 2});
    e.anadInfo.fabriSec.addSecInfo(CSecInfo{});
    e.clear();
    EXPECT_FALSE(e.isSmfLoaded());
    EXPECT_TRUE(e.FileName.empty());
    EXPECT_EQ(e.editTempo, 120);
    EXPECT_FALSE(e.fixTempo);
    EXPECT_EQ(e.tempoMainA, 120);
    EXPECT_TRUE(e.prjBlock.empty());
    EXPECT_TRUE(e.secCandidates.empty());
    EXPECT_TRUE(e.variConvertInfo.empty());
    EXPECT_TRUE(e.anadInfo.fabriSec.sections.empty());
    // Kept.
    EXPECT_EQ(e.StyleEnvPrm, (StyleEnvPrm{0, 0, 1, 1}));
    EXPECT_EQ(e.styleSizeLimit, 51200u);
    EXPECT_TRUE(e.referSty);
    EXPECT_EQ(e.config.maxLenMain, 8);
    EXPECT_EQ(e.errorString, "SMF read error!");
    EXPECT_EQ(e.secPickupTicks[3], 480u);
}

TEST(EngineObject, NestedCodesReadAsThePathOfSteps)
{
    // The outer step is appended as the lowest hex digit and the top bit stays the failure mark: 3
    // then 5 gives 35.
    EXPECT_EQ(nest(0x80000003u, 5), 0x80000035u);
    // Steps above 15 need two digits, so the inner code moves up by 8 bits: 2 then 14 gives
    // 0x80000214.
    EXPECT_EQ(nest8(0x80000002u, 0x14), (0x80000002u << 8) | 0x80000014u);
}

TEST(EngineObject, ClearingAnEmptySlotStillRefreshes)
{
    orvath e;
    e.variConvertInfo.push_back({9, 9}); // stale
    EXPECT_EQ(e.clearSection(7), kOk);
    EXPECT_TRUE(e.variConvertInfo.empty());
}

// Global because the callback is a plain function pointer with no argument to carry a container.
std::vector<std::pair<int32_t, int32_t>> g_reports;
void recordProgress(int32_t done, int32_t total)
{
    g_reports.emplace_back(done, total);
}

TEST(EngineObject, ProgressCountsFromZeroAfterAReset)
{
    g_reports.clear();
    VelbrookCore::setProgressCallback(nullptr);
    VelbrookCore::reportProgress(); // no callback: nothing, not even a count
    VelbrookCore::setProgressCallback(&recordProgress);
    VelbrookCore::resetProgress();
    for (int i = 0; i < 3; ++i)
        VelbrookCore::reportProgress();
    VelbrookCore::setProgressCallback(nullptr);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 45}, {1, 45}, {2, 45}};
    EXPECT_EQ(g_reports, expected);
}

TEST(CoreFacade, StyleDirtyFollowsTheSetters)
{
    VelbrookCore core;
    EXPECT_TRUE(core.isStyleDirty());
    // The flag is lowered by hand before each setter, so every check proves that one setter.
    core.styleDirty = false;
    core.setEditTempo(128, true);
    EXPECT_TRUE(core.isStyleDirty());
    EXPECT_EQ(core.getEditTempo(), 128);
    EXPECT_TRUE(core.getFixTempo());
    core.styleDirty = false;
    core.setMaxSumDeltaTime(1000);
    EXPECT_TRUE(core.isStyleDirty());
    EXPECT_EQ(core.engine.config.MaxSumDeltaTime, 1000);
    core.styleDirty = false;
    core.setStyleSizeLimit(50 * 1024);
    EXPECT_TRUE(core.isStyleDirty());
    EXPECT_EQ(core.engine.styleSizeLimit, 51200u);
}

TEST(CoreFacade, FirstSectionIsTheFirstSlotWithARange)
{
    VelbrookCore core;
    EXPECT_EQ(core.findFirstSection(), -1);
    CSecInfo empty;
    empty.name = "Main A";
    empty.timeS = 100;
    empty.timeE = 100;
    core.engine.anadInfo.fabriSec.addSecInfo(empty);
    EXPECT_EQ(core.findFirstSection(), -1);
    CSecInfo fill = empty;
    fill.name = "Fill In BB";
    fill.timeE = 1000;
    core.engine.anadInfo.fabriSec.addSecInfo(fill);
    // The empty Main A is passed over, and the answer is the slot, 5, not the list position, 1.
    EXPECT_EQ(core.findFirstSection(), 5); // kind of "Fill In BB"
}

} // namespace
} // namespace tess
