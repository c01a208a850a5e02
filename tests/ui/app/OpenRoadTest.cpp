// The window's open road on the real core: the question before losing work,
// the refresh order, the recent list and the usage events; drops; the marker
// question; failed loads, analyses and projects; the progress scale and the
// files the timer opens; the reset after a load and the detail windows; the
// MIDI-in debug line.
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicAudition.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterWindow.h"
#include "editing/SMFMixerModel.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "viewmodels/LiveChord.h"
#include "support/SmfBuilder.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"
#include "ui/shell/ShellTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>

namespace tess {
namespace {

// The core, the mode list, the recorded events and the dialog hook are shared by the whole
// process, so each test starts by resetting them. Message boxes do not open: the hook records the
// text and answers from the queue, and the rest of the window runs for real.
class OpenRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::clearRecordedRequests();
        // The order inside the hook matters: the text is recorded first, then onQuestion runs
        // while the window still waits, and only then is an answer taken. A question raised from
        // within onQuestion would therefore take the front answer before the outer one does.
        QMLDialog::setAnswerHook([this](const QMLDialog::Request& r) {
            asked << r.message;
            if (onQuestion)
                onQuestion();
            // A question that a test did not plan for is refused, so it cannot replace the loaded
            // song; it still shows up in the asked list.
            if (answers.empty())
                return QStringLiteral("NO");
            const QString a = answers.front();
            answers.pop_front();
            return a;
        });
        // A song left in the core by an earlier test would make the first open of this one ask
        // about losing it.
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley); // the start-up mode
    }
    void TearDown() override
    {
        // The hook captures this fixture, which is destroyed right after TearDown, so a later
        // dialog must not find it still installed.
        QMLDialog::setAnswerHook({});
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley); // the start-up mode
    }

    QString write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const QString path = QString::fromStdU16String(folder.file(name));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and gtest allows it only
        // in functions that return void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // The file is closed and flushed when f goes out of scope here, so the bytes are on disk
        // before the caller hands the path to the window.
        return path;
    }
    // Test song with an intro, a four-chord main part played twice and an ending, which gives the
    // analysis sections and a key to find. Only the marker test passes true.
    static std::vector<uint8_t> song(bool withMarkers = false)
    {
        return test::SongComposer()
            .markers(withMarkers)
            .section("Intro A", {"C", "G"}, test::Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Ending A", {"C"}, test::Groove::Sparse)
            .smf();
    }
    // Fetches a view model by the name under which QML sees it. The name must match the registered
    // spelling exactly, oddities such as "positionConveter" included: an unknown name gives null,
    // the connection fails, and the signal is simply absent from the recorded order.
    static QObject* model(MainWindow& w, const char* name)
    {
        return w.quickWidget->engine()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }
    static int events(const std::string& name) { return test::usageEventCount(name); }
    // The result can be null when no such event was recorded, so tests check it, or the event
    // count, before they read the values.
    static const UsageEvent* lastEvent(const std::string& name) { return test::lastUsageEvent(name); }

    test::TempFolder folder{"openroad"};
    // Taken from the front, one per question. Tests assign the whole queue, which also drops
    // answers that an earlier step left unused.
    std::deque<QString> answers;
    QStringList asked;
    // Runs while a question is open, which lets a test act in the middle of an unfinished open.
    std::function<void()> onQuestion;
};

