// The style player's host hooks on the window: tempo, the part and mode
// questions, notes counted before the accessor decides, and the hooks without
// a window.
#include <thread>

#include "app/EngineHostHooks.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "engine/VelbrookCore.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

// Calls the style player's hooks as the player would and checks what arrives in the window's page
// state, its note table and the loopback MIDI output. The hooks are free functions that find the
// window through its singleton, so they are also tried with no window, where they have to give
// neutral answers. Tempo crosses threads: the player's thread calls in, and the page's value
// changes once the GUI thread has handled its events, which settle() lets happen.
class EngineHostHooks : public AuditionFixture {};

TEST_F(EngineHostHooks, TempoInBeatsPerMinute)
{
    openWindow(false);
    SectionPlayInfo* info = window->sectionPlayInfo();
    // The value is 60,000,000 divided by the microseconds per beat, rounded: 7,000,000 gives 8.57
    // and so 9. Zero cannot be divided by and stands for 120. 915 would give about 65,574, too
    // large for 16 bits, where it would wrap to 38 instead of stopping at 500.
    const struct {
        uint32_t micros;
        int bpm;
    } cases[] = {{400000, 150}, {0, 120}, {7000000, 9}, {400000, 150}, {500000, 120},
                 // Past the program's 5 to 500: held at its ends, never wrapped.
                 {120000, 500}, {119000, 500}, {915, 500}, {1, 500}, {12000000, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& c : cases) {
        engineHostHooks::setTempo(c.micros);
        EXPECT_EQ(info->tempo, c.bpm) << c.micros;
    }
}

// A song-mixer edit is heard only while the song plays.
TEST_F(EngineHostHooks, SongMixerEditsWaitForTheSongToPlay)
{
    openWindow(true);
    // Drops what opening the window sent, so that an empty list afterwards speaks for the edit
    // alone.
    loopback->clearSent(kOut);
    window->slotEditFromSmfMixerToSmfPlay(0, 1, 90, 0, 0);
    settle();
    EXPECT_TRUE(sent().empty());
}

TEST_F(EngineHostHooks, EqualTemposReachTheAccessorTwiceAndThePageOnce)
{
    openWindow(false);
    CStylistMidiSequencer& chase = CMidiAccessor::instance().impl()->sequencer();
    QSignalSpy changed(window->sectionPlayInfo(), &SectionPlayInfo::tempoChanged);
    window->acmpSetTempo(400000);
    // Forgets the tempo from the first call. chaseTempo(150) can then answer false, meaning
    // already known, only if the second call brought 150 to the accessor again.
    chase.resetChase();
    window->acmpSetTempo(400000);
    // The page's signal marks a change of value, so the equal second tempo does not raise it.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(chase.chaseTempo(150)) << "the second call did not reach the accessor";
}

TEST_F(EngineHostHooks, TempoFromThePlayersThreadReachesThePageOnTheGuiThread)
{
    openWindow(false);
    SectionPlayInfo* info = window->sectionPlayInfo();
    Qt::HANDLE emittedOn = nullptr;
    // A direct connection runs the lambda on whichever thread emits. A queued one would run it on
    // the GUI thread in any case and prove nothing.
    QObject::connect(info, &SectionPlayInfo::tempoChanged, info,
                     [&emittedOn] { emittedOn = QThread::currentThreadId(); }, Qt::DirectConnection);
    std::thread player([this] { window->acmpSetTempo(400000); });
    // Joined before the tempo is read, so the player's call is over and 120 means that the change
    // is still waiting for the GUI thread.
    player.join();
    EXPECT_EQ(info->tempo, 120) << "written on the player's thread";
    settle();
    EXPECT_EQ(info->tempo, 150);
    EXPECT_EQ(emittedOn, QThread::currentThreadId());
}

TEST_F(EngineHostHooks, StylePartAndModeQuestions)
{
    openWindow(false);
    // Style parts use channels 8 to 15, so the index is the channel less 8. Channels on either
    // side of that range answer false.
    window->enableState().stylePartEnabled[1] = false; // Rhythm2, channel 9
    EXPECT_FALSE(engineHostHooks::isStylePartEnabled(7)) << "channels below 8 are no style parts";
    EXPECT_TRUE(engineHostHooks::isStylePartEnabled(8));
    EXPECT_FALSE(engineHostHooks::isStylePartEnabled(9));
    EXPECT_TRUE(engineHostHooks::isStylePartEnabled(15));
    EXPECT_FALSE(engineHostHooks::isStylePartEnabled(16));
    for (int mode : {0, 1, 2}) {
        window->cmbSeqMode->setCurrentIndex(mode);
        EXPECT_EQ(window->acmpIsExternalSeqMode(), mode == 2 ? 1 : 0) << mode;
        EXPECT_EQ(engineHostHooks::isSongSequenceMode(), mode == 2) << mode;
    }
}

TEST_F(EngineHostHooks, ARefusedNoteIsStillCounted)
{
    openWindow(false);
    window->enableState().stylePartEnabled[1] = false;
    engineHostHooks::sendShortMessage(0x90, 9, 38, 100);
    engineHostHooks::sendShortMessage(0x90, 10, 40, 100);
    EXPECT_EQ(window->engineNoteTable().count(9, 38), 1);
    EXPECT_EQ(window->engineNoteTable().count(10, 40), 1);
    EXPECT_EQ(notesOnChannel(9), 0) << "the part is off";
    EXPECT_EQ(notesOnChannel(10), 1);
    EXPECT_EQ(loopback->sent(kOut).back().time, 0u) << "sent at once";
    // The note-off has to be counted for a disabled part too, or the table would go on showing a
    // note that has ended.
    engineHostHooks::sendShortMessage(0x80, 9, 38, 0);
    EXPECT_EQ(window->engineNoteTable().count(9, 38), 0);
}

TEST_F(EngineHostHooks, SystemExclusiveAndParameterChangesGoOut)
{
    openWindow(false);
    // The payload has neither F0 nor F7; the hook adds both, so seven bytes go out as nine.
    const uint8_t payload[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00};
    EXPECT_EQ(engineHostHooks::sendSysEx(0, payload, sizeof payload), 0);
    const uint8_t level = 100;
    engineHostHooks::sendParameterChange(0, 0x08, 0x0A, 0x11, &level, 1);
    const auto out = sent();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], (std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    EXPECT_EQ(out[1].front(), 0xF0);
    // The first address byte follows F0, 43, 10 and 4C, which puts it at index 4.
    EXPECT_EQ(out[1][4], 0x08);
    engineHostHooks::debugPrint("%s at 100%% %d", "trace", 3); // nothing reaches the user
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(EngineHostHooks, MixerEditsReplaceTheStylesLevel)
{
    openWindow(true);
    AccHost& host = engineHostHooks::windowEngineHost();
    uint8_t a = 0, b = 0, c = 0;
    EXPECT_EQ(host.filterMixerEvent(0, 10, 0xB0, 7, 100, &a, &b, &c), AccMixerVerdict::Keep) << "nothing edited";
    // Part 2 plays on channel 10, the channel used in the calls around it. Once the level is
    // edited, the style's own volume of 100 gives way to the edited one.
    VelbrookCore::instance().setStylePartVolume(2, 77); // Bass, the third part
    EXPECT_EQ(host.filterMixerEvent(0, 10, 0xB0, 7, 100, &a, &b, &c), AccMixerVerdict::Replace);
    EXPECT_EQ(a, VelbrookCore::instance().getStylePartVolume(2));
    // A zero in the argument before the pointers turns the same edit from Replace into Drop.
    EXPECT_EQ(host.filterMixerEvent(0, 10, 0xB0, 7, 0, &a, &b, &c), AccMixerVerdict::Drop) << "no value wanted";
    int32_t action = -1, value = -1;
    EXPECT_TRUE(window->acmpFilterMixerEvent(0, 10, 0xB0, 7, 1, &action, &value));
    EXPECT_EQ(action, 2) << "replaced by the value";
}

TEST(EngineHostHooksWithoutWindow, DoNothingAndAnswerNeutrally)
{
    // A plain TEST without the fixture, so no window is made; one left over from elsewhere would
    // make the answers below meaningless.
    ASSERT_EQ(MainWindow::instance(), nullptr);
    const uint8_t payload[] = {0x7E, 0x7F, 0x09, 0x01};
    EXPECT_EQ(engineHostHooks::sendSysEx(5, payload, sizeof payload), 5);
    EXPECT_FALSE(engineHostHooks::isStylePartEnabled(8));
    EXPECT_FALSE(engineHostHooks::isSongSequenceMode());
    EXPECT_FALSE(engineHostHooks::isStylePlaying());
    // Preset to 7 so that a write by the hook would show: with no window it returns false and
    // leaves action as it was.
    int32_t action = 7, value = 7;
    EXPECT_FALSE(engineHostHooks::filterMixerEvent(0, 10, 0xB0, 7, 100, &action, &value));
    EXPECT_EQ(action, 7);
    // These return nothing to check; the point is that they come back without a window to work on.
    engineHostHooks::sendShortMessage(0x90, 8, 36, 100);
    engineHostHooks::sendParameterChange(0, 8, 8, 7, payload, 1);
    engineHostHooks::setTempo(400000);
    engineHostHooks::debugPrint("%d", 1);
    uint8_t a = 0, b = 0, c = 0;
    EXPECT_EQ(engineHostHooks::windowEngineHost().filterMixerEvent(0, 10, 0xC0, 5, 1, &a, &b, &c),
              AccMixerVerdict::Keep);
}

TEST_F(EngineHostHooks, TheWindowIsThePlayersHostWhileItLives)
{
    openWindow(false);
    EXPECT_EQ(acc_Host(), &engineHostHooks::windowEngineHost());
    // Destroying the window must also take its host away from the player, which would otherwise go
    // on calling hooks for a window that is gone.
    window.reset();
    EXPECT_EQ(acc_Host(), nullptr);
}

} // namespace
} // namespace tess
