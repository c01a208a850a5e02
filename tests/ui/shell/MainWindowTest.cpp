// The main window built offscreen on test-mode settings: start-up state,
// model mode, geometry, events and keys, the close question.
#include <QElapsedTimer>
#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/DropAcceptApplication.h"
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/ProjectState.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess {
namespace {

// The settings, the usage events, the dialog bridge and the core are shared by the whole process.
// The fixture resets them around each test, so a window starts from known settings and without a
// song.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any window is built, because the constructor reads the settings. A test
        // that needs stored values writes them after this and before creating its MainWindow.
        test::freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::clearRecordedRequests();
        // The hook reads `answer` at the moment of the question, so a test can change the reply
        // between two questions without setting a new hook.
        QMLDialog::setAnswerHook([this](const QMLDialog::Request&) { return answer; });
    }
    void TearDown() override
    {
        QMLDialog::setAnswerHook({});
        // The song lives in the core, not in the window, so it would outlast the window and make a
        // later test's close ask a question.
        VelbrookCore::instance().clear();
    }
    static void store(const QString& key, const QVariant& value) { OrvathSettings().setValue(key, value); }
    // Without a value the name alone decides. With one, the value may stand anywhere among the
    // event's values, and the search goes on past events of the same name that do not carry it.
    static bool recorded(const std::string& name, const std::string& value = {})
    {
        for (const UsageEvent& event : recordedUsageEvents()) {
            if (event.name != name)
                continue;
            if (value.empty() || std::find(event.values.begin(), event.values.end(), value) != event.values.end())
                return true;
        }
        return false;
    }
    // Loads straight into the core, bypassing the window. A failed ASSERT leaves this helper, not
    // the test that called it.
    static void loadSong()
    {
        ASSERT_EQ(VelbrookCore::instance().loadSmfBytes(test::smallSong().smf(), u"small.mid"), kOk);
        ASSERT_TRUE(VelbrookCore::instance().isSmfLoaded());
    }

    QString answer = QStringLiteral("Cancel");
};