TEST_F(OpenRoad, AskBeforeReplacingASongThenLoadAnalyseAndRefreshInOrder)
{
    MainWindow w;
    const QString a = write("a.mid", song());
    const QString b = write("b.mid", song());
    ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(a)}));
    EXPECT_TRUE(asked.isEmpty()) << "no song yet: no question";
    EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);
    // The recent list holds exactly this file, so the entries checked further down come from this
    // test alone.
    EXPECT_EQ(w.recentFiles(), QStringList{a});

    // "NO": nothing changes and the easy page goes back to 3.
    w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));
    // The page has to differ from 3 before the refusal, or the check below could not tell a page
    // that was put back from one that was never touched.
    w.screenArrangement()->setEasyPageNo(2); // the page's own progress for its drop
    answers = {QStringLiteral("NO")};
    EXPECT_FALSE(w.processOpenFiles(1, {QUrl::fromLocalFile(b)}));
    EXPECT_EQ(asked, QStringList{"The current editing data will be lost by this operation. Are you sure you want "
                                 "to continue?"});
    EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);
    EXPECT_EQ(w.undoStack()->count(), 1);
    EXPECT_EQ(w.recentFiles(), QStringList{a});
    // The single event is the one from the first open; the refused request adds none.
    EXPECT_EQ(events("smf_load"), 1);

    // "YES": load, analyse, refresh in the window's order.
    QStringList order;
    // Builds a slot that appends its label to the list. The label is captured as a bare pointer,
    // which is fine for the string literals used here.
    const auto note = [&order](const char* what) { return [&order, what] { order << what; }; };
    QObject* conv = model(w, "positionConveter");
    QObject::connect(qobject_cast<PositionConverter*>(conv), &PositionConverter::maxXPositionChanged, note("converter"));
    QObject::connect(qobject_cast<PianoRollViewModel*>(model(w, "pianoRollViewModel")),
                     &PianoRollViewModel::noteCoordinateListChanged, note("piano roll"));
    QObject::connect(qobject_cast<SectionViewModel*>(model(w, "sectionViewModel")), &SectionViewModel::sectionValidityChanged,
                     note("sections"));
    QObject::connect(qobject_cast<SectionLabelViewModel*>(model(w, "sectionLabelViewModel")),
                     &SectionLabelViewModel::sectionValidTrackListChanged, note("labels"));
    QObject::connect(w.markerViewModel(), &MarkerViewModel::markerTextListChanged, note("markers"));
    QObject::connect(w.playerController()->transportInfo(), &TransportInfo::filenameChanged, note("transport"));
    QObject::connect(qobject_cast<AreaSelectorViewModel*>(model(w, "areaSelectorViewModel")),
                     &AreaSelectorViewModel::begTimeChanged, note("area"));
    QObject::connect(w.screenArrangement(), &ScreenArrangement::setctionSelectPanelVisibleChanged, note("panel"));
    answers = {QStringLiteral("YES")};
    ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(b)}));
    // Only the first occurrence of each label is kept, so what is compared is when each part was
    // first refreshed. A run of converter, piano roll, converter counts as converter, piano roll.
    order.removeDuplicates();
    EXPECT_EQ(order, (QStringList{"converter", "piano roll", "sections", "labels", "markers", "transport", "area",
                                  "panel"}));
    // The newest file comes first and the earlier one moves down.
    EXPECT_EQ(w.recentFiles(), (QStringList{b, a}));
    QString folderSetting;
    EXPECT_TRUE(OrvathSettings().getString(QStringLiteral("file_path"), &folderSetting));
    // The setting keeps the folder of the opened file, without the file name, so it can be
    // compared with the temporary folder itself.
    EXPECT_EQ(folderSetting, QString::fromStdString(folder.path().string()));
    // The step pushed before the refused open belonged to the old song and goes with it once the
    // user agrees.
    EXPECT_EQ(w.undoStack()->count(), 0);
    ASSERT_NE(lastEvent("smf_load"), nullptr);
    // The event carries the reporting function and then the bare file name; the folder is not part
    // of it.
    EXPECT_EQ(lastEvent("smf_load")->values, (std::vector<std::string>{"MainWindow::openSmf", "b.mid"}));
    EXPECT_EQ(w.playerController()->transportInfo()->filename(), QStringLiteral("b.mid"));
    EXPECT_GE(VelbrookCore::instance().findFirstSection(), 0) << "analysed";
    EXPECT_TRUE(VelbrookCore::instance().getSmfInfo()->trkInfo.at(0).isMelo()) << "with the melody estimated";
    EXPECT_EQ(w.screenArrangement()->uiStatus(), 0) << "the busy status is popped";
}

TEST_F(OpenRoad, DropsOpenTheFirstAcceptedFileAndRefusedOnesOnlyReport)
{
    MainWindow w;
    const QString text = write("a.txt", {'h', 'i'});
    // The upper-case extension checks that the test for acceptable files ignores case.
    const QString upper = write("B.MID", song());
    QSignalSpy opened(&w, &MainWindow::signalOpenFiles);
    // The refused file stands first on purpose: the drop must skip it and go on to the next one
    // instead of giving up.
    w.slotFileURLs(QVariantList{QUrl::fromLocalFile(text), QUrl::fromLocalFile(upper)});
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 1) << "a drop is a list request";
    EXPECT_EQ(w.openedFiles, QStringList{upper});
    EXPECT_TRUE(VelbrookCore::instance().isSmfLoaded());

    clearRecordedUsageEvents();
    // The refused road leaves a usage event with the file name and nothing else: no open request
    // and no question.
    w.slotRefuseFileURLs(QVariantList{QUrl::fromLocalFile(text)});
    ASSERT_EQ(recordedUsageEvents().size(), 1u);
    EXPECT_EQ(recordedUsageEvents()[0].name, "any_file_load");
    EXPECT_EQ(recordedUsageEvents()[0].values, (std::vector<std::string>{"MainWindow::slotRefuseFileURLs", "a.txt"}));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(OpenRoad, MarkerQuestionOnlyWithThePreference)
{
    const QString marked = write("marked.mid", song(true));
    // One row per combination: the preference, the answer waiting in the queue, whether the
    // question must appear, how many events it leaves, and the option bits the analyzer must
    // receive.
    struct Case {
        bool preference;
        QString answer;
        bool asked;
        int markerEvents;
        uint32_t options;
    };
    // With the preference off the waiting "Yes" must have no effect, so the options stay 0. With
    // it on, "No" still gives 0 and only "Yes" gives 0x600 and the event.
    for (const Case& c : {Case{false, "Yes", false, 0, 0}, Case{true, "No", true, 0, 0},
                          Case{true, "Yes", true, 1, 0x600}}) {
        // Without this the song of the previous round would bring up the replace question, which
        // would use up the one answer meant for the marker question.
        VelbrookCore::instance().clear();
        clearRecordedUsageEvents();
        asked.clear();
        MainWindow w;
        std::vector<uint32_t> analysed;
        w.setSongAnalyzer([&analysed](uint32_t options) {
            analysed.push_back(options);
            return VelbrookCore::instance().analyze(options, true);
        });
        w.appPreference()->setUseSectionPartMarker(c.preference);
        answers = {c.answer};
        ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(marked)}));
        // Comparing the whole list also proves that one open analyses the song exactly once.
        EXPECT_EQ(analysed, std::vector<uint32_t>{c.options}) << c.preference << c.answer.toStdString();
        EXPECT_EQ(asked.contains(QStringLiteral("Do you use MIDI Song Information\nto assign Section/Part?")), c.asked)
            << c.preference;
        EXPECT_EQ(events("section_part_marker"), c.markerEvents) << c.answer.toStdString();
        if (c.markerEvents) {
            EXPECT_EQ(lastEvent("section_part_marker")->values,
                      (std::vector<std::string>{"MainWindow::openSmf", "Yes", "No"}));
        }
    }
}

