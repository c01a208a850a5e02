// Section audition: the audition style built from the document, the section
// the player plays, start and stop in the two internal sequence modes, the
// External mode in which incoming MIDI drives the player, the developer
// section buttons' colours and the usage events of section play.
#include "app/MainWindow.h"

#include <QSignalBlocker>

#include "app/QMLDialog.h"
#include "app/UiUpdateGuard.h"
#include "app/STYUiLogicAudition.h"
#include "devices/midi/MidiEvent.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "document/CodeMaps.h"
#include "engine/VelbrookCore.h"
#include "model/CEvntAccessor.h"
#include "services/UsageLog.h"
#include "styleplayer/TavoH0AcmpWrapper.h"
#include "viewmodels/LiveChord.h"

namespace tess {

namespace {

constexpr uint8_t kExternal = 2;
constexpr uint8_t kInternalAuto = 1;
constexpr int kSectionKinds = 20;

// Stops the style sequencer and the player's play. The accessor leaves the
// sequencer alone once the mode says External, so a sequencer still running
// then is stopped directly.
void stopStyleSequencer()
{
    discard(STYUiLogic_StopAcmp(), "always-ok");
    CMidiAccessor& accessor = CMidiAccessor::instance();
    if (accessor.isSequencerRunning() && accessor.impl())
        accessor.impl()->sequencer().stopPlayback();
}

} // namespace

void MainWindow::reapplyLiveChord()
{
    // The newly chosen section sounds in the chord the user holds.
    uint8_t root = 0, type = 0, bassRoot = 0, bassType = 127;
    (void)LiveChord_GetChord(&root, &type, &bassRoot, &bassType); // no null pointers
    (void)LiveChord_SetChord(root, type, bassRoot, bassType);     // always 0
    emit signalsChordRoot(root);
    emit signalsChordType(type);
}

Result MainWindow::changeStyleSection(int section)
{
    m_currentStyleSection = section;
    CMidiAccessor& accessor = CMidiAccessor::instance();
    // While the style plays, or in External mode, the style is never rebuilt
    // here: the next change after play stopped does it.
    if (m_seqMode.load() != kExternal && !accessor.isSequencerRunning() &&
        (m_auditionStyleOutdated || m_core->isStyleDirty())) {
        if (const Result r = prepareAuditionStyle(); r != kOk) {
            showPlayerError();
            return nest(r, 1);
        }
    }
    if (const Result r = setStyleSection(m_currentStyleSection); r != kOk) {
        showPlayerError();
        return nest(r, 2);
    }
    reapplyLiveChord();
    {
        const UiUpdateGuard guard(m_uiUpdateGuard);
        cmbSec->setCurrentIndex(section);
    }
    if (m_uiCtrl) {
        m_uiCtrl->refreshAfterSectionEdit(section);
        const UiUpdateGuard guard(m_uiUpdateGuard);
        cmbSecKeySig->setCurrentIndex(m_core->getSectionKey(static_cast<uint32_t>(section)));
    }
    return kOk;
}

void MainWindow::startStylePlay()
{
    if (!STYUiLogic_HasAuditionStyle() || m_seqMode.load() == kExternal)
        return;
    if (midiMngrIsPlaying()) {
        m_outputOwner = 3;
        (void)LF_Smf_Stop(); // always 0
    }
    if (m_outputOwner != 1) {
        if (prepareAuditionStyle() != kOk) {
            showPlayerError();
            return;
        }
        m_outputOwner = 1;
    }
    if (setStyleSection(m_currentStyleSection) != kOk) {
        showPlayerError();
        return;
    }
    reapplyLiveChord();
    const uint32_t tick = acmpWrapper().playStart();
    discard(CMidiAccessor::instance().startSequencer(tick), "always-ok");
    m_stylePlaying = 1;
    m_seqModeChanged = false;
}

Result MainWindow::prepareAuditionStyle(const std::vector<CSection*>* sections)
{
    std::vector<uint8_t>& image = STYUiLogic_AuditionStyle();
    image.clear();
    if (const Result r = m_core->buildAuditionStyle(sections, image); r != kOk) {
        image.clear(); // half an image is no audition style
        return nest(r, 1);
    }
    TavoH0AcmpWrapper& player = acmpWrapper();
    player.prepareLoad();
    player.reset();
    player.initialize();
    discard(CMidiAccessor::instance().resetToneGenerator(0), "no-output");
    if (player.loadStyle(image.data(), static_cast<uint32_t>(image.size()), 0, 1,
                         static_cast<uint8_t>(m_currentStyleSection)) != 0)
        return fail(2);
    m_auditionStyleOutdated = false;
    return kOk;
}

Result MainWindow::setStyleSection(int section)
{
    if (!STYUiLogic_HasAuditionStyle())
        return fail(3);
    if (section < 0 || section >= kSectionKinds)
        return fail(1);
    TavoH0AcmpWrapper& player = acmpWrapper();
    const auto kind = static_cast<uint32_t>(section);
    if (player.getSectionLength(kind) == 0)
        return fail(2);
    // Internal(Auto) plays the section once and moves on; the others loop.
    const uint32_t request = m_seqMode.load() == kInternalAuto ? 5u : 7u;
    player.reserveSection(request << 16 | uint32_t{TavoH0AcmpWrapper::codeOfKind(kind)} << 8 | 0x7Fu, 0);
    return kOk;
}

void MainWindow::stopStylePlay()
{
    if (m_sectionPlayInfo.isPlaying) {
        m_sectionPlayInfo.isPlaying = false;
        emit m_sectionPlayInfo.isPlayingChanged();
    }
    if (m_sectionPlayInfo.playSectionNo != -1) {
        m_sectionPlayInfo.playSectionNo = -1;
        emit m_sectionPlayInfo.playSectionNoChanged();
    }
    // Nothing comes next once the audition stopped.
    m_sectionPlayInfo.setNextSectionNo(-1);
    stopStyleSequencer();
    m_stylePlaying = 0;
    cmbSeqMode->setEnabled(true);
    hideChordPaletteAutomatically();
}

void MainWindow::resetStylePlay()
{
    stopStylePlay();
}

void MainWindow::OnPrepareAuditionForSectionPlay(const void* sections)
{
    if (!sections)
        return;
    const auto* list = static_cast<const std::vector<CSection*>*>(sections);
    if (list->empty()) {
        showPlayerError();
        return;
    }
    if (prepareAuditionStyle(list) != kOk) {
        showPlayerError();
        return;
    }
    startStylePlay();
    updateSectionButtons();
    const auto current = static_cast<uint8_t>(m_currentStyleSection);
    changeSectionButtonColor(current, current);
}

void MainWindow::OnStopSectionPlay()
{
    if (CMidiAccessor::instance().isSequencerRunning())
        stopStyleSequencer();
}

void MainWindow::currentIndexChangedCmbSeqMode(int)
{
    if (m_uiUpdateGuard)
        return; // the window fills or sets the box itself
    const int index = cmbSeqMode->currentIndex();
    if (index != m_seqMode.load())
        m_seqModeChanged = true;
    if (index < 0 || index > kExternal)
        return;
    setSeqMode(static_cast<uint8_t>(index));
    applySeqMode();
}

void MainWindow::setSeqMode(uint8_t mode)
{
    const std::lock_guard<std::recursive_mutex> lock(m_midiInLock);
    if (m_seqMode.load() == kExternal && mode != kExternal) {
        const bool fed = m_gmOnSeen.load() != 0; // before it the engine heard no channel message
        for (uint8_t channel = 0; channel < 16; ++channel) {
            for (uint8_t key = 0; key < 128; ++key) {
                if (m_midiInNoteTable.count(channel, key) == 0)
                    continue;
                const uint8_t off[3] = {static_cast<uint8_t>(0x80 | channel), key, 0};
                m_midiInNoteTable.update(off, sizeof off);
                if (fed)
                    (void)acmpWrapper().inputMidi(off, sizeof off); // always 0
            }
        }
    }
    m_seqMode = mode;
}

void MainWindow::applySeqMode()
{
    const uint8_t mode = m_seqMode.load();
    if (mode > kExternal)
        return;
    setBtnSecPlayAsSeqMode();
    if (m_seqModeChanged) {
        if (CMidiAccessor::instance().isSequencerRunning()) {
            stopStyleSequencer();
            m_stylePlaying = 0;
        }
        // A failure is not shown: the style stays outdated and the next
        // section change or start tries again.
        discard(prepareAuditionStyle(), "retried");
        m_seqModeChanged = false;
    }
    if (mode == kExternal) {
        if (STYUiLogic_HasAuditionStyle())
            m_styleStartTick = acmpWrapper().playStart(); // incoming MIDI drives it from here
        return;
    }
    if (STYUiLogic_HasAuditionStyle())
        acmpWrapper().playStop(static_cast<int32_t>(m_styleStartTick));
    toggledBtnSecPlay(false);
}

void MainWindow::currentIndexChangedCmbSec(int index)
{
    if (m_uiUpdateGuard)
        return;
    m_currentStyleSection = index;
    if (m_uiCtrl)
        updateSectionButtons();
    discard(changeStyleSection(m_currentStyleSection), "shown");
}

void MainWindow::onMidiInMessage(int port, const MidiEvent* event)
{
    // Every logical port mapped to a device hears its messages; the song
    // comes in on the first, and is fed once.
    if (!event || port != 0)
        return;
    const std::lock_guard<std::recursive_mutex> lock(m_midiInLock);
    if (m_seqMode.load() != kExternal)
        return;
    CMidiAccessor& accessor = CMidiAccessor::instance();
    int32_t yes = 0;
    if (accessor.isGmSystemOn(event, &yes) == kOk && yes)
        m_gmOnSeen = 1;
    yes = 0;
    if (accessor.isXgSystemOn(event, &yes) == kOk && yes)
        m_xgOnSeen = 1;
    int32_t grid = 0;
    if (accessor.getSectionControl(event, &grid) == kOk) {
        const int32_t section = secGridToKind(static_cast<uint8_t>(grid));
        // Widgets and messages belong to the GUI thread.
        if (section >= 0)
            QMetaObject::invokeMethod(
                this, [this, section] { discard(changeStyleSection(section), "shown"); }, Qt::QueuedConnection);
    }
    thread_local std::vector<uint8_t> bytes; // keeps its room between messages
    if (accessor.getMessageBytes(event, bytes) != kOk) {
        forwardMidiInMessage(event);
        return;
    }
    m_midiInNoteTable.update(bytes.data(), bytes.size());
    // Before the song's GM System On its channel messages stay out of the
    // player; system-exclusive messages always go in.
    const bool channelMessage = !event->isSysEx();
    const bool gmOn = m_gmOnSeen.load() != 0;
    if (gmOn || !channelMessage)
        (void)acmpWrapper().inputMidi(bytes.data(), static_cast<uint32_t>(bytes.size())); // the player's own count
    uint16_t mask = 0;
    if (gmOn && accessor.classifyMessage(event, &mask, 1) == kOk && (mask & 0x73))
        forwardMidiInMessage(event);
}

void MainWindow::forwardMidiInMessage(const MidiEvent* event)
{
    CMidiAccessor& accessor = CMidiAccessor::instance();
    int32_t stop = 0;
    if (!accessor.isStopMessage(event, &stop)) {
        int32_t xgOn = 0;
        discard(accessor.isXgSystemOn(event, &xgOn), "null-checked");
        // A song's XG System On resets the parts of the style's rhythm
        // channels; their drum modes go back right after it, once.
        if (!xgOn && m_xgOnSeen.exchange(0)) {
            // The instrument forgot every setting the chase remembers, and
            // the chase must not hold the repair back as a repeat either.
            discard(accessor.resetChase(), "always-ok");
            constexpr uint8_t kMaker = CEvntAccessor::kMakerManufacturerId;
            static const uint8_t kRepair[2][9] = {{0xF0, kMaker, 0x10, 0x4C, 0x08, 0x08, 0x07, 0x03, 0xF7},
                                                  {0xF0, kMaker, 0x10, 0x4C, 0x08, 0x09, 0x07, 0x02, 0xF7}};
            for (const auto& bytes : kRepair) {
                const MidiEvent repair(bytes, static_cast<int32_t>(sizeof bytes), 0);
                discard(accessor.sendMessage(&repair), "no-output");
            }
        }
    }
    discard(accessor.sendMessage(event), "no-output");
}

namespace {

struct SectionButton {
    int kind;
    QPushButton* Ui_MainWindow::*button;
};

// The coloured buttons, in the order they are coloured; Fill In BA has a
// button but no colour.
constexpr SectionButton kColouredButtons[] = {
    {0, &Ui_MainWindow::btnSecPlayMA},   {1, &Ui_MainWindow::btnSecPlayMB},   {2, &Ui_MainWindow::btnSecPlayMC},
    {3, &Ui_MainWindow::btnSecPlayMD},   {4, &Ui_MainWindow::btnSecPlayFAA},  {5, &Ui_MainWindow::btnSecPlayFBB},
    {6, &Ui_MainWindow::btnSecPlayFCC},  {7, &Ui_MainWindow::btnSecPlayFDD},  {8, &Ui_MainWindow::btnSecPlayIA},
    {9, &Ui_MainWindow::btnSecPlayIB},   {10, &Ui_MainWindow::btnSecPlayIC},  {12, &Ui_MainWindow::btnSecPlayEA},
    {13, &Ui_MainWindow::btnSecPlayEB},  {14, &Ui_MainWindow::btnSecPlayEC},
};
constexpr SectionButton kFillBA{17, &Ui_MainWindow::btnSecPlayFBA};

} // namespace

void MainWindow::changeSectionButtonColor(uint8_t playing, uint8_t next)
{
    resetSectionButtonColor();
    for (const SectionButton& b : kColouredButtons) {
        if (b.kind == playing)
            (this->*b.button)->setStyleSheet(QStringLiteral("background: cyan"));
        else if (b.kind == next)
            (this->*b.button)->setStyleSheet(QStringLiteral("background: yellow"));
    }
}

void MainWindow::resetSectionButtonColor()
{
    for (const SectionButton& b : kColouredButtons)
        (this->*b.button)->setStyleSheet(QStringLiteral("background-color: none"));
    (this->*kFillBA.button)->setStyleSheet(QStringLiteral("background-color: none"));
}

void MainWindow::updateSectionButtons()
{
    const UiUpdateGuard guard(m_uiUpdateGuard);
    auto check = [this](const SectionButton& b) {
        const QSignalBlocker blocker(this->*b.button);
        (this->*b.button)->setChecked(b.kind == m_currentStyleSection);
    };
    for (const SectionButton& b : kColouredButtons)
        check(b);
    check(kFillBA);
}

void MainWindow::sendStylePlayStartEvent()
{
    LF_Log_Event("style_play_start", {"Method", "Section", "LoopMode"},
                 {"MainWindow call slotSectionChange", LF_Log_SectionName(m_sectionPlayInfo.playSectionNo),
                  m_sectionPlayInfo.loopMode ? "ON" : "OFF"});
}

void MainWindow::sendStylePlayStopEvent()
{
    LF_Log_EventKeyValue("style_play_stop", "Method", "MainWindow call toggledBtnSecPlay");
}

void MainWindow::showPlayerError()
{
    QString text = QString::fromStdString(m_core->getErrorString());
    if (text.isEmpty())
        text = QStringLiteral("some error in player");
    showMessage(QMLDialog::kError, text);
}

} // namespace tess
