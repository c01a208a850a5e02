// Saving the project from the window and the recent-files menu.
#include "ui/export/ExportFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUndoCommand>

namespace tess::test {
namespace {

class SaveAndRecent : public ExportFixture {
protected:
    // The menu keeps its ten actions all the time and hides the spare ones, so only visible
    // actions count as entries.
    static QStringList menuTexts(MainWindow& w)
    {
        QStringList texts;
        for (QAction* a : w.menuRecent_Files->actions())
            if (a->isVisible())
                texts << a->text();
        return texts;
    }
    // Reads the settings and not the window, to show what a later window would find.
    static QStringList storedList()
    {
        QStringList list;
        (void)OrvathSettings().getStringArray(QStringLiteral("recent_filepath_array"), &list); // empty when missing
        return list;
    }
};

TEST_F(SaveAndRecent, SaveProjectFollowsTheModeAndHeadsTheRecentList)
{
    MainWindow w;
    scriptChooser(w);
    const QString songPath = write("song.mid", song());
    open(w, songPath);
    // An empty command gives the history a count of 1, so a save that cleared the stack would be
    // noticed.
    w.undoStack()->push(new QUndoCommand(QStringLiteral("an edit")));

    struct Case {
        int mode;
        QString filter;
        std::string file;
    };
    for (const Case& c : {Case{ModelModeList::kLidwen, "Tessaline Project File (*.zqpl)", "p.zqpl"},
                          Case{ModelModeList::kHoxley, "Tessaline Project File (*.zqp)", "p.zqp"}}) {
        // Setting the field directly avoids a real switch, which would add an undo step and spoil
        // the count of 1 checked below.
        ModelModeList::instance().current = c.mode; // the filter reads the mode only
        chosen.clear();
        messages.clear();
        paths = {path(c.file)};
        w.onActionSaveXmlZlibProject();
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].title, "Save Project");
        EXPECT_EQ(chosen[0].filter, c.filter);
        EXPECT_EQ(messages, QStringList{"2:Save Project completed."});
        EXPECT_TRUE(QFileInfo(path(c.file)).size() > 0);
        EXPECT_EQ(w.recentFiles().first(), path(c.file));
    }
    // Each save puts its path on top, so the second file stands before the first and the opened
    // song comes last.
    EXPECT_EQ(w.recentFiles(), (QStringList{path("p.zqp"), path("p.zqpl"), songPath}));
    EXPECT_EQ(w.undoStack()->count(), 1) << "saving keeps the history";
    EXPECT_EQ(events("project_save"), 2);

    // Cancelled: no message, no recent entry, still the event.
    messages.clear();
    // The path queue is empty by now, so the chooser returns an empty string, which the window
    // takes as a cancel.
    w.onActionSaveXmlZlibProject();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(events("project_save"), 3);
    EXPECT_EQ(lastEvent("project_save")->values, std::vector<std::string>{"MainWindow::onActionSaveXmlZlibProject"});
    EXPECT_EQ(w.recentFiles().size(), 3);

    // A failed write: the engine's message; folder and list stay.
    const QString folderBefore = setting(QStringLiteral("file_path"));
    paths = {path("no-such-folder/p.zqp")};
    // Called without the menu handler around it because the return value is part of the check.
    // Kind 3 marks an error, where the finished save above used kind 2.
    EXPECT_FALSE(w.saveXmlZlibProject());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("3:"));
    EXPECT_EQ(setting(QStringLiteral("file_path")), folderBefore);
    EXPECT_EQ(w.recentFiles().size(), 3);
}

// A project saved onto a symbolic link is saved through it: the link stays
// a link and heads the recent list, the file it names gets what a plain save
// writes and keeps its permissions; a link loop is refused and changes nothing.
TEST_F(SaveAndRecent, AProjectSavedThroughALinkReplacesTheFileItNames)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    ASSERT_TRUE(QDir().mkpath(path("projects")));
    // The old bytes make it visible that the file behind the link was really replaced.
    const QString real = write("projects/real.zqp", {'o', 'l', 'd'});
    // Narrower than what a newly created file usually gets, so a replacement that did not carry
    // the permissions over would be noticed.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(real, mode));
    // A relative link target is resolved from the link's own folder, not from the working folder.
    // The second link names itself and so never reaches a file.
    ASSERT_TRUE(QFile::link(QStringLiteral("projects/real.zqp"), path("p.zqp")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop.zqp"), path("loop.zqp")));

    // Taken in this order by the three saves below: a plain file as the reference, the link, then
    // the loop.
    paths = {path("plain.zqp"), path("p.zqp"), path("loop.zqp")};
    EXPECT_TRUE(w.saveXmlZlibProject());
    EXPECT_TRUE(w.saveXmlZlibProject());
    EXPECT_EQ(messages, QStringList(2, "2:Save Project completed."));
    EXPECT_TRUE(QFileInfo(path("p.zqp")).isSymLink());
    EXPECT_EQ(read(real), read(path("plain.zqp")));
    // Qt also reports the rights of the current user as separate bits; the mask drops them, since
    // mode sets only the owner's.
    EXPECT_EQ(QFile::permissions(real) & 0x7077, mode) << "the owner's, group's and others' bits";
    EXPECT_EQ(w.recentFiles().first(), path("p.zqp"));

    messages.clear();
    EXPECT_FALSE(w.saveXmlZlibProject());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("3:")) << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(path("loop.zqp")).isSymLink());
    EXPECT_EQ(w.recentFiles().first(), path("p.zqp"));
    // Qt lists a link that leads to no file only with QDir::System, so loop.zqp needs that flag.
    // The projects folder is absent because directories are not asked for. The exact list also
    // shows that no temporary file stayed behind.
    EXPECT_EQ(QDir(path("")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"loop.zqp", "p.zqp", "plain.zqp", "song.mid"}));
}

