// The update check with its notice model, the Help pages, the marker
// template, the voice-list import and the sequence export and import.
#include "ui/export/ExportFixture.h"

#include "services/ServiceEndpoints.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUndoCommand>

namespace tess::test {
namespace {

// Records the addresses the program hands the desktop's browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name, so "open" has to stay a slot taking a QUrl, and the class
    // needs Q_OBJECT and the .moc include at the end of the file. Only https addresses are caught.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The registration is process-wide. Dropping it here returns https to the desktop's own
    // handling, which the Help page test relies on after its inner block.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// A Qt message handler is a plain function pointer and can't carry captured state, so the lines
// are gathered in a global.
QStringList g_debugLines;
void recordDebug(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        g_debugLines << text;
}

class UpdateAndFiles : public ExportFixture {};

// The running program is 1.2.0. Any difference in major, minor or patch brings the notice, unless
// the stored opt-out holds the published id.
TEST_F(UpdateAndFiles, ThePublishedVersionDecidesTheNotice)
{
    struct Case {
        LatestVersionInfo published;
        int optedOut; // -1: no setting
        bool notice;
    };
    // The published values are id, major, minor, patch and build. {5, 1, 1, 9, 0} is therefore
    // 1.1.9 under id 5: it differs from 1.2.0, so the notice appears with "v1.1.9" as the new
    // version.
    const Case cases[] = {
        {{5, 1, 2, 0, 0}, -1, false},
        {{5, 1, 2, 0, 77}, -1, false}, // the build is ignored
        {{5, 1, 1, 9, 0}, -1, true},   // older also counts
        {{6, 1, 3, 0, 0}, 6, false},   // opted out of this id
        {{7, 1, 3, 0, 0}, 6, true},    // a later id shows again
    };
    for (const Case& c : cases) {
        // Each case starts from empty settings; otherwise the opt-out of id 6 would carry over
        // into the next case.
        freshSettings();
        if (c.optedOut >= 0)
            (void)OrvathSettings().setInt(UpdateNotificationDialogModel::kOptOutKey, &c.optedOut);
        // The recorded requests are static and not tied to one window, so those of the previous
        // case have to go before counting.
        QMLDialog::clearRecordedRequests();
        MainWindow w;
        // The query is replaced so that no server is asked. Returning 0 means the version was
        // obtained; the next test returns 1 for a failure.
        w.setVersionQuery([&c](LatestVersionInfo& info) {
            info = c.published;
            return 0;
        });
        w.checkForUpdate();
        int notices = 0;
        for (const QMLDialog::Request& r : QMLDialog::recordedRequests())
            notices += r.form == QMLDialog::Request::Form::UpdateNotification ? 1 : 0;
        EXPECT_EQ(notices, c.notice ? 1 : 0) << c.published.id << " " << c.published.minor;
        if (c.notice) {
            UpdateNotificationDialogModel* model = w.updateNotificationDialogModel();
            EXPECT_EQ(model->currentVersionStr(), "v1.2.0");
            EXPECT_EQ(model->newVersionStr(), QStringLiteral("v%1.%2.%3")
                                                  .arg(c.published.major)
                                                  .arg(c.published.minor)
                                                  .arg(c.published.patch));
            EXPECT_EQ(model->newVersionId(), c.published.id);
        }
    }
}

TEST_F(UpdateAndFiles, AFailedQueryWritesOneDebugLineOnly)
{
    MainWindow w;
    w.setVersionQuery([](LatestVersionInfo&) { return 1; });
    g_debugLines.clear();
    // The handler is installed around the check alone, so debug output from building the window
    // isn't counted, and the previous one is back before the expectations run.
    const QtMessageHandler previous = qInstallMessageHandler(recordDebug);
    w.checkForUpdate();
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_debugLines, QStringList{"Failed to get the latest version."});
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
}

// The id is stored by either button as long as the box is ticked. An id of -1 means no version is
// known, and nothing is stored for it even then.
TEST_F(UpdateAndFiles, TheOptOutIsStoredOnlyWhenTicked)
{
    struct Case {
        int id;
        bool ticked;
        bool later; // else the download button
        int stored; // -1: nothing
    };
    for (const Case& c : {Case{9, true, true, 9}, Case{9, false, true, -1}, Case{9, true, false, 9},
                          Case{-1, true, true, -1}, Case{-1, true, false, -1}}) {
        freshSettings();
        UpdateNotificationDialogModel model;
        model.setNewVersionId(c.id);
        model.setIsNotShowUpdateNotification(c.ticked);
        c.later ? model.pushLater() : model.pushGoToDownloadPage();
        // The result of the read is dropped, so this starting value is what marks a key that was
        // never written.
        int stored = -1;
        (void)OrvathSettings().getInt(UpdateNotificationDialogModel::kOptOutKey, &stored);
        EXPECT_EQ(stored, c.stored) << c.id << c.ticked << c.later;
    }
}

TEST_F(UpdateAndFiles, HelpPagesAreBuildSettingsWithThePagesInsideAsTheDefault)
{
    MainWindow w;
    // None set (the default): the manual that ships inside, the statement's text.
    services::setHelpPageUrls({}, {});
    w.onActionOpenManual();
    auto* viewer = w.findChild<QDialog*>(QStringLiteral("manualViewer"));
    // The pointer is used right below, so a missing viewer has to stop the test here.
    ASSERT_NE(viewer, nullptr);
    auto* text = viewer->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toPlainText().contains("turns a Standard MIDI File")) << "the README";
    viewer->close();
    w.onActionOpenPrivacyStatement();
    // A recorded message is a number, a colon and the text. In these tests 2 goes with plain
    // information and 3 with failures.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("2:Privacy Statement")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Usage reports go to: nowhere")) << messages[0].toStdString();
    EXPECT_EQ(events("manual_open"), 1);