TEST_F(MainWindowTest, StartUpState)
{
    MainWindow window;
    // The comparison covers the order as well as the names, so a property added or moved in the
    // window has to be changed here too.
    EXPECT_EQ(window.publishedContextProperties(),
              (QStringList{"developMode", "detailEditWindow", "detailEditWindow_melodyPartModel",
                           "detailEditWindow_assignPartModel", "partAssignTableModel", "sectionPlayerModel",
                           "smfMixerModel", "partChSettingModel", "detailParameterWindow", "detailParameterModel",
                           "detailParameterDialog", "shortCutDistributor", "positionConveter", "sectionViewModel",
                           "markerViewModel", "sectionPlayInfo", "progressInfo", "pianoRollViewModel",
                           "sectionLabelViewModel", "sectionEditor", "modelModeEditor", "screenArrangement",
                           "partPanelViewModel", "playerController", "transportInfo", "areaSelectorViewModel",
                           "styleBeatEditorViewModel", "appPreference", "updateNotificationDialogModel"}));
    QObject* root = window.quickWidget->rootObject();
    ASSERT_NE(root, nullptr);
    // The search includes its starting object: the root carries the name itself and must be
    // returned, not just looked through.
    EXPECT_EQ(MainWindow::findQmlObject(root, QStringLiteral("mainview")), root);
    EXPECT_NE(window.sideMenu(), nullptr);
    EXPECT_EQ(QMLDialog::rootObject(), root);
    EXPECT_FALSE(window.quickWidget->engine()->rootContext()->contextProperty("developMode").toBool());

    // The developer actions are gone from every menu, the reload one inert.
    QList<QAction*> menuActions;
    for (QMenu* menu : window.findChildren<QMenu*>())
        menuActions += menu->actions();
    // The actions still exist as members of the window, so it is their absence from the menus that
    // counts, not a null pointer.
    for (QAction* gone : {window.actionOpenXmlProject, window.actionSaveXmlProject, window.actionOpenProject,
                          window.actionSaveProject, window.actionDebugExportSMF, window.actionDebugExportSmfQnt,
                          window.actionDebugExportAuditionSty, window.actionDebugReloadQML, window.actionDevelopInfo,
                          window.actionDebugDevelopInfoRhythmAna, window.actionDebugDevelopInfoSectionEstimation,
                          window.actionDebugDevelopInfoLabelAnalysis, window.actionBulkDevelopInfo,
                          window.actionBulkCompareLidwenExport}) {
        EXPECT_FALSE(menuActions.contains(gone)) << gone->objectName().toStdString();
    }
    EXPECT_FALSE(window.actionDebugReloadQML->isEnabled());
    // Tied to no widget or menu, the action cannot be reached by a shortcut either.
    EXPECT_TRUE(window.actionDebugReloadQML->associatedObjects().isEmpty());

    // These work on a loaded document, and none is loaded at the start.
    for (QAction* document : {window.actionSaveXmlZlibProject, window.actionSave_Style_File,
                              window.actionOpen_Detail_Edit_Window, window.actionSave_Style_File_as_SFFGE,
                              window.actionSave_Style_File_as_SFF})
        EXPECT_FALSE(document->isEnabled()) << document->objectName().toStdString();
    EXPECT_EQ(window.undoStack()->undoLimit(), 50);
    EXPECT_EQ(window.undoStack()->count(), 0);
    // Searched for as a child, because QMainWindow::statusBar() would create a bar if there were
    // none and so spoil the check.
    EXPECT_EQ(window.findChild<QStatusBar*>(), nullptr);
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_TRUE(window.channelEnabled(channel)) << channel;
    // Style parts are numbered like channels, and the ones looked at are 8 to 15, the upper half
    // of the sixteen.
    for (int part = 8; part < 16; ++part)
        EXPECT_TRUE(window.stylePartEnabled(part)) << part;
    // isHidden() is used because the window was never shown: isVisible() would be false for every
    // child, while isHidden() is true only for widgets hidden on their own account.
    for (QWidget* developer : window.developerWidgets())
        EXPECT_TRUE(developer->isHidden()) << developer->objectName().toStdString();

    // Only "Save Style File" answers Ctrl+Shift+S; a shared shortcut would
    // trigger neither.
    int shared = 0;
    // Looks through all actions below the window, not just those in menus, since an action outside
    // the menus could claim the same keys.
    for (QAction* any : window.findChildren<QAction*>())
        shared += any->shortcut() == QKeySequence(QStringLiteral("Ctrl+Shift+S")) ? 1 : 0;
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(window.actionSave_Style_File->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
}

TEST_F(MainWindowTest, UserIdIsWrittenOnceAndReportedAtStart)
{
    QString first;
    {
        // The inner scope ends the first window before the second is built, so the two count as
        // separate starts on the same settings.
        MainWindow window;
        EXPECT_TRUE(OrvathSettings().getString(QStringLiteral("userID"), &first));
    }
    // Seven groups of digits joined by underscores: four digits, then five groups of two, then
    // three.
    const QRegularExpression format(QStringLiteral("^\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{3}$"));
    EXPECT_TRUE(format.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(recorded("app_start"));
    EXPECT_TRUE(recorded("environment_info")); // the first start's report

    // Drops the first start's events, so that what is found below can come only from the second.
    clearRecordedUsageEvents();
    // An id drawn from the clock would come out different after this wait, so equal ids mean that
    // the stored one was kept.
    QTest::qWait(5);
    {
        MainWindow window;
    }
    QString second;
    EXPECT_TRUE(OrvathSettings().getString(QStringLiteral("userID"), &second));
    EXPECT_EQ(second, first);
    EXPECT_TRUE(recorded("app_start"));
    // The environment is reported together with the first id, so a start that finds an id already
    // stored must stay silent about it.
    EXPECT_FALSE(recorded("environment_info"));
}

// The stored name must match exactly: "lidwen" in small letters counts as unknown and gives
// Hoxley, as does having no key at all.
TEST_F(MainWindowTest, ModelModeAtStart)
{
    struct Case {
        const char* stored; // nullptr: no key
        int mode;
        const char* reported;
    };
    const Case cases[] = {
        {nullptr, ModelModeList::kHoxley, "Hoxley"},
        {"Lidwen", ModelModeList::kLidwen, "Lidwen"},
        {"lidwen", ModelModeList::kHoxley, "Hoxley"},
        {"", ModelModeList::kHoxley, "Hoxley"},
        {"Hoxley", ModelModeList::kHoxley, "Hoxley"},
    };
    for (const Case& c : cases) {
        // Each row needs its own clean settings, or the name stored for one row would still be
        // there for the next.
        test::freshSettings();
        clearRecordedUsageEvents();
        if (c.stored)
            store(QStringLiteral("model_mode"), QString::fromLatin1(c.stored));
        MainWindow window;
        EXPECT_EQ(ModelModeList::instance().current, c.mode) << (c.stored ? c.stored : "none");
        // Choosing the mode at start is not an edit and must leave nothing to undo.
        EXPECT_EQ(window.undoStack()->count(), 0);
        EXPECT_TRUE(recorded("model_mode_change", c.reported)) << c.reported;
        // The settings page and the core follow the family's size limit.
        EXPECT_EQ(window.appPreference()->getIsMutableStyleFileMaxSize(), c.mode == ModelModeList::kHoxley);
        // Hoxley starts at 128 and lets the user change the limit, while the other mode is fixed
        // at 50.
        EXPECT_EQ(window.appPreference()->getStyleFileMaxSize(), c.mode == ModelModeList::kHoxley ? 128 : 50);
    }
    (void)ModelModeList::instance().select(ModelModeList::kHoxley);
}

// Both values are stored before the window exists, since they are picked up while it is being
// built.
TEST_F(MainWindowTest, DeveloperPageSettings)
{
    store(QStringLiteral("dbg_qml_ft_mode"), 1);
    store(QStringLiteral("dbg_qml_easy_page_no"), 2);
    MainWindow window;
    EXPECT_EQ(window.screenArrangement()->ftMode(), 1);
    EXPECT_EQ(window.screenArrangement()->easyPageNo(), 2);
}

// The desktop is passed in, so the results do not depend on the screen the test runs on. A saved
// place or size that does not fit is given up in favour of the fallback, not shifted or trimmed.
TEST_F(MainWindowTest, GeometryFitsTheDesktop)
{
    struct Case {
        const char* what;
        // 0 is the easy view, whose width is saved as sWidthEasy, and 1 is the edit view with
        // sWidthEdit.
        int ftMode;
        std::vector<std::pair<const char*, int>> saved;
        QRect desktop;
        QRect expected;
    };
    // A saved edit width of 1600 gives 1600 * 9 / 16 = 900 in height. For the lost screen, x =
    // 3000 lies outside 1920, and y = 50 is dropped along with it, so the window goes to (0, 0).
    // The small desktops give 720 + 22 = 742 and 320 + 22 = 342, placed at the desktop's own
    // corner.
    const Case cases[] = {
        {"easy default", 0, {}, {0, 0, 1920, 1080}, {0, 0, 640, 640}},
        {"edit 1600", 1, {{"sWidthEdit", 1600}}, {0, 0, 1920, 1080}, {0, 0, 1600, 900}},
        {"saved place", 0, {{"sMainWindowX", 100}, {"sMainWindowY", 50}}, {0, 0, 1920, 1080}, {100, 50, 640, 640}},
        {"lost screen", 0, {{"sMainWindowX", 3000}, {"sMainWindowY", 50}}, {0, 0, 1920, 1080}, {0, 0, 640, 640}},
        // The fallback sizes meet the size limits, which keep the menu bar's
        // 22 pixels under the page.
        {"small edit", 1, {{"sWidthEdit", 1600}}, {10, 20, 1400, 800}, {10, 20, 1280, 742}},
        {"small easy", 0, {{"sWidthEasy", 900}}, {0, 0, 800, 600}, {0, 0, 320, 342}},
    };
    for (const Case& c : cases) {
        test::freshSettings();
        MainWindow window;
        window.screenArrangement()->setFtMode(c.ftMode);
        // Cleared a second time because building the window and switching its mode may have stored
        // values. The fit must see nothing but the row's own keys.
        test::freshSettings();
        for (const auto& [key, value] : c.saved)
            store(QString::fromLatin1(key), value);
        window.fitAllWindowToPrimaryDisplay(c.desktop);
        EXPECT_EQ(window.size(), c.expected.size()) << c.what;
        EXPECT_EQ(window.pos(), c.expected.topLeft()) << c.what;
    }
}

// Once placed in its frame, the window stays where its user moves it, and
// that place is the one kept: only a frame the window was not placed in
// places it again.
TEST_F(MainWindowTest, AUsersMoveStaysAndIsKept)
{
    // The real order of events matters here: show, wait for the first placement to finish, then
    // move. A move made too early could be undone by that placement.
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // the frame's check runs after the expose
    window.move(200, 100);
    QTRY_COMPARE(window.pos(), QPoint(200, 100));
    // The position was already right once. This extra wait catches a late check that would move
    // the window back.
    QTest::qWait(100);
    EXPECT_EQ(window.pos(), QPoint(200, 100));
    int x = -1;
    int y = -1;
    // Read from the stored settings and not from the window, because it is the saved place that
    // the next start will use.
    OrvathSettings settings;
    EXPECT_TRUE(settings.getInt(QStringLiteral("sMainWindowX"), &x));
    EXPECT_TRUE(settings.getInt(QStringLiteral("sMainWindowY"), &y));
    EXPECT_EQ(QPoint(x, y), QPoint(200, 100));
}

// The time counts from the building of the window: at 200 ms the file is handed on, at 600 ms it
// is ignored. While a song is loading it is ignored even at 200 ms.
TEST_F(MainWindowTest, FileOpenEventsOnlyInTheFirstHalfSecond)
{
    struct Case {
        int afterMs;
        bool loading;
        int handedOn;
    };
    const Case cases[] = {{200, false, 1}, {600, false, 0}, {200, true, 0}};
    for (const Case& c : cases) {
        MainWindow window;
        // Connected before the event is sent, since a spy sees only signals emitted after its
        // creation.
        QSignalSpy opened(&window, &MainWindow::signalOpenFiles);
        window.songLoading = c.loading;
        QTest::qWait(c.afterMs);
        QFileOpenEvent event(QStringLiteral("/tmp/song.mid"));
        QCoreApplication::sendEvent(&window, &event);
        // Fatal because the lines below read the first recorded signal.
        ASSERT_EQ(opened.count(), c.handedOn) << c.afterMs << " ms";
        if (c.handedOn) {
            EXPECT_EQ(opened[0][0].toInt(), 0);
            EXPECT_EQ(opened[0][1].value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/tmp/song.mid")});
        }
    }
}

// The event counts as handled with or without a window, so the return value does not tell whether
// it was delivered. The filter on the target does.
TEST_F(MainWindowTest, ApplicationForwardsFileOpenOnlyToAWindow)
{
    QWidget target;
    struct Recorder : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            seen += e->type() == QEvent::FileOpen ? 1 : 0;
            // Returning false lets the event go on to the target, so the recorder watches without
            // changing anything.
            return false;
        }
    } recorder;
    target.installEventFilter(&recorder);
    QFileOpenEvent event(QStringLiteral("/tmp/a.mid"));
    EXPECT_TRUE(DropAcceptApplication::forwardFileOpen(&event, nullptr)); // dropped, still handled
    EXPECT_TRUE(DropAcceptApplication::forwardFileOpen(&event, &target));
    // Lets a queued event arrive before the count is read. The result must be 1, as the call with
    // a null target delivers nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.seen, 1);
}

TEST_F(MainWindowTest, SpaceActsOnlyWithASongAndNoModalView)
{
    MainWindow window;
    // Sets isPlaying to true before the key and returns what is left of it. True therefore means
    // that the space key did nothing, and false that it acted.
    auto pressSpace = [&] {
        window.sectionPlayInfo()->isPlaying = true;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        return window.sectionPlayInfo()->isPlaying;
    };
    EXPECT_TRUE(pressSpace()); // no song
    loadSong();
    // A status other than 0 stands for an open sheet, which has to block the key even though a
    // song is now loaded.
    window.screenArrangement()->setUiStatus(3);
    EXPECT_TRUE(pressSpace()); // a sheet is open
    window.screenArrangement()->setUiStatus(0);
    EXPECT_FALSE(pressSpace()); // the audition stops, the song starts
}

// The limit is inclusive: 255 characters pass without a word, while 256 fail and bring up one
// error.
TEST_F(MainWindowTest, PathLengthCheck)
{
    MainWindow window;
    // Removes anything recorded while the window was being built, so the checks below see only
    // this method's requests.
    QMLDialog::clearRecordedRequests();
    EXPECT_TRUE(window.checkPathLength(QString(255, QLatin1Char('a'))));
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    EXPECT_FALSE(window.checkPathLength(QString(256, QLatin1Char('a'))));
    const auto shown = QMLDialog::recordedRequests();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, 3u);
    EXPECT_EQ(shown[0].message,
              QStringLiteral("File path is too long.\nSave the file in a higher folder or shorten the file name."));
    EXPECT_EQ(shown[0].buttons, QStringList{"OK"});
}