TEST_F(OpenRoad, FailedOpensEndOnTheImportPageWithAnEmptyUndoStack)
{
    // A MIDI file must begin with "MThd"; the wrong fourth letter makes the reader refuse it at
    // the first chunk.
    const QString broken = write("broken.mid", {'M', 'T', 'h', 'x', 0, 0, 0, 6});
    // This path is only named and no file is created there, which gives the case of a file that
    // does not exist.
    const QString missing = QString::fromStdU16String(folder.file("gone.mid"));
    // No event but the end: the reader refuses it.
    const QString notes = write("silent.mid", test::SmfBuilder()
                                                  .header(0, 1, 480)
                                                  .track(test::TrackBuilder().endOfTrack(1920))
                                                  .bytes());
    const QString good = write("good.mid", song());
    // An old binary project named .zqp still goes to the compressed reader.
    const QString oldProject = QString::fromStdU16String(folder.file("old.zqp"));
    {
        VelbrookCore& core = VelbrookCore::instance();
        // The core is driven directly here, before any window exists, to produce the old project
        // file. The song it leaves loaded is removed by the clear at the top of the loop.
        ASSERT_EQ(core.loadSmf(good.toStdU16String()), kOk);
        ASSERT_EQ(core.analyze(0, true), kOk);
        ASSERT_EQ(core.saveProject(oldProject.toStdU16String()), kOk);
    }
    // Each row names the file, the page mode in force before the open, whether a message is due
    // and its text. The last field swaps in an analyzer that fails, so that a good file can fail
    // after it has loaded.
    struct Case {
        QString path;
        int ftMode;
        bool message;
        QString text;          // empty: the engine's own text
        bool analysisFails = false;
    };
    for (const Case& c : {Case{broken, 0, true, {}}, Case{missing, 1, true, "File not found!."}, Case{notes, 0, true, {}},
                          Case{good, 1, true, "error in analyzing process", true}, Case{oldProject, 0, true, {}}}) {
        VelbrookCore::instance().clear();
        QMLDialog::clearRecordedRequests();
        MainWindow w;
        if (c.analysisFails) {
            // As the engine does on a failed analysis: its state rolled back.
            w.setSongAnalyzer([](uint32_t) {
                VelbrookCore::instance().clear();
                return fail(1);
            });
        }
        // Rows that start in mode 1 prove that the failure itself brings the mode back to 0; in
        // the others it is 0 already.
        w.screenArrangement()->setFtMode(c.ftMode);
        w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));
        EXPECT_FALSE(w.processOpenFiles(0, {QUrl::fromLocalFile(c.path)}));
        EXPECT_EQ(w.playerController()->transportInfo()->filename(), QStringLiteral("---"));
        EXPECT_EQ(w.screenArrangement()->easyPageNo(), 1);
        EXPECT_EQ(w.screenArrangement()->ftMode(), 0) << "a failed open ends on the import page";
        // The edit pushed above is dropped although nothing was opened, because the failed road
        // ends with no document that the step could belong to.
        EXPECT_EQ(w.undoStack()->count(), 0);
        EXPECT_EQ(w.recentFiles().contains(c.path), false);
        const QList<QMLDialog::Request> shown = QMLDialog::recordedRequests();
        EXPECT_EQ(shown.size(), c.message ? 1 : 0) << c.path.toStdString();
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown[0].kind, 3u);
            // The message's own text, then the file's name on a line of its own.
            const QString text =
                c.text.isEmpty() ? QString::fromStdString(VelbrookCore::instance().getErrorString()) : c.text;
            EXPECT_EQ(shown[0].message, text + "\n" + QFileInfo(c.path).fileName());
            EXPECT_FALSE(shown[0].message.isEmpty());
        }
        // The action is compared with the core's own state, not with a fixed value, so the menu
        // has to agree with whatever the failed road left loaded.
        EXPECT_EQ(w.actionSave_Style_File->isEnabled(), VelbrookCore::instance().isSmfLoaded());
    }
}

