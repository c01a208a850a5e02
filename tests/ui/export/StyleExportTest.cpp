// Saving the style to disk from the window: the road from an opened song to
// the file the command-line converter writes, the refusals before the
// dialog, the path limit, the engine's message, the two-Main form through
// the section chooser and what its choice leaves in the engine.
#include "ui/export/ExportFixture.h"

#include "app/STYUiLogicExport.h"
#include "support/SaveTargets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <map>

namespace tess::test {
namespace {

const QString kNoMain =
    "3:The current data cannot be saved to a Style file, since it does not contain any Main sections.";
const QString kConflict = "3:This Part cannot be assigned. \nFor this selected format mode, Rhythm Parts of Fill "
                          "Sections and non-Rhythm Parts of Main Sections cannot be assigned to the same Channel.";

class StyleExport : public ExportFixture {
protected:
    // Puts channel 9 (drums) on Bass in Main A, so Fill In AA's rhythm channel
    // plays a non-rhythm part in a Main.
    static void makeFillRhythmConflict()
    {
        VelbrookCore& core = VelbrookCore::instance();
        uint8_t reason = 0;
        ASSERT_EQ(core.assignPart(0, 9, 10, 1, reason).code, 0u);
        ASSERT_TRUE(core.hasFillRhythmConflict());
    }
    // Answers the chooser when it opens: OK or Cancel, after choosing.
    void answerChooser(MainWindow& w, bool ok, int mainA = -1, int mainB = -1)
    {
        QTimer::singleShot(0, &w, [&w, ok, mainA, mainB, this] {
            SelectSectionDialog* chooser = w.sectionChooser();
            ASSERT_NE(chooser, nullptr);
            chooserSeen = true;
            busyWhileChoosing = w.screenArrangement()->uiStatus() != 0;
            if (mainA >= 0)
                chooser->setSecNoMainA(mainA);
            if (mainB >= 0)
                chooser->setSecNoMainB(mainB);
            ok ? chooser->onTapOK() : chooser->onTapCancel();
        });
    }
    bool chooserSeen = false;
    bool busyWhileChoosing = false;
};

#ifdef TESS_CONVERT_PROGRAM
TEST_F(StyleExport, TheWindowWritesWhatTheConverterWritesInBothForms)
{
    const QString songPath = write("road.mid", song());
    struct Form {
        int mode;
        const char* flag;
        std::string name;
    };
    for (const Form& f : {Form{ModelModeList::kHoxley, "--sff2", "sff2"}, Form{ModelModeList::kLidwen, "--sff1", "sff1"}}) {
        VelbrookCore::instance().clear();
        MainWindow w;
        scriptChooser(w);
        ASSERT_TRUE(w.setModelMode(f.mode));
        open(w, songPath);
        const QString ours = path("window-" + f.name + ".sty");
        paths = {ours};
        w.releasedBtnExportSTY();
        ASSERT_EQ(messages, QStringList{"2:Save to Computer completed."}) << f.name;

        const QString theirs = path("convert-" + f.name + ".sty");
        QProcess convert;
        convert.start(QStringLiteral(TESS_CONVERT_PROGRAM), {songPath, theirs, QString::fromLatin1(f.flag)});
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        const QByteArray expected = read(theirs);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(read(ours) == expected) << f.name << ": " << read(ours).size() << " vs " << expected.size();
    }
}
#endif

TEST_F(StyleExport, SuccessStoresTheFolderAndReports)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    const QString target = path("out.sty");
    paths = {target};
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].title, "Save STY");
    EXPECT_EQ(chosen[0].filter, "Style File (*.sty)");
    // The song's name, in the folder the song came from (it takes files).
    EXPECT_EQ(chosen[0].folder, QFileInfo(path("song.mid")).path() + "/song.sty");
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    EXPECT_EQ(setting(QStringLiteral("file_path")), QFileInfo(target).path());
    ASSERT_NE(lastEvent("style_file_export_to_computer"), nullptr);
    EXPECT_EQ(lastEvent("style_file_export_to_computer")->values,
              std::vector<std::string>{"MainWindow call releasedBtnExportSTY"});

    // A cancelled dialog: nothing at all.
    messages.clear();
    w.releasedBtnExportSTY();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(StyleExport, NoMainSectionIsRefusedBeforeAnyDialog)
{
    MainWindow w;
    scriptChooser(w);
    // No song at all: no Main either.
    w.releasedBtnExportSTY();
    w.releasedBtnExportStyAsSff1_0(VelbrookCore::instance().getVariConvertInfo());
    EXPECT_EQ(messages, (QStringList{kNoMain, kNoMain}));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(StyleExport, FillRhythmConflictOnlyInTheLowerFamilysFormat)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    makeFillRhythmConflict();

    // Upper family: the plain export is written.
    paths = {path("upper.sty")};
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});

    // The two-Main form writes the lower family's format: refused when the
    // pairs take that Main and its Fill In, whatever the mode.
    messages.clear();
    chosen.clear();
    std::vector<tVariPair> pairs{{0, 0}, {4, 4}, {1, 1}};
    w.releasedBtnExportStyAsSff1_0(pairs);
    EXPECT_EQ(messages, QStringList{kConflict});
    EXPECT_TRUE(chosen.empty());
    // Without the fill the conflict is gone.
    messages.clear();
    pairs = {{0, 0}, {1, 1}};
    paths = {path("two.sty")};
    w.releasedBtnExportStyAsSff1_0(pairs);
    EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});

    // Lower family: refused before the dialog.
    ModelModeList::instance().current = ModelModeList::kLidwen; // the check reads the mode only
    messages.clear();
    chosen.clear();
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{kConflict});
    EXPECT_TRUE(chosen.empty());
}