// The calls depend on each other. In the easy view progress is shown by switching pages, and
// hiding it returns from page 2 to page 1. In the edit view a flag is raised and lowered instead.
TEST_F(MainWindowTest, ProgressShowsOnTheCurrentScreen)
{
    MainWindow window;
    ScreenArrangement* screen = window.screenArrangement();
    window.showAnalysisProgress(1);
    EXPECT_EQ(screen->easyPageNo(), 1);
    window.showAnalysisProgress(0);
    EXPECT_EQ(screen->easyPageNo(), 2);
    window.hideAnalysisProgress();
    EXPECT_EQ(screen->easyPageNo(), 1);
    // Switches to the edit view only after the easy view's progress has been hidden, so the two
    // ways of showing it do not mix.
    screen->setFtMode(1);
    window.showAnalysisProgress(2);
    EXPECT_TRUE(screen->showEditViewProgress());
    window.hideAnalysisProgress();
    EXPECT_FALSE(screen->showEditViewProgress());
}

// With a song loaded, closing asks first, and the answer decides. The exit event is recorded even
// when the user cancels, so app_exit does not prove that the program ended.
TEST_F(MainWindowTest, CloseAsksWithASongAndReportsEitherWay)
{
    {
        MainWindow window;
        window.show();
        loadSong();
        answer = QStringLiteral("Cancel");
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(recorded("app_exit", "MainWindow::closeEvent"));
        const auto shown = QMLDialog::recordedRequests();
        ASSERT_FALSE(shown.isEmpty());
        // The last request is the one to look at, since other dialogs may have been recorded
        // before the close question.
        EXPECT_EQ(shown.back().buttons, (QStringList{"Don't Save", "Cancel", "Save"}));
        // The hook picks up the new text at the next close, which now goes through.
        answer = QStringLiteral("Don't Save");
        EXPECT_TRUE(window.close());
    }
    // The first window is gone, but its song would remain in the core. It is removed along with
    // the events and requests, so the second part shows a close without any question.
    VelbrookCore::instance().clear();
    clearRecordedUsageEvents();
    QMLDialog::clearRecordedRequests();
    MainWindow window;
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    EXPECT_TRUE(recorded("app_exit"));
}