TEST_F(SaveAndRecent, DeveloperSavesReportACancelAndAddNoRecentEntry)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("song.mid", song()));
    // Counted after opening, because the opened song is itself an entry.
    const int recent = static_cast<int>(w.recentFiles().size());
    // No path is scripted yet, so both dialogs are cancelled. Unlike the project save, which stays
    // silent, each of these reports an error.
    w.onActionSaveXmlProject();
    w.onActionSaveProject();
    EXPECT_EQ(messages, (QStringList{"3:file not found!", "3:file not found!"}));
    messages.clear();
    paths = {path("dev.xml"), path("dev.zqp")};
    w.onActionSaveXmlProject();
    w.onActionSaveProject();
    // A successful developer save shows no message either, so the files themselves are the proof.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_TRUE(QFileInfo(path("dev.xml")).size() > 0);
    EXPECT_TRUE(QFileInfo(path("dev.zqp")).size() > 0);
    EXPECT_EQ(w.recentFiles().size(), recent);
    // Entries 0 and 1 are the two cancelled dialogs; 2 and 3 belong to the saves that got a path.
    EXPECT_EQ(chosen[2].title, "Save Project");
    EXPECT_EQ(chosen[3].title, "Save old Project");
}

TEST_F(SaveAndRecent, RecentListMovesToTopKeepsCaseAndHoldsTen)
{
    MainWindow w;
    w.addRecentFile(QStringLiteral("/a/one.mid"));
    w.addRecentFile(QStringLiteral("/a/two.mid"));
    // Adding a path again moves its entry to the top instead of making a second one.
    w.addRecentFile(QStringLiteral("/a/one.mid"));
    EXPECT_EQ(w.recentFiles(), (QStringList{"/a/one.mid", "/a/two.mid"}));
    // Paths are compared with their case, so this is a new entry.
    w.addRecentFile(QStringLiteral("/a/ONE.mid"));
    EXPECT_EQ(w.recentFiles(), (QStringList{"/a/ONE.mid", "/a/one.mid", "/a/two.mid"}));
    EXPECT_EQ(menuTexts(w), (QStringList{"ONE.mid", "one.mid", "two.mid"}));

    // Three entries are there already, so seven more fill the list to ten without dropping one.
    // The next addition is the first to push out the oldest.
    for (int i = 0; i < 7; ++i)
        w.addRecentFile(QStringLiteral("/b/f%1.mid").arg(i));
    ASSERT_EQ(w.recentFiles().size(), 10);
    EXPECT_EQ(w.recentFiles().last(), "/a/two.mid");
    w.addRecentFile(QStringLiteral("/c/eleventh.mid"));
    EXPECT_EQ(w.recentFiles().size(), 10);
    EXPECT_FALSE(w.recentFiles().contains("/a/two.mid")) << "the oldest drops";
    EXPECT_EQ(storedList(), w.recentFiles());
    EXPECT_EQ(menuTexts(w).size(), 10);
    EXPECT_EQ(menuTexts(w).first(), "eleventh.mid");
    EXPECT_EQ(w.menuRecent_Files->actions().size(), 10) << "ten actions, made once";
}

TEST_F(SaveAndRecent, AStoredListOfMoreThanTenShowsTenAndKeepsTheRestUntilTheNextAddition)
{
    // Same file name in twelve folders, so only the full paths tell the entries apart. The list is
    // stored before the window is made, because the window reads it when it starts.
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("/d%1/same.mid").arg(i);
    (void)OrvathSettings().setStringArray(QStringLiteral("recent_filepath_array"), twelve);
    MainWindow w;
    EXPECT_EQ(w.recentFiles(), twelve.mid(0, 10));
    EXPECT_EQ(menuTexts(w), QStringList(10, QStringLiteral("same.mid"))) << "file names only";
    // Reading the list does not shorten what is stored; the addition below writes it back with ten
    // entries.
    EXPECT_EQ(storedList().size(), 12);
    w.addRecentFile(QStringLiteral("/e/new.mid"));
    EXPECT_EQ(storedList().size(), 10);
}

TEST_F(SaveAndRecent, ARecentEntryOpensThroughTheRoadAndAnEmptyIndexDoesNothing)
{
    MainWindow w;
    const QString songPath = write("recent.mid", song());
    w.addRecentFile(songPath);
    QSignalSpy opens(&w, &MainWindow::signalOpenFiles);
    QAction* first = nullptr;
    QAction* unused = nullptr;
    // An action's object name is its index in the list. With one recent file, "0" holds the song
    // and "5" has no entry behind it.
    for (QAction* a : w.menuRecent_Files->actions()) {
        if (a->objectName() == QLatin1String("0"))
            first = a;
        if (a->objectName() == QLatin1String("5"))
            unused = a;
    }
    ASSERT_TRUE(first && unused);
    unused->trigger();
    EXPECT_EQ(opens.count(), 0);
    first->trigger();
    ASSERT_EQ(opens.count(), 1);
    // The second argument of the signal carries the files, as local file URLs.
    EXPECT_EQ(opens[0][1].value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(songPath)});
    EXPECT_TRUE(VelbrookCore::instance().isSmfLoaded());

    // A file that no longer exists stays in the list.
    const QString gone = path("gone.mid");
    // The new entry takes index 0, so the same action now leads to the missing file.
    w.addRecentFile(gone);
    first->trigger();
    EXPECT_TRUE(w.recentFiles().contains(gone));
}

} // namespace
} // namespace tess::test
