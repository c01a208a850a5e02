// Song transport: the page's transport events, the play button and Space,
// the song player's stop report, the developer transport buttons and the
// zoom chain. GUI thread.
#include <QDebug>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicAudition.h"
#include "viewmodels/ChordPaletteWindow.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "devui/tables/mainUiCtrl.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

// The song player's reasons for a stop.
constexpr int kStopAtEnd = 1;
// The player stops and starts again when the position changes during playback; onStop() returns
// early on this value, so the play state stays on.
constexpr int kStopToRestart = 2;

void stopAccompanimentForSong()
{
    discard(STYUiLogic_StopAcmp(), "always-ok");
}

// Gives true only when the lookup returns 0, so a caller must not use out after a false.
bool sectionTimeSignature(int32_t sectionKind, tTimeSig& out)
{
    // The lookup takes an unsigned kind: without this test a kind of -1 would be cast to
    // 4294967295.
    if (sectionKind < 0)
        return false;
    return VelbrookCore::instance().getAnadInfo()->fabriSec.getSecTimeSignature(static_cast<uint32_t>(sectionKind),
                                                                                 out) == 0;
}

void logTransport(const char* event, const char* command)
{
    LF_Log_EventKeyValue(event, "Method", std::string("slotForQmlTransportEvent with ") + command);
}

} // namespace

// Hands the song player two plain functions without any window state, through which it stops the
// accompaniment before a start and asks for a section's time signature.
void MainWindow::installSongTransportHooks()
{
    LF_Smf_SetHooks(&stopAccompanimentForSong, &sectionTimeSignature);
}

// Brings the main window up and to the front first, so the warning does not open over a hidden or
// covered window.
void MainWindow::showDeviceWarning(const QString& title, const QString& text)
{
    show();
    raise();
    activateWindow();
    (void)QMLDialog::ShowMessageDialog(QMLDialog::kDeviceError, title.toStdString(), text.toStdString(), "OK",
                                       "OK"); // a warning has no answer
}

// On false the user has already seen the warning, so a caller only has to undo its own state and
// return.
bool MainWindow::checkMidiOutSelected()
{
    if (isMidiOutSelected())
        return true;
    showDeviceWarning(QStringLiteral("MIDI Device"), QStringLiteral("\"MIDI Output Device\" has not been set."));
    return false;
}

// Commands are matched exactly, including case. An unknown one changes nothing and leaves only the
// debug line.
void MainWindow::slotForQmlTransportEvent(QString command)
{
    qDebug() << "slotForQmlTransportEvent" << command;
    uint32_t position = 0;
    if (command == QLatin1String("play_start")) {
        // Cleared before the start is attempted, so section playback counts as ended even when the
        // start is then refused for want of a MIDI output.
        m_sectionPlayInfo.setIsPlaying(false);
        toggledBtnPlaySmf(true);
        logTransport("smf_player_play", "play_start");
    } else if (command == QLatin1String("play_stop")) {
        m_outputOwner = 3;
        (void)LF_Smf_Stop(); // always 0
        logTransport("smf_player_stop", "play_stop");
    } else if (command == QLatin1String("ff")) {
        // On a non-zero result there is no new position to show: the views stay where they are
        // instead of jumping to the initial 0.
        if (LF_Smf_BarForward(&position) == 0)
            setPlayPositionToViews(position);
        logTransport("smf_player_fast_foward", "ff");
    } else if (command == QLatin1String("back")) {
        (void)LF_Smf_BarBack(&position); // 0 stays 0
        setPlayPositionToViews(position);
        logTransport("smf_player_back", "back");
    } else if (command == QLatin1String("rewind")) {
        (void)LF_Smf_Rewind(&position); // always to 0
        setPlayPositionToViews(position);
        logTransport("smf_player_rewind", "rewind");
    }
}

void MainWindow::toggledBtnPlaySmf(bool on)
{
    // Only a start needs an output. A stop passes without this test, so playback can still be
    // ended once no output is selected.
    if (on && !checkMidiOutSelected()) {
        m_playerController.setPlaying(false); // the page's play button returns
        return;
    }
    if (on) {
        // A song start also ends the style's playing state, which makes the sequence mode box
        // usable again.
        m_stylePlaying = 0;
        cmbSeqMode->setEnabled(true);
        hideChordPaletteAutomatically();
    }
    m_outputOwner = 3;
    if (on)
        (void)LF_Smf_Start(); // stops the accompaniment first; always 0
    else
        (void)LF_Smf_Stop();
}

