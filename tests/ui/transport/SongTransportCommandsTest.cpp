// The song transport commands on the real sequencer: the page's five events,
// the play button without an output, the stop reasons, the developer buttons
// and the zoom chain.
#include "WindowOnLoopback.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

namespace tess::test {
namespace {

using TransportCommands = WindowOnLoopback;

// Current song position in ticks. The result code is ignored and the value starts at 0, so a call
// that writes nothing reads as the start of the song.
uint32_t position()
{
    uint32_t tick = 0;
    (void)LF_Smf_GetPlayPosition(&tick);
    return tick;
}

// Checks three things per command: the sequencer's position, the position shown by the player
// controller, and the usage event.
TEST_F(TransportCommands, FiveEventsMoveTheSongAndReportOnlyThemselves)
{
    selectOutput();
    openSong();
    const uint32_t bar = 1920; // 4/4 at 480 ticks per quarter
    struct Row {
        const char* text;
        uint32_t expected;
        const char* event;
    };
    // The rows build on each other and must stay in this order: 0 to 1920, to 3840, back to 1920,
    // then to 0.
    const Row rows[] = {
        {"ff", bar, "smf_player_fast_foward"},
        {"ff", 2 * bar, "smf_player_fast_foward"},
        {"back", bar, "smf_player_back"},
        {"rewind", 0, "smf_player_rewind"},
    };
    for (const Row& r : rows) {
        // Cleared per row, so the size check of 1 proves that a command reports itself once and
        // nothing besides.
        clearRecordedUsageEvents();
        window->slotForQmlTransportEvent(QString::fromLatin1(r.text));
        EXPECT_EQ(position(), r.expected) << r.text;
        EXPECT_EQ(window->playerController()->curSeqPlayTime(), static_cast<int>(r.expected)) << r.text;
        ASSERT_EQ(recordedUsageEvents().size(), 1u) << r.text;
        EXPECT_EQ(recordedUsageEvents()[0].name, r.event);
        EXPECT_EQ(recordedUsageEvents()[0].values,
                  std::vector<std::string>{std::string("slotForQmlTransportEvent with ") + r.text});
    }

    // A text that is none of the five does nothing at all.
    clearRecordedUsageEvents();
    // Neither text is a command: "play" is only the start of two of them, and "FF" shows that case
    // matters.
    window->slotForQmlTransportEvent(QStringLiteral("play"));
    window->slotForQmlTransportEvent(QStringLiteral("FF"));
    EXPECT_TRUE(recordedUsageEvents().empty());
    EXPECT_FALSE(midiMngrIsPlaying());
    EXPECT_EQ(position(), 0u);

    // play_start ends the audition's play state and starts the song.
    window->sectionPlayInfo()->isPlaying = true;
    // Created after the flag is set by hand, so the one change it counts is the audition's state
    // falling back to false.
    QSignalSpy playing(window->sectionPlayInfo(), &SectionPlayInfo::isPlayingChanged);
    window->slotForQmlTransportEvent(QStringLiteral("play_start"));
    EXPECT_TRUE(midiMngrIsPlaying());
    EXPECT_FALSE(window->sectionPlayInfo()->isPlaying);
    EXPECT_EQ(playing.count(), 1);
    EXPECT_EQ(events("smf_player_play"), 1);

    window->slotForQmlTransportEvent(QStringLiteral("play_stop"));
    // The stop is polled for, because the player need not have come to rest when the command
    // returns.
    EXPECT_TRUE(waitUntil([] { return !midiMngrIsPlaying(); }));
    EXPECT_EQ(lastEvent("smf_player_stop")->values,
              std::vector<std::string>{"slotForQmlTransportEvent with play_stop"});
}

TEST_F(TransportCommands, FastForwardAtTheLastBarStaysButStillReports)
{
    selectOutput();
    openSong();
    uint32_t end = 0;
    (void)LF_Smf_GetEndTime(&end);
    // Steps forward until the call returns something other than 0, which leaves the song where no
    // further bar can be reached.
    while (LF_Smf_BarForward(&end) == 0) {
    }
    const uint32_t last = position();
    // The loop moved the sequencer without going through the window, so the controller is brought
    // to the same tick by hand.
    window->playerController()->updateCurSeqPlayTime(last);
    clearRecordedUsageEvents();
    window->slotForQmlTransportEvent(QStringLiteral("ff"));
    EXPECT_EQ(position(), last);
    EXPECT_EQ(events("smf_player_fast_foward"), 1);
}

TEST_F(TransportCommands, PlayWithoutAnOutputWarnsAndResetsThePlayButton)
{
    // There is no selectOutput call here, and that is the condition under test.
    openSong();
    window->playerController()->setPlaying(true); // the page flipped it already
    window->toggledBtnPlaySmf(true);
    EXPECT_FALSE(midiMngrIsPlaying());
    EXPECT_FALSE(window->playerController()->transportInfo()->isPlaying());
    const auto asked = QMLDialog::recordedRequests();
    // openSong clears the recorded requests, so this one comes from the attempt to play.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, 1u);
    EXPECT_EQ(asked[0].title, "MIDI Device");
    EXPECT_EQ(asked[0].message, "\"MIDI Output Device\" has not been set.");
    EXPECT_EQ(asked[0].buttons, QStringList{"OK"});
}

// Calls onStop directly with the reasons 2, 0 and 1, so no player has to run and the outcomes do
// not depend on timing.
TEST_F(TransportCommands, StopReasonsDecideWhereTheLineRestsAndWhetherPlayEnds)
{
    selectOutput();
    openSong();
    PlayerController* pc = window->playerController();
    QSignalSpy indicate(window.get(), &MainWindow::signalsChangeIndicate_SecCandi);

    pc->setPlaying(true);
    // 960 ticks is two quarters, a place that is neither the start nor the end, so a line that
    // moves is noticed.
    pc->updateCurSeqPlayTime(960);
    window->onStop(2); // a restart at a new position
    EXPECT_TRUE(pc->transportInfo()->isPlaying());
    // Reason 2 must look like uninterrupted play: the play state stays and no indicator signal
    // goes out.
    EXPECT_EQ(indicate.count(), 0);

    window->onStop(0); // on request: the line stays at the last report
    EXPECT_FALSE(pc->transportInfo()->isPlaying());
    EXPECT_EQ(pc->curSeqPlayTime(), 960);
    ASSERT_EQ(indicate.count(), 1);
    EXPECT_EQ(indicate[0], (QList<QVariant>{-1, 4, false}));

    // Reason 0 ended the play state, so it is set again to let the next stop show its effect.
    pc->setPlaying(true);
    window->onStop(1); // the end of the song
    EXPECT_FALSE(pc->transportInfo()->isPlaying());
    // Unlike reason 0, the line leaves 960 and goes to the length of the song.
    EXPECT_EQ(pc->curSeqPlayTime(), VelbrookCore::instance().getSongLength());
}

TEST_F(TransportCommands, TheSongsOwnStopReachesTheWindowQueued)
{
    selectOutput();
    openSong();
    window->playerController()->setPlaying(true);
    window->toggledBtnPlaySmf(true);
    ASSERT_TRUE(midiMngrIsPlaying());
    window->toggledBtnPlaySmf(false);
    // waitUntil runs the event loop, which a queued stop notice needs in order to arrive. A plain
    // check right after the toggle could still see the old state.
    EXPECT_TRUE(waitUntil([&] { return !window->playerController()->transportInfo()->isPlaying(); }));
}

TEST_F(TransportCommands, DeveloperButtonsMoveTheSongAndTheLine)
{
    selectOutput();
    openSong();
    window->releasedBtnBarFwrdSmfPlay();
    window->releasedBtnBarFwrdSmfPlay();
    // Two bars of 1920 ticks from the start.
    EXPECT_EQ(position(), 3840u);
    EXPECT_EQ(window->playerController()->curSeqPlayTime(), 3840);
    window->releasedBtnBarBackSmfPlay();
    EXPECT_EQ(window->playerController()->curSeqPlayTime(), 1920);
    window->releasedBtnRewindSmfPlay();
    EXPECT_EQ(window->playerController()->curSeqPlayTime(), 0);

    VelbrookCore& core = VelbrookCore::instance();
    // 77 differs from the song's 120 bpm, so the check after the reset cannot pass by chance.
    core.setEditTempo(77, core.getFixTempo());
    window->releasedRadioResetTempo();
    EXPECT_EQ(core.getEditTempo(), core.getTempoMainA());

    // The two switches are set to opposite values and then swapped, so a slot that wrote the other
    // one's flag would fail.
    window->toggledBtnAutoScroll(false);
    window->toggledChkVariableMeter(true);
    EXPECT_EQ(core.engine.config.autoScroll, 0);
    EXPECT_EQ(core.engine.config.variableMeter, 1);
    window->toggledBtnAutoScroll(true);
    window->toggledChkVariableMeter(false);
    EXPECT_EQ(core.engine.config.autoScroll, 1);
    EXPECT_EQ(core.engine.config.variableMeter, 0);

    // Leaves out what was sent while the output was selected and the song opened, so the count is
    // that of the panic button alone.
    loopback->clearSent("Out");
    window->releasedBtnPanic();
    const auto out = sent();
    EXPECT_EQ(out.size(), 32u);
    // 0xBF is a controller message on the last of the sixteen channels, and controller 123 is All
    // Notes Off.
    EXPECT_NE(std::find(out.begin(), out.end(), bytes({0xBF, 123, 0})), out.end());
}

TEST_F(TransportCommands, ZoomChainRescalesEveryViewAndIgnoresLevelsOutsideNine)
{
    openSong();
    // The string must match the name the window registers, letter for letter; a miss gives a null
    // pointer, caught by the assertion below.
    PositionConverter* converter = qobject_cast<PositionConverter*>(
        window->quickWidget->engine()->rootContext()->contextProperty("positionConveter").value<QObject*>());
    ASSERT_NE(converter, nullptr);
    QSignalSpy seq(window->playerController(), &PlayerController::curSeqPlayTimeChanged);
    QSignalSpy style(window->playerController(), &PlayerController::curStylePlayTimeChanged);
    window->slotZoomChanged(5);
    EXPECT_EQ(converter->zoom(), 5);
    EXPECT_EQ(seq.count(), 1);
    EXPECT_EQ(style.count(), 1);
    // -1 and 9 lie just outside the accepted levels 0 to 8, and 1000 lies far outside.
    for (int bad : {-1, 9, 1000}) {
        window->slotZoomChanged(bad);
        EXPECT_EQ(converter->zoom(), 5) << bad;
    }
    // A refused level emits nothing, so the count is still that of level 5.
    EXPECT_EQ(seq.count(), 1);
}

TEST_F(TransportCommands, SlotPlayOnlyPassesItsValuesOn)
{
    QSignalSpy spy(window.get(), &MainWindow::signalOnPlay);
    // Three different values, so a swapped argument would show.
    window->slotPlay(1, 20, 300);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0], (QList<QVariant>{1, 20, 300}));
}

} // namespace
} // namespace tess::test
