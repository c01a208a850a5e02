// Section audition on the real engine and style sequencer: the tap's
// decision table, the warnings before it, the reserve requests, the
// engine's reports handed to the GUI thread, and the song taking the output.
#include "WindowOnLoopback.h"

#include <QSignalSpy>

#include <thread>

#include "app/STYUiLogicAudition.h"
#include "viewmodels/ChordPaletteWindow.h"
#include "styleplayer/AccEngineState.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

namespace tess::test {
namespace {

class AuditionFromThePage : public WindowOnLoopback {
protected:
    // The first Main section the analysis made.
    static int mainKind()
    {
        for (int kind = 0; kind < 4; ++kind)
            if (VelbrookCore::instance().getAnadInfo()->fabriSec.findSecInfo(static_cast<uint32_t>(kind)))
                return kind;
        return -1;
    }
    static bool sequencerRunning() { return CMidiAccessor::instance().isSequencerRunning() != 0; }
    SectionPlayInfo& info() { return *window->sectionPlayInfo(); }
};

TEST_F(AuditionFromThePage, WithoutAnOutputOrAMainSectionNothingStarts)
{
    openSong();
    const int main = mainKind();
    ASSERT_GE(main, 0);
    window->slotSectionChange(main, 1);
    auto asked = QMLDialog::recordedRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, 1u);
    EXPECT_EQ(asked[0].title, "MIDI Device");
    EXPECT_EQ(asked[0].message, "\"MIDI Output Device\" has not been set.");
    EXPECT_FALSE(info().isPlaying);
    EXPECT_FALSE(sequencerRunning());

    selectOutput();
    for (int kind = 0; kind < 4; ++kind)
        (void)VelbrookCore::instance().clearSection(static_cast<uint32_t>(kind));
    ASSERT_LT(mainKind(), 0);
    QMLDialog::clearRecordedRequests();
    window->slotSectionChange(main, 1);
    asked = QMLDialog::recordedRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, 3u);
    EXPECT_EQ(asked[0].title, "Tessaline");
    EXPECT_EQ(asked[0].message,
              "The current Style data cannot be played back, since it does not contain any Main sections.");
    EXPECT_FALSE(info().isPlaying);

    // Kinds outside the twenty are ignored.
    QMLDialog::clearRecordedRequests();
    window->slotSectionChange(20, 1);
    window->slotSectionChange(-1, 1);
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
}

TEST_F(AuditionFromThePage, TheTapDecidesBetweenLoopAutoAndStop)
{
    selectOutput();
    openSong();
    const int k = mainKind();
    ASSERT_GE(k, 0);

    // Loop on while nothing plays: Internal(Loop), looping, playing.
    window->slotSectionChange(k, 1);
    EXPECT_EQ(window->seqMode(), 0);
    EXPECT_TRUE(info().loopMode);
    EXPECT_TRUE(info().isPlaying);
    EXPECT_TRUE(sequencerRunning());
    EXPECT_EQ(lastEvent("style_play_start")->values[2], "ON");
    // The palette opens with the audition (the preference is on by default).
    ASSERT_NE(window->chordPaletteWindow(), nullptr);
    EXPECT_TRUE(window->chordPaletteWindow()->isOpen());
    EXPECT_FALSE(window->cmbSeqMode->isEnabled());
    // The engine reports the section through the queued reserve signal.
    EXPECT_TRUE(waitUntil([&] { return info().playSectionNo == k; }));
    EXPECT_EQ(g_acc.state.bAutoNext, 0);

    // The same tap again stops.
    window->slotSectionChange(k, 1);
    EXPECT_EQ(info().playSectionNo, -1);
    EXPECT_FALSE(info().isPlaying);
    EXPECT_FALSE(window->chordPaletteWindow()->isOpen());
    EXPECT_TRUE(window->cmbSeqMode->isEnabled());
    EXPECT_EQ(events("style_play_stop"), 1);
    EXPECT_TRUE(waitUntil([] { return !sequencerRunning(); }));

    // Loop off while it loops: Internal(Auto), once, still playing.
    window->slotSectionChange(k, 1);
    ASSERT_TRUE(waitUntil([&] { return info().playSectionNo == k; }));
    window->slotSectionChange(k, 0);
    EXPECT_EQ(window->seqMode(), 1);
    EXPECT_FALSE(info().loopMode);
    EXPECT_TRUE(info().isPlaying);
    EXPECT_TRUE(sequencerRunning());
    EXPECT_EQ(g_acc.state.bAutoNext, kAccOn);
    EXPECT_EQ(g_acc.state.bNextSect, k);
    // Loop off on the playing section in Auto stops.
    window->slotSectionChange(k, 0);
    EXPECT_FALSE(info().isPlaying);
}

