// A settings file over the size cap is set aside whole under a free name and
// replaced by the program's own keys from it: plain keys and both lists as
// Qt writes them, each key as Qt's reading takes it, nothing of the user's
// removed, and what is left small enough never to be set aside again.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"

namespace tess {
namespace {

constexpr qint64 kCap = qint64{1} << 20;
const QString kRecent = QStringLiteral("recent_filepath_array");
const QString kPorts = QStringLiteral("inputPortArray");

class SettingsSetAside : public ::testing::Test {
protected:
    // A data folder of its own: the test-mode one is shared by every test
    // program running at the same time.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        QStandardPaths::setTestModeEnabled(false);
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        QDir().mkpath(OrvathSettings::dataFolder());
    }
    void TearDown() override
    {
        (void)OrvathSettings::takeSetAsideFile(); // no later window tells of these
        qputenv("XDG_DATA_HOME", savedDataHome);
        QStandardPaths::setTestModeEnabled(true);
    }

    static QString file(const char* suffix = "") { return OrvathSettings::filePath() + QLatin1String(suffix); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // `count` foreign lines of some 23 bytes.
    static QByteArray foreignLines(int count, const char* prefix = "unknownKey")
    {
        QByteArray lines;
        lines.reserve(count * 24);
        for (int i = 0; i < count; ++i)
            lines += prefix + QByteArray::number(i).rightJustified(7, '0') + "=value\n";
        return lines;
    }
    // The program's keys read back through a fresh object (which sets a
    // large file aside first).
    struct Read {
        QString mode;
        QString folder;
        QStringList recent;
        QStringList ports;
    };
    static Read readBack()
    {
        Read r;
        OrvathSettings s;
        (void)s.getString(QStringLiteral("model_mode"), &r.mode);
        (void)s.getString(QStringLiteral("file_path"), &r.folder);
        (void)s.getStringArray(kRecent, &r.recent);
        (void)s.getStringArray(kPorts, &r.ports);
        return r;
    }

    QTemporaryDir home;
    QByteArray savedDataHome;
};

// Written as the program writes them, then filled past the cap by someone
// else; an `.oversized` of the user's is there before, and each later
// set-aside takes the next free name.
TEST_F(SettingsSetAside, KeepsBothListsThePlainKeysAndEveryEarlierSetAsideFile)
{
    writeFile(file(".oversized"), "kept by the user\n");
    QList<QByteArray> asides = {"kept by the user\n"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString n = QString::number(round);
        const QStringList recent = {"/home/ü/songs, live/a" + n + ".mid", "C:\\Songs\\b=" + n + ".mid"};
        const QStringList ports = {"Loopback In " + n, QString(), "Port \"2\""};
        QFile::remove(file());
        {
            OrvathSettings s;
            ASSERT_TRUE(s.setString(QStringLiteral("model_mode"), QStringLiteral("Lidwen")));
            ASSERT_TRUE(s.setString(QStringLiteral("file_path"), "/home/user/" + n));
            ASSERT_TRUE(s.setStringArray(kRecent, recent));
            ASSERT_TRUE(s.setStringArray(kPorts, ports));
        }
        QByteArray bytes = bytesOf(file());
        ASSERT_TRUE(bytes.contains("[recent_filepath_array]")) << bytes.constData(); // Qt's own form
        ASSERT_TRUE(bytes.startsWith("[General]\n"));
        bytes.insert(10, foreignLines(50000)); // before the lists, in the top section
        bytes += "\n[Foreign]\nmodel_mode=Hoxley\n" + foreignLines(1000);
        writeFile(file(), bytes);
        ASSERT_GT(bytes.size(), kCap);

        const Read r = readBack();
        EXPECT_EQ(r.mode, "Lidwen");
        EXPECT_EQ(r.folder, "/home/user/" + n);
        EXPECT_EQ(r.recent, recent);
        EXPECT_EQ(r.ports, ports);
        asides.append(bytes);
        for (int i = 0; i < asides.size(); ++i) {
            const QString name = i == 0 ? file(".oversized") : file(".oversized.") + QString::number(i);
            EXPECT_EQ(bytesOf(name), asides[i]) << name.toStdString();
        }
        EXPECT_LT(QFileInfo(file()).size(), 4096);
        // The top level holds the plain keys the file had, and nothing else.
        const QByteArray kept = bytesOf(file());
        EXPECT_EQ(kept.left(kept.indexOf("\n[")).toStdString(),
                  "[General]\nmodel_mode=Lidwen\nfile_path=/home/user/" + n.toStdString() + "\n");
        int unknown = 0;
        EXPECT_FALSE(OrvathSettings().getInt(QStringLiteral("unknownKey0000001"), &unknown));
    }
    EXPECT_FALSE(QFileInfo::exists(file(".oversized.4")));
}

// Each row: the head of a file (filled past the cap after it, in a section
// of its own) and what reads back, which is also what Qt reads of the head
// alone. Lines are cut as Qt cuts them; a line over 64 KiB is skipped whole,
// wherever the reads cut it.
TEST_F(SettingsSetAside, LinesAreTakenAsQtReadsThemAndLongOnesSkipped)
{
    const QByteArray kLimit(64 * 1024 - 12, 'x'); // "model_mode=" plus this is 64 KiB less one
    struct Row {
        const char* name;
        QByteArray head;
        QString mode;
        QStringList recent;
        bool asQt = true; // Qt reads the head alone the same
    };
    const Row rows[] = {
        {"a line over 64 KiB is skipped, the rest kept",
         "[General]\nmodel_mode=Lidwen\nmodel_mode=" + QByteArray(70000, 'x') +
             "\nrecent_filepath_array\\1\\value=/a\n"
             "recent_filepath_array\\size=1\n",
         "Lidwen",
         {"/a"},
         false},
        {"a line of several MiB across the reads",
         "[General]\nmodel_mode=" + QByteArray(3 << 20, 'y') + "\nmodel_mode=Hoxley\n",
         "Hoxley",
         {}},
        {"a line of 64 KiB is kept", "[General]\nmodel_mode=" + kLimit + "x\n", kLimit + "x", {}},
        {"one byte more is not", "[General]\nmodel_mode=Lidwen\nmodel_mode=" + kLimit + "xx\n", "Lidwen", {}, false},
        {"a key's last line counts; a list's own section over the top level",
         "[General]\nmodel_mode=A\n[recent_filepath_array]\n1\\value=/x\nsize=1\n[General]\nmodel_mode = B \n"
         "recent_filepath_array\\1\\value=/y\nrecent_filepath_array\\size=2\n",
         "B",
         {"/x"}},
        {"the top level's list where its section holds none of the key",
         "recent_filepath_array\\1\\value=/y\nrecent_filepath_array\\size=1\n"
         "[recent_filepath_array]\n2\\value=/x\n",
         "",
         {"/y"}},
        {"an entry's index goes to the largest a list keeps",
         "[recent_filepath_array]\n256\\value=/last\nsize=256\n", "", QStringList(255, QString()) << "/last"},
        {"other sections, comments and stray indices are not the program's",
         "[Other]\nmodel_mode=A\nsize=3\n1\\value=/other\n[inputPortArray]\nmodel_mode=B\n\v[General]\n"
         "model_mode=E\n[general]\n"
         ";model_mode=C\n  ;model_mode=D\nmodel_mode\n[General]\n"
         "recent_filepath_array\\01\\value=/zero\nrecent_filepath_array\\1\\value=/one\n"
         "recent_filepath_array\\2\\Value=/two\nrecent_filepath_array\\size=2\n"
         "recent_filepath_array//size=9\n[%General]\nmodel_mode=F\n"
         "[recent_filepath_array]\n257\\value=/far\n1000\\value=/farther\n",
         "",
         {"/one", ""}},
        {"a UTF-8 mark before the first section",
         "\xef\xbb\xbf[recent_filepath_array]\n1\\value=/bom\nsize=1\n[General]\nmodel_mode=Bom\n",
         "Bom",
         {"/bom"}},
        {"a UTF-8 mark before a top-level key", "\xef\xbb\xbfmodel_mode=Bom\n", "Bom", {}},
        {"lines ended by CR alone",
         "[General]\rmodel_mode=Cr\r[recent_filepath_array]\r1\\value=/r\rsize=1\r", "Cr", {"/r"}},
        {"lines ended by CR LF", "[General]\r\nmodel_mode=CrLf\r\n", "CrLf", {}},
        {"a backslash carries a line on, at each kind of line end",
         "[General]\nmodel_mode=Li\\\nd\\\rw\\\r\ne\\\n\rn\n[recent_filepath_array]\n1\\value=/a\\\n  /b\nsize=1\n",
         "Lidwen",
         {"/a  /b"}},
        {"the file's last line carried on", "[General]\nmodel_mode=Lid\\\n", "Lid", {}},
        {"a comment after a value; a quoted ';' and '='",
         "[General]\nmodel_mode=A;B\n[recent_filepath_array]\n1\\value=\"/x;y=z\"\nsize=1\n",
         "A",
         {"/x;y=z"}},
        {"a quoted value over a line end", "[General]\nmodel_mode=\"A\nfile_path=/p\"\n", "A\nfile_path=/p", {}},
        {"an escaped quote and '=' in a key", "[General]\nmodel_mode=a\\\"b\nmodel_mode\\=x=c\n", "a\"b", {}},
        {"keys with '/' and '%' escapes as Qt unescapes them",
         "[General]\nmodel%5Fmode=Pct\nrecent_filepath_array/1/value=/s\nrecent%5ffilepath_array/size=1\n"
         "model_mode%00=Nul\nmodel_mode%80=High\nmodel_mode%U00FC=U\nmodel%U015Fmode=Wide\nmodel_mode%=End\n",
         "Pct",
         {"/s"}},
        {"a four-digit escape and a 9 among the digits",
         "[General]\nmodel%U005Fmode=Four\nrecent_f%69lepath_array\\1\\value=/nine\nrecent_filepath_array\\size=1\n",
         "Four",
         {"/nine"}},
        {"within a section the last line of a key counts, across them the later name",
         "recent_filepath_array\\1\\value=/top\n[recent_filepath_array]\nsize=1\n1\\value=/first\n"
         "1\\value=/second\n[General]\nrecent_filepath_array\\1\\value=/top again\n",
         "",
         {"/second"}},
        {"a section of one entry, and a section name escaped",
         "[recent_filepath_array\\2]\nvalue=/two\n[recent%5Ffilepath_array]\nsize=2\n1\\value=/one\n"
         "[ General ]\n\fmodel_mode\v=Sp\n",
         "Sp",
         {"/one", "/two"}},
        {"a section without its ']'", "[General]\nmodel_mode=A\n[Other\nmodel_mode=B\n", "A", {}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        if (row.asQt) {
            // A name of its own: Qt keeps what it read of a file by name.
            const QString alone = home.filePath(QString::number(++n) + QStringLiteral(".ini"));
            writeFile(alone, row.head);
            QSettings qt(alone, QSettings::IniFormat);
            // Every section read: Qt reads them one a key at a time, and a
            // section "[recent_filepath_array\2]" hides its list's own.
            (void)qt.allKeys();
            EXPECT_EQ(qt.value(QStringLiteral("model_mode")).toString(), row.mode);
            QStringList recent;
            const int size = qt.beginReadArray(kRecent);
            for (int i = 0; i < size; ++i) {
                qt.setArrayIndex(i);
                recent.append(qt.value(QStringLiteral("value")).toString());
            }
            qt.endArray();
            EXPECT_EQ(recent, row.recent) << "as Qt reads it";
        }
        writeFile(file(), row.head + "\n[Foreign]\n" + foreignLines(50000));
        const Read r = readBack();
        EXPECT_TRUE(QFileInfo::exists(file(".oversized")));
        EXPECT_EQ(r.mode, row.mode);
        EXPECT_EQ(r.recent, row.recent);
        EXPECT_LT(QFileInfo(file()).size(), kCap);
    }
}

// The file's last line is kept so that it reads as Qt reads it at the end,
// with the kept lines after it: an open quote closed, a last backslash (and
// a line end after it) dropped.
TEST_F(SettingsSetAside, TheFilesLastLineReadsAsQtReadsIt)
{
    struct Row {
        QByteArray last;
        QString mode;
    };
    const Row rows[] = {
        {"model_mode=Plain", "Plain"},
        {"model_mode=Open\"quote", "Openquote"},
        {"model_mode=Open\"quote\n", "Openquote\n"},
        {"model_mode=Back\\", "Back"},
        {"model_mode=Back\\\r", "Back"},
        {"model_mode=Back\\\r\n", "Back"},
        {"model_mode=Back\\t", "Back\t"},
        {"model_mode=\\", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.last.toStdString());
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        const QByteArray bytes = "[General]\n" + foreignLines(50000) + "file_path=/kept\n" + row.last;
        const QString alone = home.filePath(QStringLiteral("alone.ini"));
        writeFile(alone, bytes);
        EXPECT_EQ(QSettings(alone, QSettings::IniFormat).value(QStringLiteral("model_mode")).toString(), row.mode)
            << "as Qt reads it";
        writeFile(file(), bytes);
        const Read r = readBack();
        EXPECT_EQ(r.mode, row.mode);
        EXPECT_EQ(r.folder, "/kept");
    }
}

// The file is read a MiB at a time: a line across the end of a read is cut
// as in one piece, whatever state the read ends in (a comment begun, a
// backslash, a CR after one, a quote open), also after a UTF-8 mark.
TEST_F(SettingsSetAside, LinesAcrossAReadAreCutAsInOnePiece)
{
    constexpr qsizetype kRead = qsizetype{1} << 20;
    struct Row {
        const char* name;
        QByteArray mark;
        QByteArray lines;
        qsizetype at; // the index in `lines` the second read begins at
        QString mode;
    };
    const Row rows[] = {
        {"a comment after a value", "", "model_mode=A;c\nfile_path=/x\n", 12, "A"},
        {"the line end after a backslash", "", "model_mode=Li\\\nd\nfile_path=/x\n", 14, "Lid"},
        {"LF after a backslash and CR", "", "model_mode=Li\\\r\nd\nfile_path=/x\n", 15, "Lid"},
        {"a quote over a line end", "", "model_mode=\"A\nB\"\nfile_path=/x\n", 13, "A\nB"},
        {"a key after a UTF-8 mark", "\xef\xbb\xbf", "model_mode=A\nfile_path=/x\n", 20, "A"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        const QByteArray head = row.mark + "[General]\n;";
        const QByteArray bytes = head + QByteArray(kRead - head.size() - 1 - row.at, 'x') + "\n" + row.lines +
                                 "[Foreign]\n" + foreignLines(1000);
        ASSERT_EQ(bytes.indexOf(row.lines) + row.at, kRead);
        const QString alone = home.filePath(QString::number(++n) + QStringLiteral(".ini"));
        writeFile(alone, bytes);
        QSettings qt(alone, QSettings::IniFormat);
        EXPECT_EQ(qt.value(QStringLiteral("model_mode")).toString(), row.mode) << "as Qt reads it";
        writeFile(file(), bytes);
        const Read r = readBack();
        EXPECT_EQ(r.mode, row.mode);
        EXPECT_EQ(r.folder, "/x");
    }
}

// A file that cannot be read is left whole where it is: nothing of it is
// known, so nothing could be kept.
TEST_F(SettingsSetAside, AFileItCannotReadStaysWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file";
    const QByteArray bytes = "[General]\nmodel_mode=Lidwen\n" + foreignLines(50000);
    writeFile(file(), bytes);
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::WriteOwner));
    (void)OrvathSettings().contains(QStringLiteral("model_mode"));
    EXPECT_FALSE(QFileInfo::exists(file(".oversized")));
    EXPECT_EQ(QFileInfo(file()).size(), bytes.size());
    EXPECT_EQ(OrvathSettings::takeSetAsideFile(), QString());
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(bytesOf(file()), bytes);
}

// The program's sections are found wherever they stand, to the file's end:
// past 3,000,000 keys of another program's section (74 MB), and past 64 MiB
// of foreign keys in the top level.
TEST_F(SettingsSetAside, TheProgramsSectionsAreFoundToTheFilesEnd)
{
    QByteArray plugins = "[General]\nmodel_mode=Lidwen\n[Plugins]\n";
    plugins.reserve(80 << 20);
    for (int i = 0; i < 3000000; ++i)
        plugins += "plugin" + QByteArray::number(i).rightJustified(7, '0') + "\\enabled=true\n";
    ASSERT_GT(plugins.size(), 74000000);
    QByteArray general = "[General]\nmodel_mode=Lidwen\n";
    general.reserve(70 << 20);
    while (general.size() < (qint64{64} << 20))
        general += foreignLines(200000, "otherKey00");
    const QByteArray lists = "\n[inputPortArray]\n1\\value=Loopback In\n2\\value=\nsize=2\n"
                             "\n[recent_filepath_array]\n1\\value=/home/user/a.mid\nsize=1\n"
                             "[General]\nfile_path=/after\nuserID=42";
    for (const QByteArray* head : {&plugins, &general}) {
        SCOPED_TRACE(head == &plugins ? "[Plugins]" : "[General]");
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        writeFile(file(), *head + lists);
        const Read r = readBack();
        EXPECT_EQ(r.mode, "Lidwen");
        EXPECT_EQ(r.folder, "/after");
        EXPECT_EQ(r.recent, QStringList{"/home/user/a.mid"});
        EXPECT_EQ(r.ports, (QStringList{"Loopback In", ""}));
        QString user;
        EXPECT_TRUE(OrvathSettings().getString(QStringLiteral("userID"), &user));
        EXPECT_EQ(user, "42");
        EXPECT_EQ(QFileInfo(file(".oversized")).size(), head->size() + lists.size());
        EXPECT_EQ(OrvathSettings::takeSetAsideFile(), file(".oversized"));
    }
}

// Lists of long paths could fill more than the cap: what is left stays well
// under it (or the next start would set it aside again, and again), keeps
// the list's first entries whole and says how many, or fewer where the
// stored size says fewer.
TEST_F(SettingsSetAside, WhatIsLeftStaysUnderTheCap)
{
    QStringList longPaths;
    for (int i = 0; i < OrvathSettings::kMaxArrayEntries; ++i)
        longPaths.append(QString(60000, QLatin1Char(static_cast<char>('a' + i % 26))));
    {
        OrvathSettings s;
        ASSERT_TRUE(s.setStringArray(kPorts, {"In"}));
        ASSERT_TRUE(s.setStringArray(kRecent, longPaths));
        ASSERT_TRUE(s.setString(QStringLiteral("model_mode"), QStringLiteral("Lidwen")));
    }
    const QByteArray written = bytesOf(file());
    ASSERT_GT(written.size(), 256 * 60000);
    for (const char* storedSize : {"size=256", "size=3"}) {
        SCOPED_TRACE(storedSize);
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        writeFile(file(), QByteArray(written).replace("size=256", storedSize));
        const Read r = readBack();
        EXPECT_EQ(r.mode, "Lidwen");
        EXPECT_EQ(r.ports, QStringList{"In"});
        if (QByteArray(storedSize) == "size=3") {
            EXPECT_EQ(r.recent, longPaths.mid(0, 3));
        } else {
            ASSERT_GE(r.recent.size(), 4);
            EXPECT_LT(r.recent.size(), 10);
            EXPECT_EQ(r.recent, longPaths.mid(0, r.recent.size()));
        }
        EXPECT_LE(QFileInfo(file()).size(), kCap / 2);
        (void)readBack();
        EXPECT_FALSE(QFileInfo::exists(file(".oversized.1")));
    }
}

// What is kept fills half the cap to the byte: a list's last entry that
// ends the kept file there is kept, one byte longer it is not and the size
// says one fewer.
TEST_F(SettingsSetAside, TheKeptBytesHoldToHalfTheCap)
{
    constexpr qsizetype kBudget = kCap / 2;
    for (const qsizetype over : {0, 1}) {
        SCOPED_TRACE(over);
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        // Eight entries of 60,000 bytes and a ninth to fill the rest, as the
        // kept file holds them: "[General]\n", the section, "i\value=" and
        // each line's end, "size=9\n".
        QByteArray lists = "[recent_filepath_array]\n";
        for (int i = 1; i <= 8; ++i)
            lists += QByteArray::number(i) + "\\value=" + QByteArray(60000, 'a') + '\n';
        const qsizetype rest = kBudget - 10 - 25 - 9 * 9 - 8 * 60000 - 7 + over;
        lists += "9\\value=" + QByteArray(rest, 'b') + "\nsize=9\n";
        writeFile(file(), "[Foreign]\n" + foreignLines(50000) + lists);
        const Read r = readBack();
        EXPECT_EQ(r.recent.size(), over ? 8 : 9);
        EXPECT_EQ(r.recent.back().size(), over ? 60000 : rest);
        EXPECT_EQ(QFileInfo(file()).size(), over ? 10 + 25 + 8 * 60009 + 7 : kBudget);
    }
}

// A link where the set-aside would go, even one to nothing, is taken: the
// file is not written through it.
TEST_F(SettingsSetAside, ALinkIsATakenName)
{
    const QString target = home.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, file(".oversized")));
    const QByteArray bytes = "[General]\nmodel_mode=Lidwen\n" + foreignLines(50000);
    writeFile(file(), bytes);
    EXPECT_EQ(readBack().mode, "Lidwen");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(file(".oversized")).isSymLink());
    EXPECT_EQ(bytesOf(file(".oversized.1")), bytes);
}

