// The developers' commands: absent from the shipped window (no Ctrl+R, no
// hidden dialog from the detail-edit table), each section edit one undo
// step, the column map of the song-mixer table, the option bytes, the
// Preference gate and the two small helpers.
#include "WindowOnLoopback.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/DeveloperDialogs.h"
#include "app/WidgetDeveloperDialogs.h"
#include "app/OrvathSettings.h"
#include "devui/tables/mainUiCtrl.h"
#include "devui/timeline/KvClickedLabel.h"
#include "devui/timeline/scroolAreaMngr.h"
#include "devui/dialogs/dlgConfigAll.h"
#include "document/CFabricateSec.h"
#include "document/timeSigMngr.h"

#include <QComboBox>
#include <QSpinBox>

namespace tess::test {
namespace {

// Answers every dialog by script and remembers what it was asked.
class ScriptedDialogs : public DeveloperDialogs {
public:
    // Held through a shared_ptr rather than in the dialogs object. A test may install several
    // dialogs objects one after another, and the fixture keeps reading the same counters after an
    // older object has been replaced.
    struct Log {
        std::vector<int> sectionOfDialog; // current section slot as each section dialog saw it
        std::vector<int> channelOfDialog;
        int configSys = 0;
        int configAll = 0;
        int info = 0;
    };
    explicit ScriptedDialogs(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    // The three hooks default to false, which the window takes as a cancelled dialog. They are
    // public and assignable so that a test can set its script after the window has already taken
    // the object over.
    std::function<bool(tOrvathOptions::Bytes&)> onConfigSys = [](tOrvathOptions::Bytes&) { return false; };
    std::function<bool(SectionTrackRequest&)> onSectionTrack = [](SectionTrackRequest&) { return false; };
    std::function<bool(tConfigAll&)> onConfigAll = [](tConfigAll&) { return false; };
    // Left null it stands for a cancelled file dialog. A test that wants the export to go through
    // assigns a path first.
    QString saveName;

    bool configSys(tOrvathOptions::Bytes& options) override
    {
        // Counted before the hook runs, so a cancelled dialog counts as opened too.
        ++m_log->configSys;
        return onConfigSys(options);
    }
    bool chConv(tess::chConv&) override { return false; }
    bool styleMixer(mixerMngr&, const MixerEdit&) override { return false; }
    bool sectionTrack(SectionTrackRequest& request) override
    {
        // The slot is read through the request's pointer before the hook runs, so the log holds
        // what the window passed in even if the script changes the request.
        m_log->sectionOfDialog.push_back(*request.currentSection);
        m_log->channelOfDialog.push_back(request.channel);
        return onSectionTrack(request);
    }
    bool configTrk(tTrkCfgPrm*, int) override { return false; }
    bool configAll(tConfigAll& record) override
    {
        ++m_log->configAll;
        return onConfigAll(record);
    }
    void info(const std::vector<std::string>&) override { ++m_log->info; }
    void bulkDevelopInfo(const QString&, const StyleEnvPrm*) override {}
    void bulkCompareLidwenExport(const QString&) override {}
    QString saveFileName(const QString&, const QString&, const QString&) override { return saveName; }

private:
    std::shared_ptr<Log> m_log;
};

// Fixture for the tests that need a whole window. The log belongs to the fixture and is handed to
// each scripted dialogs object that install() makes.
class DeveloperCommands : public WindowOnLoopback {
protected:
    // Gives the window a fresh scripted object and returns a plain pointer for setting hooks. The
    // pointer is taken before the move because the unique_ptr is empty afterwards. The window owns
    // the object from then on, so use the pointer only until the next setDeveloperDialogs.
    ScriptedDialogs* install()
    {
        auto dialogs = std::make_unique<ScriptedDialogs>(log);
        ScriptedDialogs* raw = dialogs.get();
        window->setDeveloperDialogs(std::move(dialogs));
        return raw;
    }
    // The result code is dropped. If the core leaves the outputs alone for a section it does not
    // have, start and end both stay 0, which a check such as start < end catches.
    static uint32_t sectionStart(int kind)
    {
        uint32_t start = 0;
        uint32_t end = 0;
        (void)VelbrookCore::instance().getSectionRange(static_cast<uint32_t>(kind), start, end);
        return start;
    }
    static uint32_t sectionEnd(int kind)
    {
        uint32_t start = 0;
        uint32_t end = 0;
        (void)VelbrookCore::instance().getSectionRange(static_cast<uint32_t>(kind), start, end);
        return end;
    }
    std::shared_ptr<ScriptedDialogs::Log> log = std::make_shared<ScriptedDialogs::Log>();
};

TEST_F(DeveloperCommands, TheShippedWindowHasNoReloadKeyAndOpensNoDeveloperDialog)
{
    openSong();
    {
        // A different page is stored as the reload target first. Without it an unchanged source at
        // the end would prove little, since there would be nothing else to load.
        OrvathSettings settings;
        (void)settings.setString(QStringLiteral("dbg_qml_file_path"), QStringLiteral("/tmp/elsewhere.qml"));
    }
    const QUrl page = window->quickWidget->source();
    EXPECT_TRUE(window->actionDebugReloadQML->shortcut().isEmpty());
    EXPECT_FALSE(window->actionDebugReloadQML->isEnabled());
    EXPECT_FALSE(window->menuFile->actions().contains(window->actionDebugReloadQML));
    // Shown before the key is sent, because Qt delivers shortcuts only to an active window.
    window->show();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
    // Calling the slot directly goes past the disabled action, so the slot itself must also refuse
    // to reload.
    window->onActionDebugReloadQML();
    EXPECT_EQ(window->quickWidget->source(), page);

    // The detail-edit window's table reaches this slot in the shipped window.
    const int section = VelbrookCore::instance().findFirstSection();
    // Column 3 is one that does open a section dialog once dialogs are installed, so silence here
    // comes from the missing interface and not from an ignored column.
    window->onDoubleClicked_MixerForSmf(1, 3);
    window->onDoubleClicked_TblSec(0, 0);
    window->releasedBtnCfgSys();
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    EXPECT_EQ(VelbrookCore::instance().findFirstSection(), section);

    // With the developer interface the actions come back, Ctrl+R with them.
    install();
    // Installing the dialogs is the switch that restores both the shortcut and the menu entry.
    EXPECT_EQ(window->actionDebugReloadQML->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_TRUE(window->menuFile->actions().contains(window->actionDebugReloadQML));
}

TEST_F(DeveloperCommands, SongMixerColumnsNameTheirSectionsForTheDialog)
{
    openSong();
    install();
    // One expectation per column. The rows cover the edges of the map: column 0 gives 8 and column
    // 2 gives 10 (column + 8), columns 3 and 10 give 0 and 7 (column - 3), and 12 and 14 stand for
    // themselves. Columns 11 and 15 lie between or just past these, and -1 and 100 are out of
    // range.
    struct Row {
        int column;
        int kind; // -1: ignored
    };
    const Row rows[] = {{0, 8},  {2, 10}, {3, 0},   {10, 7},  {11, -1},
                        {12, 12}, {14, 14}, {15, -1}, {-1, -1}, {100, -1}};
    for (const Row& r : rows) {
        // The log grows with each dialog, so it is emptied per row. Otherwise the size check below
        // would count earlier rows.
        log->sectionOfDialog.clear();
        log->channelOfDialog.clear();
        window->onDoubleClicked_MixerForSmf(5, r.column);
        if (r.kind < 0) {
            EXPECT_TRUE(log->sectionOfDialog.empty()) << r.column;
            continue;
        }
        // An ASSERT, because the two lines after it read element 0.
        ASSERT_EQ(log->sectionOfDialog.size(), 1u) << r.column;
        EXPECT_EQ(log->sectionOfDialog[0], r.kind) << r.column;
        EXPECT_EQ(log->channelOfDialog[0], 4) << r.column; // the table's row 0 is its header
    }
}

TEST_F(DeveloperCommands, SectionEditsOfTheDeveloperViewsAreUndoSteps)
{
    openSong();
    install();
    VelbrookCore& core = VelbrookCore::instance();
    const int main = 0; // Main A
    const uint32_t start = sectionStart(main);
    const uint32_t end = sectionEnd(main);
    // Also guards the edits below: with an empty range, end - 1920 would wrap around in unsigned
    // arithmetic.
    ASSERT_LT(start, end);
    // Emptied so that a count of 1 below measures this edit alone.
    window->undoStack()->clear();

    // Moves only the end, 1920 ticks earlier. The start is passed unchanged, because updateSection
    // takes the whole range.
    ASSERT_EQ(window->updateSection(main, static_cast<int>(start), static_cast<int>(end - 1920)), kOk);
    EXPECT_EQ(sectionEnd(main), end - 1920);
    EXPECT_EQ(window->undoStack()->count(), 1);
    window->undoStack()->undo();
    EXPECT_EQ(sectionEnd(main), end);
    window->undoStack()->redo();
    EXPECT_EQ(sectionEnd(main), end - 1920);

    // The section dialog's accepted copies: one step, and undo takes them back.
    const uint8_t keyBefore = core.getSectionKey(main);
    window->undoStack()->clear();
    // Installed again to get a pointer whose hook can be set. The earlier object is replaced.
    ScriptedDialogs* scripted = install();
    scripted->onSectionTrack = [&](SectionTrackRequest& r) {
        // The request's section copies are indexed by section kind, not by position in the song's
        // list.
        CSecInfo& s = (*r.sections)[main];
        s.keySigMode = 2;
        // Adding 5 modulo 24 stays within 0 to 23 and always differs from the old key: 3 becomes
        // 8, and 22 becomes 27 % 24 = 3.
        s.keySigMan = static_cast<uint8_t>((keyBefore + 5) % 24);
        return true;
    };
    window->onDoubleClicked_MixerForSmf(1, 3); // Main A
    // Mode and key were both changed in the dialog, yet they must arrive as a single step.
    EXPECT_EQ(window->undoStack()->count(), 1);
    EXPECT_EQ(core.getAnadInfo()->fabriSec.findSecInfo(main)->keySigMan, (keyBefore + 5) % 24);
    window->undoStack()->undo();
    EXPECT_NE(core.getAnadInfo()->fabriSec.findSecInfo(main)->keySigMode, 2);
}

TEST_F(DeveloperCommands, AFailedSwapNestsTheCoresCodeAndNamesItsArguments)
{
    openSong(SongComposer()
                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                 .section("Fill In AA", {"G"}, Groove::Fill)
                 .section("Ending A", {"C"}, Groove::Sparse)
                 .smf());
    // A fill that plays a rhythm part on a channel Main A plays tonally is
    // refused while fills take their accompaniment from the Main.
    VelbrookCore& core = VelbrookCore::instance();
    // A reference into the core's live document, so the part set below is what both swap calls
    // see.
    CFabricateSec& list = core.getAnadInfo()->fabriSec;
    // Translates section kind 4 into a position in the list, which is what setTrkPart takes. A
    // negative result means the song has no such section.
    const int32_t fill = list.findSecIndex(4);
    ASSERT_GE(fill, 0);
    const uint8_t tonal = list.findChOfPart(0, 10); // Main A's bass channel
    // Channels run from 0 to 15; a larger value would mean that no channel carries the part, and
    // the conflict could not be set up.
    ASSERT_LT(tonal, 16);
    list.setTrkPart(fill, tonal, 8);
    core.getStyleEnvPrm()->FillAcmp = 1;
    uint8_t reason = 0;
    // The core is asked directly first, so the expected code is derived from its answer and not
    // written down here. The swap is refused, so the window's call below meets the same conflict.
    const Result coreCode = core.swapParts(3, 1, 9, reason);
    ASSERT_TRUE(failed(coreCode));
    // Emptied here so that the single request counted below is the one raised by the window's
    // call.
    QMLDialog::clearRecordedRequests();
    const int steps = window->undoStack()->count();
    const Result r = window->swapPartAssign(3, 1, 9);
    // A nested code moves the inner code up four bits and puts the outer step in the low four,
    // with the top bit marking failure. For 0x80000002 at step 3 the shift drops the old top bit
    // and leaves 0x20, and 0x80000003 is then or-ed in, giving 0x80000023.
    EXPECT_EQ(r.code, static_cast<uint32_t>(coreCode.code << 4) | 0x80000003u);
    EXPECT_EQ(nest(Result(0x80000002u), 3).code, 0x80000023u);
    const auto asked = QMLDialog::recordedRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, 3u);
    EXPECT_EQ(asked[0].title, "Tessaline");
    EXPECT_EQ(asked[0].message, "error in swapPartAssign( sec=3, trk1=1, trk2=9 )");
    // A refused edit must leave no undo step, or the user could undo something that did not
    // happen.
    EXPECT_EQ(window->undoStack()->count(), steps);

    // A swap of sections that keeps the conflict is refused the same way.
    core.getStyleEnvPrm()->SffVersion = 0;
    const Result swapped = window->swapSection(0, 1);
    // Read by the same scheme: inner code 1 moved up to 0x10, then 0x80000001 for outer step 1.
    EXPECT_EQ(swapped.code, 0x80000011u);
    EXPECT_EQ(QMLDialog::recordedRequests().back().message, "error in swap section process");
    EXPECT_EQ(window->undoStack()->count(), steps);

    const Result s = window->updateSection(25, 0, 1920);
    EXPECT_TRUE(failed(s));
    // Only the low four bits, the outer step, are checked. The inner code is left open.
    EXPECT_EQ(s.code & 0xF, 1u);
    EXPECT_EQ(QMLDialog::recordedRequests().back().message, "error in update section process");
}

TEST_F(DeveloperCommands, OptionBytesComeBackOnlyWhenAccepted)
{
    ScriptedDialogs* dialogs = install();
    // The core is a singleton, so this refers to the configuration the window itself uses.
    tOrvathOptions& config = VelbrookCore::instance().engine.config;
    // Starts at the opposite of what the script writes, so that a leaked edit would show.
    config.variableMeter = 0;
    dialogs->onConfigSys = [](tOrvathOptions::Bytes& b) {
        b[7] = 1; // variable meter
        b[8] = 0; // auto scroll
        // The bytes have been changed but the dialog is refused, so the edits must stay in the
        // copy it was given.
        return false;
    };
    window->releasedBtnCfgSys();
    EXPECT_EQ(config.variableMeter, 0);
    dialogs->onConfigSys = [](tOrvathOptions::Bytes& b) {
        b[7] = 1;
        b[8] = 0;
        return true;
    };
    window->releasedBtnCfgSys();
    EXPECT_EQ(config.variableMeter, 1);
    EXPECT_EQ(config.autoScroll, 0);
    // Accepting must also refresh the main window's controls, not just the stored bytes.
    EXPECT_TRUE(window->chkVariableMeter->isChecked());
    EXPECT_FALSE(window->btnAutoScroll->isChecked());
    // Put back to the defaults because the singleton outlives this test and later tests would
    // inherit the changes.
    config = OrvathConfig{};
}

// A double-click on the developer file field edits the all-sequence quantize
// setting and key: written back only when the dialog is accepted.
TEST_F(DeveloperCommands, AllSequenceSettingsComeBackOnlyWhenAccepted)
{
    OrvathConfig& config = VelbrookCore::instance().engine.config;
    // A copy, used both as the expected value for refused edits and to restore the singleton
    // between cases.
    const OrvathConfig start = config;
    const tQntData edited{1, 7, 0, 2};
    struct Case {
        bool installed;
        bool accept;
        bool written;
    };
    // The order matters: the case without dialogs has to come first, since once installed they
    // stay for the following rounds.
    for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        config = start;
        config.songKey = 5;
        if (c.installed) {
            ScriptedDialogs* dialogs = install();
            // Captures the loop's variables by reference, which holds because the dialog is
            // answered within the same round.
            dialogs->onConfigAll = [&](tConfigAll& record) {
                EXPECT_EQ(record.qntData, start.qntData) << "the dialog sees the core's values";
                EXPECT_EQ(record.keySig, 5);
                record.qntData = edited;
                record.keySig = 14;
                return c.accept;
            };
        }
        window->receiveFile1DoubleClicked();
        // Without installed dialogs the double-click asks nothing. With them it asks exactly once,
        // whether accepted or not.
        EXPECT_EQ(log->configAll, c.installed ? 1 : 0) << c.installed << c.accept;
        EXPECT_EQ(config.qntData, c.written ? edited : start.qntData) << c.installed << c.accept;
        EXPECT_EQ(config.songKey, c.written ? 14 : 5) << c.installed << c.accept;
        log->configAll = 0;
    }