TEST_F(AuditionFromThePage, ReserveRequestsAndTheirRefusals)
{
    selectOutput();
    openSong();
    STYUiLogic_AuditionStyle().clear(); // whatever an earlier case left
    EXPECT_EQ(window->setStyleSection(0).code, 0x80000003u) << "no audition style yet";
    ASSERT_EQ(window->prepareAuditionStyle(), kOk);
    EXPECT_EQ(window->setStyleSection(20).code, 0x80000001u);
    EXPECT_EQ(window->setStyleSection(15).code, 0x80000002u) << "Ending D is not in the style";

    // The request's kind: 5 (play once, then on) in Internal(Auto), as
    // 0x5087F for Main A; 7 (loop) in Internal(Loop), as 0x7107F for Fill In
    // AA (0x7207F for an Ending A).
    ASSERT_GT(acmpWrapper().getSectionLength(4), 0) << "the analysis found a Fill In AA";
    window->cmbSeqMode->setCurrentIndex(1);
    ASSERT_EQ(window->seqMode(), 1);
    ASSERT_EQ(window->setStyleSection(0), kOk);
    EXPECT_EQ(g_acc.state.bNextSect, 0);
    EXPECT_EQ(g_acc.state.bAutoNext, kAccOn);
    window->cmbSeqMode->setCurrentIndex(0);
    ASSERT_EQ(window->seqMode(), 0);
    ASSERT_EQ(window->setStyleSection(4), kOk);
    EXPECT_EQ(g_acc.state.bNextSect, 4);
    EXPECT_EQ(g_acc.state.bAutoNext, 0);

    STYUiLogic_AuditionStyle().clear();
    EXPECT_EQ(window->setStyleSection(12).code, 0x80000003u);
}

TEST_F(AuditionFromThePage, EachDeveloperSectionButtonChoosesItsKindWhenPressed)
{
    selectOutput();
    openSong();
    struct Row {
        void (MainWindow::*slot)(bool);
        int kind;
    };
    const Row rows[] = {
        {&MainWindow::toggledBtnSecPlayMA, 0},   {&MainWindow::toggledBtnSecPlayMB, 1},
        {&MainWindow::toggledBtnSecPlayMC, 2},   {&MainWindow::toggledBtnSecPlayMD, 3},
        {&MainWindow::toggledBtnSecPlayFAA, 4},  {&MainWindow::toggledBtnSecPlayFBB, 5},
        {&MainWindow::toggledBtnSecPlayFCC, 6},  {&MainWindow::toggledBtnSecPlayFDD, 7},
        {&MainWindow::toggledBtnSecPlayIA, 8},   {&MainWindow::toggledBtnSecPlayIB, 9},
        {&MainWindow::toggledBtnSecPlayIC, 10},  {&MainWindow::toggledBtnSecPlayEA, 12},
        {&MainWindow::toggledBtnSecPlayEB, 13},  {&MainWindow::toggledBtnSecPlayEC, 14},
        {&MainWindow::toggledBtnSecPlayFBA, 17},
    };
    for (const Row& r : rows) {
        ((*window).*r.slot)(true);
        EXPECT_EQ(window->currentStyleSection(), r.kind);
        ((*window).*r.slot)(false); // a released button chooses nothing
        EXPECT_EQ(window->currentStyleSection(), r.kind);
    }
    ((*window).*rows[0].slot)(true);
    ((*window).*rows[1].slot)(false);
    EXPECT_EQ(window->currentStyleSection(), 0);
}

TEST_F(AuditionFromThePage, InExternalModeTheStartButtonStartsNoSequencer)
{
    selectOutput();
    openSong();
    window->cmbSeqMode->setCurrentIndex(2);
    ASSERT_EQ(window->seqMode(), 2);
    EXPECT_FALSE(window->btnSecPlay->isEnabled());
    window->toggledBtnSecPlay(true);
    EXPECT_TRUE(info().isPlaying);
    EXPECT_EQ(window->btnSecPlay->text(), "Stop");
    EXPECT_FALSE(sequencerRunning());
    window->cmbSeqMode->setCurrentIndex(0);
    EXPECT_TRUE(window->btnSecPlay->isEnabled());
}

