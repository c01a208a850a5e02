// The developers' commands: their menu actions, buttons and tables, the
// three section edits of their views, and the small window slots beside
// them. The shipped window has no developer dialogs, so every command that
// would open one does nothing there. GUI thread.
#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlEngine>
#include <QThread>

#include "app/DeveloperDialogs.h"
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "devui/dialogs/dlgConfigAll.h"
#include "devui/tables/mainUiCtrl.h"
#include "devui/timeline/scroolAreaMngr.h"
#include "editing/DocumentEdit.h"
#include "editing/SectionEditCommands.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"
#include "styleplayer/TavoH0AcmpWrapper.h"
#include "devui/ChordPalette.h"
#include "viewmodels/LiveChord.h"

namespace tess {

namespace {

// The process-wide QML-view flag: off uncovers the developer widgets.
bool g_qmlView = true;

// Kinds run from 0 to 19. The number sizes the copies the section dialog edits and bounds the
// current section on the way in and out.
constexpr int kSectionKinds = 20;

// Section-and-track option bits of a re-analysis after the dialog.
constexpr uint32_t kReanalyseAlways = 0x40;
// The three masks overlap in bit 0x02, so any difference sets it, and the others tell range from
// settings. With kReanalyseAlways, a changed range alone gives 0x72, changed settings alone 0x4A,
// both together 0x7A, and changed parts alone 0x42.
constexpr uint32_t kReanalyseRange = 0x32;
constexpr uint32_t kReanalyseSettings = 0x0A;
constexpr uint32_t kReanalyseParts = 0x02;

// Turns a section into one string so that two sections can be compared without naming each field.
// Only what writeXml writes takes part: a field it leaves out can change without being noticed by
// sectionDialogReanalysis.
std::string sectionXml(const CSecInfo& section)
{
    tXmlLines lines;
    discard(section.writeXml(0, lines), "compare"); // a failed writer leaves fewer lines: still a difference
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

// Key and time-signature fields only. A field missing from this list would not count as a setting:
// its change would show up as a part difference and set the smaller mask.
void copyOwnSettings(const CSecInfo& from, CSecInfo& to)
{
    to.keyRoot = from.keyRoot;
    to.keyMode = from.keyMode;
    to.keySigMode = from.keySigMode;
    to.keySigSmf = from.keySigSmf;
    to.keySigEst = from.keySigEst;
    to.keySigMan = from.keySigMan;
    to.tsNumerator = from.tsNumerator;
    to.tsDenominator = from.tsDenominator;
}

// Brings back the ctab of the main, low and high ranges and leaves the rest of each track alone.
// The loop ends at the shorter table, so tables of different lengths are not overrun.
void copyChannelTables(const CSecInfo& from, CSecInfo& to)
{
    for (size_t ch = 0; ch < from.trkInfo.size() && ch < to.trkInfo.size(); ++ch) {
        const tTrkAssign& f = from.trkInfo[ch].asgn;
        tTrkAssign& t = to.trkInfo[ch].asgn;
        t.prmMain.ctab = f.prmMain.ctab;
        t.prmLo.ctab = f.prmLo.ctab;
        t.prmHi.ctab = f.prmHi.ctab;
    }
}

} // namespace

// Works out which parts of the analysis must run again by comparing the dialog's copies with the
// document. The position in copies is the section kind. Differences add up over the kinds, so the
// mask can carry bits from a section other than the one re-analysed.
uint32_t sectionDialogReanalysis(const std::vector<CSecInfo>& copies, const CFabricateSec& list)
{
    uint32_t mask = kReanalyseAlways;
    const std::string none;
    for (size_t kind = 0; kind < copies.size(); ++kind) {
        // A kind the document does not have is skipped; otherwise its default-made copy would
        // count as a change.
        const CSecInfo* engine = list.findSecInfo(static_cast<uint32_t>(kind));
        if (!engine)
            continue;
        const CSecInfo& copy = copies[kind];
        // Each group of fields is compared on its own: the copy is brought
        // back one group at a time, and what still differs after that is
        // part, chord or note data.
        CSecInfo rest = copy;
        // With the engine's times put in, rest differs from the copy only if the times did. For a
        // copy moved from 0-1920 to 480-1920, this sets the range bits and nothing else.
        rest.timeS = engine->timeS;
        rest.timeE = engine->timeE;
        if (sectionXml(rest) != sectionXml(copy))
            mask |= kReanalyseRange;
        // Starts from rest, so the times already agree. What differs from rest is therefore a
        // setting, and what still differs from the engine afterwards is part data.
        CSecInfo settings = rest;
        copyOwnSettings(*engine, settings);
        copyChannelTables(*engine, settings);
        if (sectionXml(settings) != sectionXml(rest))
            mask |= kReanalyseSettings;
        if (sectionXml(settings) != sectionXml(*engine))
            mask |= kReanalyseParts;
    }
    return mask;
}

// The result is UTF-8, whatever the system's local encoding.
std::string qStringToStdString(const QString& text)
{
    return text.toStdString();
}

// Scales the size only; the position stays, but is raised to 0 where it was negative. The division
// drops the fraction: a width of 101 at 150 percent becomes 151. A null widget is ignored.
void scaleWidgetGeometry(QWidget* widget, int percent)
{
    if (!widget)
        return;
    const QRect g = widget->geometry();
    widget->setGeometry(std::max(g.left(), 0), std::max(g.top(), 0), g.width() * percent / 100,
                        g.height() * percent / 100);
}

// This list and the edit list below decide what setDeveloperDialogs adds and enables and what
// withdrawDeveloperActions disables, so an action entered here is covered by both.
QList<QAction*> MainWindow::developerFileActions() const
{
    return {actionOpenXmlProject,    actionSaveXmlProject,         actionOpenProject,
            actionSaveProject,       actionDebugExportSMF,         actionDebugExportSmfQnt,
            actionDebugExportAuditionSty, actionDebugReloadQML};
}

QList<QAction*> MainWindow::developerEditActions() const
{
    return {actionDevelopInfo, actionDebugDevelopInfoRhythmAna, actionDebugDevelopInfoSectionEstimation,
            actionDebugDevelopInfoLabelAnalysis, actionBulkDevelopInfo, actionBulkCompareLidwenExport};
}

// Takes ownership of the dialogs. The pointer is also the switch the commands below test: while it
// is null, they open no dialog. Handing in null returns before the menus are touched.
void MainWindow::setDeveloperDialogs(std::unique_ptr<DeveloperDialogs> dialogs)
{
    m_developer = std::move(dialogs);
    if (!m_developer)
        return;
    // The developer actions exist only with the developer interface.
    menuFile->addActions(developerFileActions());
    menuEdit->addActions(developerEditActions());
    for (QAction* entry : developerFileActions() + developerEditActions())
        entry->setEnabled(true);
    // Set here because withdrawDeveloperActions takes the shortcuts away.
    actionDebugReloadQML->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
}

void MainWindow::withdrawDeveloperActions()
{
    // Removed from the menus by the page set-up; without a shortcut they
    // cannot be reached from the keyboard either.
    for (QAction* entry : developerFileActions() + developerEditActions()) {
        entry->setShortcut(QKeySequence());
        entry->setEnabled(false);
    }
}

// The developer views must exist before this is called, since their time line is taken from them
// at once. Most signals run from the views to the window; signalsChangeIndicate_SecCandi runs the
// other way, to let the window mark a candidate row.
void MainWindow::connectDeveloperViewCommands()
{
    mainUiCtrl* views = m_uiCtrl.get();
    connect(views, &mainUiCtrl::signalDoubleClicked_TblSec, this, &MainWindow::onDoubleClicked_TblSec);
    connect(views, &mainUiCtrl::signalDoubleClicked_TblTrk, this, &MainWindow::onDoubleClicked_TblTrk);
    connect(views, &mainUiCtrl::signalItemChanged_TblTrk, this, &MainWindow::onItemChanged_TblTrk);
    connect(views, &mainUiCtrl::signalsButtonClicked_SecCandi, this, &MainWindow::onButtonClicked_SecCandi);
    connect(this, &MainWindow::signalsChangeIndicate_SecCandi, views, &mainUiCtrl::onChangeIndicate_SecCandi);
    scroolAreaMngr* timeLine = &views->timeLine();
    connect(timeLine, &scroolAreaMngr::signalsChangeArea, this, &MainWindow::onChangeArea);
    connect(timeLine, &scroolAreaMngr::signalUpdateMessage, this, &MainWindow::updateMessage);
    // Their results are shown by the commands themselves.
    connect(timeLine, &scroolAreaMngr::signalsUpdateSection, this, [this](int kind, ulng start, ulng end) {
        discard(updateSection(kind, static_cast<int>(start), static_cast<int>(end)), "shown");
    });
    connect(timeLine, &scroolAreaMngr::signalsSwapSection, this,
            [this](int a, int b) { discard(swapSection(a, b), "shown"); });
    connect(timeLine, &scroolAreaMngr::signalsSwapPartAssign, this,
            [this](int kind, int a, int b) { discard(swapPartAssign(kind, a, b), "shown"); });
}

// --- Section edits of the developer views: each is one undo step. ---

Result MainWindow::recordDeveloperEdit(int sectionKind, const std::function<EditOutcome()>& edit)
{
    // The request carries two callbacks: the change itself, and a maker of the undo command that
    // takes the packed states from before and after it. The section kind goes into the command.
    EditRequest request;
    request.change = edit;
    request.record = [this, sectionKind](EditRequest::Packed before, EditRequest::Packed after) {
        return new UpdateSectionAreaCommand(sectionKind, std::move(before), std::move(after), &m_sectionEditor);
    };
    switch (performEdit(*m_undoStack, *m_core, std::move(request))) {
    // Only a recorded change makes the built audition style outdated; an unchanged document can go
    // on using it.
    case EditResult::Recorded:
        m_auditionStyleOutdated = true;
        return kOk;
    case EditResult::Unchanged:
        return kOk;
    case EditResult::TakenBack:
    case EditResult::NotStarted:
        break;
    }
    // Both remaining outcomes end in the same code. The overload below keeps the engine's own code
    // where there is one.
    return fail(9);
}

// Lets an edit report a Result instead of an outcome. A failure becomes EditOutcome::failed with
// the given text, while the code itself is carried out of the lambda by reference.
Result MainWindow::recordDeveloperEdit(int sectionKind, const std::function<Result()>& edit, const QString& failure)
{
    Result code = kOk;
    const Result r = recordDeveloperEdit(sectionKind, [&] {
        code = edit();
        return failed(code) ? EditOutcome::failed(failure) : EditOutcome::done();
    });
    // The edit's own code comes first. If the edit did not start, code is still kOk and the 9 from
    // the first overload is returned instead.
    return failed(code) ? code : r;
}

// Shows an edit in the developer views; without them it does nothing.
void MainWindow::refreshAfterDeveloperEdit(int section)
{
    if (!developerViews())
        return;
    // The same section is given as playing and as next, so no other button is marked as coming
    // next.
    const auto current = static_cast<uint8_t>(m_currentStyleSection);
    changeSectionButtonColor(current, current);
    developerViews()->updateInfoLabels();
    // The tables and the key selector show one section at a time, so an edit of another one leaves
    // them alone.
    if (section == cmbSec->currentIndex()) {
        developerViews()->refreshAfterSectionEdit(m_currentStyleSection);
        updateSecKeySig();
    }
}

Result MainWindow::swapPartAssign(int sec, int trk1, int trk2)
{
    // The swap runs as one undo step. Its error text names the section and both tracks, and the
    // returned code is nested under 3.
    uint8_t reason = 0;
    const Result r = recordDeveloperEdit(
        sec,
        [&] {
            return m_core->swapParts(static_cast<uint32_t>(sec), static_cast<uint8_t>(trk1),
                                     static_cast<uint8_t>(trk2), reason);
        },
        QStringLiteral("error in swapPartAssign( sec=%1, trk1=%2, trk2=%3 )").arg(sec).arg(trk1).arg(trk2));
    if (failed(r))
        return nest(r, 3);
    // The combo moves last: refreshAfterDeveloperEdit compares the section with the index still
    // shown, so a section not on view gets only its colours and labels refreshed.
    if (developerViews()) {
        updateSectionButtons();
        refreshAfterDeveloperEdit(sec);
        setDeveloperSectionCombo(sec);
    }
    return kOk;
}

Result MainWindow::swapSection(int sec1, int sec2)
{
    // The undo step is filed under the first section, which is also the one the combo ends on.
    uint8_t reason = 0;
    const Result r = recordDeveloperEdit(
        sec1,
        [&] { return m_core->swapSections(static_cast<uint32_t>(sec1), static_cast<uint32_t>(sec2), reason); },
        QStringLiteral("error in swap section process"));
    if (failed(r))
        return nest(r, 1);
    if (developerViews()) {
        updateSectionButtons();
        refreshAfterDeveloperEdit(sec1);
        setDeveloperSectionCombo(sec1);
    }
    return kOk;
}

Result MainWindow::updateSection(int sec, int timeS, int timeE)
{
    // A refused range may have moved the section before the refusal: the
    // whole document goes back.
    const Result r = recordDeveloperEdit(
        sec,
        [&] {
            // The times become unsigned here, so callers must pass values that are not negative.
            return m_core->updateSection(static_cast<uint32_t>(sec), static_cast<uint32_t>(timeS),
                                         static_cast<uint32_t>(timeE));
        },
        QStringLiteral("error in update section process"));
    if (failed(r))
        return nest(r, 1);
    // Tested before the combo is moved below. The key selector belongs to the window itself and is
    // updated even without developer views.
    if (sec == cmbSec->currentIndex()) {
        if (developerViews())
            developerViews()->refreshAfterSectionEdit(m_currentStyleSection);
        updateSecKeySig();
    }
    setDeveloperSectionCombo(sec);
    if (developerViews())
        developerViews()->updateInfoLabels();
    return kOk;
}

// Signals are blocked so that moving the box does not run currentIndexChangedCmbSec, which would
// also change the section being auditioned.
void MainWindow::setDeveloperSectionCombo(int section)
{
    const QSignalBlocker blocker(cmbSec);
    cmbSec->setCurrentIndex(section);
}

// --- Small window slots. ---

std::array<uint8_t, 4> MainWindow::readLiveChord() const
{
    // Nothing detected yet reads as C major without a bass.
    std::array<uint8_t, 4> chord{0, 0, 0, 127};
    (void)LiveChord_GetChord(&chord[0], &chord[1], &chord[2], &chord[3]); // fails only for null pointers
    // The order is root, type, bass root, bass type. onDoubleClicked_TblSec announces the first
    // two again after its dialog.
    return chord;
}

void MainWindow::updateSecKeySig()
{
    // The old value is put back instead of 0, so a call made inside another guarded update does
    // not end that guard early.
    const uint8_t saved = m_uiUpdateGuard;
    m_uiUpdateGuard = 1;
    {
        // The guard stops slots that test it; the blocker keeps the box from signalling at all.
        const QSignalBlocker blocker(cmbSecKeySig);
        cmbSecKeySig->setCurrentIndex(m_core->getSectionKey(static_cast<uint32_t>(m_currentStyleSection)));
    }
    m_uiUpdateGuard = saved;
}

void MainWindow::toggleQML()
{
    // The flag turns before the geometry is fitted, so a reader of qmlViewShown() during the fit
    // gets the new state.
    g_qmlView = !g_qmlView;
    fitQuickWidgetGeometry();
}

bool MainWindow::qmlViewShown()
{
    return g_qmlView;
}

void MainWindow::uiStatusChanged(int uiStatus)
{
    // No preferences while a modal page view is up.
    menuSetting->menuAction()->setEnabled(uiStatus == 0);
    // Only status 1 raises the busy guard. A status of 2 would keep the preferences disabled but
    // leave the guard down.
    applyBusyGuard(uiStatus == 1);
}

// --- Developer menu actions. ---

void MainWindow::debugExport(const QString& caption, const QString& filter)
{
    if (!m_developer)
        return;
    const QString path = m_developer->saveFileName(caption, startFolder(), filter);
    // An empty name ends the command with a message, before the engine is asked to write.
    if (path.isEmpty()) {
        showMessage(QMLDialog::kError, QStringLiteral("file not found!"));
        return;
    }
    if (failed(m_core->debugExport(path.toStdU16String()))) {
        showMessage(QMLDialog::kError, QString::fromStdString(m_core->getErrorString()));
        return;
    }
    // Reached only after a successful export, so a failed one leaves the stored folder as it was.
    OrvathSettings settings;
    (void)settings.setString(QStringLiteral("file_path"), QFileInfo(path).absolutePath()); // a lost folder costs nothing
}

void MainWindow::onActionDebugExportAuditionSty()
{
    // Only the caption and the filter differ from the SMF export; the engine is given nothing but
    // the path.
    debugExport(QStringLiteral("Export Audition Style File for debug"), QStringLiteral("SMF (*.sty);;All Files (*)"));
}

void MainWindow::onActionDebugExportSMF()
{
    debugExport(QStringLiteral("Export SMF for debug"), QStringLiteral("SMF (*.mid);;All Files (*)"));
}

void MainWindow::onActionDebugExportSmfQnt()
{
    onActionDebugExportSMF();
}

// Loads page code from a path in the settings file: only with the
// developer interface, never in the shipped window.
void MainWindow::onActionDebugReloadQML()
{
    if (!m_developer)
        return;
    // Stays empty if the setting cannot be read. The block ends the settings object before the
    // page is loaded again.
    QString path;
    {
        OrvathSettings settings;
        (void)settings.getString(QStringLiteral("dbg_qml_file_path"), &path);
    }
    qDebug() << "dbg_qml_file_path" << path;
    // Without this the engine could reuse components compiled from the earlier page code, and
    // edits on disk would not show.
    quickWidget->engine()->clearComponentCache();
    initQmlView(QUrl::fromLocalFile(path));
}

void MainWindow::onActionDevelopInfo()
{
    if (m_developer)
        m_developer->info({});
}

void MainWindow::onActionDevelopInfoRhythmAna()
{
    onActionDevelopInfo();
}

void MainWindow::onActionDevelopInfoSectionEstimation()
{
    onActionDevelopInfo();
}

void MainWindow::onActionDevelopInfoLabelAnalysis()
{
    onActionDevelopInfo();
}

void MainWindow::onActionBulkDevelopInfo()
{
    if (m_developer)
        m_developer->bulkDevelopInfo(startFolder(), m_core->getStyleEnvPrm());
}

void MainWindow::onActionBulkCompareLidwenExport()
{
    if (m_developer)
        m_developer->bulkCompareLidwenExport(startFolder());
}

// --- Developer buttons and tables. ---

void MainWindow::releasedBtnCfgSys()
{
    if (!m_developer)
        return;
    // A reference to the live configuration. The dialog works on the byte copy, so turning it down
    // leaves the engine untouched.
    tOrvathOptions& options = m_core->engine.config;
    tOrvathOptions::Bytes bytes = options.toBytes();
    if (!m_developer->configSys(bytes))
        return;
    options.fromBytes(bytes);
    // Bytes 7 to 10 are also shown by widgets and must be copied to them here. A change in the
    // order toBytes writes would have to be followed in these indexes.
    chkVariableMeter->setChecked(bytes[7] != 0);
    btnAutoScroll->setChecked(bytes[8] != 0);
    if (developerViews())
        developerViews()->setAreaSnap(bytes[9] != 0, bytes[10] != 0);
}

void MainWindow::releasedBtnChConv()
{
    if (!m_developer)
        return;
    // The dialog edits a copy, and the table is assigned only inside the recorded edit. Assigning
    // it earlier would put the new table into the undo step's starting state.
    chConv copy = m_core->getMixer()->getChConv();
    if (!m_developer->chConv(copy))
        return;
    discard(recordDeveloperEdit(m_currentStyleSection,
                                [&] {
                                    m_core->getMixer()->getChConv() = copy;
                                    return EditOutcome::done();
                                }),
            "shown");
}

void MainWindow::releasedBtnMixer()
{
    // The comparison is exact: Shift alone opens the developer mixer, while Shift with Control
    // opens the detail-edit window.
    if (m_developer && QGuiApplication::keyboardModifiers() == Qt::ShiftModifier) {
        // The dialog edits the style mixer live (the style keeps playing with
        // it); OK records the whole of it as one step, Cancel puts it back.
        bool accepted = false;
        // The dialog runs inside the edit, so the state from before its live changes is the one
        // that undo and Cancel return to.
        discard(recordDeveloperEdit(m_currentStyleSection,
                                    [&] {
                                        mixerMngr& mixer = m_core->syncStyleMixer();
                                        // Asked once, when the dialog opens. If the style is not
                                        // playing, edits stays an empty function and no live
                                        // values are sent.
                                        const bool playing = CMidiAccessor::instance().isSequencerRunning() != 0;
                                        DeveloperDialogs::MixerEdit edits;
                                        if (playing)
                                            edits = [this](char part, char kind, char v1, char v2, char v3) {
                                                slotEditFromStyleMixerToStylePlay(part, kind, v1, v2, v3);
                                            };
                                        accepted = m_developer->styleMixer(mixer, edits);
                                        return accepted ? EditOutcome::done() : EditOutcome::cancelled();
                                    }),
                "cancelled");
        // Also true when the edit did not start and the dialog was not shown.
        if (!accepted) {
            // The player heard the live values: it gets the restored ones.
            if (CMidiAccessor::instance().isSequencerRunning())
                resendStyleMixer();
            // Done whether or not the style plays, so the player does not rely on channel set-up
            // from the cancelled values.
            acmpWrapper().invalidateChannelSetup();
        }
    } else {
        slotOpenDetailEditWindow();
    }
    // Set on every path, a cancelled one included. changeStyleSection then rebuilds the style at
    // the next section change outside External mode while nothing plays.
    m_auditionStyleOutdated = true;
}

// Stops the style first, then the song, and returns true only if both are silent. On false the
// caller must not go on, as a player may still be reading the document.
bool MainWindow::waitForSequencersToStop()
{
    // Each sequencer normally stops within a tick; a stuck one ends the wait
    // after two seconds and the caller gives up.
    const auto waitFor = [](auto running) {
        // The wait sleeps in steps of 1 ms without running the event loop, so the window does not
        // respond meanwhile. Each sequencer has its own time limit.
        QElapsedTimer waited;
        waited.start();
        while (running() && waited.elapsed() < kStopWaitMs)
            QThread::msleep(1);
        // Asked once more after the loop, so a sequencer that stopped just as the time ran out
        // counts as stopped.
        return !running();
    };
    if (CMidiAccessor::instance().isSequencerRunning()) {
        toggledBtnSecPlay(false);
        if (!waitFor([] { return CMidiAccessor::instance().isSequencerRunning() != 0; }))
            return false;
    }
    if (midiMngrIsPlaying()) {
        // Any owner other than 1 makes startStylePlay build the audition style again before it
        // plays.
        m_outputOwner = 3;
        (void)LF_Smf_Stop(); // always 0
        if (!waitFor([] { return midiMngrIsPlaying(); }))
            return false;
    }
    return true;
}

void MainWindow::onDoubleClicked_TblSec(int row, int column)
{
    Q_UNUSED(column);
    // The current section is later used as an index into the copies, so it is checked before
    // anything is stopped or hidden.
    if (!m_developer || m_currentStyleSection < 0 || m_currentStyleSection >= kSectionKinds)
        return;
    // 1. Copies of the twenty sections by kind.
    CFabricateSec& list = m_core->getAnadInfo()->fabriSec;
    // A kind the document lacks keeps a default-made copy, so that the position in the vector
    // remains the kind.
    std::vector<CSecInfo> copies(kSectionKinds);
    for (int kind = 0; kind < kSectionKinds; ++kind) {
        if (const CSecInfo* found = list.findSecInfo(static_cast<uint32_t>(kind)))
            copies[static_cast<size_t>(kind)] = *found;
        // Gives each copy sixteen tracks, found or not, to match the channel range 0 to 15 in the
        // request.
        copies[static_cast<size_t>(kind)].trkInfo.resize(16);
    }
    // 2. Both players stopped, or no dialog.
    if (!waitForSequencersToStop()) {
        qWarning("a sequencer did not stop: the section dialog stays closed");
        return;
    }
    // 3.-4. The dialog over the copies, with the live chord; it moves the
    // current section slot itself.
    const int opened = m_currentStyleSection;
    // The request points at local copies and at members, so it is valid only until sectionTrack
    // returns.
    SectionTrackRequest request;
    request.sections = &copies;
    request.options = &m_core->engine.config;
    request.currentSection = &m_currentStyleSection;
    // The row serves as the channel. Rows outside the table are drawn to the nearest end: -1
    // becomes 0 and 20 becomes 15.
    request.channel = static_cast<uint8_t>(std::clamp(row, 0, 15));
    request.sequenceMode = m_seqMode;
    const bool paletteShown = m_chordPalette && m_chordPalette->isVisible();
    if (m_chordPalette)
        m_chordPalette->hide();
    request.chord = readLiveChord();
    request.prepareAudition = [this](const void* sections) { OnPrepareAuditionForSectionPlay(sections); };
    request.stopAudition = [this] { OnStopSectionPlay(); };
    const bool accepted = m_developer->sectionTrack(request);
    // The dialog writes the section directly through the pointer, so a value outside 0 to 19 is
    // replaced by the one it opened with.
    if (m_currentStyleSection < 0 || m_currentStyleSection >= kSectionKinds)
        m_currentStyleSection = opened;
    if (accepted) {
        // 5. Every copy back as one undo step, then the section re-analysed;
        // a failed analysis takes the copies back too.
        const uint32_t mask = sectionDialogReanalysis(copies, list);
        // The mask had to be worked out before the copies are written: afterwards they would equal
        // the document, and only 0x40 would be left.
        const int section = m_currentStyleSection;
        const Result r = recordDeveloperEdit(
            section,
            [&]() -> Result {
                for (int kind = 0; kind < kSectionKinds; ++kind) {
                    // A kind is not a position in the list, so the position is looked up. A
                    // negative one means the document has no such section, and its copy is
                    // dropped.
                    const int32_t index = list.findSecIndex(static_cast<uint32_t>(kind));
                    if (index >= 0)
                        discard(m_core->setSectionInfo(index, copies[static_cast<size_t>(kind)]), "always");
                }
                // Only the section the dialog ended on is analysed again, although every changed
                // copy was written.
                return m_core->reanalyzeSection(static_cast<uint32_t>(section), mask);
            },
            QStringLiteral("error in update section process"));
        // The window shows the section the dialog ended on.
        setDeveloperSectionCombo(section);
        // The full refresh follows success only.
        if (!failed(r) && developerViews())
            developerViews()->refreshAll(false);
    } else {
        // 6. A cancelled dialog leaves the section where it was.
        m_currentStyleSection = opened;
    }
    // 7. The palette, the chord again, the labels and the key selector.
    if (paletteShown)
        m_chordPalette->show();
    // Sends the chord read before the dialog, so the displays return to it whatever was played
    // inside.
    emit signalsChordRoot(request.chord[0]);
    emit signalsChordType(request.chord[1]);
    if (developerViews())
        developerViews()->updateInfoLabels();
    updateSecKeySig();
}

void MainWindow::onDoubleClicked_MixerForSmf(int row, int column)
{
    // Reached from the shipped detail-edit window's table: without the
    // developer interface it opens nothing.
    if (!m_developer || column < 0 || column > 14 || column == 11)
        return;
    // Columns 0 to 2 become kinds 8 to 10, columns 3 to 10 become 0 to 7, and 12 to 14 keep their
    // number; column 11 was turned away above. A click in column 4 thus opens kind 1, and one in
    // column 1 opens kind 9.
    int kind = column - 3;
    if (column <= 2)
        kind = column + 8;
    else if (column >= 12)
        kind = column;
    // onDoubleClicked_TblSec takes its section from this member, so the member is lent for the
    // call. It is put back even if the dialog was accepted or moved to another section.
    const int previous = m_currentStyleSection;
    m_currentStyleSection = kind;
    // Table row 1 is channel 0. Row 0 gives -1, which the called method raises to channel 0.
    onDoubleClicked_TblSec(row - 1, 0);
    m_currentStyleSection = previous;
}

void MainWindow::onDoubleClicked_TblTrk(int row, int column)
{
    Q_UNUSED(column);
    if (!m_developer)
        return;
    std::array<tTrkCfgPrm, 16> records{};
    // Limited to the sixteen records handed to the dialog. Records beyond the real tracks stay
    // zero and are not written back.
    const int tracks = std::min(m_core->getTrackCount(), 16);
    for (int t = 0; t < tracks; ++t) {
        TrackTableRow r;
        m_core->getTrackRow(t, r);
        tTrkCfgPrm& p = records[static_cast<size_t>(t)];
        p.atri = r.atri;
        p.qntEnable = r.qntEnable;
        p.qntLen = static_cast<int32_t>(r.qntLen);
        p.qntSlitRatio = r.qntSlitRatio;
        p.qntOffsetRatio = r.qntOffsetRatio;
    }
    // The dialog edits the records only; until it is accepted, the document has not changed.
    if (!m_developer->configTrk(records.data(), row))
        return;
    discard(recordDeveloperEdit(
                m_currentStyleSection,
                [&]() -> Result {
                    // The first setter that returns a code other than zero ends the loop. Tracks
                    // set before it are part of the same edit, so they are taken back with it.
                    for (int t = 0; t < tracks; ++t) {
                        const tTrkCfgPrm& p = records[static_cast<size_t>(t)];
                        if (const Result e = m_core->setTrackAtri(t, p.atri))
                            return e;
                        if (const Result e = m_core->setTrackQntEnable(t, p.qntEnable))
                            return e;
                        // Narrowed to eight bits here, so a length above 255 would lose its upper
                        // part.
                        if (const Result e = m_core->setTrackQntLen(t, static_cast<uint8_t>(p.qntLen)))
                            return e;
                        if (const Result e = m_core->setTrackQntOffsetRatio(t, p.qntOffsetRatio))
                            return e;
                        if (const Result e = m_core->setTrackQntSlitRatio(t, p.qntSlitRatio))
                            return e;
                    }
                    return kOk;
                },
                QStringLiteral("error in track setting process")),
            "shown");
    // Runs after a failure too, so the table shows the document and not the values entered.
    if (developerViews())
        developerViews()->updateTrackTable();
}

void MainWindow::onItemChanged_TblTrk(int row, int column, bool state)
{
    // Column 0 is the assign mark and column 1 the melody mark; changes in other columns are
    // ignored.
    if (row < 0 || (column != 0 && column != 1))
        return;
    // The melody and assign marks exclude each other; Control with the
    // assign mark clears the melody mark.
    const bool clearsOther = column == 0 ? m_controlHeld : state;
    // Both marks change in one undo step. Setting melody on row 5 calls setTrackMelody(5, true),
    // then setTrackEnabled(5, false); clearing it makes only the first call and leaves the assign
    // mark alone.
    discard(recordDeveloperEdit(
                m_currentStyleSection,
                [&]() -> Result {
                    if (column == 0) {
                        if (const Result e = m_core->setTrackEnabled(row, state))
                            return e;
                        return clearsOther ? m_core->setTrackMelody(row, false) : kOk;
                    }
                    if (const Result e = m_core->setTrackMelody(row, state))
                        return e;
                    return clearsOther ? m_core->setTrackEnabled(row, false) : kOk;
                },
                QStringLiteral("error in track setting process")),
            "shown");
    // A taken-back mark is shown as the document has it.
    if (developerViews())
        developerViews()->updateTrackTable();
}

void MainWindow::onButtonClicked_SecCandi(uint32_t begin, uint32_t end, int proc, int row)
{
    // Only proc 0 is handled; other values end here, before any player is stopped.
    if (proc != 0)
        return;
    if (CMidiAccessor::instance().isSequencerRunning())
        toggledBtnSecPlay(false);
    m_outputOwner = 3;
    // The two ends may come in either order.
    const int lower = static_cast<int>(std::min(begin, end));
    const int upper = static_cast<int>(std::max(begin, end));
    const bool range = developerViews() && begin != end;
    // A click while the song plays only stops it: the row's mark is cleared and no new play
    // begins.
    if (midiMngrIsPlaying()) {
        (void)LF_Smf_Stop(); // always 0
        if (range)
            emit signalOnPlay(0, lower, upper);
        emit signalsChangeIndicate_SecCandi(row, 4, false);
        return;
    }
    // An empty range, with begin equal to end, starts nothing, but the row is still marked below.
    if (range) {
        emit signalOnPlay(1, lower, upper);
        developerViews()->setSelectArea(lower, upper);
    }
    emit signalsChangeIndicate_SecCandi(-1, 3, false);
    emit signalsChangeIndicate_SecCandi(row, 4, true);
    emit signalsChangeIndicate_SecCandi(row, 3, true);
}

void MainWindow::onChangeArea(int begin, int end)
{
    if (!developerViews())
        return;
    // Sorted and kept from going below 0: a drag from 480 to -20 gives 0 and 480.
    const int lower = std::max(std::min(begin, end), 0);
    const int upper = std::max(std::max(begin, end), 0);
    developerViews()->refreshAll(false);
    // Follows the full refresh, so the new selection stands whatever the refresh did to the old
    // one.
    developerViews()->setSelectArea(lower, upper);
    // These keep the ends as they were given, unsorted and not limited.
    m_playBegin = begin;
    m_playEnd = end;
    // A click without a drag has equal ends and sets a play position; a real range sets the play
    // area.
    if (begin == end)
        (void)LF_Smf_SetPlayPosition(static_cast<uint32_t>(lower)); // always 0
    else
        (void)LF_Smf_SetPlayArea(static_cast<uint32_t>(lower), static_cast<uint32_t>(upper)); // always 0
}

// The window has no status bar: the text is dropped.
void MainWindow::updateMessage(QString text)
{
    Q_UNUSED(text);
}

} // namespace tess
