// Start-up and shut-down of the window: members, their order, the user id,
// the close question and the exit report.
#include "app/MainWindow.h"
#include "viewmodels/EditPainters.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QWindow>

#include <atomic>
#include <vector>

#include "app/BuiltInResources.h"
#include "app/EngineHostHooks.h"
#include "app/MidiDeviceConnectionDialog.h"
#include "app/MidiDeviceWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "devices/midi/MidiEvent.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "devices/sequencer/SongTransport.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageEventClient.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

// Read on the driver, sequencer and engine threads.
std::atomic<MainWindow*> g_mainWindow{nullptr};

// One line per incoming message would flood the log while a keyboard plays:
// off unless "tess.midiin.debug=true" is set.
Q_LOGGING_CATEGORY(lcMidiIn, "tess.midiin", QtWarningMsg)

// Plain callbacks of the sequencers and the engine: they reach the window
// only while it exists, and the sequencer threads only through queued
// signals.
void onSongStop(int32_t reason)
{
    if (MainWindow* window = g_mainWindow)
        emit window->signalStop(reason);
}

void onSongLocation(uint32_t tick)
{
    if (MainWindow* window = g_mainWindow)
        emit window->siganalLocation(tick);
}

// MIDI input from the driver threads: wrapped as one event for the window's
// input handler, which hands it on to the GUI thread.
void onMidiInShort(int32_t port, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    qCDebug(lcMidiIn, "%d %d", port, data1);
    if (MainWindow* window = g_mainWindow) {
        const MidiEvent event(status, data1, data2, time);
        window->onMidiInMessage(port, &event);
    }
}

void onMidiInLong(int32_t port, const uint8_t* data, uint32_t length, uint64_t time)
{
    if (MainWindow* window = g_mainWindow) {
        const MidiEvent event(data, static_cast<int32_t>(length), time);
        window->onMidiInMessage(port, &event);
    }
}

void onEngineProgress(int32_t done, int32_t total)
{
    if (MainWindow* window = g_mainWindow)
        window->reportEngineProgress(done, total);
}

} // namespace

MainWindow* MainWindow::instance()
{
    return g_mainWindow;
}