TEST_F(MainWindowTest, ShutDownShowsThePlainPage)
{
    // Created on the heap so that the test can time the destructor and still look at the shared
    // state afterwards.
    auto* window = new MainWindow;
    // A QPointer turns null when its object is destroyed, which is how the test sees that the old
    // page is really gone.
    QPointer<QObject> root = window->quickWidget->rootObject();
    QUrl shownAtTheEnd;
    QQuickWidget* view = window->quickWidget;
    // The view cannot be asked once the window has been deleted, so its source is noted at each
    // status change and the last one remains.
    QObject::connect(view, &QQuickWidget::statusChanged, [&] { shownAtTheEnd = view->source(); });
    QElapsedTimer clock;
    clock.start();
    delete window;
    // Leaves room for two full stop waits plus one second for everything else.
    EXPECT_LT(clock.elapsed(), 2 * MainWindow::kStopWaitMs + 1000);
    EXPECT_EQ(shownAtTheEnd, QUrl(QStringLiteral("qrc:/qml/InitialView.qml")));
    EXPECT_TRUE(root.isNull());
    // The static pointers to the window and its page must be cleared as well, or later code would
    // reach deleted objects.
    EXPECT_EQ(MainWindow::instance(), nullptr);
    EXPECT_EQ(QMLDialog::rootObject(), nullptr);
}