// With every name taken the file stays whole where it is: no earlier
// set-aside file is given up for it.
TEST_F(SettingsSetAside, NoFreeNameKeepsTheFileWhole)
{
    writeFile(file(".oversized"), "0");
    for (int i = 1; i < 1000; ++i)
        writeFile(file(".oversized.") + QString::number(i), QByteArray::number(i));
    const QByteArray bytes = "[General]\nmodel_mode=Lidwen\n" + foreignLines(50000);
    writeFile(file(), bytes);
    EXPECT_EQ(readBack().mode, "Lidwen");
    EXPECT_EQ(bytesOf(file()), bytes);
    EXPECT_EQ(bytesOf(file(".oversized")), "0");
    EXPECT_EQ(bytesOf(file(".oversized.999")), "999");
    EXPECT_FALSE(QFileInfo::exists(file(".oversized.1000")));
}

// A settings file that is a link, or a link to a link: the file it names is
// set aside beside itself and rewritten, and the links stay the user's.
TEST_F(SettingsSetAside, ThroughALinkTheFileItNamesIsSetAside)
{
    const QString real = home.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString target = real + QStringLiteral("/settings.ini");
    const QString middle = home.filePath(QStringLiteral("middle.ini"));
    const QByteArray bytes = "[General]\nmodel_mode=Lidwen\n" + foreignLines(50000);
    for (const bool chain : {false, true}) {
        SCOPED_TRACE(chain ? "a link to a link" : "a link");
        QFile::remove(file());
        QFile::remove(middle);
        QDir(real).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(real));
        writeFile(target, bytes);
        if (chain) {
            ASSERT_TRUE(QFile::link(target, middle));
        }
        ASSERT_TRUE(QFile::link(chain ? middle : target, file()));
        EXPECT_EQ(readBack().mode, "Lidwen");
        EXPECT_EQ(QFileInfo(file()).symLinkTarget(), chain ? middle : target);
        EXPECT_EQ(bytesOf(target + ".oversized"), bytes);
        EXPECT_LT(QFileInfo(target).size(), 4096);
        EXPECT_FALSE(QFileInfo::exists(file(".oversized")));
        EXPECT_FALSE(QFileInfo::exists(middle + ".oversized"));
        EXPECT_EQ(OrvathSettings::takeSetAsideFile(), target + ".oversized");
        EXPECT_EQ(OrvathSettings::takeSetAsideFile(), QString());
        ASSERT_TRUE(OrvathSettings().setString(QStringLiteral("file_path"), QStringLiteral("/later")));
        EXPECT_TRUE(QFileInfo(file()).isSymLink());
        EXPECT_TRUE(bytesOf(target).contains("file_path=/later"));
    }
}