    // The developers' own dialog, its length changed and accepted.
    config = start;
    window->setDeveloperDialogs(std::make_unique<WidgetDeveloperDialogs>(window.get()));
    QString title;
    // A modal dialog blocks its caller in a nested event loop. A timer still fires there, so it
    // can operate the dialog from inside the blocked call.
    QTimer accepter;
    accepter.setInterval(10);
    QObject::connect(&accepter, &QTimer::timeout, [&] {
        // Ticks before the dialog is up find no active modal widget and do nothing.
        if (auto* dialog = qobject_cast<dlgConfigAll*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            // The combo box index is itself the stored length, so index 9 must come back as qntLen
            // 9.
            dialog->findChild<QComboBox*>(QStringLiteral("cmbQntLen"))->setCurrentIndex(9);
            dialog->accept();
        }
    });
    accepter.start();
    window->receiveFile1DoubleClicked();
    EXPECT_EQ(title, QStringLiteral("configuration for all sequence"));
    EXPECT_EQ(config.qntData.qntLen, 9);
    // A field the dialog's user did not touch must survive the round trip.
    EXPECT_EQ(config.qntData.qntSlitRatio, start.qntData.qntSlitRatio);
    config = start;
}

TEST_F(DeveloperCommands, ACancelledDebugExportSaysFileNotFound)
{
    ScriptedDialogs* dialogs = install();
    // No save name has been set, so the export ends in the error message.
    window->onActionDebugExportSMF();
    ASSERT_EQ(QMLDialog::recordedRequests().size(), 1);
    EXPECT_EQ(QMLDialog::recordedRequests()[0].message, "file not found!");
    EXPECT_EQ(QMLDialog::recordedRequests()[0].kind, 3u);
    dialogs->saveName = QString::fromStdU16String(folder.file("debug.mid"));
    window->onActionDebugExportAuditionSty();
    // Still one request: with a file name given, the second export adds no message.
    EXPECT_EQ(QMLDialog::recordedRequests().size(), 1);
    window->onActionDevelopInfoLabelAnalysis();
    EXPECT_EQ(log->info, 1);
}

TEST_F(DeveloperCommands, PreferencesWaitWhileAModalPageViewIsUp)
{
    QAction* preference = window->menuSetting->menuAction();
    EXPECT_TRUE(preference->isEnabled());
    // Status 3 locks the Preference menu and status 0 releases it again.
    window->uiStatusChanged(3);
    EXPECT_FALSE(preference->isEnabled());
    window->uiStatusChanged(0);
    EXPECT_TRUE(preference->isEnabled());
}

TEST_F(DeveloperCommands, TheWidgetsDialogsOpenOverTheWindowAndCloseBack)
{
    openSong();
    window->setDeveloperDialogs(std::make_unique<WidgetDeveloperDialogs>(window.get()));
    QStringList opened;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The class name comes with its namespace. The last part after "::" is kept, so
            // "tess::dlgInfo" becomes "dlgInfo".
            opened << QString::fromLatin1(dialog->metaObject()->className()).section(QStringLiteral("::"), -1);
            dialog->reject();
        }
    });
    closer.start();
    // A full copy to compare with at the end: every dialog here is rejected, so no option may
    // change.
    const tOrvathOptions before = VelbrookCore::instance().engine.config;
    // Each of these calls returns only after the timer has rejected its dialog, so the names are
    // collected in call order.
    window->onActionDevelopInfo();
    window->releasedBtnCfgSys();
    window->releasedBtnChConv();
    window->onDoubleClicked_TblTrk(0, 0);
    window->onDoubleClicked_TblSec(2, 0);
    window->receiveFile1DoubleClicked();
    EXPECT_EQ(opened, (QStringList{"dlgInfo", "dlgConfigSys", "dlgChConv", "dlgConfigTrk", "dlgConfigSecTrk",
                                   "dlgConfigAll"}));
    EXPECT_TRUE(VelbrookCore::instance().engine.config == before);
}