// Reason 2 changes nothing. Each other reason turns the play state off and clears the section
// indicator, but only reason 1 also moves the shown time, to the song's end; otherwise it stays at
// the last position.
void MainWindow::onStop(const int reason)
{
    qDebug() << "MainWindow::onStop" << reason;
    if (reason == kStopToRestart)
        return; // a new position while playing: the song goes on
    m_playerController.setPlaying(false);
    emit signalsChangeIndicate_SecCandi(-1, 4, false);
    // The length is signed and the time unsigned: a length of -1 is raised to 0 here, where a bare
    // cast would give 4294967295.
    if (reason == kStopAtEnd)
        m_playerController.updateCurSeqPlayTime(static_cast<unsigned>(std::max(m_core->getSongLength(), 0)));
}

void MainWindow::moveDeveloperViewsTo(uint32_t position)
{
    if (developerViews()) {
        developerViews()->setLocation(position);
        // Begin and end are the same tick, so any earlier selection shrinks to the new position.
        developerViews()->setSelectArea(static_cast<int>(position), static_cast<int>(position));
    }
    // Outside the test above because the page shows the time even when there are no developer
    // views.
    m_playerController.updateCurSeqPlayTime(position);
}

// Makes the same player call as the page's "back" command, but updates the views through
// moveDeveloperViewsTo() and writes no usage record.
void MainWindow::releasedBtnBarBackSmfPlay()
{
    uint32_t position = 0;
    (void)LF_Smf_BarBack(&position); // 0 stays 0
    moveDeveloperViewsTo(position);
}

void MainWindow::releasedBtnBarFwrdSmfPlay()
{
    uint32_t position = 0;
    if (LF_Smf_BarForward(&position) == 0)
        moveDeveloperViewsTo(position);
}

void MainWindow::releasedBtnRewindSmfPlay()
{
    uint32_t position = 0;
    (void)LF_Smf_Rewind(&position); // always to 0
    moveDeveloperViewsTo(position);
}

void MainWindow::releasedBtnPanic()
{
    (void)LF_Midi_Panic(); // always 0
}

void MainWindow::releasedRadioResetTempo()
{
    // Puts the edited tempo back to the main tempo while passing the current fixed-tempo setting
    // through unchanged.
    m_core->setEditTempo(m_core->getTempoMainA(), m_core->getFixTempo());
    m_auditionStyleOutdated = true;
    if (developerViews())
        developerViews()->updateInfoLabels();
}

// The developer views read both flags from the one engine configuration.
void MainWindow::toggledBtnAutoScroll(bool on)
{
    m_core->engine.config.autoScroll = on ? 1 : 0;
}

void MainWindow::toggledChkVariableMeter(bool on)
{
    m_core->engine.config.variableMeter = on ? 1 : 0;
}

void MainWindow::slotZoomChanged(int zoom)
{
    if (zoom < 0 || zoom > 8)
        return; // the converter knows nine levels
    // The converter must hold the new level before anything below runs, since the calls that
    // follow refresh what is drawn at that zoom.
    m_positionConverter.setZoom(zoom);
    m_sectionLabelViewModel.updateSectionInfoList();
    m_markerViewModel.updateMarkers();
    // The selected times themselves have not changed; the signals are sent so that bindings work
    // out their screen positions again.
    emit m_areaSelectorViewModel.begTimeChanged();
    emit m_areaSelectorViewModel.endTimeChanged();
    m_screenArrangement.updateForSection();
    uint32_t position = 0;
    (void)LF_Smf_GetPlayPosition(&position); // always 0
    // Positions are unsigned but the view takes an int: 3000000000 is limited to 2147483647
    // instead of turning negative.
    m_screenArrangement.setPositionFromTick(static_cast<int>(std::min<uint32_t>(position, INT32_MAX)));
    m_partPanelViewModel.close();
    // As with the selection, both play times keep their values and are announced again only for
    // their place on screen.
    emit m_playerController.curSeqPlayTimeChanged();
    emit m_playerController.curStylePlayTimeChanged();
}

// Acts only when the preference is on and the palette exists. The window is hidden, not destroyed,
// so it can be shown again.
void MainWindow::hideChordPaletteAutomatically()
{
    if (m_appPreference.getOpenChordPalleteAutomatically() && m_chordPaletteWindow)
        m_chordPaletteWindow->hide();
}

void MainWindow::slotPlay(int playStop, int a, int time)
{
    emit signalOnPlay(playStop, a, time);
}

} // namespace tess