// The window tells the user where the settings went, once, as its notice.
TEST_F(SettingsSetAside, TheWindowTellsOnceWhereTheSettingsWent)
{
    writeFile(file(), "[General]\nmodel_mode=Lidwen\n" + foreignLines(50000));
    QMLDialog::clearRecordedRequests();
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
    const auto notices = [] {
        QStringList shown;
        for (const QMLDialog::Request& r : QMLDialog::recordedRequests())
            shown.append(QString::number(r.kind) + ' ' + r.message);
        return shown;
    };
    {
        MainWindow window;
        QElapsedTimer waited;
        waited.start();
        while (notices().isEmpty() && waited.elapsed() < 30000)
            QTest::qWait(10);
        ASSERT_EQ(notices().size(), 1);
        EXPECT_TRUE(notices().front().startsWith(QString::number(QMLDialog::kNotice) + " The settings file"));
        EXPECT_TRUE(notices().front().contains(file(".oversized") + '\n')) << notices().front().toStdString();
        (void)OrvathSettings().contains(QStringLiteral("model_mode"));
        QTest::qWait(100); // ten more ticks
        EXPECT_EQ(notices().size(), 1);
    }
    QMLDialog::setAnswerHook({});
    EXPECT_EQ(OrvathSettings::takeSetAsideFile(), QString());
}

} // namespace
} // namespace tess