TEST_F(DeveloperCommands, TheDeveloperViewsDriveThePlayRangeAndTheCandidateButtons)
{
    selectOutput();
    openSong();
    // Without the views the area changes nothing.
    window->onChangeArea(1920, 3840);
    uint32_t position = 0;
    (void)LF_Smf_GetPlayPosition(&position);
    EXPECT_EQ(position, 0u);

    window->buildDeveloperViews();
    // The ends arrive reversed and playback is set to the smaller one, 1920.
    window->onChangeArea(3840, 1920); // either order
    (void)LF_Smf_GetPlayPosition(&position);
    EXPECT_EQ(position, 1920u);
    // An empty range is accepted as well and simply moves the position to 960.
    window->onChangeArea(960, 960);
    (void)LF_Smf_GetPlayPosition(&position);
    EXPECT_EQ(position, 960u);

    // A candidate's button plays its range, a second press stops it.
    QSignalSpy play(window.get(), &MainWindow::signalOnPlay);
    QSignalSpy indicate(window.get(), &MainWindow::signalsChangeIndicate_SecCandi);
    window->onButtonClicked_SecCandi(3840, 1920, 1, 2); // only proc 0 acts
    EXPECT_EQ(play.count(), 0);
    window->onButtonClicked_SecCandi(3840, 1920, 0, 2);
    ASSERT_EQ(play.count(), 1);
    // The arguments are play on, then the range in rising order, although the button passed 3840
    // first.
    EXPECT_EQ(play[0], (QList<QVariant>{1, 1920, 3840}));
    // The spy keeps the order of arrival: the entry for -1 that switches off comes first, then the
    // two that switch on for index 2.
    ASSERT_EQ(indicate.count(), 3);
    EXPECT_EQ(indicate[0], (QList<QVariant>{-1, 3, false}));
    EXPECT_EQ(indicate[1], (QList<QVariant>{2, 4, true}));
    EXPECT_EQ(indicate[2], (QList<QVariant>{2, 3, true}));
    EXPECT_EQ(window->outputOwner(), 3);
    // Playback is really started here, because whether a press means play or stop depends on it
    // already running.
    window->toggledBtnPlaySmf(true);
    ASSERT_TRUE(midiMngrIsPlaying());
    window->onButtonClicked_SecCandi(3840, 1920, 0, 2);
    EXPECT_EQ(play.count(), 2);
    EXPECT_EQ(play[1], (QList<QVariant>{0, 1920, 3840}));
    EXPECT_EQ(indicate.last(), (QList<QVariant>{2, 4, false}));
    // Waited for and not checked at once, since playback need not have ended when the slot
    // returns.
    EXPECT_TRUE(waitUntil([] { return !midiMngrIsPlaying(); }));
}

