// Section audition from the page: the tap on a section button, the start
// and stop of the audition, the engine's reports of the playing and the
// reserved section, the play position and the pulse of a reserved section,
// and the developer section buttons. GUI thread, except the four hooks,
// which the style sequencer calls with the player's lock held.
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

#include <mutex>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicAudition.h"
#include "app/UiUpdateGuard.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/ChordPaletteWindow.h"

namespace tess {

namespace {

constexpr int kSectionKinds = 20;
constexpr uint8_t kInternalLoop = 0;
constexpr uint8_t kInternalAuto = 1;
constexpr uint8_t kExternal = 2;

} // namespace

void MainWindow::slotSectionChange(int section, int option)
{
    if (section < 0 || section >= kSectionKinds)
        return; // the page knows twenty kinds
    // 1. Song and audition share the one output.
    if (!checkMidiOutSelected()) {
        stopStylePlay();
        return;
    }
    // 2. The song must have stopped before the engine is touched; a song
    // that does not stop within two seconds keeps the output.
    static std::mutex busy;
    const std::lock_guard<std::mutex> lock(busy);
    if (midiMngrIsPlaying()) {
        (void)LF_Smf_Stop(); // always 0
        QElapsedTimer waited;
        waited.start();
        while (!LF_Smf_IsFinished() && waited.elapsed() < kStopWaitMs)
            QThread::msleep(1);
        if (!LF_Smf_IsFinished()) {
            qWarning("the song did not stop: the audition does not start");
            return;
        }
    }
    // 3. Nothing to play without a Main section.
    if (!m_sectionEditor.checker().canPlaySection(section, m_sectionPlayInfo.isPlaying)) {
        showMessage(QMLDialog::kError,
                    QStringLiteral("The current Style data cannot be played back, since it does not contain any Main "
                                   "sections."));
        return;
    }
    // 4. Stop, or (re)start with the loop choice.
    const int current = m_sectionPlayInfo.playSectionNo;
    const uint8_t mode = m_seqMode;
    const bool same = section == current;
    if ((same && option == 0 && mode != kInternalLoop) || (same && option != 0 && mode == kInternalLoop)) {
        toggledBtnSecPlay(false);
        m_sectionPlayInfo.setPlaySectionNo(-1);
        sendStylePlayStopEvent();
        return;
    }
    setSeqMode(option == 0 ? kInternalAuto : kInternalLoop);
    if (changeStyleSection(section) != kOk)
        return; // the message is shown; nothing started
    toggledBtnSecPlay(true);
    m_sectionPlayInfo.setLoopMode(option != 0);
    sendStylePlayStartEvent();
}

void MainWindow::toggledBtnSecPlay(bool on)
{
    if (m_uiUpdateGuard)
        return;
    m_sectionPlayInfo.setIsPlaying(on);
    if (!on) {
        btnSecPlay->setText(QStringLiteral("Start"));
        stopStylePlay();
        return;
    }
    if (m_currentStyleSection >= kSectionKinds) {
        toggledBtnSecPlay(false);
        btnSecPlay->setText(QStringLiteral("Start"));
        return;
    }
    btnSecPlay->setText(QStringLiteral("Stop"));
    if (CMidiAccessor::instance().isSequencerRunning() || m_seqMode == kExternal)
        return; // the section was set by changeStyleSection
    const int section = m_currentStyleSection;
    if (m_core->isStyleDirty() && prepareAuditionStyle() != kOk) {
        showMessage(QMLDialog::kError, QString::fromStdString(m_core->getErrorString()));
        return;
    }
    m_currentStyleSection = section;
    startStylePlay();
    cmbSeqMode->setEnabled(false);
    if (m_appPreference.getOpenChordPalleteAutomatically() && m_chordPaletteWindow) {
        m_screenArrangement.raiseChordPaletteWindow();
        placeChordPaletteBesideWindow();
        m_chordPaletteWindow->show();
    }
}

// --- The engine's reports (style sequencer thread, player lock held). ---

void MainWindow::acmpMonitorMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    const uint8_t bytes[3] = {status, data1, data2};
    m_engineNoteTable.update(bytes, sizeof bytes);
}

void MainWindow::acmpUpdatePlayTime(uint32_t sectionTick, uint32_t beatTick, uint32_t beatLength, uint32_t barTick,
                                    uint32_t barLength)
{
    (void)beatTick, (void)barTick, (void)barLength; // the section tick says it all
    m_playTimeReports.fetch_add(1, std::memory_order_relaxed);
    // The pulse rises over even beats and falls over odd ones.
    if (beatLength != 0) {
        const uint32_t beat = sectionTick / beatLength;
        const float fraction = static_cast<float>(sectionTick % beatLength) / static_cast<float>(beatLength);
        m_playTimeOpacity.store(beat % 2 == 0 ? fraction : 1.0f - fraction, std::memory_order_relaxed);
    }
    m_playTimeSectionTick.store(sectionTick, std::memory_order_relaxed);
    // One hand-over at a time: ticks that come before the GUI took the last
    // one only move the values it will read.
    if (!m_playTimePending.exchange(true, std::memory_order_acq_rel)) {
        m_playTimeHandOvers.fetch_add(1, std::memory_order_relaxed);
        QMetaObject::invokeMethod(this, [this] { applyStylePlayTime(); }, Qt::QueuedConnection);
    }
}