MainWindow::MainWindow()
    : QMainWindow(nullptr), m_core(&VelbrookCore::instance()),
      m_views({m_core, &m_positionConverter, &m_sectionViewModel, &m_sectionLabelViewModel, &m_screenArrangement,
               &m_areaSelectorViewModel, &m_sectionPlayInfo}),
      m_undoStack(new QUndoStack(this)), m_positionConverter(m_core), m_sectionViewModel(m_core),
      m_pianoRollViewModel(&m_positionConverter), m_areaSelectorViewModel(&m_positionConverter),
      m_sectionEditor(m_core, m_undoStack, &m_views, &m_playerController),
      m_modelModeEditor(m_core, m_undoStack, &ModelModeList::instance(), &m_views, &m_playerController),
      m_screenArrangement(&m_positionConverter, &m_sectionViewModel, this),
      m_sectionLabelViewModel(&m_sectionViewModel, m_core, &m_positionConverter, &m_screenArrangement,
                              &m_partPanelViewModel),
      m_partPanelViewModel(&m_sectionLabelViewModel, &m_positionConverter),
      m_playerController(&m_views, this, m_core), m_styleBeatEditorViewModel(m_core, &m_sectionEditor),
      m_appPreference(m_core, &ModelModeList::instance()), m_shortCutReceiver(&m_screenArrangement),
      m_shortCutConnector(this), m_markerViewModel(m_core, &m_positionConverter)
{
    registerBuiltInResources();
    registerEditPainters(); // the edit screen's time view draws with them
    loadEmbeddedFonts();
    connectTimeAxisModels();
    m_trackInfoViewModel.setZoom(3);

    // 2. The page's shortcuts reach the window's commands.
    m_shortCutConnector.connectTo(&m_shortCutReceiver);

    // 3.-4. Command-line files open on the first tick of the 10 ms timer.
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        m_filesToOpen.append(arguments.at(i));
    m_timerId = startTimer(10, Qt::CoarseTimer);

    // 5. From here the plain callbacks and the style player's hooks reach this window.
    g_mainWindow = this;
    engineHostHooks::install();

    // 6. One settings object for the rest of the start-up.
    OrvathSettings settings;

    // 7.-8. Application identity and icon.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane Corp."));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvane.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    const QIcon icon(QStringLiteral(":/icons/Tessaline.png"));

    // 9.-10. The song sequencer over the core's song, and its transport.
    (void)LF_Smf_Init(m_core->getSmfForPlay(), m_core->getSmfMixer(), m_core->getSmfInfo());
    installSongTransportHooks();

    // 11.-15. The Widgets form, the developer interface hidden, the icon, the
    // model-mode actions.
    setupUi(this);
    initWidgetsUi();
    hideDeveloperWidgets();
    setWindowIcon(icon);
    m_modelModeGroup = new QActionGroup(this);
    m_modelModeGroup->setExclusive(true);
    m_modelModeGroup->addAction(actionLidwenMode);
    m_modelModeGroup->addAction(actionHoxleyMode);

    // 16.-17. Plain callbacks and the queued signals they emit.
    (void)LF_Smf_SetStopCallback(&onSongStop);
    (void)LF_Smf_SetLocationCallback(&onSongLocation);
    setMidiInShortMessageHandler(&onMidiInShort);
    setMidiInLongMessageHandler(&onMidiInLong);
    initLiveChord();
    connect(this, &MainWindow::siganalLocation, this, &MainWindow::onLocation, Qt::QueuedConnection);
    connect(this, &MainWindow::signalStop, this, &MainWindow::onStop, Qt::QueuedConnection);
    connect(this, &MainWindow::signalStylePlay, this, &MainWindow::onStylePlay);

    // 18.-19. Five logical MIDI input ports; the song stops at its end.
    (void)midiPortMapperInit(5);
    (void)LF_Smf_SetEndMode(0);

    // 20.-21. Recent files; no status bar.
    (void)settings.getStringArray(QStringLiteral("recent_filepath_array"), &m_recentFiles, 10); // the menu's ten
    updateRecentFileMenu();
    QStatusBar* formStatusBar = mpStatusBar;
    setStatusBar(nullptr); // only schedules its deletion
    delete formStatusBar;
    mpStatusBar = nullptr;

    // 22.-23. The engine's progress hook; no engine notes sounding.
    VelbrookCore::setProgressCallback(&onEngineProgress);
    m_engineNoteTable.clear();

    // 24.-25. Page mode, section reserve and screen changes.
    connect(&m_screenArrangement, &ScreenArrangement::ftModeChanged, this, &MainWindow::slotFitForFtMode);
    connect(this, &MainWindow::signalSetStyleSectionReserve, this, &MainWindow::onSetStyleSectionReserve);
    if (QScreen* primary = QGuiApplication::primaryScreen())
        connect(primary, &QScreen::virtualGeometryChanged, this, &MainWindow::slotScreenVirtualGeometryChanged);
    winId();
    if (QWindow* native = windowHandle()) {
        if (QScreen* screen = native->screen()) {
            m_firstScreenTopLeft = screen->geometry().topLeft();
            qDebug() << "firstScreen" << screen->name();
        }
        connect(native, &QWindow::screenChanged, this, &MainWindow::slotScreenChanged);
    }

    // 26.-27. Title-bar height, then every window fitted to the desktop.
    const int metric = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    m_titlebarHeight = metric + 4;
    qDebug() << "titlebarHeight" << m_titlebarHeight << metric;
    const QRect available =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    qDebug() << "fitAllWindowToPrimaryDisplay" << available;
    fitAllWindowToPrimaryDisplay(available);

    // 28. The page, with everything it binds to.
    initQmlView(QUrl(QStringLiteral("qrc:/qml/main_2.qml")));
    initMidiConnection();

    // 29.-31. Undo limit, the document actions, controls live.
    m_undoStack->setUndoLimit(50);
    const bool loaded = m_core->isSmfLoaded();
    for (QAction* entry : {actionSaveXmlZlibProject, actionSave_Style_File, actionOpen_Detail_Edit_Window,
                            actionSave_Style_File_as_SFFGE, actionSave_Style_File_as_SFF})
        entry->setEnabled(loaded);
    m_uiUpdateGuard = 0;

    // 32. Usage reports follow the user's choice.
    UsageEventClient::getInstance()->setEnabled(m_appPreference.getAllowDataToBeSent());
    connect(&m_appPreference, &AppPreference::allowDataToBeSentSaved, this,
            [this] { UsageEventClient::getInstance()->setEnabled(m_appPreference.getAllowDataToBeSent()); });

    // 33.-35. User id, marker display, model mode.
    initUserId();
    applyMarkerDisplayIndex();
    connect(&m_appPreference, &AppPreference::displayMarkerIndexSaved, this, &MainWindow::applyMarkerDisplayIndex);
    // A mode switch (at start, by command, undo or redo) also switches the
    // style size limit to the new family's; without this a lower-family
    // start kept the upper family's limit until the next switch.
    connect(&m_modelModeEditor, &modelModeEditor::signalModlModeChanged, &m_appPreference,
            &AppPreference::updateStyleFileMaxSize);
    initModelMode();

    // 36. File-open events count only during the next half second.
    m_fileOpenDeadline = QDateTime::currentDateTime().addMSecs(500);
    m_constructionMs = QDateTime::currentMSecsSinceEpoch();

    // 37. The version check follows the first MIDI connection attempt.
    connectUpdateCheck();
}