TEST_F(DeveloperCommands, ASwappedSectionMarksTheAuditionStyleOutdated)
{
    // Two Mains of their own: the swap changes the document.
    openSong(SongComposer()
                 .repeat("Main A", {"C", "Am", "F", "G"}, 2)
                 .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
                 .smf());
    // Builds the audition style first, so that the flag starts out false and the swap alone can
    // raise it.
    ASSERT_EQ(window->prepareAuditionStyle(), kOk);
    ASSERT_FALSE(window->auditionStyleOutdated());
    window->undoStack()->clear();
    ASSERT_EQ(window->swapSection(0, 1), kOk); // no developer views
    EXPECT_TRUE(window->auditionStyleOutdated());
    EXPECT_EQ(window->undoStack()->count(), 1);
}

TEST_F(DeveloperCommands, TheSectionDialogsChangesChooseTheReanalysis)
{
    openSong();
    const CFabricateSec& list = VelbrookCore::instance().getAnadInfo()->fabriSec;
    // One slot per section kind, as the dialog's copies are laid out. Kinds the song lacks keep a
    // default record.
    std::vector<CSecInfo> engine(20);
    for (uint32_t kind = 0; kind < 20; ++kind)
        if (const CSecInfo* found = list.findSecInfo(kind))
            engine[kind] = *found;
    ASSERT_FALSE(engine[0].trkInfo.empty());
    // One edit of the Main A copy and the mask it must yield. 0x40 is present in every row, even
    // with nothing changed, and the other bits are or-ed in per kind of change. The last row shows
    // the overlap: 0x02 is already part of 0x32, so moving the start and changing a part gives
    // 0x72, the same as a range change alone.
    struct Row {
        const char* change;
        std::function<void(CSecInfo&)> edit;
        uint32_t mask;
    };
    const Row rows[] = {
        {"nothing", [](CSecInfo&) {}, 0x40},
        {"end", [](CSecInfo& s) { s.timeE -= 1920; }, 0x40 | 0x32},
        {"key", [](CSecInfo& s) { s.keySigMan = static_cast<uint8_t>((s.keySigMan + 1) % 24); }, 0x40 | 0x0A},
        {"meter", [](CSecInfo& s) { s.tsNumerator = 3; }, 0x40 | 0x0A},
        {"channel table", [](CSecInfo& s) { s.trkInfo[1].asgn.prmMain.ctab ^= 1; }, 0x40 | 0x0A},
        {"part", [](CSecInfo& s) { s.trkInfo[1].asgn.part = s.trkInfo[1].asgn.part == 13 ? 14 : 13; }, 0x40 | 0x02},
        {"chords", [](CSecInfo& s) { s.chord.clear(); }, 0x40 | 0x02},
        {"start and part",
         [](CSecInfo& s) {
             s.timeS += 1920;
             s.trkInfo[2].asgn.part = 16;
         },
         0x40 | 0x32 | 0x02},
    };
    for (const Row& r : rows) {
        // A fresh set per row, so that one row's edit cannot add bits to the next.
        std::vector<CSecInfo> copies = engine;
        r.edit(copies[0]);
        EXPECT_EQ(sectionDialogReanalysis(copies, list), r.mask) << r.change;
    }
}

