// A settings file over the size cap is set aside whole under a free name and
// replaced by the program's own keys from it: plain keys and both lists as
// Qt writes them, each key as Qt's reading takes it, nothing of the user's
// removed, and what is left small enough never to be set aside again.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/OrvathSettings.h"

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
        int unknown = 0;
        EXPECT_FALSE(OrvathSettings().getInt(QStringLiteral("unknownKey0000001"), &unknown));
    }
    EXPECT_FALSE(QFileInfo::exists(file(".oversized.4")));
}

// Each row: the file's lines (filled past the cap after them) and what reads
// back. A line over 64 KiB is skipped whole, wherever the reads cut it.
TEST_F(SettingsSetAside, LinesAreTakenAsQtReadsThemAndLongOnesSkipped)
{
    const QByteArray kLimit(64 * 1024 - 12, 'x'); // "model_mode=" plus this is 64 KiB less one
    struct Row {
        const char* name;
        QByteArray lines;
        QString mode;
        QStringList recent;
    };
    const Row rows[] = {
        {"a line over 64 KiB is skipped, the rest kept",
         "model_mode=Lidwen\nmodel_mode=" + QByteArray(70000, 'x') +
             "\nrecent_filepath_array\\1\\value=/a\n"
             "recent_filepath_array\\size=1\n",
         "Lidwen",
         {"/a"}},
        {"a line of several MiB across the reads",
         "model_mode=" + QByteArray(3 << 20, 'y') + "\nmodel_mode=Hoxley\n",
         "Hoxley",
         {}},
        {"a line of 64 KiB is kept", "model_mode=" + kLimit + "x\n", kLimit + "x", {}},
        {"one byte more is not", "model_mode=Lidwen\nmodel_mode=" + kLimit + "xx\n", "Lidwen", {}},
        {"a key's last line counts; a list's own section over the top level",
         "model_mode=A\n[recent_filepath_array]\n1\\value=/x\nsize=1\n[General]\nmodel_mode = B \n"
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
         "[Other]\nmodel_mode=A\nsize=3\n1\\value=/other\n[inputPortArray]\nmodel_mode=B\n[general]\n"
         ";model_mode=C\nmodel_mode\n"
         "recent_filepath_array\\01\\value=/zero\nrecent_filepath_array\\1\\value=/one\n"
         "recent_filepath_array\\2\\Value=/two\nrecent_filepath_array\\size=2\n"
         "[recent_filepath_array]\n257\\value=/far\n1000\\value=/farther\n",
         "",
         {"/one", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        writeFile(file(), "[General]\n" + row.lines + "[Foreign]\n" + foreignLines(50000));
        const Read r = readBack();
        EXPECT_TRUE(QFileInfo::exists(file(".oversized")));
        EXPECT_EQ(r.mode, row.mode);
        EXPECT_EQ(r.recent, row.recent);
        EXPECT_LT(QFileInfo(file()).size(), kCap);
    }
}

// The reading stops at 64 MiB: a line the cap cuts is not taken (its value
// would be cut short), and neither is anything after it; a last line
// without its newline is.
TEST_F(SettingsSetAside, ReadingStopsAtItsCap)
{
    constexpr qint64 kScanCap = qint64{64} << 20;
    QByteArray head = "[General]\nmodel_mode=Lidwen\n" + foreignLines(200000);
    QByteArray bytes = head;
    bytes.reserve(kScanCap + 1024);
    while (bytes.size() + head.size() < kScanCap - 40)
        bytes += foreignLines(200000, "otherKey00");
    bytes += QByteArray(kScanCap - 20 - bytes.size(), '\n');
    bytes += "file_path=/before\n"; // ends 2 bytes before the cap
    bytes += "userID=123456789\nsWidthEasy=700\n";
    ASSERT_LT(bytes.indexOf("userID"), kScanCap);
    ASSERT_GT(bytes.indexOf("userID") + 17, kScanCap);
    writeFile(file(), bytes);
    QString folder;
    QString user = QStringLiteral("none");
    int width = 0;
    {
        OrvathSettings s;
        EXPECT_TRUE(s.getString(QStringLiteral("model_mode"), &folder));
        EXPECT_TRUE(s.getString(QStringLiteral("file_path"), &folder));
        EXPECT_FALSE(s.getString(QStringLiteral("userID"), &user));
        EXPECT_FALSE(s.getInt(QStringLiteral("sWidthEasy"), &width));
    }
    EXPECT_EQ(folder, "/before");
    EXPECT_EQ(QFileInfo(file(".oversized")).size(), bytes.size());

    writeFile(file(), "[General]\n" + foreignLines(50000) + "userID=42");
    EXPECT_TRUE(OrvathSettings().getString(QStringLiteral("userID"), &user));
    EXPECT_EQ(user, "42");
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

} // namespace
} // namespace tess