TEST_F(StyleExport, PathsOf255AreWrittenAnd256Refused)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    const QString prefix = QString::fromStdString(folder.path().string()) + QLatin1Char('/');
    const auto named = [&prefix](int length) {
        return prefix + QString(length - static_cast<int>(prefix.size()) - 4, QLatin1Char('s')) + ".sty";
    };
    paths = {named(256)};
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{"3:File path is too long.\nSave the file in a higher folder or shorten the file name."});
    EXPECT_FALSE(QFileInfo::exists(named(256)));
    messages.clear();
    paths = {named(255)};
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});
    EXPECT_TRUE(QFileInfo::exists(named(255)));
}

TEST_F(StyleExport, AnEngineFailureShowsItsMessageAndKeepsTheFolder)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    OrvathSettings().setString(QStringLiteral("file_path"), QStringLiteral("/kept"));
    paths = {path("missing-folder/out.sty")};
    w.releasedBtnExportSTY();
    EXPECT_EQ(messages, QStringList{"3:write SMF error! (no such folder)\nout.sty"});
    EXPECT_EQ(setting(QStringLiteral("file_path")), "/kept");
    EXPECT_EQ(events("style_file_export_to_computer"), 0);
}

// Files beside the target that look like a save's own temporary names are
// the user's: an export, whether it succeeds or fails, writes only the
// target and leaves every other file of the folder as it was.
TEST_F(StyleExport, ExportsLeaveTheFilesBesideTheTargetAlone)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    VelbrookCore& core = VelbrookCore::instance();
    const uint32_t limit = core.engine.styleSizeLimit;
    struct Case {
        const char* what;
        bool targetThere;
        bool targetIsFolder; // the final write fails
        bool overLimit;      // the engine's build fails
        bool written;
    } cases[] = {
        {"new target", false, false, false, true},
        {"replaced target", true, false, false, true},
        {"over the size limit, new target", false, false, true, false},
        {"over the size limit, old target", true, false, true, false},
        {"target is a folder", false, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "mine" + std::to_string(n++) + ".sty";
        const QString target = path(name);
        if (c.targetThere)
            write(name, {'o', 'l', 'd'});
        if (c.targetIsFolder) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        std::map<QString, QByteArray> beside;
        for (const char* suffix : {".new", ".part", ".saving~", ".1.part", ".tmp", ".new.part"}) {
            const QString p = target + QString::fromLatin1(suffix);
            beside[p] = QByteArray("the user's own ") + suffix;
            write((name + suffix), {beside[p].begin(), beside[p].end()});
        }
        const QStringList entriesBefore = QDir(path("")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        core.engine.styleSizeLimit = c.overLimit ? 100 : limit;
        messages.clear();
        paths = {target};
        w.releasedBtnExportSTY();
        core.engine.styleSizeLimit = limit;
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0] == "2:Save to Computer completed.", c.written) << messages[0].toStdString();
        for (const auto& [p, bytes] : beside)
            EXPECT_EQ(read(p), bytes) << p.toStdString();
        QStringList entriesAfter = QDir(path("")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        if (c.written && !c.targetThere) {
            entriesAfter.removeOne(QString::fromStdString(name));
        }
        EXPECT_EQ(entriesAfter, entriesBefore) << "no file is left or taken away";
        if (c.written) {
            EXPECT_TRUE(read(target).startsWith("MThd"));
        } else if (c.targetThere) {
            EXPECT_EQ(read(target), "old");
        }
    }
}