    // Set: the desktop's browser, and a message when there is none.
    services::setHelpPageUrls(QStringLiteral("https://manual.example/"), QStringLiteral("https://privacy.example/"));
    messages.clear();
    {
        // The recorder lives only in this block. Its end removes the https handler, so the privacy
        // call after the block finds no browser and has to show the message.
        UrlRecorder browser;
        w.onActionOpenManual();
        w.onActionOpenPrivacyStatement();
        ASSERT_EQ(browser.opened.size(), 2);
        EXPECT_EQ(browser.opened[0].host(), "manual.example");
        EXPECT_EQ(browser.opened[1].host(), "privacy.example");
        EXPECT_TRUE(messages.isEmpty());
    }
    // Opening the manual is counted both for the page inside and for the browser: one from the
    // first half, one from here.
    EXPECT_EQ(events("manual_open"), 2);
    w.onActionOpenPrivacyStatement(); // offscreen: no browser at all
    EXPECT_EQ(messages, QStringList{"3:No web browser could be opened for this page:\nhttps://privacy.example/"});
    // The addresses are global, so they are cleared again for the tests that follow.
    services::setHelpPageUrls({}, {});
}

TEST_F(UpdateAndFiles, TheMarkerTemplateIsTheResourceByteForByte)
{
    MainWindow w;
    scriptChooser(w);
    QFile resource(QStringLiteral(":/mid/MarkerTemplate.mid"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray expected = resource.readAll();
    // Guards the comparison below: were the resource empty, an empty export would match it. "MThd"
    // is the tag that opens a Standard MIDI File.
    ASSERT_TRUE(expected.startsWith("MThd"));
    // The scripted chooser answers from this list. While it is empty, the dialog counts as
    // cancelled.
    paths = {path("MarkerTemplate.mid")};
    w.onActionExportMarkerTemplate();
    EXPECT_EQ(read(path("MarkerTemplate.mid")), expected);
    EXPECT_EQ(messages, QStringList{"2:Export Marker Template completed."});
    EXPECT_EQ(chosen[0].title, "Save File As");
    // Proposed in a folder that takes a new file, not the program's own.
    EXPECT_EQ(QFileInfo(chosen[0].folder).fileName(), "MarkerTemplate.mid");
    EXPECT_TRUE(QFileInfo(chosen[0].folder).isAbsolute());
    EXPECT_EQ(events("marker_template_export"), 1);

    // A target that cannot be written: no "completed".
    messages.clear();
    // The folder doesn't exist, so the file can't be created there. The event count below stays at
    // 1, which shows that a failed export isn't counted.
    paths = {path("no-such-folder/MarkerTemplate.mid")};
    w.onActionExportMarkerTemplate();
    EXPECT_FALSE(messages.contains("2:Export Marker Template completed."));
    EXPECT_EQ(events("marker_template_export"), 1);
}

TEST_F(UpdateAndFiles, VoiceListImportKeepsTheOldCopyUnlessTheNewOneIsValid)
{
    MainWindow w;
    scriptChooser(w);
    // The detail-edit window's own check: a cancelled dialog does nothing,
    // a file that is no voice list is refused.
    w.onActionImportVoiceList();
    // The dialog was shown once and gave no path, so the import ends without a message.
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(messages.isEmpty());
    paths = {write("not-a-list.txt", {0, 1, 2})};
    w.onActionImportVoiceList();
    EXPECT_EQ(messages, QStringList{"3:voice list format is incorrect"});
    // A refused first import must not leave a file behind, since there is no earlier copy to fall
    // back on.
    EXPECT_FALSE(QFileInfo::exists(OrvathSettings::getVoiceListPath()));
    messages.clear();

    // Valid lists are those that start with "ok" here.
    w.setVoiceListImporter([](const QString& p) { return read(p).startsWith("ok") ? 0 : 1; });
    const QString stored = OrvathSettings::getVoiceListPath();
    // Removing the whole folder makes the next import create it before it can copy.
    QDir(QFileInfo(stored).path()).removeRecursively(); // the data folder is made on demand
    const QString first = write("first.txt", {'o', 'k', '1'});
    const QString second = write("second.txt", {'o', 'k', '2'});
    const QString invalid = write("bad.txt", {'n', 'o'});

    paths = {first};
    w.onActionImportVoiceList();
    EXPECT_EQ(messages, QStringList{"2:Import Voice List completed."});
    EXPECT_EQ(read(stored), "ok1");
    // The event carries the calling method and the bare file name, without the folder.
    EXPECT_EQ(lastEvent("voice_list_update")->values,
              (std::vector<std::string>{"MainWindow::onActionImportVoiceList", "first.txt"}));

    messages.clear();
    paths = {invalid};
    w.onActionImportVoiceList();
    EXPECT_EQ(messages, QStringList{"3:voice list format is incorrect"});
    EXPECT_EQ(read(stored), "ok1") << "the earlier copy stays";

    messages.clear();
    paths = {second};
    w.onActionImportVoiceList();
    EXPECT_EQ(read(stored), "ok2") << "a second import replaces the copy";

    messages.clear();
    // A missing file gets its own text and not the format message, so it is told apart from a list
    // that the importer refuses.
    paths = {path("missing.txt")};
    w.onActionImportVoiceList();
    EXPECT_EQ(messages, QStringList{"3:File not found!."});
}

TEST_F(UpdateAndFiles, SequenceExportAndImport)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    w.releasedBtnExportSEQ();
    w.releasedBtnImportSEQ();
    // Both dialogs were cancelled, as no path is scripted yet: one message from the export and one
    // from the import.
    EXPECT_EQ(messages, (QStringList{"3:file not Found! or canceled.", "3:file not Found! or canceled."}));

    messages.clear();
    const QString sequence = path("seq.mid");
    paths = {sequence};
    w.releasedBtnExportSEQ();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_TRUE(QFileInfo(sequence).size() > 0);
    EXPECT_EQ(chosen.back().title, "Export SMF");

    // A failed import changes nothing; a good one starts a new history.
    w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));
    paths = {write("junk.mid", {'x'})};
    w.releasedBtnImportSEQ();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("3:"));
    // The edit is still there after the failed import, so the history must not be cleared before
    // the file has been read successfully.
    EXPECT_EQ(w.undoStack()->count(), 1);
    messages.clear();
    // The file exported above is read back, so the two directions are checked against each other.
    paths = {sequence};
    w.releasedBtnImportSEQ();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(w.undoStack()->count(), 0);
    // The setting remembers the folder of the sequence, not the file itself.
    EXPECT_EQ(setting(QStringLiteral("file_path")), QFileInfo(sequence).path());
}

} // namespace
} // namespace tess::test

#include "UpdateAndFilesTest.moc"