TEST_F(OpenRoad, ProjectOfTheOtherFamilySwitchesTheModeWithoutAsking)
{
    const QString songPath = write("p.mid", song());
    const QString project = QString::fromStdU16String(folder.file("p.zqpl"));
    {
        // The project must be saved in the other mode, as the file carries the family it was made
        // for. The mode then goes back to Hoxley, so the switch seen after the open can only come
        // from opening the project.
        ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kLidwen), kOk);
        VelbrookCore& core = VelbrookCore::instance();
        ASSERT_EQ(core.loadSmf(songPath.toStdU16String()), kOk);
        ASSERT_EQ(core.analyze(0, true), kOk);
        ASSERT_EQ(core.saveXmlZlibProject(project.toStdU16String()), kOk);
        core.clear();
        ASSERT_EQ(ModelModeList::instance().select(ModelModeList::kHoxley), kOk);
    }
    MainWindow w;
    // An edit on the undo stack alone does not bring up the question, since no song is loaded; the
    // step is still cleared by the open.
    w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));
    ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(project)}));
    EXPECT_TRUE(ModelModeList::instance().isLidwenMode());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.undoStack()->count(), 0);
    ASSERT_NE(lastEvent("project_load"), nullptr);
    EXPECT_EQ(lastEvent("project_load")->values,
              (std::vector<std::string>{"MainWindow::openXmlZlibPrj", "p.zqpl", "Lidwen"}));
    // This project reader does not enter its file in openedFiles, only in the recent list. The old
    // project reader in the menu test does the reverse.
    EXPECT_TRUE(w.openedFiles.isEmpty());
    EXPECT_EQ(w.recentFiles().front(), project);
}

// A project dropped or picked from Recent Files is a new document, as a song
// is: the audition style built for the last one is outdated and the chord
// box shows the new document's key.
TEST_F(OpenRoad, AProjectOpenResetsWhatTheLastDocumentLeft)
{
    const QString songPath = write("reset.mid", song());
    const QString project = QString::fromStdU16String(folder.file("reset.zqp"));
    // The song stays loaded in the core after the project is saved, so already the first round
    // replaces a document and needs its "YES".
    VelbrookCore& core = VelbrookCore::instance();
    ASSERT_EQ(core.loadSmf(songPath.toStdU16String()), kOk);
    ASSERT_EQ(core.analyze(0, true), kOk);
    ASSERT_EQ(core.saveXmlZlibProject(project.toStdU16String()), kOk);
    const int first = core.findFirstSection();
    ASSERT_GE(first, 0);
    // The key number holds root and mode together: key % 12 is the root, and 12 or more means
    // minor. Key 14 is root 2 in minor.
    const uint8_t key = core.getSectionKey(static_cast<uint32_t>(first));

    MainWindow w;
    for (const int kind : {1, 0}) { // a drop, then Recent Files' road
        SCOPED_TRACE(kind);
        // The style is built anew in each round, so that it counts as current before the open and
        // the change to outdated can be seen.
        ASSERT_EQ(w.prepareAuditionStyle(), kOk);
        ASSERT_FALSE(w.auditionStyleOutdated());
        (void)LiveChord_SetChord(static_cast<uint8_t>((key % 12 + 1) % 12), 3, 0, 127); // always 0
        // The chord set just above has a root one step higher than the key's, wrapping from 11 to
        // 0, so the value reported after the open cannot be a leftover.
        QSignalSpy roots(&w, &MainWindow::signalsChordRoot);
        answers = {QStringLiteral("YES")}; // the loaded document gives way
        ASSERT_TRUE(w.processOpenFiles(kind, {QUrl::fromLocalFile(project)}));
        EXPECT_TRUE(w.auditionStyleOutdated());
        ASSERT_FALSE(roots.isEmpty());
        // More than one announcement may arrive during the open; the last one is what the chord
        // box ends up showing.
        EXPECT_EQ(roots.last()[0].toInt(), key % 12);
    }
}