// The window's export never writes over its target directly: a write that
// fails part-way leaves the old style byte for byte, with its mode, and no
// file beside it; through a symbolic link the link stays and its file is
// replaced. Each row's writer puts the bytes on the device the export hands it.
TEST_F(StyleExport, AWriteFailingPartWayLeavesTheOldTarget)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    const QByteArray old = QByteArray("MThd, the user's older style") + QByteArray(4000, 'o');
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const struct {
        const char* what;
        bool viaLink;
        qint64 failAfter; // -1: the whole write succeeds
    } cases[] = {
        {"fails after 100 bytes", false, 100},
        {"fails before any byte", false, 0},
        {"fails after 100 bytes, through a link", true, 100},
        {"written whole, through a link", true, -1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "kept" + std::to_string(n++) + ".sty";
        const QString real = write(name, {old.begin(), old.end()});
        ASSERT_TRUE(QFile::setPermissions(real, mode));
        QString target = real;
        if (c.viaLink) {
            target = path(name + "-link.sty");
            ASSERT_TRUE(QFile::link(QString::fromStdString(name), target));
        }
        const QStringList entriesBefore = QDir(path("")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        int writes = 0;
        QByteArray style;
        STYUiLogic_setWriteHookForTesting([&](std::FILE* out, std::span<const uint8_t> bytes) {
            ++writes;
            style = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
            if (c.failAfter < 0)
                return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
            std::fwrite(bytes.data(), 1, static_cast<std::size_t>(c.failAfter), out);
            errno = ENOSPC;
            return false;
        });
        messages.clear();
        paths = {target};
        w.releasedBtnExportSTY();
        STYUiLogic_setWriteHookForTesting({});
        EXPECT_EQ(writes, 1);
        ASSERT_TRUE(style.startsWith("MThd"));
        ASSERT_GT(style.size(), 100);
        const bool written = c.failAfter < 0;
        EXPECT_EQ(messages, QStringList{written ? QString("2:Save to Computer completed.")
                                                : "3:write SMF error! (the disk is full)\n" +
                                                      QFileInfo(target).fileName()});
        EXPECT_EQ(read(real), written ? style : old);
        EXPECT_EQ(QFile::permissions(real) & 0x7077, mode) << "the owner's, group's and others' bits";
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.viaLink);
        EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot), entriesBefore);
    }
}

// The window's export answers every target as the project save and the
// engine's export do: written through links, refused with the reason shown
// to the user; nothing is reported saved that was not written.
TEST_F(StyleExport, TheExportAnswersEveryTargetAsTheOtherSavesDo)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    const QString done = QStringLiteral("2:Save to Computer completed.");
    expectSavesAnswerAlike(
        folder.path() / "targets",
        [&](const std::filesystem::path& target) {
            messages.clear();
            paths = {QString::fromStdString(target.string())};
            w.releasedBtnExportSTY();
            return tSaveAnswer{messages == QStringList{done}, messages.join(QStringLiteral(" | ")).toStdString()};
        },
        done.toStdString(),
        [](const std::string& why, const std::filesystem::path& target) {
            return "3:write SMF error! (" + why + ")\n" + target.filename().string();
        },
        ".sty");
}

TEST_F(StyleExport, TwoMainExportThroughTheChooser)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    VelbrookCore& core = VelbrookCore::instance();
    const std::vector<tVariPair> original = core.getVariConvertInfo();

    // Cancel: nothing written, the pair list untouched.
    answerChooser(w, false, 1, 0);
    w.onActionSaveStyAsSff1_0();
    EXPECT_TRUE(chooserSeen);
    EXPECT_TRUE(busyWhileChoosing) << "drops and shortcuts wait meanwhile";
    EXPECT_EQ(w.screenArrangement()->uiStatus(), 0);
    EXPECT_EQ(w.sectionChooser(), nullptr);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(core.getVariConvertInfo(), original);

    // OK with the Mains swapped, then the save dialog cancelled: the choice stays.
    chooserSeen = false;
    answerChooser(w, true, 1, 0);
    w.onActionSaveStyAsSff1_0();
    ASSERT_TRUE(chooserSeen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].title, "Save STY as SFF");
    const std::vector<tVariPair>& now = core.getVariConvertInfo();
    ASSERT_GE(now.size(), 2u);
    EXPECT_NE(now, original);
    EXPECT_TRUE(std::find(now.begin(), now.end(), tVariPair{0, 1}) != now.end());
    EXPECT_TRUE(messages.isEmpty());

    // OK again and a path: written, with its own event value.
    answerChooser(w, true);
    paths = {path("two.sty")};
    w.onActionSaveStyAsSff1_0();
    EXPECT_EQ(messages, QStringList{"2:Save to Computer completed."});
    EXPECT_EQ(lastEvent("style_file_export_to_computer")->values,
              std::vector<std::string>{"MainWindow call releasedBtnExportStyAsSff1_0"});
}

