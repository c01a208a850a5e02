#pragma once
// The program's one top-level window: the Widgets menu bar (and the hidden
// developer widgets) over the page "qrc:/qml/main_2.qml" in a Qt Quick view.
// Its constructor is the start-up, its destructor the shut-down. The
// window's work is split by concern over MainWindow*.cpp files; the command
// layer adds its own files.
#include <QActionGroup>
#include <QDateTime>
#include <QMimeData>
#include <QModelIndex>
#include <QMainWindow>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <QUndoStack>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/AppPreference.h"
#include "app/DeveloperDialogs.h"
#include "app/MainWindowViews.h"
#include "app/WindowGeometry.h"
#include "app/ShortCutReceiver.h"
#include "app/ui/Ui_MainWindow.h"
#include "devices/midi/ActiveNoteTable.h"
#include "editing/SectionEditor.h"
#include "editing/modelModeEditor.h"
#include "devui/dialogs/dlgConfigAll.h"
#include "devui/tables/mainUiCtrl.h"
#include "model/ResultCode.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/MarkerViewModel.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PianoRollViewModel.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/PlayerHost.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ProgressInfo.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionPlayInfo.h"
#include "viewmodels/SectionViewModel.h"
#include "viewmodels/StyleBeatEditorViewModel.h"
#include "viewmodels/UpdateNotificationDialogModel.h"
#include "viewmodels/SelectSectionDialog.h"
#include "document/CVariConvert.h"
#include "services/LatestVersionGetter.h"

class QQmlContext;
class QCloseEvent;