TEST_F(OpenRoad, MenuOpenersChooseTheirFilterAndReportWhatTheyCannotOpen)
{
    const QString songPath = write("menu.mid", song());
    const QString missing = QString::fromStdU16String(folder.file("none.mid"));
    const QString oldProject = QString::fromStdU16String(folder.file("old.zqp"));
    {
        VelbrookCore& core = VelbrookCore::instance();
        ASSERT_EQ(core.loadSmf(songPath.toStdU16String()), kOk);
        ASSERT_EQ(core.analyze(0, true), kOk);
        ASSERT_EQ(core.saveProject(oldProject.toStdU16String()), kOk);
    }
    const QString smfFilter = QStringLiteral("SMF (*.mid *.midi)");
    const QString cancelled = QStringLiteral("file not Found! or canceled.");
    // One row per menu command: the mode to run it in, the path the file chooser returns (empty
    // for a cancelled dialog), the title and filter it must be given, and the results.
    // roadRequests counts signalOpenFiles.
    struct Case {
        void (MainWindow::*command)();
        int mode;
        QString chosen;
        QString title;
        QString filter;
        QString message; // empty: none
        int roadRequests;
        QStringList opened;
        bool recent;
    };
    // A cancelled dialog is silent for the song and the compressed project, while the other two
    // project commands report it. The compressed project's filter follows the mode: *.zqp for
    // Hoxley, *.zqpl for Lidwen.
    const std::vector<Case> cases = {
        {&MainWindow::onActionOpenSMF, ModelModeList::kHoxley, {}, "Open SMF", smfFilter, {}, 0, {}, false},
        {&MainWindow::onActionOpenSMF, ModelModeList::kHoxley, missing, "Open SMF", smfFilter, "File not found!.", 0,
         {}, false},
        {&MainWindow::onActionOpenSMF, ModelModeList::kHoxley, songPath, "Open SMF", smfFilter, {}, 1, {songPath},
         true},
        {&MainWindow::onActionOpenXmlZlibProject, ModelModeList::kHoxley, {}, "Open Project",
         "Tessaline Project File (*.zqp);;All Files (*)", {}, 0, {}, false},
        {&MainWindow::onActionOpenXmlZlibProject, ModelModeList::kLidwen, {}, "Open Project",
         "Tessaline Project File (*.zqpl);;All Files (*)", {}, 0, {}, false},
        {&MainWindow::onActionOpenXmlProject, ModelModeList::kHoxley, {}, "Open Project",
         "Project File (*.xml);;All Files (*)", cancelled, 0, {}, false},
        {&MainWindow::onActionOpenProject, ModelModeList::kHoxley, {}, "Open old Project",
         "old Project File (*.zqp);;All Files (*)", cancelled, 0, {}, false},
        // The developers' old project: straight to the reader, no road, no recent entry.
        {&MainWindow::onActionOpenProject, ModelModeList::kHoxley, oldProject, "Open old Project",
         "old Project File (*.zqp);;All Files (*)", {}, 0, {oldProject}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        VelbrookCore::instance().clear();
        QMLDialog::clearRecordedRequests();
        MainWindow w;
        // The mode is selected after the window is built, so the command has to look it up when it
        // runs and cannot rely on a filter prepared at start-up.
        ASSERT_EQ(ModelModeList::instance().select(c.mode), kOk);
        QStringList seen;
        // Stands in for the file dialog and notes title and filter. The start folder is ignored,
        // because it depends on the settings.
        w.setFileChooser([&](const QString& title, const QString&, const QString& filter) {
            seen << title << filter;
            return c.chosen;
        });
        QSignalSpy requests(&w, &MainWindow::signalOpenFiles);
        (w.*c.command)();
        EXPECT_EQ(seen, (QStringList{c.title, c.filter})) << "case " << i;
        const QList<QMLDialog::Request> shown = QMLDialog::recordedRequests();
        ASSERT_EQ(shown.size(), c.message.isEmpty() ? 0 : 1) << "case " << i;
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown[0].message.section('\n', 0, 0), c.message) << "case " << i;
            // Everything after the first line break must be the file name. For a cancelled dialog
            // both sides are empty, so the same check covers both kinds of message.
            EXPECT_EQ(shown[0].message.section('\n', 1), QFileInfo(c.chosen).fileName()) << "case " << i;
            EXPECT_EQ(shown[0].kind, 3u) << "case " << i;
        }
        EXPECT_EQ(requests.count(), c.roadRequests) << "case " << i;
        EXPECT_EQ(w.openedFiles, c.opened) << "case " << i;
        EXPECT_EQ(w.recentFiles().contains(c.chosen), c.recent) << "case " << i;
        // The core holds a song exactly when the command opened something, so the missing file and
        // the cancelled dialogs leave it empty.
        EXPECT_EQ(VelbrookCore::instance().isSmfLoaded(), !c.opened.isEmpty()) << "case " << i;
    }
}