void MainWindow::notifyStylePlay(uint8_t state)
{
    emit signalStylePlay(state);
}

void MainWindow::notifyStyleSectionReserve(uint8_t current, uint8_t next)
{
    emit signalSetStyleSectionReserve(current, next);
}

// --- GUI thread. ---

void MainWindow::applyStylePlayTime()
{
    m_playTimePending.store(false, std::memory_order_release);
    const float opacity = m_playTimeOpacity.load(std::memory_order_relaxed);
    if (opacity >= 0.0f)
        m_sectionPlayInfo.setStyleOpacity(static_cast<double>(opacity));
    const uint32_t tick = m_playTimeSectionTick.load(std::memory_order_relaxed);
    m_playerController.updateCurStylePlayTime(static_cast<int>(std::min<uint32_t>(tick, INT32_MAX)));
    m_screenArrangement.followPlayPosition(m_playerController.curStylePlayTime());
}

void MainWindow::onSetStyleSectionReserve(unsigned char playing, unsigned char next)
{
    if (!m_sectionPlayInfo.isPlaying || playing >= kSectionKinds)
        return;
    qDebug() << "onSetStyleSectionReserve" << playing << next;
    m_currentStyleSection = playing;
    updateSectionButtons();
    changeSectionButtonColor(playing, next);
    if (mainUiCtrl* views = developerViews()) {
        views->refreshAll(false);
        views->refreshAfterSectionEdit(m_currentStyleSection);
        updateSecKeySig();
    }
    if (m_sectionPlayInfo.playSectionNo != playing) {
        m_sectionPlayInfo.setPlaySectionNo(playing);
        m_sectionViewModel.selectSection(playing);
    }
    m_sectionPlayInfo.setNextSectionNo(next < kSectionKinds ? next : -1);
}

void MainWindow::onStylePlay(unsigned char state)
{
    if (state != 0)
        return;
    // The engine stopped by itself, as at the end of an Ending.
    if (m_sectionPlayInfo.isPlaying) {
        m_sectionPlayInfo.setIsPlaying(false);
        discard(STYUiLogic_StopAcmp(), "always-ok");
    }
    m_sectionPlayInfo.setPlaySectionNo(-1);
    m_sectionPlayInfo.setNextSectionNo(-1);
}

// --- The developer section buttons. ---

void MainWindow::pickSectionFromButton(bool on, int kind)
{
    if (on && !m_uiUpdateGuard)
        discard(changeStyleSection(kind), "shown");
}

void MainWindow::toggledBtnSecPlayMA(bool on)
{
    pickSectionFromButton(on, 0);
}

void MainWindow::toggledBtnSecPlayMB(bool on)
{
    pickSectionFromButton(on, 1);
}

void MainWindow::toggledBtnSecPlayMC(bool on)
{
    pickSectionFromButton(on, 2);
}

void MainWindow::toggledBtnSecPlayMD(bool on)
{
    pickSectionFromButton(on, 3);
}

void MainWindow::toggledBtnSecPlayFAA(bool on)
{
    pickSectionFromButton(on, 4);
}

void MainWindow::toggledBtnSecPlayFBB(bool on)
{
    pickSectionFromButton(on, 5);
}

void MainWindow::toggledBtnSecPlayFCC(bool on)
{
    pickSectionFromButton(on, 6);
}

void MainWindow::toggledBtnSecPlayFDD(bool on)
{
    pickSectionFromButton(on, 7);
}

void MainWindow::toggledBtnSecPlayIA(bool on)
{
    pickSectionFromButton(on, 8);
}

void MainWindow::toggledBtnSecPlayIB(bool on)
{
    pickSectionFromButton(on, 9);
}

void MainWindow::toggledBtnSecPlayIC(bool on)
{
    pickSectionFromButton(on, 10);
}

void MainWindow::toggledBtnSecPlayEA(bool on)
{
    pickSectionFromButton(on, 12);
}

void MainWindow::toggledBtnSecPlayEB(bool on)
{
    pickSectionFromButton(on, 13);
}

void MainWindow::toggledBtnSecPlayEC(bool on)
{
    pickSectionFromButton(on, 14);
}

void MainWindow::toggledBtnSecPlayFBA(bool on)
{
    pickSectionFromButton(on, 17);
}

void MainWindow::setBtnSecPlayAsSeqMode()
{
    btnSecPlay->setEnabled(m_seqMode != kExternal);
}

void MainWindow::setButtonStyleSheets()
{
    const QString sheet = QStringLiteral("QPushButton:checked { background-color: cyan }");
    for (QPushButton* button :
         {btnSecPlayMA, btnSecPlayMB, btnSecPlayMC, btnSecPlayMD, btnSecPlayFAA, btnSecPlayFBB, btnSecPlayFCC,
          btnSecPlayFDD, btnSecPlayFBA, btnSecPlayIA, btnSecPlayIB, btnSecPlayIC, btnSecPlayEA, btnSecPlayEB,
          btnSecPlayEC, btnSecPlay, btnPlaySmf, btnAutoScroll, btnChordPalette, btnOnBass})
        button->setStyleSheet(sheet);
}

} // namespace tess