QStringList g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

TEST_F(StyleExport, ThePopupShowsTheChooserOnThePage)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    bool shown = false;
    QString fillB;
    QString expectedFillB;
    QTimer::singleShot(0, &w, [&] {
        QCoreApplication::processEvents();
        QObject* root = w.quickWidget->rootObject();
        QObject* popup = root ? root->findChild<QObject*>(QStringLiteral("selectSectionPopup")) : nullptr;
        shown = popup && popup->property("visible").toBool();
        QObject* fill = root ? root->findChild<QObject*>(QStringLiteral("fillBText")) : nullptr;
        fillB = fill ? fill->property("text").toString() : QString();
        expectedFillB = w.sectionChooser()->fillB();
        w.sectionChooser()->onTapCancel();
    });
    w.onActionSaveStyAsSff1_0();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(fillB.isEmpty());
    EXPECT_EQ(fillB, expectedFillB);
    QStringList qmlWarnings = g_warnings.filter(QStringLiteral("qml"), Qt::CaseInsensitive);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join('\n').toStdString();
    QObject* root = w.quickWidget->rootObject();
    QObject* loader = root->findChild<QObject*>(QStringLiteral("selectSectionLoader"));
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->property("active").toBool()) << "gone with the chooser";
}

TEST_F(StyleExport, ClosingTheWindowEndsTheChooserAsCancel)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    const std::vector<tVariPair> original = VelbrookCore::instance().getVariConvertInfo();
    answers = {QStringLiteral("Cancel")}; // the quit question that follows, if any
    QTimer::singleShot(0, &w, [&w] {
        ASSERT_NE(w.sectionChooser(), nullptr);
        QCloseEvent close;
        QCoreApplication::sendEvent(&w, &close);
        EXPECT_FALSE(close.isAccepted()) << "the close waits for the command";
    });
    w.onActionSaveStyAsSff1_0();
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(VelbrookCore::instance().getVariConvertInfo(), original);
}

TEST_F(StyleExport, ATwoMainStyleOverTheLowerFamilysLimitIsRefused)
{
    // Long busy Mains on sixteen channels: far beyond 50 KB in two Mains.
    SongComposer big;
    big.repeat("Main A", {"C", "Am", "F", "G", "Dm7", "G7", "Em", "A7"}, 4, Groove::Busy)
        .repeat("Main B", {"F", "G", "Em", "Am", "Dm", "Bb", "C", "E"}, 4, Groove::Busy);
    const auto notes = big.notes();
    for (const auto& n : notes)
        if (n.channel != 9)
            for (const uint8_t extra : std::initializer_list<uint8_t>{4, 5, 6, 7, 8, 10, 11, 12})
                for (uint32_t step = 0; step < 6; ++step) // 32nds over each note
                    big.note({n.tick + step * 60, 50, extra,
                              static_cast<uint8_t>(n.note + step + extra - 12 * (n.note > 100)), n.velocity});
    MainWindow w;
    scriptChooser(w);
    w.appPreference()->setStyleFileMaxSize(10000); // the user's limit does not apply
    open(w, write("big.mid", big.smf()));
    // Both Mains span the whole song.
    VelbrookCore& core = VelbrookCore::instance();
    const auto end = static_cast<uint32_t>(core.getSongLength());
    ASSERT_EQ(core.updateSection(0, 0, end).code, 0u);
    ASSERT_EQ(core.updateSection(1, 0, end).code, 0u);
    std::vector<tVariPair> pairs{{0, 0}, {1, 1}};
    paths = {path("big.sty")};
    w.releasedBtnExportStyAsSff1_0(pairs);
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith("3:Style file size (")) << QFileInfo(path("big.sty")).size() << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("KB) exceeds the limit (50KB). Please reduce the size (e.g., reduce the number "
                                     "of measures).\nbig.sty"))
        << messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("big.sty")));
    EXPECT_EQ(STYUiLogic_TwoMainStyleLimitBytes(), 51200);
}

} // namespace
} // namespace tess::test