TEST_F(DeveloperCommands, TrackTableFlagsAndSettingsReachTheCore)
{
    openSong();
    VelbrookCore& core = VelbrookCore::instance();
    // The test edits track 1, so two tracks are needed.
    ASSERT_GE(core.getTrackCount(), 2);
    // Column 0 is "enable", column 1 "melo", which clears "enable".
    window->onItemChanged_TblTrk(1, 0, false);
    EXPECT_FALSE(core.isTrackEnabled(1));
    window->onItemChanged_TblTrk(1, 0, true);
    EXPECT_TRUE(core.isTrackEnabled(1));
    window->onItemChanged_TblTrk(1, 1, true);
    EXPECT_TRUE(core.isTrackMelody(1));
    EXPECT_FALSE(core.isTrackEnabled(1));
    // Neither an unknown column nor a negative row may change a flag. "Enable" was just cleared,
    // so a stray write would show in the check below.
    window->onItemChanged_TblTrk(1, 2, true); // no such column
    window->onItemChanged_TblTrk(-1, 0, true);
    EXPECT_FALSE(core.isTrackEnabled(1));

    TrackTableRow before;
    core.getTrackRow(0, before);
    // Overrides the track dialog, which the base class answers with a plain refusal.
    struct Configured : ScriptedDialogs {
        using ScriptedDialogs::ScriptedDialogs;
        int seenRow = -1;
        uint8_t seenAttribute = 255;
        bool configTrk(tTrkCfgPrm* records, int channel) override
        {
            seenRow = channel;
            seenAttribute = records[0].atri;
            // Flipped, not set to a fixed value, so the result differs from the start whatever the
            // song held.
            records[0].qntEnable = records[0].qntEnable ? 0 : 1;
            return true;
        }
    };
    // Made by hand because install() builds only the base type. It still shares the fixture's log.
    auto configured = std::make_unique<Configured>(log);
    Configured* raw = configured.get();
    window->setDeveloperDialogs(std::move(configured));
    window->onDoubleClicked_TblTrk(0, 3);
    EXPECT_EQ(raw->seenRow, 0);
    EXPECT_EQ(raw->seenAttribute, before.atri);
    TrackTableRow after;
    core.getTrackRow(0, after);
    EXPECT_NE(after.qntEnable, before.qntEnable);
}