// A drop on the developer file field goes the open road: the question over
// an edited song, nothing while a command runs, and the new song without
// the old one's undo steps (an undo would put the old song back under the
// new song's name).
TEST_F(OpenRoad, DeveloperFileFieldTakesTheOpenRoad)
{
    MainWindow w;
    const QString first = write("first.mid", song());
    ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(first)}));
    w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));
    const QString text = write("notes.txt", {'x'});
    const QString upper = write("SECOND.MID", song());
    QMimeData dropped;
    // As with a drop on the window, the unacceptable file comes first and has to be skipped.
    dropped.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(upper)});

    // "NO": the song, its edit and the page stay.
    answers = {QStringLiteral("NO")};
    w.setFile1Path(&dropped);
    EXPECT_EQ(asked, QStringList{"The current editing data will be lost by this operation. Are you sure you want "
                                 "to continue?"});
    EXPECT_EQ(w.undoStack()->count(), 1);
    EXPECT_EQ(w.playerController()->transportInfo()->filename(), QStringLiteral("first.mid"));
    EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);

    // While a command runs nothing starts.
    asked.clear();
    // A status other than 0 means that a command is running. It is set by hand here and taken back
    // at once, or the following drop would be ignored as well.
    w.screenArrangement()->setUiStatus(1);
    w.setFile1Path(&dropped);
    w.screenArrangement()->setUiStatus(0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w.undoStack()->count(), 1);

    // "YES": opened, refreshed, filed, and the history cleared.
    QSignalSpy busy(w.screenArrangement(), &ScreenArrangement::uiStatusChanged);
    answers = {QStringLiteral("YES")};
    w.setFile1Path(&dropped);
    EXPECT_EQ(asked.size(), 1);
    // The list holds the files of the latest request and is not a history: the first song, opened
    // earlier in this test, is no longer in it.
    EXPECT_EQ(w.openedFiles, QStringList{upper});
    ASSERT_NE(lastEvent("smf_load"), nullptr);
    EXPECT_EQ(lastEvent("smf_load")->values, (std::vector<std::string>{"MainWindow::openSmf", "SECOND.MID"}));
    EXPECT_EQ(w.undoStack()->count(), 0) << "the old song's steps are gone";
    EXPECT_EQ(w.recentFiles(), (QStringList{upper, first}));
    // At least two changes are needed, one to busy and one back; the check of the status below
    // makes sure it ended at 0.
    EXPECT_GE(busy.count(), 2) << "busy while it opens";
    EXPECT_EQ(w.screenArrangement()->uiStatus(), 0);
    EXPECT_EQ(w.playerController()->transportInfo()->filename(), QStringLiteral("SECOND.MID"));

    // Nothing acceptable: told so, nothing asked or opened; no data: nothing.
    asked.clear();
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(text)});
    w.setFile1Path(&refused);
    w.setFile1Path(nullptr);
    // Two calls but one message: the refused file is reported and the null pointer is passed over
    // in silence.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("This file cannot be opened.")) << asked[0].toStdString();
    EXPECT_EQ(w.openedFiles, QStringList{upper});
    EXPECT_EQ(w.playerController()->transportInfo()->filename(), QStringLiteral("SECOND.MID"));
}

TEST_F(OpenRoad, ProgressScalesOverTheFilesOfARequest)
{
    MainWindow w;
    // With file 1 (counted from 0) of 3 and a step of 10 out of 45, the finished file counts in
    // full: 1 * 45 + 10 = 55 out of 3 * 45 = 135.
    w.progressFileIndex = 1;
    w.progressFileCount = 3;
    w.reportEngineProgress(10, 45);
    EXPECT_EQ(w.progressInfo()->getCurProgress(), 55);
    EXPECT_EQ(w.progressInfo()->getMaxProgress(), 135);
}

TEST_F(OpenRoad, TimerOpensTheFirstWaitingFileAndNothingWhileAQuestionWaits)
{
    MainWindow w;
    const QString a = write("a.mid", song());
    const QString b = write("b.mid", song());
    QSignalSpy opened(&w, &MainWindow::signalOpenFiles);
    w.addFilesToOpen({a, b});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.count() == 1; }, 2000));
    EXPECT_EQ(w.openedFiles, QStringList{a}) << "one request of kind 0 opens only the first";
    // Both files left the waiting list with the one request, so the second is neither opened nor
    // kept for a later tick.
    EXPECT_TRUE(w.pendingOpenFiles().isEmpty());

    // The replace question waits: ticks meanwhile start no second open.
    int requestsDuringQuestion = -1;
    // Runs inside the replace question: it queues another file and lets the event loop turn for 50
    // ms, long enough for several timer ticks, before it counts the requests.
    onQuestion = [&] {
        w.addFilesToOpen({b});
        QTest::qWait(50);
        requestsDuringQuestion = static_cast<int>(opened.count());
        onQuestion = nullptr;
    };
    // The first answer is for the open below, the second for the waiting file that the timer opens
    // afterwards; the first song is still loaded then, so it asks again.
    answers = {QStringLiteral("NO"), QStringLiteral("NO")};
    // The question comes although the loaded song has no undo steps: a loaded song is enough.
    EXPECT_FALSE(w.processOpenFiles(0, {QUrl::fromLocalFile(b)}));
    // The two are the timer's first request and this direct call, which announces itself before it
    // asks. A nested open would make it three.
    EXPECT_EQ(requestsDuringQuestion, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.count() == 3; }, 2000)) << "the waiting file opens afterwards";
}

TEST_F(OpenRoad, ProgressKeepsTheBusyStatusAndTheTimerWaitsForTheLoad)
{
    MainWindow w;
    const QString a = write("a.mid", song());
    const QString b = write("b.mid", song());
    QSignalSpy opened(&w, &MainWindow::signalOpenFiles);
    QList<int> statuses;
    int requestsDuringLoad = 0;
    const QMetaObject::Connection c =
        QObject::connect(w.progressInfo(), &ProgressInfo::curProgresssChanged, [&] {
            statuses << w.screenArrangement()->uiStatus();
            if (statuses.size() == 1) {
                w.addFilesToOpen({b});
                QTest::qWait(30); // several ticks of the 10 ms timer
            }
            requestsDuringLoad = std::max(requestsDuringLoad, static_cast<int>(opened.count()));
        });
    ASSERT_TRUE(w.processOpenFiles(0, {QUrl::fromLocalFile(a)}));
    // The recording ends here, so the later open of the waiting file cannot add to the lists and
    // the lambda does not outlive its purpose.
    QObject::disconnect(c);
    ASSERT_FALSE(statuses.isEmpty());
    // The expected list has as many entries as were recorded, all 1, so a single progress report
    // outside the busy status fails the test.
    EXPECT_EQ(statuses, QList<int>(statuses.size(), 1)) << "busy all through the load and the analysis";
    // The one request is the direct call itself.
    EXPECT_EQ(requestsDuringLoad, 1) << "no nested open";
    EXPECT_EQ(w.screenArrangement()->uiStatus(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.count() == 2; }, 2000)) << "the waiting file opens afterwards";
}