namespace tess {

class ChordPalette;
class ChordPaletteWindow;
namespace DetailEdit {
class DetailEditWindow;
class DetailParameterWindow;
class ReanalyzeSettingWindow;
} // namespace DetailEdit
class MidiDeviceWindow;
class MidiDeviceConnectionDialog;
class MidiEvent;
class FileTransferWindow;
class VelbrookCore;
class CSection;
class KvClickedLabel;

void initTrkCfgPrmTable(tTrkCfgPrm* table); // 16 records
// A text as the UTF-8 bytes the core and the dialog bridge take.
std::string qStringToStdString(const QString& text);
// Scales a widget's size by percent (truncated), its corner kept on screen.
void scaleWidgetGeometry(QWidget* widget, int percent);

class MainWindow : public QMainWindow,
                   public Ui_MainWindow,
                   public ScreenArrangement::Notification,
                   public PlayerHost {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // The one window; null outside its lifetime. Plain callbacks and engine
    // hooks do nothing while it is null.
    static MainWindow* instance();

    // Live chord and chord palette (MainWindow_livechord.cpp).
    void initLiveChord();
    void initChordPaletteWindow(QQmlContext* context);
    void keepChordPaletteOverWindow();
    ChordPaletteWindow* chordPaletteWindow() const { return m_chordPaletteWindow.get(); }
    ChordPalette* widgetsChordPalette() const { return m_chordPalette; }

    // Start-up pieces, in the order the constructor runs them.
    void initUserId();
    void initQmlView(const QUrl& url);
    void initDetailEditWindows();
    void initDeviceWindow(QObject* rootObject, QObject* rootItem);
    void initWidgetsUi();
    void hideDeveloperWidgets();
    void initModelMode();

    static QObject* findQmlObject(QObject* item, const QString& name);

    // Geometry.
    void fitAllWindowToPrimaryDisplay(const QRect& rect);
    void loadWindowGeometry();
    void fitMainWindowGeometryToDescTop();
    bool refitFrameOntoDesktop();
    void fitQuickWidgetGeometry();
    void updateMainGeometry(const QRect& rect) { m_desktop = rect; }
    void calcMaxWindowSize();
    void updateWindowSizeLimits();
    void saveWindowPosition(int x, int y);

    // Small operations the commands use.
    void showAnalysisProgress(int kind);
    void hideAnalysisProgress();
    void setPlayPositionToViews(uint32_t tick);
    bool checkPathLength(const QString& path);

    // The open road (kind 0 one file: menu, recent file, desktop, command
    // line; 1 a list dropped on the page; 2 the end of a re-analysis).
    bool processOpenFiles(int kind, const QList<QUrl>& urls);
    bool openFileList(const QList<QUrl>& urls);
    uint32_t openSmf(const QString& path);
    uint32_t openXmlZlibPrj(const QString& path);
    uint32_t openXmlPrj(const QString& path);
    uint32_t openOldPrj(const QString& path);
    void resetAfterLoad();
    void onChordChanged();
    void refreshForDocument(const QString& fileName, unsigned songLength);
    void finishOpen(int kind, bool opened);
    void showFileNames(const QStringList& paths);
    void addRecentFile(const QString& path);
    const QStringList& recentFiles() const { return m_recentFiles; }
    // The engine's progress (step of total) on the page, with the event loop
    // run once without user input.
    void reportEngineProgress(int32_t step, int32_t total);
    // True while the engine's progress report runs the event loop, that is,
    // in the middle of an analysis or another long engine change.
    static bool isInsideEngineWork();

    // The standard open dialog (title, start folder, filter); tests put a
    // chooser of their own in its place.
    using FileChooser = std::function<QString(const QString& title, const QString& folder, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // The analysis of an opened song (options); tests put one of their own
    // in its place to see the options or make it fail.
    using SongAnalyzer = std::function<Result(uint32_t options)>;
    void setSongAnalyzer(SongAnalyzer analyzer) { m_songAnalyzer = std::move(analyzer); }

    // The accepted paths of the last open request; the progress scale of
    // the request (curProgress = step + total x index, max = total x count).
    QStringList openedFiles;
    int32_t progressFileCount = 1;
    int32_t progressFileIndex = 0;

    // Channel and part enables of the developer controls and the sequencer;
    // uiUpdateGuard holds `guard` while the control changes, then clears.
    void setMuteRadio(int channel, bool on, bool guard);
    void setMuteRadio(bool on, bool guard); // all sixteen
    void setPartEnableButton(int part, bool on, bool guard);

    // Any thread: MIDI input of a logical port, for the command layer.
    void onMidiInMessage(int port, const MidiEvent* event);

    // ScreenArrangement::Notification
    void uiStatusChanged(int uiStatus) override;
    // The one guard: true while a command runs or a question waits (each
    // holds the page's busy status 1; the modal views' 2 and 3 are not
    // commands); no other command, open or drop starts.
    bool busy() const { return m_screenArrangement.uiStatus() == 1; }

    // PlayerHost: the enable flags live in the window.
    PlayerEnableState& enableState() override { return m_enableState; }
    void resetStylePlay() override;
    void slotEditFromStyleMixerToStylePlay(char part, char kind, char value1, char value2, char value3) override;
    void setPartEnableButton(int part, bool on) override;

    // Read-outs for the tests and the command layer.
    QUndoStack* undoStack() { return m_undoStack; }
    ScreenArrangement* screenArrangement() { return &m_screenArrangement; }
    SectionPlayInfo* sectionPlayInfo() { return &m_sectionPlayInfo; }
    ProgressInfo* progressInfo() { return &m_progressInfo; }
    AppPreference* appPreference() { return &m_appPreference; }
    MarkerViewModel* markerViewModel() { return &m_markerViewModel; }
    const QStringList& publishedContextProperties() const { return m_published; }
    const QStringList& pendingOpenFiles() const { return m_filesToOpen; }
    // Paths the desktop or the command line hands over; the timer opens them.
    void addFilesToOpen(const QStringList& paths) { m_filesToOpen += paths; }
    QDateTime fileOpenDeadline() const { return m_fileOpenDeadline; }
    QRect desktopRect() const { return m_desktop; }
    bool channelEnabled(int channel) const { return m_enableState.sequenceChEnabled[static_cast<size_t>(channel)]; }
    bool stylePartEnabled(int part) const { return m_enableState.stylePartEnabled[static_cast<size_t>(part - 8)]; }
    PlayerController* playerController() { return &m_playerController; }
    MidiDeviceWindow* midiDeviceWindow() const { return m_midiDeviceWindow.get(); }
    QObject* sideMenu() const { return m_sideMenu.data(); }
    // How long the destructor waits for each sequencer to stop.
    static constexpr int kStopWaitMs = 2000;

    // Seams for the tests: whether a song is loading or playing.
    bool songLoading = false;

    // Detail windows and re-analysis (MainWindow_detail.cpp, MainWindow_reanalyze.cpp).
    DetailEdit::DetailEditWindow* detailEditWindow() const { return m_detailEditWindow.get(); }
    DetailEdit::DetailParameterWindow* detailParameterWindow() const { return m_detailParameterWindow.get(); }
    DetailEdit::ReanalyzeSettingWindow* reanalyzeSettingWindow() const { return m_reanalyzeSettingWindow.get(); }
    // The re-analysis window, published after the page (a late property).
    void initReanalyzeWindow();
    // After an open or a re-analysis: the detail-edit models reloaded, the
    // parameter popup closed.
    void refreshDetailWindows();

    // ---- Section audition, the engine's host hooks, part assignment and the
    // save questions (MainWindow_hooks.cpp, MainWindow_audition.cpp,
    // MainWindow_partassign.cpp, MainWindow_questions.cpp).
    // Host hooks: any thread inside the style player, under its lock.
    bool acmpFilterMixerEvent(uint8_t section, uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2,
                              int32_t* action, int32_t* value);
    Result acmpSendShortMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
    Result acmpSendSysEx(int32_t port, const uint8_t* bytes, uint32_t length);
    void acmpSendParameterChange(int32_t port, uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data,
                                 uint32_t length);
    void acmpSetTempo(uint32_t microsPerQuarter);
    void acmpDebugPrint(const char* text);
    bool acmpIsStyleChannelEnabled(int channel) const;
    uint8_t acmpIsExternalSeqMode() const;
    bool isStylePlaying() const { return m_stylePlaying.load() != 0; }
    const ActiveNoteTable& engineNoteTable() const { return m_engineNoteTable; }
    const ActiveNoteTable& midiInNoteTable() const { return m_midiInNoteTable; }

    // Audition, GUI thread. Results: 0, or the failing step with the
    // callee's code shifted in.
    Result changeStyleSection(int section);
    void startStylePlay();
    Result prepareAuditionStyle(const std::vector<CSection*>* sections = nullptr);
    Result setStyleSection(int section);
    void applySeqMode();
    // GUI thread: every change of the mode. Leaving External ends the notes
    // still held on MIDI input, in the table and the engine alike, as their
    // note-offs would have.
    void setSeqMode(uint8_t mode);
    void changeSectionButtonColor(uint8_t playing, uint8_t next);
    void resetSectionButtonColor();
    void updateSectionButtons();
    void sendStylePlayStartEvent();
    void sendStylePlayStopEvent();
    // MIDI input thread: passes one event on to the output unchanged.
    void forwardMidiInMessage(const MidiEvent* event);
    int currentStyleSection() const { return m_currentStyleSection; }
    uint8_t seqMode() const { return m_seqMode.load(); }
    bool auditionStyleOutdated() const { return m_auditionStyleOutdated; }
    void markAuditionStyleOutdated() { m_auditionStyleOutdated = true; }
    uint8_t outputOwner() const { return m_outputOwner; }
    uint32_t styleStartTick() const { return m_styleStartTick; }

    // Part assignment; the paths of the URLs, joined, in the file field.
    void showFileNames(const QList<QUrl>& urls);
    static QString partAssignQuestion(int part, int other, int channel);
    // The developer views' controller with its time line's edit signals; the
    // shipped window, whose developer views stay hidden, builds none.
    void buildDeveloperViews();

    // Save questions; both ask only while a song is loaded.
    bool askSaveBeforeModelModeChange();
    void askSaveBeforeQuit(QCloseEvent* event);
    static QString aboutText();

    // The instrument check: run half a second after the first show and after
    // each OK of the device sheet (MainWindow_identity.cpp).
    MidiDeviceConnectionDialog* midiConnectionDialog() const { return m_midiConnectionDialog.get(); }
    void initMidiConnection();
    // ---- end of section audition

    // ---- Export area: style export, saving, recent files, model mode,
    // update check, sequence, marker template and voice list ----
    void releasedBtnExportStyAsSff1_0(std::vector<tVariPair>& pairs);
    bool setModelMode(int in_mode);
    void postProcSetModelMode(int mode);
    void checkForUpdate();
    // Runs checkForUpdate once, when the first instrument check is over.
    void connectUpdateCheck();
    // Runs the section chooser modally over the record; 0 when left by OK.
    int runSectionChooser(CVariConvert& record);
    SelectSectionDialog* sectionChooser() const { return m_sectionChooser; }
    UpdateNotificationDialogModel* updateNotificationDialogModel() { return &m_updateNotificationDialogModel; }
    modelModeEditor* modelModeEditorObject() { return &m_modelModeEditor; }
    AreaSelectorViewModel* areaSelector() { return &m_areaSelectorViewModel; }
    // The latest-version query (tests put a fake in place of the network).
    using VersionQuery = std::function<int(LatestVersionInfo& info)>;
    void setVersionQuery(VersionQuery query) { m_versionQuery = std::move(query); }
    // The voice-list check and take-over (0: a valid list, now in use); the
    // detail-edit window's own unless a test sets one.
    using VoiceListImporter = std::function<int(const QString& path)>;
    void setVoiceListImporter(VoiceListImporter importer) { m_voiceListImporter = std::move(importer); }

signals:
    void siganalLocation(const unsigned long tick);
    void signalStop(const int reason);
    void signalStylePlay(unsigned char state);
    void signalSetStyleSectionReserve(unsigned char playing, unsigned char next);
    void signalsChangeIndicate_SecCandi(const int a, const int b, const bool on);
    // Every open request as it arrives, before the road asks or loads.
    void signalOpenFiles(int kind, const QList<QUrl>& urls);
    // Half a second after construction, once the window was first shown:
    // time for the first MIDI connection attempt.
    void signalFirstMidiConnection();
    // The live chord changed: its root, and its type when a palette type.
    void signalsChordRoot(int root);
    void signalsChordType(int type);

public slots:
    void midiSetup();
    void toggleSmfPlayFromKey();
    void toggleSectionPlayFromKey();
    void removeSelectedSectionFromKey();
    void slotFitForFtMode();
    void slotScreenVirtualGeometryChanged();
    void slotScreenChanged(QScreen* screen);
    void slotFileURLs(QVariant urls);
    void slotRefuseFileURLs(QVariant urls);
    void slotUpdateEditMenu();

    // The commands the form, the page and the sequencer reach by signature;
    // the command layer gives them their bodies.
    void onActionOpenSMF();
    void releasedBtnExportSTY();
    void onActionSaveStyAsSff1_0();
    void onActionOpenXmlZlibProject();
    void onActionSaveXmlZlibProject();
    void onActionExportMarkerTemplate();
    void onActionOpenXmlProject();
    void onActionSaveXmlProject();
    void onActionOpenProject();
    void onActionSaveProject();
    void onActionDebugExportSMF();
    void onActionDebugExportSmfQnt();
    void onActionDebugReloadQML();
    void onActionDebugExportAuditionSty();
    void slotUndo();
    void slotRedo();
    void slotOpenDetailEditWindow();
    void onActionImportVoiceList();
    void onActionDevelopInfo();
    void onActionDevelopInfoRhythmAna();
    void onActionDevelopInfoSectionEstimation();
    void onActionDevelopInfoLabelAnalysis();
    void onActionBulkDevelopInfo();
    void onActionBulkCompareLidwenExport();
    void onActionResetStyleVolumeAll();
    void onActionResetStyleVolumeRhy1();
    void onActionResetStyleVolumeRhy2();
    void onActionResetStyleVolumeBass();
    void onActionResetStyleVolumeChd1();
    void onActionResetStyleVolumeChd2();
    void onActionResetStyleVolumePad();
    void onActionResetStyleVolumePhr1();
    void onActionResetStyleVolumePhr2();
    void onActionHoxleyMode();
    void onActionLidwenMode();
    void onActionOpenManual();
    void onActionOpenPrivacyStatement();
    void about();
    void releasedBtnAnalyze();
    void clickedViewChkTrk(QModelIndex index);
    void releasedBtnSetAllTrk();
    void releasedBtnClrAllTrk();
    void releasedBtnExportSEQ();
    void releasedBtnImportSEQ();
    void releasedBtnMixer();
    void releasedBtnCfgSys();
    void releasedBtnChConv();
    void releasedBtnPanic();
    void releasedBtnRewindSmfPlay();
    void releasedBtnBarBackSmfPlay();
    void releasedBtnBarFwrdSmfPlay();
    void toggledBtnPlaySmf(bool on);
    void toggledBtnAutoScroll(bool on);
    void toggledBtnSecPlay(bool on);
    void toggledBtnSecPlayMA(bool on);
    void toggledBtnSecPlayMB(bool on);
    void toggledBtnSecPlayMC(bool on);
    void toggledBtnSecPlayMD(bool on);
    void toggledBtnSecPlayFAA(bool on);
    void toggledBtnSecPlayFBB(bool on);
    void toggledBtnSecPlayFCC(bool on);
    void toggledBtnSecPlayFDD(bool on);
    void toggledBtnSecPlayFBA(bool on);
    void toggledBtnSecPlayIA(bool on);
    void toggledBtnSecPlayIB(bool on);
    void toggledBtnSecPlayIC(bool on);
    void toggledBtnSecPlayEA(bool on);
    void toggledBtnSecPlayEB(bool on);
    void toggledBtnSecPlayEC(bool on);
    void toggledBtnChordPalette(bool on);
    void toggledBtnOnBass(bool on);
    void toggledBtnSecPlayEnableMainDrum(bool on);
    void toggledBtnSecPlayEnableAddDrum(bool on);
    void toggledBtnSecPlayEnableBass(bool on);
    void toggledBtnSecPlayEnableC1(bool on);
    void toggledBtnSecPlayEnableC2(bool on);
    void toggledBtnSecPlayEnablePad(bool on);
    void toggledBtnSecPlayEnableP1(bool on);
    void toggledBtnSecPlayEnableP2(bool on);
    void toggledRdoMute01(bool on);
    void toggledRdoMute02(bool on);
    void toggledRdoMute03(bool on);
    void toggledRdoMute04(bool on);
    void toggledRdoMute05(bool on);
    void toggledRdoMute06(bool on);
    void toggledRdoMute07(bool on);
    void toggledRdoMute08(bool on);
    void toggledRdoMute09(bool on);
    void toggledRdoMute10(bool on);
    void toggledRdoMute11(bool on);
    void toggledRdoMute12(bool on);
    void toggledRdoMute13(bool on);
    void toggledRdoMute14(bool on);
    void toggledRdoMute15(bool on);
    void toggledRdoMute16(bool on);
    void toggledChkVariableMeter(bool on);
    void releasedRadioResetTempo();
    void clearBuf();
    void currentIndexChangedCmbSeqMode(int index);
    void currentIndexChangedCmbSec(int index);
    void checkedFixTempo(bool on);
    void slotForQmlTransportEvent(QString command);
    void slotSectionChange(int section, int option);
    void slotZoomChanged(int zoom);
    void updateActionModelMode(int mode);
    void toggleQML();
    // A page question takes the keys: Return and Escape reach it at once.
    void focusPageForQuestion();
    void slotUpdateChord();
    void slotOnClickedOnBassButton();
    void slotStartReanalyze();
    void slotFinishReanalyze();
    void onLocation(const unsigned long tick);
    void onStop(const int reason);
    void onStylePlay(unsigned char state);
    void onSetStyleSectionReserve(unsigned char playing, unsigned char next);
    void onChangeMidiInDeviceNo(const std::vector<int>& devices);
    void onChangeMidiOutDeviceNo(int device);
    void onChangeAudioOutDevice(QString name);
    void setFile1Path(const QMimeData* dropped);
    void receiveFile1DoubleClicked();
    void updateRecentFileMenu();
    void stopStylePlay() override;

    bool saveXmlZlibProject();
    // Export area.
    void slotUpdateNotification(int id, int major, int minor, int patch);

    // ---- Section audition and developer edit slots
    void OnPrepareAuditionForSectionPlay(const void* sections);
    void OnStopSectionPlay();
    Result changePartAssign(int sec, int trk, int part);
    Result clearSection(int sec);
    void doubleClickedEditTempo(KvClickedLabel* label);
    void doubleClickedEditMeter(KvClickedLabel* label);
    void currentIndexChangedCmbChordDisp(int index);
    void currentIndexChangedCmbLabelDisp(int index);
    void currentIndexChangedCmbSecKeySig(int index);
    // ---- end of section audition slots

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void showEvent(QShowEvent* e) override;

private slots:
    void onActionRecentlyFileGroupTriggered(QAction* action);

private:
    enum class ProjectKind { XmlZlib, Xml, Binary };
    uint32_t openProjectFile(const QString& path, ProjectKind kind);
    void openFromMenu(const QString& title, const QString& filter, const QString& cancelText);
    // The time-axis models reach the settings, the usage reports and the
    // section editor through the window.
    void connectTimeAxisModels();
    QString startFolder() const;
    QString chooseOpenFile(const QString& title, const QString& filter);
    void showMessage(int kind, const QString& text);
    int ask(const QString& text, const QString& first, const QString& second);
    // Help: a page in the desktop's browser (false and a message when none
    // opens), the manual shipped inside, the privacy statement's text.
    bool openWebPage(const QString& address);
    void showBuiltInManual();
    static QString privacyStatementText();
    // The page's own progress for a drop, taken back when nothing opens.
    void undoPageProgress();
    // While busy the menus are disabled and their shortcuts held back.
    void applyBusyGuard(bool isBusy);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool m_busyFilterOn = false;
    void publish(QQmlContext* context, const QString& name, QObject* object);
    void applyMarkerDisplayIndex();
    void stopPlayersForShutdown();

    // Transport, mixer forwarding, devices and developer commands.
public:
    // Sends one style-mixer message; a program change goes out as bank MSB
    // (data1), bank LSB (data2) and program (data3).
    void sendStyleMixerEdit(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, uint8_t data3);
    // The current section's mixer values of every channel to its part's channel.
    void resendStyleMixer();
    mainUiCtrl* developerViews() const { return m_uiCtrl.get(); }
    // The engine's reports: style sequencer thread, player lock held. The
    // play time goes to the GUI thread in one queued hand-over at a time.
    void acmpMonitorMessage(uint8_t status, uint8_t data1, uint8_t data2);
    void acmpUpdatePlayTime(uint32_t sectionTick, uint32_t beatTick, uint32_t beatLength, uint32_t barTick,
                            uint32_t barLength);
    void notifyStylePlay(uint8_t state);
    void notifyStyleSectionReserve(uint8_t current, uint8_t next);
    uint64_t stylePlayTimeHandOvers() const { return m_playTimeHandOvers.load(); }
    uint64_t stylePlayTimeReports() const { return m_playTimeReports.load(); }
    void setBtnSecPlayAsSeqMode();
    void setButtonStyleSheets();
    // The developer interface: its dialogs, and with them the developer
    // menu actions. The shipped window has none.
    void setDeveloperDialogs(std::unique_ptr<DeveloperDialogs> dialogs);
    bool hasDeveloperInterface() const { return m_developer != nullptr; }
    static bool qmlViewShown();
    // The developer views' three section edits, each one undo step.
    Result swapPartAssign(int sec, int trk1, int trk2);
    Result swapSection(int sec1, int sec2);
    Result updateSection(int sec, int timeS, int timeE);

signals:
    void signalOnPlay(int playStop, int a, int time);

public slots:
    void slotPlay(int playStop, int a, int time);
    void slotEditFromSmfMixerToSmfPlay(char channel, char kind, char value1, char value2, char value3);
    void slotEditFromSmfMixerToStylePlay(char channel, char kind, char value1, char value2, char value3);
    void slotEditFromSmfMixerCancelButton();
    void onDoubleClicked_TblSec(int row, int column);
    void onDoubleClicked_MixerForSmf(int row, int column);
    void onDoubleClicked_TblTrk(int row, int column);
    void onItemChanged_TblTrk(int row, int column, bool state);
    void onButtonClicked_SecCandi(uint32_t begin, uint32_t end, int proc, int row);
    void onChangeArea(int begin, int end);
    void updateMessage(QString text);


private:
    void showDeviceWarning(const QString& title, const QString& text);
    // False (after the warning) when no MIDI output is chosen.
    bool checkMidiOutSelected();
    void moveDeveloperViewsTo(uint32_t position);
    void hideChordPaletteAutomatically();
    // Moves the chord palette beside the window where the desktop has room.
    void placeChordPaletteBesideWindow();
    void updateChordInputIndicator();
    // part: the output channel 8-15; values as the mixer edit carries them.
    void forwardStyleMixerEdit(uint8_t part, uint8_t kind, uint8_t value1, uint8_t value2, uint8_t value3);
    std::array<QRadioButton*, 16> muteRadios() const;
    std::array<QPushButton*, 8> partButtons() const; // parts 8-15
    int switchMode() const;
    void switchSequenceChannel(int channel, bool on);
    void switchStylePart(int part, bool on);
    void applyStylePlayTime();
    // The song player stops the audition before it starts, and snaps drags
    // to the bars of a section's own meter.
    static void installSongTransportHooks();
    void pickSectionFromButton(bool on, int kind);
    void withdrawDeveloperActions();
    QList<QAction*> developerFileActions() const;
    QList<QAction*> developerEditActions() const;
    // The developer views' tables and time line reach the commands.
    void connectDeveloperViewCommands();
    // Every developer edit of the document: one undo step, or taken back and
    // `failure` shown. The edit's own code when it failed, 0 otherwise; a
    // step that could not be recorded reads as a failure too.
    Result recordDeveloperEdit(int sectionKind, const std::function<Result()>& edit, const QString& failure);
    Result recordDeveloperEdit(int sectionKind, const std::function<EditOutcome()>& edit);
    void refreshAfterDeveloperEdit(int section);
    void setDeveloperSectionCombo(int section);
    void debugExport(const QString& caption, const QString& filter);
    // Stops the audition and the song; false when one did not stop in time.
    bool waitForSequencersToStop();
    // The live chord: root, type, bass root, bass type (127 none).
    std::array<uint8_t, 4> readLiveChord() const;
    void updateSecKeySig();

    std::unique_ptr<mainUiCtrl> m_uiCtrl; // the developer views' controller; none in the shipped window
    // The latest play time from the style sequencer, for the GUI hand-over.
    std::atomic<uint32_t> m_playTimeSectionTick{0};
    std::atomic<float> m_playTimeOpacity{-1.0f}; // below 0: no beat yet
    std::atomic<bool> m_playTimePending{false};
    std::atomic<uint64_t> m_playTimeHandOvers{0};
    std::atomic<uint64_t> m_playTimeReports{0};
    std::unique_ptr<DeveloperDialogs> m_developer;
    int m_playBegin = 0; // the developer views' play range
    int m_playEnd = 0;

    VelbrookCore* m_core; // the process-wide core, not owned
    PlayerEnableState m_enableState;
    MainWindowViews m_views;
    QUndoStack* m_undoStack; // parent: the window

    // View-models by value; construction order is the declaration order.
    PositionConverter m_positionConverter;
    SectionViewModel m_sectionViewModel;
    SectionPlayInfo m_sectionPlayInfo;
    ProgressInfo m_progressInfo;
    PianoRollViewModel m_pianoRollViewModel;
    TrackInfoViewModel m_trackInfoViewModel;
    AreaSelectorViewModel m_areaSelectorViewModel;
    SectionEditor m_sectionEditor;
    modelModeEditor m_modelModeEditor;
    ScreenArrangement m_screenArrangement;
    SectionLabelViewModel m_sectionLabelViewModel;
    PartPanelViewModel m_partPanelViewModel;
    PlayerController m_playerController;
    StyleBeatEditorViewModel m_styleBeatEditorViewModel;
    AppPreference m_appPreference;
    ShortCutReceiver m_shortCutReceiver;
    ShortCutConnector m_shortCutConnector;
    UpdateNotificationDialogModel m_updateNotificationDialogModel;
    MarkerViewModel m_markerViewModel;

    QStringList m_filesToOpen; // opened by the next timer tick that finds no open in progress
    bool m_openInProgress = false; // an open request runs (its questions and progress run the event loop)
    FileChooser m_fileChooser;
    SongAnalyzer m_songAnalyzer; // empty: the core's analysis
    QDateTime m_fileOpenDeadline;
    QStandardItemModel m_smfInfoModel;
    QStandardItemModel m_sectionInfoModel;

    // ---- Section audition and the engine's host hooks (MainWindow_audition.cpp,
    // MainWindow_hooks.cpp). GUI thread unless marked: the atomics are also
    // read (and the two "seen" flags written) by the style sequencer and the
    // MIDI input thread.
    int m_currentStyleSection = 0;        // section kind 0-19 chosen for audition
    bool m_auditionStyleOutdated = true;  // the audition style no longer matches the document
    uint8_t m_outputOwner = 0;            // 1 audition style prepared, 3 the song took the output, 0 after a load
    bool m_seqModeChanged = true;         // mode changed since the last rebuild for a mode change
    std::atomic<uint8_t> m_seqMode{0};    // 0 Internal(Loop), 1 Internal(Auto), 2 External
    std::atomic<uint8_t> m_stylePlaying{0}; // 1 while audition runs in an internal mode
    std::atomic<uint8_t> m_gmOnSeen{0};   // External mode: a GM System On came in (stays set)
    std::atomic<uint8_t> m_xgOnSeen{0};   // External mode: an XG System On waits for its drum-part repair
    uint32_t m_styleStartTick = 0;        // the engine's start position while External runs
    ActiveNoteTable m_midiInNoteTable;    // notes fed from MIDI input (input thread)
    // Held by the input thread for a whole message and by a mode change: no
    // note is taken in External after the change ended the held ones.
    // Recursive: a message sent on can come straight back in on a loop.
    std::recursive_mutex m_midiInLock;
    ActiveNoteTable m_engineNoteTable;    // notes the engine sounded (engine threads)
    // ---- end of section audition

    bool m_shiftHeld = false;
    bool m_controlHeld = false;
    uint8_t m_uiUpdateGuard = 1;
    int m_timerId = 0;

    std::shared_ptr<MidiDeviceWindow> m_midiDeviceWindow;
    // Live chord and chord palette: the page's palette window (made with the
    // page) and the developers' Widgets palette (parent: the window).
    std::shared_ptr<ChordPaletteWindow> m_chordPaletteWindow;
    ChordPalette* m_chordPalette = nullptr;
    void reapplyLiveChord();
    std::unique_ptr<MidiDeviceConnectionDialog> m_midiConnectionDialog;
    // The core's error text, or "some error in player", as an error message.
    void showPlayerError();
    void connectDeveloperEditSlots();
    std::shared_ptr<FileTransferWindow> m_fileTransferWindow; // Save to Instrument
    QActionGroup* m_modelModeGroup = nullptr;
    QStringList m_recentFiles;
    bool m_firstShow = true;
    qint64 m_constructionMs = 0; // steady clock, for the first MIDI connection
    bool m_firstResizePending = true;
    WindowSizeLimits m_sizeLimits;

    // Saved place and widths; only the user's moves and resizes change them.
    struct SavedGeometry {
        int x = 0;
        int y = 0;
        int easyWidth = 640;
        int editWidth = 1600;
    };
    SavedGeometry m_geometry;
    QMargins m_placedFrame; // the window manager's frame the window was last placed in (none yet)
    QRect m_desktop;
    QPoint m_firstScreenTopLeft;
    int m_titlebarHeight = 30;
    QPointer<QObject> m_sideMenu;
    QStringList m_published;

    // Detail windows and re-analysis.
    std::shared_ptr<DetailEdit::DetailEditWindow> m_detailEditWindow;
    std::shared_ptr<DetailEdit::DetailParameterWindow> m_detailParameterWindow;
    std::shared_ptr<DetailEdit::ReanalyzeSettingWindow> m_reanalyzeSettingWindow;
    bool m_reanalyzeBusy = false; // the busy status pushed by slotStartReanalyze

    // Export area.
    // start: the dialog's folder or proposed file; empty: the "file_path" folder.
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& start = {});
    // "file_path" := the folder of a file the user chose.
    static void storeFileFolder(const QString& path);
    void exportStyleFile(std::vector<tVariPair>* pairs);
    bool saveDeveloperProject(const QString& title, const QString& filter, bool plainXml);
    QActionGroup* m_recentFileActions = nullptr; // parent: the window
    SelectSectionDialog* m_sectionChooser = nullptr; // on the running command's stack
    bool m_closeAfterChooser = false;
    VersionQuery m_versionQuery;
    VoiceListImporter m_voiceListImporter;
};

} // namespace tess