TEST_F(DeveloperCommands, TrackSettingsComeBackForTheSongsChannelsOnly)
{
    openSong();
    VelbrookCore& core = VelbrookCore::instance();
    core.getSmfInfo()->trkInfo.resize(3); // a song of three channels
    TrackTableRow before[3];
    for (int t = 0; t < 3; ++t)
        core.getTrackRow(t, before[t]);
    struct EditAll : ScriptedDialogs {
        using ScriptedDialogs::ScriptedDialogs;
        std::vector<tTrkCfgPrm> seen;
        bool ok = false;
        bool configTrk(tTrkCfgPrm* records, int) override
        {
            // Copied before the loop overwrites the records, so the test can inspect what the
            // window filled in.
            seen.assign(records, records + 16);
            // Writes all 16 records, including the 13 without a channel in the song. Only the
            // first three may be carried back.
            for (int i = 0; i < 16; ++i) {
                records[i].atri = 9;
                records[i].qntLen = 7;
                records[i].qntOffsetRatio = 2;
            }
            return ok;
        }
    };
    auto dialogs = std::make_unique<EditAll>(log);
    EditAll* raw = dialogs.get();
    window->setDeveloperDialogs(std::move(dialogs));

    window->onDoubleClicked_TblTrk(2, 0); // cancelled: nothing stored
    ASSERT_EQ(raw->seen.size(), 16u);
    for (size_t i = 3; i < 16; ++i) {
        const tTrkCfgPrm& d = raw->seen[i]; // channels beyond the song start at the defaults
        EXPECT_EQ(std::vector<int>({d.atri, d.qntEnable, d.qntLen, d.qntSlitRatio, d.qntOffsetRatio}),
                  std::vector<int>({0, 0, 4, 1, 1}))
            << i;
    }
    for (int t = 0; t < 3; ++t) {
        TrackTableRow now;
        core.getTrackRow(t, now);
        EXPECT_EQ(now.atri, before[t].atri) << t;
        EXPECT_EQ(now.qntLen, before[t].qntLen) << t;
    }

    raw->ok = true;
    window->onDoubleClicked_TblTrk(2, 0);
    for (int t = 0; t < 3; ++t) {
        TrackTableRow now;
        core.getTrackRow(t, now);
        EXPECT_EQ(now.atri, 9) << t;
        EXPECT_EQ(now.qntLen, 7) << t;
        EXPECT_EQ(now.qntOffsetRatio, 2) << t;
    }
    // The edited records 3 to 15 must not make the song's track list grow.
    EXPECT_EQ(core.getTrackCount(), 3);
}