TEST_F(OpenRoad, ResetAfterLoadAppliesTheSequenceModeFirst)
{
    // A window built over an analysed song: its start-up reset rebuilds the
    // audition style for the mode change still pending, and the style still
    // counts as outdated afterwards.
    const QString path = write("reset.mid", song());
    VelbrookCore& core = VelbrookCore::instance();
    ASSERT_EQ(core.loadSmf(path.toStdU16String()), kOk);
    ASSERT_EQ(core.analyze(0, true), kOk);
    // The style is shared by the process, so it is removed first; finding one after construction
    // then proves that the window built it.
    STYUiLogic_AuditionStyle().clear();
    MainWindow w;
    EXPECT_TRUE(STYUiLogic_HasAuditionStyle()) << "the sequence mode was applied";
    EXPECT_TRUE(w.auditionStyleOutdated());

    // The start button follows the mode; the internal modes end the section's play display.
    struct Case {
        int mode;
        bool startEnabled;
        bool stillPlaying;
    };
    // Mode 2 comes first, with the start button off and the play display left alone; modes 0 and 1
    // turn the button on and end the display.
    for (const Case c : {Case{2, false, true}, Case{0, true, false}, Case{1, true, false}}) {
        w.cmbSeqMode->setCurrentIndex(c.mode);
        ASSERT_EQ(w.seqMode(), c.mode);
        // The button is put in the opposite state, so that the expected one can only come from the
        // reset.
        w.btnSecPlay->setEnabled(!c.startEnabled);
        w.sectionPlayInfo()->setIsPlaying(true);
        w.resetAfterLoad();
        EXPECT_EQ(w.btnSecPlay->isEnabled(), c.startEnabled) << c.mode;
        EXPECT_EQ(w.sectionPlayInfo()->isPlaying, c.stillPlaying) << c.mode;
        EXPECT_TRUE(w.auditionStyleOutdated()) << c.mode;
    }

    // Then the chord of the first section's key, announced to the palette.
    const int first = core.findFirstSection();
    ASSERT_GE(first, 0);
    const uint8_t key = core.getSectionKey(static_cast<uint32_t>(first));
    const auto root = static_cast<uint8_t>(key % 12);
    (void)LiveChord_SetChord(static_cast<uint8_t>((root + 1) % 12), 3, 0, 127); // always 0
    // The spies are created after the chord is set by hand, so they count only what the reset
    // announces: exactly one root and one type.
    QSignalSpy roots(&w, &MainWindow::signalsChordRoot);
    QSignalSpy types(&w, &MainWindow::signalsChordType);
    w.resetAfterLoad();
    ASSERT_EQ(roots.count(), 1);
    EXPECT_EQ(roots[0][0].toInt(), root);
    ASSERT_EQ(types.count(), 1);
    // Key 14 must give root 2 and type 8, key 2 the same root with type 0. The type 3 set by hand
    // above is neither, so a leftover would show.
    EXPECT_EQ(types[0][0].toInt(), key >= 12 ? 8 : 0) << "minor or major";
}

TEST_F(OpenRoad, EveryOpenRefreshesTheDetailWindows)
{
    const QString good = write("detail.mid", song());
    const QString missing = QString::fromStdU16String(folder.file("gone.mid"));
    MainWindow w;
    ASSERT_NE(w.detailEditWindow(), nullptr);
    ASSERT_NE(w.detailParameterWindow(), nullptr);
    // A file that is not there changes nothing: the windows stay as they are.
    for (const QString& path : {good, missing}) {
        w.detailParameterWindow()->open();
        ASSERT_TRUE(w.detailParameterWindow()->isOpen());
        // Created anew in each round, so the rebuild from the good file does not count for the
        // missing one.
        QSignalSpy mixer(w.detailEditWindow()->mixerModel(), &DetailEdit::SMFMixerModel::volumeEditedChanged);
        answers = {QStringLiteral("YES")};
        EXPECT_EQ(w.processOpenFiles(0, {QUrl::fromLocalFile(path)}), path == good);
        EXPECT_EQ(mixer.count() >= 1, path == good) << "the song mixer was rebuilt: " << path.toStdString();
        // A successful open closes the parameter window; one that finds no file leaves it open.
        EXPECT_EQ(w.detailParameterWindow()->isOpen(), path != good) << path.toStdString();
    }
}

// Incoming MIDI: the per-message line is a debug line of its own category,
// off unless asked for.
QStringList g_midiInLines;