// Stylesheets, lookups and the tests go by object names, and a renamed member still compiles, so
// the names are checked at run time.
TEST_F(MainWindowTest, FormObjectsCarryTheirNames)
{
    MainWindow window;
    const char* names[] = {"MainWindow", "menubar", "menuFile", "menuRecent_Files", "menuEdit",
                           "menuReset_Style_Parameter", "menuVolume", "menuSetting", "menuDataFormat", "menuHelp",
                           "actionSave_Style_File_as_SFF", "actionOpen_SFF", "actionch1_ch16", "action",
                           "quickWidget", "quickWidget_2", "tblVwSmfInfoSec", "tblVwSecCandi", "file1Info",
                           "btnSecPlayFBA", "rdoMute16", "mEditMeter", "mEditTempo", "cmbSecKeySig"};
    for (const char* name : names) {
        const QString wanted = QString::fromLatin1(name);
        // findChild does not look at the object it is called on, so the window's own name needs a
        // separate comparison.
        const bool found = window.objectName() == wanted || window.findChild<QObject*>(wanted) != nullptr;
        EXPECT_TRUE(found) << name;
    }
    // Looking a widget up by its name must lead back to the same widget. If two shared a name, the
    // search would return the same one for both.
    for (QWidget* widget : window.developerWidgets())
        EXPECT_EQ(window.findChild<QWidget*>(widget->objectName()), widget);
    EXPECT_EQ(window.menuFile->title(), QStringLiteral("File"));
    EXPECT_EQ(window.actionHoxleyMode->text(), QStringLiteral("4 Main Sections (Tavo H1, Tavo H series...)"));
    EXPECT_TRUE(window.btnSecPlay->isCheckable());
    // Radio buttons with a common parent switch each other off by default. With that turned off,
    // this one can be set independently of its neighbours.
    EXPECT_FALSE(window.rdoMute01->autoExclusive());
    EXPECT_TRUE(window.chkOpenAndAnalyze->isChecked());
}

} // namespace
} // namespace tess
