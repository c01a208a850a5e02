// Files a user can trust, through the window: a bad file opened over an
// edited song costs nothing and names itself, a missing or unplaceable file
// says so, work saved under a bare name reopens from the dialog and from the
// recent list, and nothing starts while a command runs or a question waits.
#include "app/FileDialogNames.h"
#include "app/MidiDeviceConnectionDialog.h"
#include "editing/SectionEditor.h"
#include "styleplayer/TavoH0AcmpWrapper.h"
#include "support/RealLikeSongs.h"
#include "ui/devui/DevuiFixtures.h"
#include "ui/export/ExportFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QVariantList>

#include <random>

namespace tess::test {
namespace {

class TrustedFiles : public ExportFixture {
protected:
    // The whole document as a project would store it.
    static std::string document()
    {
        tXmlLines lines;
        EXPECT_EQ(VelbrookCore::instance().engine.writeProjectXml(false, lines), kOk);
        std::string all;
        for (const std::string& line : lines)
            all += line + '\n';
        return all;
    }
    static SectionEditor* editor(MainWindow& w)
    {
        return qobject_cast<SectionEditor*>(
            w.quickWidget->engine()->rootContext()->contextProperty(QStringLiteral("sectionEditor")).value<QObject*>());
    }
    // A loaded song with one edit on the undo stack: its first section's key.
    void openEdited(MainWindow& w, const QString& songPath)
    {
        open(w, songPath);
        VelbrookCore& core = VelbrookCore::instance();
        first = static_cast<uint32_t>(core.findFirstSection());
        originalKey = core.getSectionKey(first);
        editor(w)->editSetctionKeySignature(static_cast<int>(first), (originalKey % 12 + 5) % 12, true);
        ASSERT_EQ(w.undoStack()->count(), 1);
        ASSERT_NE(core.getSectionKey(first), originalKey);
        messages.clear();
    }
    static QAction* recentEntry(MainWindow& w, int index)
    {
        for (QAction* a : w.menuRecent_Files->actions())
            if (a->objectName() == QString::number(index))
                return a;
        return nullptr;
    }
    static std::vector<uint8_t> bytesOf(const QString& p)
    {
        const QByteArray b = read(p);
        return {b.begin(), b.end()};
    }

    uint32_t first = 0;
    uint8_t originalKey = 0;
};

TEST_F(TrustedFiles, ABadFileOpenedOverAnEditedSongCostsNothingAndIsNamed)
{
    MainWindow w;
    scriptChooser(w);
    // A song as users bring them: non-whole tempos with changes, bends, a setup measure.
    const QString songPath = write("song.mid", realLikeSong(realLike::kTypicalSmall));
    const std::vector<uint8_t> songBytes = bytesOf(songPath);
    // A project of this very song, then cut and flipped.
    const QString project = path("whole.zqp");
    open(w, songPath);
    ASSERT_EQ(VelbrookCore::instance().saveXmlZlibProject(project.toStdU16String()), kOk);
    std::vector<uint8_t> projectBytes = bytesOf(project);
    ASSERT_GT(projectBytes.size(), 200u);
    std::vector<uint8_t> flipped = projectBytes;
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i)
        flipped[i] ^= 0xFF;
    std::vector<uint8_t> noise(5 * 1024 * 1024);
    std::mt19937 random(55);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    const std::string text = "This is a letter, not a song.\n";
    const std::string xml = "<?xml version=\"1.0\"?>\n<VelbrookProject>\n</VelbrookProject>\n";