// Qt takes a plain function pointer as message handler, which cannot capture anything, hence the
// global list. Messages of other categories are swallowed while it is installed.
void recordMidiIn(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("tess.midiin"))
        g_midiInLines << message;
}

TEST_F(OpenRoad, IncomingMidiWritesItsDebugLineOnlyWhenAskedFor)
{
    MainWindow w;
    // The handler is taken from the port mapper and called directly, so the test needs no MIDI
    // device.
    const MidiInShortHandler handler = MidiPortMapper::instance().shortHandler.load();
    ASSERT_NE(handler, nullptr);
    g_midiInLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMidiIn);
    handler(1, 0x90, 60, 100, 0);
    // Copied before the category is switched on, so that the lines written by default can be
    // judged apart from the later ones.
    const QStringList byDefault = g_midiInLines;
    QLoggingCategory::setFilterRules(QStringLiteral("tess.midiin.debug=true"));
    handler(1, 0x90, 62, 100, 0);
    QLoggingCategory::setFilterRules(QString());
    handler(1, 0x80, 62, 0, 0);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(byDefault.isEmpty());
    // The whole list is compared: just the call with note 62, made while the rule was on, left a
    // line.
    EXPECT_EQ(g_midiInLines, QStringList{QStringLiteral("1 62")});
}

TEST_F(OpenRoad, WindowKeepsItsAspectAndConnectsHalfASecondAfterConstruction)
{
    MainWindow w;
    QSignalSpy connectNow(&w, &MainWindow::signalFirstMidiConnection);
    QElapsedTimer since;
    since.start();
    w.show();
    ASSERT_TRUE(connectNow.wait(2000));
    // The clock starts only after the constructor has returned, so the measured time can fall
    // short of the full half second; the lower limit leaves room for that.
    EXPECT_GE(since.elapsed(), 300) << "about 500 ms after construction";
    w.hide();
    w.show();
    // Longer than the first delay, so a second connection started by this show would have arrived
    // by now.
    QTest::qWait(600);
    EXPECT_EQ(connectNow.count(), 1) << "only the first show";

    // Dragging the easy screen to 700 wide: 700 x 722, the width kept.
    w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w.resize(700, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == QSize(700, 722); }, 2000)) << w.width() << "x" << w.height();
    // The scale is 700 / 640 = 1.09375, a value that a double holds exactly.
    EXPECT_DOUBLE_EQ(w.screenArrangement()->easyScale(), 1.09375);
    int stored = 0;
    EXPECT_TRUE(OrvathSettings().getInt(QStringLiteral("sWidthEasy"), &stored));
    EXPECT_EQ(stored, 700);

    // The page mode's usage event reaches the usage reports.
    clearRecordedUsageEvents();
    w.screenArrangement()->setFtMode(1);
    ASSERT_NE(lastEvent("change_mode_edit"), nullptr);
    EXPECT_EQ(lastEvent("change_mode_edit")->values, std::vector<std::string>{"ScreenArrangement::setFtMode"});
}

// Each screen keeps its own width: the other screen's size limits must not
// resize the window on their own and have that stored as the user's width.
TEST_F(OpenRoad, SwitchingScreensKeepsEachScreensWidth)
{
    MainWindow w;
    // The geometry has to be set first, since the maximum sizes are worked out from it and the
    // limits then come from those. With a smaller screen the expected width of 1600 might not fit.
    w.updateMainGeometry(QRect(0, 0, 1920, 1080)); // room for the edit screen's design width
    w.calcMaxWindowSize();
    w.updateWindowSizeLimits();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(500, 500);
    QTest::qWait(100);
    // The height follows the width: 500 + 22 = 522, just as 700 gave 722 in the test above.
    ASSERT_EQ(w.size(), QSize(500, 522));
    struct Case {
        int ftMode;
        QSize size;
    };
    // The round trip is made twice, because a width spoiled while leaving a screen shows only when
    // that screen comes back.
    for (const Case c : {Case{1, {1600, 922}}, Case{0, {500, 522}}, Case{1, {1600, 922}}, Case{0, {500, 522}}}) {
        w.screenArrangement()->setFtMode(c.ftMode);
        QTest::qWait(100); // every resize the switch caused has arrived
        EXPECT_EQ(w.size(), c.size) << c.ftMode;
    }
    int easy = 0;
    int edit = 0;
    EXPECT_TRUE(OrvathSettings().getInt(QStringLiteral("sWidthEasy"), &easy));
    EXPECT_TRUE(OrvathSettings().getInt(QStringLiteral("sWidthEdit"), &edit));
    // The settings are read after all the switches, so a width stored by mistake during any of
    // them would have replaced the 500 or the 1600.
    EXPECT_EQ(easy, 500);
    EXPECT_EQ(edit, 1600);
    // Both limits keep the easy screen's proportion of width plus 22: 320 by 342 and 960 by 982.
    EXPECT_EQ(w.minimumSize(), QSize(320, 342)) << "the easy screen's limits in force";
    EXPECT_EQ(w.maximumSize(), QSize(960, 982));
}

} // namespace
} // namespace tess
