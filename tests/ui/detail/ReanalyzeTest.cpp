// The re-analysis window: the question, the marks written to the tracks,
// one undo step, and the finish signal after do, undo and redo.
#include "DetailFixture.h"

#include "editing/TrackFlagModels.h"

namespace tess::test {
namespace {

using DetailEdit::ReanalyzeSettingWindow;

// Follows a re-analysis from the question to redo. The window loads melody and assignment marks
// from the tracks, and its button stops the players, writes the marks back, runs the analysis and
// pushes one undo step. Finish is signalled after the first run and again after each undo and
// redo, so that listeners can refresh. Whole-document comparisons show that nothing else was
// altered.
class ReanalyzeTest : public DetailFixture {};

TEST_F(ReanalyzeTest, NoChangesNothing)
{
    const std::string before = document();
    // The scripted answer is the button's position: 0 is the first, YES, and 1 is the second, NO.
    seamLog().answers = {1};
    EXPECT_FALSE(reanalysis->isReanalyzeOK());
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].kind, 0);
    EXPECT_EQ(seamLog().messages[0].text, "This operation will delete your edit. Do you continue?");
    EXPECT_EQ(seamLog().messages[0].first, "YES");
    EXPECT_EQ(seamLog().messages[0].second, "NO");
    // Asking alone must leave the document and the history untouched.
    EXPECT_EQ(document(), before);
    EXPECT_EQ(stack.count(), 0);
    seamLog().answers = {0};
    EXPECT_TRUE(reanalysis->isReanalyzeOK());
}

TEST_F(ReanalyzeTest, YesWritesTheMarksAndIsOneStep)
{
    const std::string before = document();
    QList<bool> melody(16, false);
    QList<bool> assign(16, true);
    // Channel index 4 differs from the rest in both lists, so a mix-up of channels or of the two
    // lists would show in the loop below.
    melody[4] = true;
    assign[4] = false;
    assign[12] = false;
    reanalysis->update();
    // Read after update(), so these are the tracks' own marks, which the undo has to bring back
    // into the model.
    const QList<bool> assignBefore = reanalysis->assignModel()->validities();
    reanalysis->melodyModel()->setValidities(melody);
    reanalysis->assignModel()->setValidities(assign);

    QSignalSpy start(reanalysis.get(), &ReanalyzeSettingWindow::signalStartReanalyze);
    QSignalSpy finish(reanalysis.get(), &ReanalyzeSettingWindow::signalFinishReanalyze);
    reanalysis->onTapReanalyeButton();
    EXPECT_EQ(start.count(), 1);
    EXPECT_EQ(finish.count(), 1);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("reanalyze_on_tap_reanalyze")), 1);
    EXPECT_EQ(seamLog().calls.first(), "stop"); // the song stopped before the analysis
    // Goes by the core's tracks and not the models, to prove that the marks were really written.
    for (int ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(core.isTrackMelody(ch), melody.at(ch)) << ch;
        EXPECT_EQ(core.isTrackEnabled(ch), assign.at(ch)) << ch;
    }
    const std::string after = document();
    EXPECT_NE(after, before);

    stack.undo();
    // Undo signals a finish as well, and redo a third one, because the document has changed under
    // the pages both times.
    EXPECT_EQ(finish.count(), 2);
    EXPECT_EQ(document(), before);
    EXPECT_FALSE(reanalysis->melodyModel()->validities().at(4)); // the marks reloaded
    EXPECT_EQ(reanalysis->assignModel()->validities(), assignBefore);
    stack.redo();
    EXPECT_EQ(finish.count(), 3);
    EXPECT_EQ(document(), after);
}

TEST_F(ReanalyzeTest, UnchangedMarksStillMakeAStep)
{
    reanalysis->update();
    detail->open();
    detail->onTapOkButton(); // nothing altered: no step of its own
    // Taken after the detail window's OK, so the undo is compared with the state just before the
    // re-analysis.
    const std::string beforeReanalysis = document();
    reanalysis->onTapReanalyeButton();
    // The marks equal those on the tracks, but the analysis rebuilds its results, so the step is
    // pushed all the same.
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document(), beforeReanalysis);
}

// Both players stop before the analysis remakes the song image they walk:
// the analysis reports its progress, and the first stop comes before it.
TEST_F(ReanalyzeTest, BothPlayersStopBeforeTheAnalysisRuns)
{
    // Adds "analysis" to the call log at the first progress report only, so its place among the
    // calls marks when the analysis began.
    VelbrookCore::setProgressCallback([](int32_t, int32_t) {
        if (!seamLog().calls.contains(QStringLiteral("analysis")))
            seamLog().calls << QStringLiteral("analysis");
    });
    host.stops = 0;
    // Stays at -1 if the style player is not stopped before the analysis, which makes the check
    // for at least 1 fail.
    int stopsBeforeAnalysis = -1;
    // Keeps the stop count as it was before the marker appeared; later stops no longer change it.
    host.onStop = [&] {
        if (!seamLog().calls.contains(QStringLiteral("analysis")))
            stopsBeforeAnalysis = host.stops;
    };
    seamLog().calls.clear();
    reanalysis->onTapReanalyeButton();
    // The callback is static and would otherwise go on writing to the log in later tests.
    VelbrookCore::setProgressCallback(nullptr);
    // This lambda refers to locals of the test, so it is removed before they go out of scope.
    host.onStop = nullptr;
    const qsizetype analysis = seamLog().calls.indexOf(QStringLiteral("analysis"));
    // Without a progress report there is no marker, and the order checked below would mean
    // nothing.
    ASSERT_GE(analysis, 0);
    EXPECT_GE(stopsBeforeAnalysis, 1) << "the style stopped first";
    const qsizetype songStop = seamLog().calls.indexOf(QStringLiteral("stop"));
    EXPECT_TRUE(songStop >= 0 && songStop < analysis) << seamLog().calls.join(", ").toStdString();
    EXPECT_EQ(stack.count(), 1);
}

} // namespace
} // namespace tess::test