    openEdited(w, songPath);
    const std::string before = document();
    const QString editText = w.undoStack()->text(0);
    const QStringList recent = w.recentFiles();

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        bool drop;       // else the menu's road (kind 0)
        int ftMode;      // the screen the user is on
        bool analysisFails = false;
    };
    const std::vector<Case> cases = {
        {"empty.mid", {}, false, 0},
        {"hundred.mid", {songBytes.begin(), songBytes.begin() + 100}, true, 0},
        {"letter.mid", {text.begin(), text.end()}, false, 1},
        {"noise.mid", noise, true, 1},
        {"cut.zqp", {projectBytes.begin(), projectBytes.begin() + static_cast<long>(projectBytes.size() / 2)}, false, 0},
        {"flipped.zqp", flipped, true, 0},
        {"plain.zqpl", {xml.begin(), xml.end()}, false, 1},
        {"unanalysable.mid", songBytes, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = write(c.name, c.bytes);
        if (c.analysisFails) {
            w.setSongAnalyzer([](uint32_t) {
                VelbrookCore::instance().clear(); // as a failing analysis leaves the engine
                return fail(1);
            });
        }
        w.screenArrangement()->setFtMode(c.ftMode);
        messages.clear();
        answers = {QStringLiteral("YES")};
        if (c.drop) {
            if (c.ftMode == 0)
                w.screenArrangement()->setEasyPageNo(2); // the page's own progress for its drop
            w.slotFileURLs(QVariantList{QUrl::fromLocalFile(bad)});
        } else {
            EXPECT_FALSE(w.processOpenFiles(0, {QUrl::fromLocalFile(bad)}));
        }
        w.setSongAnalyzer({});
        ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].startsWith("0:The current editing data will be lost")) << "asked, answered YES";
        EXPECT_TRUE(messages[1].startsWith("3:")) << messages[1].toStdString();
        EXPECT_TRUE(messages[1].endsWith("\n" + QString::fromStdString(c.name))) << messages[1].toStdString();
        EXPECT_GT(messages[1].section('\n', 0, 0).size(), 3) << "the message's own text comes first";
        // The song, its edit and its undo step are all still there.
        EXPECT_EQ(document(), before);
        EXPECT_EQ(w.undoStack()->count(), 1);
        EXPECT_EQ(w.undoStack()->text(0), editText);
        EXPECT_EQ(w.recentFiles(), recent);
        EXPECT_EQ(w.screenArrangement()->ftMode(), c.ftMode) << "the user stays where the song is";
        if (c.ftMode == 0) {
            EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);
        }
        EXPECT_TRUE(w.actionSave_Style_File_as_SFFGE->isEnabled());
    }
    // The kept undo step still undoes the edit.
    w.undoStack()->undo();
    EXPECT_EQ(VelbrookCore::instance().getSectionKey(first), originalKey);
}

TEST_F(TrustedFiles, AMissingOrUnplaceableFileSaysSoAndChangesNothing)
{
    MainWindow w;
    scriptChooser(w);
    const QString songPath = write("song.mid", song());
    openEdited(w, songPath);
    const std::string before = document();
    const QString gone = path("deleted.mid");
    write("deleted.mid", song());
    w.addRecentFile(gone);
    ASSERT_TRUE(QFile::remove(gone));
    const QString bare = write("proj009", song()); // no extension the program knows

    struct Case {
        QString what;
        std::function<void()> entry;
        QString text;
        QString name;
    };
    const std::vector<Case> cases = {
        {"a deleted recent file", [&] { recentEntry(w, 0)->trigger(); }, "File not found!.", "deleted.mid"},
        {"a drop of a bare name", [&] { w.slotFileURLs(QVariantList{QUrl::fromLocalFile(bare)}); },
         "This file cannot be opened. Tessaline opens songs (.mid, .midi) and projects (.zqp, .zqpl, .xml).",
         "proj009"},
        {"the open dialog's bare name", [&] {
             paths = {bare};
             w.onActionOpenXmlZlibProject();
         },
         "This file cannot be opened. Tessaline opens songs (.mid, .midi) and projects (.zqp, .zqpl, .xml).",
         "proj009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        messages.clear();
        c.entry();
        EXPECT_EQ(messages, QStringList{"3:" + c.text + "\n" + c.name}) << "no question first";
        EXPECT_EQ(document(), before);
        EXPECT_EQ(w.undoStack()->count(), 1);
        EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);
        EXPECT_EQ(w.playerController()->transportInfo()->filename(), "song.mid");
    }
    EXPECT_TRUE(w.recentFiles().contains(gone)) << "the entry stays";
}