// Runs `act` on the next modal dialog once it is up; `act` ends it.
void answerNextDialog(std::function<void(QDialog&)> act)
{
    // On the heap because it has to outlive this function: the caller arms it first and only then
    // makes the call that blocks in the dialog.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before acting, so one timer answers one dialog. deleteLater puts off the
        // deletion until this handler has returned, which keeps the captured `act` valid while it
        // runs.
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

TEST_F(DeveloperCommands, MeterAndTempoLabelsEditACopy)
{
    openSong();
    VelbrookCore& core = VelbrookCore::instance();
    const uint16_t tempo = core.getEditTempo();
    // Builds the answer for one dialog. The inner lambda captures by value, because it runs after
    // this call's arguments are gone.
    auto tempoDialog = [](int bpm, bool ok) {
        return [=](QDialog& d) {
            d.findChild<QSpinBox*>(QStringLiteral("spinTempo"))->setValue(bpm);
            ok ? d.accept() : d.reject();
        };
    };
    // Without the developer views the label's dialog still opens and closes.
    answerNextDialog(tempoDialog(tempo + 7, true));
    // A null label is allowed: the tempo is stored, and there is just no text to refresh.
    window->doubleClickedEditTempo(nullptr);
    EXPECT_EQ(core.getEditTempo(), tempo + 7);

    window->buildDeveloperViews();
    answerNextDialog(tempoDialog(tempo + 20, false));
    window->doubleClickedEditTempo(window->mEditTempo);
    EXPECT_EQ(core.getEditTempo(), tempo + 7);
    answerNextDialog(tempoDialog(tempo + 20, true));
    window->doubleClickedEditTempo(window->mEditTempo);
    EXPECT_EQ(core.getEditTempo(), tempo + 20);
    // The label shows the new tempo as well as the core holding it.
    EXPECT_EQ(window->mEditTempo->text(), QString::number(tempo + 20));

    // Builds a new manager on each call, so the meter is read from the current document and not
    // from an earlier state.
    auto songMeter = [&core] {
        return timeSigMngr(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup()).getSongTimeSignature();
    };
    const tTimeSig meter = songMeter();
    auto meterDialog = [](int numerator, bool ok) {
        return [=](QDialog& d) {
            d.findChild<QSpinBox*>(QStringLiteral("spinNumeric"))->setValue(numerator);
            ok ? d.accept() : d.reject();
        };
    };
    answerNextDialog(meterDialog(meter.numerator + 1, false));
    window->doubleClickedEditMeter(window->mEditMeter);
    // The rejected dialog edited only its copy, so the song's meter is unchanged.
    EXPECT_EQ(songMeter().numerator, meter.numerator);

    // The dialogs left the views' commands connected once: one edit, one undo step.
    window->undoStack()->clear();
    QMLDialog::clearRecordedRequests();
    const uint32_t start = sectionStart(0);
    const uint32_t end = sectionEnd(0);
    // Emits the view's own signal, so the edit travels through the connection under test. A
    // doubled connection would run the command twice and show up in the undo count.
    emit window->developerViews()->timeLine().signalsUpdateSection(0, start, end - 1920);
    EXPECT_EQ(sectionEnd(0), end - 1920);
    EXPECT_EQ(window->undoStack()->count(), 1);
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());

    answerNextDialog(meterDialog(meter.numerator + 1, true));
    window->doubleClickedEditMeter(window->mEditMeter);
    EXPECT_EQ(songMeter().numerator, meter.numerator + 1);
}