TEST_F(AuditionFromThePage, StartingWithNoSectionToPlayEndsStopped)
{
    selectOutput();
    openSong();
    EXPECT_NE(window->changeStyleSection(20), kOk);
    QMLDialog::clearRecordedRequests();
    window->toggledBtnSecPlay(true);
    EXPECT_FALSE(info().isPlaying);
    EXPECT_EQ(window->btnSecPlay->text(), "Start");
    EXPECT_FALSE(sequencerRunning());
}

TEST_F(AuditionFromThePage, ThePulseFollowsTheBeatOnTheGuiThreadInOneHandOver)
{
    selectOutput();
    openSong();
    QSignalSpy pulse(window->sectionPlayInfo(), &SectionPlayInfo::styleOpacityChanged);
    struct Row {
        uint32_t tick;
        double opacity;
    };
    for (const Row& r : {Row{240, 0.5}, Row{720, 0.5}, Row{960, 0.0}, Row{1200, 0.5}, Row{1440, 1.0}}) {
        std::thread engine([&] { window->acmpUpdatePlayTime(r.tick, r.tick % 480, 480, r.tick, 1920); });
        engine.join();
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(info().styleOpacity, r.opacity) << r.tick;
    }
    // Without a beat length the pulse stays; the position still moves.
    const double before = info().styleOpacity;
    std::thread engine([&] { window->acmpUpdatePlayTime(100, 0, 0, 0, 0); });
    engine.join();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(info().styleOpacity, before);

    // A burst of ticks before the GUI turns is one hand-over with the last values.
    const uint64_t handOvers = window->stylePlayTimeHandOvers();
    const auto emitted = pulse.count();
    std::thread burst([&] {
        for (uint32_t t = 0; t <= 240; ++t)
            window->acmpUpdatePlayTime(t, t, 480, t, 1920);
    });
    burst.join();
    EXPECT_DOUBLE_EQ(info().styleOpacity, before) << "nothing applied off the GUI thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(window->stylePlayTimeHandOvers(), handOvers + 1);
    EXPECT_EQ(pulse.count(), emitted + 1);
    EXPECT_DOUBLE_EQ(info().styleOpacity, 0.5);
}

TEST_F(AuditionFromThePage, EngineReportsMoveThePlayingAndTheReservedSection)
{
    selectOutput();
    openSong();
    // Ignored while nothing plays.
    window->onSetStyleSectionReserve(2, 3);
    EXPECT_EQ(info().playSectionNo, -1);
    EXPECT_EQ(info().nextSectionNo, -1);

    info().setIsPlaying(true);
    window->onSetStyleSectionReserve(2, 3);
    EXPECT_EQ(info().playSectionNo, 2);
    EXPECT_EQ(info().nextSectionNo, 3);
    window->onSetStyleSectionReserve(2, 20); // nothing next
    EXPECT_EQ(info().nextSectionNo, -1);
    window->onSetStyleSectionReserve(20, 3); // no such section
    EXPECT_EQ(info().playSectionNo, 2);

    // The engine stopped by itself.
    window->onStylePlay(1);
    EXPECT_TRUE(info().isPlaying);
    window->onStylePlay(0);
    EXPECT_FALSE(info().isPlaying);
    EXPECT_EQ(info().playSectionNo, -1);
    window->onStylePlay(0); // while stopped
    EXPECT_EQ(info().playSectionNo, -1);
}

TEST_F(AuditionFromThePage, TheSongTakesTheOutputFromAPlayingSection)
{
    selectOutput();
    openSong();
    const int k = mainKind();
    window->slotSectionChange(k, 1);
    ASSERT_TRUE(sequencerRunning());
    window->slotForQmlTransportEvent(QStringLiteral("play_start"));
    EXPECT_FALSE(info().isPlaying);
    EXPECT_FALSE(sequencerRunning());
    EXPECT_TRUE(midiMngrIsPlaying());
    EXPECT_EQ(window->outputOwner(), 3);

    // And back: the tap stops the song before the engine is touched.
    window->slotSectionChange(k, 1);
    EXPECT_FALSE(midiMngrIsPlaying());
    EXPECT_TRUE(sequencerRunning());

    // Space while a section plays: the audition ends, the song starts.
    QSignalSpy playing(window->sectionPlayInfo(), &SectionPlayInfo::isPlayingChanged);
    window->toggleSmfPlayFromKey();
    EXPECT_FALSE(info().isPlaying);
    EXPECT_GE(playing.count(), 1);
    EXPECT_TRUE(midiMngrIsPlaying());
    EXPECT_TRUE(window->playerController()->transportInfo()->isPlaying());
}

} // namespace
} // namespace tess::test