TEST_F(TrustedFiles, WorkSavedUnderABareNameGetsItsExtensionAndReopens)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));

    // Save Project in each family and Save Style, each typed without an extension.
    struct Case {
        int mode;
        void (MainWindow::*command)();
        QString typed, written, notice;
    };
    const Case cases[] = {
        {ModelModeList::kHoxley, &MainWindow::onActionSaveXmlZlibProject, "proj009", "proj009.zqp",
         "2:Save Project completed."},
        {ModelModeList::kLidwen, &MainWindow::onActionSaveXmlZlibProject, "proj010", "proj010.zqpl",
         "2:Save Project completed."},
        {ModelModeList::kHoxley, &MainWindow::releasedBtnExportSTY, "gui-s09-edited", "gui-s09-edited.sty",
         "2:Save to Computer completed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        ASSERT_EQ(ModelModeList::instance().select(c.mode), kOk);
        messages.clear();
        paths = {path(c.typed.toStdString())};
        (w.*c.command)();
        EXPECT_EQ(messages, QStringList{c.notice});
        EXPECT_FALSE(QFileInfo::exists(path(c.typed.toStdString())));
        EXPECT_GT(QFileInfo(path(c.written.toStdString())).size(), 0);
    }
    // The style loads in our own player; no project is saved under it.
    const QByteArray style = read(path("gui-s09-edited.sty"));
    EXPECT_EQ(acmpWrapper().checkStyle(reinterpret_cast<const uint8_t*>(style.data()),
                                       static_cast<uint32_t>(style.size())),
              0);
    EXPECT_EQ(w.recentFiles().mid(0, 2), (QStringList{path("proj010.zqpl"), path("proj009.zqp")}));

    // From the open dialog, the bare name as typed there.
    messages.clear();
    answers = {QStringLiteral("YES")};
    paths = {path("proj009")};
    w.onActionOpenXmlZlibProject();
    EXPECT_EQ(messages, QStringList{"0:The current editing data will be lost by this operation. Are you sure you "
                                    "want to continue?"});
    EXPECT_EQ(w.recentFiles().first(), path("proj009.zqp"));
    EXPECT_TRUE(ModelModeList::instance().isHoxleyMode());

    // From the recent list: the lower family's project switches the mode.
    messages.clear();
    answers = {QStringLiteral("YES")};
    const int index = static_cast<int>(w.recentFiles().indexOf(path("proj010.zqpl")));
    ASSERT_GE(index, 0);
    recentEntry(w, index)->trigger();
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_EQ(w.recentFiles().first(), path("proj010.zqpl"));
    EXPECT_TRUE(ModelModeList::instance().isLidwenMode());
    EXPECT_EQ(w.screenArrangement()->easyPageNo(), 3);
}

// The window's own open dialog lets a name typed without its extension
// through to the lookup, which opens the file the filter shows.
TEST_F(TrustedFiles, TheOpenDialogTakesABareName)
{
    MainWindow w;
    const QString song = write("q1.mid", TrustedFiles::song());
    ASSERT_TRUE(OrvathSettings().setString(QStringLiteral("file_path"), path("")));
    bool refused = false;
    // A refusal of the dialog's own would be a message box over it.
    QTimer refusal;
    refusal.setInterval(5);
    QObject::connect(&refusal, &QTimer::timeout, [&refused] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            refused = true;
            box->reject();
        }
    });
    test::onNextModal([&refusal](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("q1"));
        refusal.start();
        d.accept(); // the file dialog's own check of the name
        if (dialog->isVisible())
            dialog->reject();
    });
    w.onActionOpenSMF();
    refusal.stop();
    EXPECT_FALSE(refused);
    EXPECT_EQ(w.recentFiles().value(0), song);
    EXPECT_TRUE(VelbrookCore::instance().isSmfLoaded());
}