TEST_F(DeveloperCommands, NoSectionDialogWithoutASectionToShow)
{
    openSong();
    install();
    // Section kinds run from 0 to 19, so 20 is the first value past the end and is refused.
    EXPECT_NE(window->changeStyleSection(20), kOk);
    window->onDoubleClicked_TblSec(0, 0);
    EXPECT_TRUE(log->sectionOfDialog.empty());
}

TEST(DeveloperHelpers, ScaleWidgetGeometryAndUtf8Text)
{
    // A null string gives an empty result.
    EXPECT_EQ(qStringToStdString(QString()), "");
    // The umlaut takes the two bytes C3 84 in UTF-8. The slash also ends the hex escape in the
    // literal.
    EXPECT_EQ(qStringToStdString(QStringLiteral("Ä/x")), "\xC3\x84/x");
    // A null widget is accepted and ignored.
    scaleWidgetGeometry(nullptr, 50);
    QWidget w;
    struct Row {
        QRect in;
        int percent;
        QRect out;
    };
    // Only the size is scaled. The position is kept, except that negative coordinates become 0. At
    // 50 percent 99 x 33 becomes 49 x 16, rounded down, and at 150 percent 10 x 10 becomes 15 x 15
    // while (3, 4) stays put.
    for (const Row& r : {Row{{10, 20, 100, 50}, 100, {10, 20, 100, 50}}, Row{{-5, -7, 99, 33}, 50, {0, 0, 49, 16}},
                         Row{{3, 4, 10, 10}, 150, {3, 4, 15, 15}}}) {
        w.setGeometry(r.in);
        scaleWidgetGeometry(&w, r.percent);
        EXPECT_EQ(w.geometry(), r.out);
    }
}

} // namespace
} // namespace tess::test