void MainWindow::applyMarkerDisplayIndex()
{
    const int index = m_appPreference.getDisplayMarkerIndex();
    if (index < 0 || index > 4)
        return; // the marker view knows five sources only
    (void)m_markerViewModel.setDisplayMode(index);
    m_markerViewModel.updateMarkers();
}

void MainWindow::initUserId()
{
    OrvathSettings settings;
    QString id;
    (void)settings.getString(QStringLiteral("userID"), &id);
    const bool created = id.isEmpty();
    if (created) {
        id = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
        (void)settings.setString(QStringLiteral("userID"), id);
    }
    LF_Log_Init(id.toStdString(), created);
}

void MainWindow::stopPlayersForShutdown()
{
    // The sequencers normally stop at once; a stuck one must not hang the
    // close, so each wait is bounded.
    if (CMidiAccessor::instance().isSequencerRunning()) {
        toggledBtnSecPlay(false);
        QElapsedTimer waited;
        waited.start();
        while (CMidiAccessor::instance().isSequencerRunning() && waited.elapsed() < kStopWaitMs)
            QThread::msleep(1);
        if (CMidiAccessor::instance().isSequencerRunning())
            qWarning("style sequencer did not stop in time");
    }
    if (midiMngrIsPlaying()) {
        m_outputOwner = 3;
        (void)LF_Smf_Stop();
        QElapsedTimer waited;
        waited.start();
        while (midiMngrIsPlaying() && waited.elapsed() < kStopWaitMs)
            QThread::msleep(1);
        if (midiMngrIsPlaying())
            qWarning("song sequencer did not stop in time");
    }
}

MainWindow::~MainWindow()
{
    // Input first: the devices closed, then the handlers cleared, which
    // waits for a call in progress, so no input reaches what goes below.
    if (const int32_t ports = midiPortMapperSlotCount(); ports > 0) {
        std::vector<int32_t> none(static_cast<size_t>(ports), -1);
        (void)changeMidiInPorts(ports, none.data()); // what it reports is gone with the window
    }
    setMidiInShortMessageHandler(nullptr);
    setMidiInLongMessageHandler(nullptr);
    if (m_timerId)
        killTimer(m_timerId);
    // The page binds to members about to go: a plain page replaces it.
    QMLDialog::setRootObject(nullptr);
    ScreenArrangement::setRootObject(nullptr);
    quickWidget->setSource(QUrl(QStringLiteral("qrc:/qml/InitialView.qml")));
    stopPlayersForShutdown();
    midiMngrDestroy();
    VelbrookCore::setProgressCallback(nullptr);
    g_mainWindow = nullptr;
    engineHostHooks::remove();
    m_midiDeviceWindow.reset();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    saveWindowPosition(x(), y());
    m_screenArrangement.saveWindowGeometry();
    askSaveBeforeQuit(e);
    LF_Log_EventKeyValueSync("app_exit", "Method", "MainWindow::closeEvent");
}

} // namespace tess