TEST(FileDialogNames, TheChosenFiltersExtensionIsAddedOnceAndFoundOnOpen)
{
    const TempFolder folder{"dialognames"};
    struct Case {
        QString typed, filter, saved;
    } cases[] = {
        {"/d/proj009", "Tessaline Project File (*.zqp)", "/d/proj009.zqp"},
        {"/d/proj009.ZQP", "Tessaline Project File (*.zqp)", "/d/proj009.ZQP"},
        {"/d/s.txt", "Style File (*.sty)", "/d/s.txt.sty"},
        {"/d/song", "SMF (*.mid *.midi);;All Files (*)", "/d/song.mid"},
        {"/d/song.midi", "SMF (*.mid *.midi);;All Files (*)", "/d/song.midi"},
        {"/d/.sty", "Style File (*.sty)", "/d/.sty.sty"},
        {"/d/a.sty", "Style File (*.sty)", "/d/a.sty"}, // a one-letter name has its extension
        {"/d/any", "All Files (*)", "/d/any"},
        {"", "Style File (*.sty)", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withFilterSuffix(c.typed, c.filter), c.saved) << c.typed.toStdString();
    const QString base = QString::fromStdU16String(folder.file("p"));
    QFile(base + ".zqpl").open(QIODevice::WriteOnly);
    EXPECT_EQ(existingWithFilterSuffix(base, "Tessaline Project File (*.zqp *.zqpl)"), base + ".zqpl");
    EXPECT_EQ(existingWithFilterSuffix(base, "Tessaline Project File (*.zqp)"), base) << "none there: as typed";
}

// While a command runs (the two-Main section chooser) or a question waits,
// no other command, open or drop starts: menu shortcuts, menu commands, the
// recent list, drops, and songs from the command line all wait.
TEST_F(TrustedFiles, NothingStartsWhileACommandRunsOrAQuestionWaits)
{
    MainWindow w;
    scriptChooser(w);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QString songPath = write("song.mid", song());
    const QString other = write("other.mid", song());
    openEdited(w, songPath);
    w.addRecentFile(other);
    const std::string before = document();
    QSignalSpy opens(&w, &MainWindow::signalOpenFiles);
    auto titles = [this] {
        QStringList t;
        for (const Chosen& c : chosen)
            t << c.title;
        return t;
    };

    // Idle, a shortcut reaches its command (the dialog is then cancelled).
    chosen.clear();
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(titles(), QStringList{"Open SMF"}) << "the shortcut works when nothing runs";

    ASSERT_NE(w.midiConnectionDialog(), nullptr);
    QSignalSpy checks(w.midiConnectionDialog(), &MidiDeviceConnectionDialog::finishMIDIConnection);
    auto tryEverything = [&] {
        EXPECT_TRUE(w.busy());
        const auto checksBefore = checks.count();
        w.midiConnectionDialog()->onStartMIDIConnection(); // its mode offer would switch the family
        EXPECT_EQ(checks.count(), checksBefore) << "the instrument check waits";
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.undoStack()->index(), 1) << "no undo meanwhile";
        w.actionOpenSMF->trigger();
        w.actionSaveXmlZlibProject->trigger();
        w.releasedBtnExportSTY();
        recentEntry(w, 0)->trigger();
        w.slotFileURLs(QVariantList{QUrl::fromLocalFile(other)});
        w.addFilesToOpen({other});
        QTest::qWait(60); // several ticks of the window's timer
        EXPECT_TRUE(w.pendingOpenFiles().contains(other)) << "the command-line song waits";
    };

    // A command runs: the two-Main chooser holds the busy status.
    chosen.clear();
    const int opensBefore = static_cast<int>(opens.count());
    QTimer::singleShot(0, &w, [&] {
        tryEverything();
        ASSERT_NE(w.sectionChooser(), nullptr);
        w.sectionChooser()->onTapCancel();
    });
    w.onActionSaveStyAsSff1_0();
    EXPECT_TRUE(titles().isEmpty()) << titles().join('|').toStdString();
    EXPECT_EQ(opens.count(), opensBefore);
    EXPECT_EQ(document(), before);

    // A question waits: "NO" to the open's question, after trying everything.
    QMLDialog::setAnswerHook([&](const QMLDialog::Request& r) {
        messages << QStringLiteral("%1:%2").arg(r.kind).arg(r.message);
        if (r.kind != 0)
            return QString();
        tryEverything();
        w.close(); // a quit waits too
        return QStringLiteral("NO");
    });
    messages.clear();
    EXPECT_FALSE(w.processOpenFiles(0, {QUrl::fromLocalFile(other)}));
    EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(titles().isEmpty()) << titles().join('|').toStdString();
    EXPECT_EQ(opens.count(), opensBefore + 1) << "only the request that asked";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(document(), before);
    EXPECT_FALSE(w.busy());

    // Once nothing runs the waiting song opens on a tick.
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("YES"); });
    w.addFilesToOpen({other});
    QTRY_VERIFY(w.pendingOpenFiles().isEmpty());
    EXPECT_EQ(w.recentFiles().first(), other);
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// A document whose chords lie outside their section (as an edit could leave
// it before the chord list refused that, or a stored project holds it) still
// exports exactly the style of its chords inside; a style the player would
// refuse is reported and leaves the file that was there.
TEST_F(TrustedFiles, NoDocumentExportsAStyleThePlayerRefuses)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    VelbrookCore& core = VelbrookCore::instance();
    paths = {path("clean.sty")};
    w.releasedBtnExportSTY();
    const QByteArray clean = read(path("clean.sty"));
    ASSERT_FALSE(clean.isEmpty());

    CSecInfo* mainB = nullptr;
    for (CSecInfo& s : core.engine.anadInfo.fabriSec.sections)
        if (s.name == "Main B")
            mainB = &s;
    ASSERT_NE(mainB, nullptr);
    const std::vector<tChordInfo> kept = mainB->chord;
    const uint32_t length = static_cast<uint32_t>(mainB->timeE - mainB->timeS);
    struct Case {
        const char* what;
        uint32_t time; // relative to the section's start
    } cases[] = {
        {"before the start", static_cast<uint32_t>(-27264)},
        {"at the end", length},
        {"far after the end", length + 8 * 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainB->chord = kept;
        mainB->chord.push_back({c.time, 0x46, 10, 127, 127}); // F#m7
        messages.clear();
        paths = {path("outside.sty")};
        w.releasedBtnExportSTY();
        EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});
        EXPECT_EQ(read(path("outside.sty")), clean) << "the chord outside is not written";
    }
    mainB->chord = kept;

    // A Main of more bars than the player counts: refused with the player's
    // error, and the file already there stays.
    const QString target = write("kept.sty", {'o', 'l', 'd'});
    open(w, write("long.mid", SongComposer().repeat("Main A", {"C", "F"}, 150, Groove::Sparse).smf()));
    ASSERT_EQ(core.updateSection(0, 0, 300 * 1920), kOk) << "Main A over 300 bars";
    messages.clear();
    paths = {target};
    w.releasedBtnExportSTY();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "3:The style was not saved: the style player does not load it (error -2).\nkept.sty");
    EXPECT_EQ(read(target), "old");
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));
    EXPECT_EQ(events("style_file_export_to_computer"), 4) << "three good exports before";
}

} // namespace
} // namespace tess::test

namespace tess {
TEST(FileDialogNames, ASaveOpensInAFolderThatTakesANewFile)
{
    QTemporaryDir writable;
    ASSERT_TRUE(writable.isValid());
    EXPECT_EQ(writableSaveStart(writable.path(), QStringLiteral("song.sty")),
              QDir(writable.path()).filePath(QStringLiteral("song.sty")));
    // A song from a read-only place, or a folder gone since: elsewhere.
    for (const QString& place : {QStringLiteral("/proc"), writable.path() + QStringLiteral("/gone")}) {
        const QString start = writableSaveStart(place, QStringLiteral("song.sty"));
        EXPECT_EQ(QFileInfo(start).fileName(), QStringLiteral("song.sty")) << place.toStdString();
        EXPECT_NE(QFileInfo(start).path(), place) << place.toStdString();
        QTemporaryFile probe(QFileInfo(start).path() + QStringLiteral("/probe-XXXXXX"));
        EXPECT_TRUE(probe.open()) << start.toStdString();
    }
    EXPECT_FALSE(writableSaveStart(QStringLiteral("/proc"), QString()).isEmpty());
}
} // namespace tess
