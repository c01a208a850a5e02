// A settings file is outside input: whatever it holds, the window starts
// about as fast as on a clean start, draws its whole page, exports under a
// limit inside the settings page's range, gives the core a song-length bound
// that takes songs, and writes no bad size back.
#include "app/AppPreference.h"
#include "engine/VelbrookCore.h"
#include "ui/export/ExportFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QQuickWidget>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tess::test {
namespace {

class BadSettings : public ExportFixture {
protected:
    // A settings file of its own: the test-mode one is shared by every test
    // program running at the same time, and these values would reach them.
    void SetUp() override
    {
        ExportFixture::SetUp();
        QStandardPaths::setTestModeEnabled(false);
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", path("data").toLocal8Bit());
    }
    void TearDown() override
    {
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        qputenv("XDG_DATA_HOME", savedDataHome);
        ExportFixture::TearDown();
        freshSettings();
    }
    // The file as a hand-edited one would be: raw lines under [General].
    static void writeSettings(const char* lines)
    {
        QDir(OrvathSettings::dataFolder()).removeRecursively();
        QDir().mkpath(OrvathSettings::dataFolder());
        QFile f(OrvathSettings::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\n");
        f.write(lines);
    }
    QByteArray savedDataHome;
    // Construction to the first drawn page, in milliseconds.
    static qint64 startAndShow(MainWindow& w, QElapsedTimer& since)
    {
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        (void)w.quickWidget->grabFramebuffer();
        return since.elapsed();
    }
};

TEST_F(BadSettings, AnyFileStartsCleanlyDrawsTheWholePageAndExportsUnderASaneLimit)
{
    const QString songPath = write("song.mid", song());
    qint64 clean = 0;
    QRect cleanFrame;
    QRect cleanPage;
    for (int i = 0; i < 2; ++i) { // the first start also compiles the pages
        writeSettings("");
        QElapsedTimer since;
        since.start();
        MainWindow w;
        clean = startAndShow(w, since);
        cleanFrame = w.frameGeometry();
        cleanPage = w.quickWidget->geometry();
    }
    ASSERT_GE(cleanPage.width(), 320);

    constexpr int kLength = AppPreference::kDefaultMaxSumDeltaTime;
    struct Case {
        const char* lines;
        int limitKB;
        int songLength = kLength; // the song-length bound the core is given
    };
    const Case cases[] = {
        {"recent_filepath_array\\size=30000000\n", 128},
        {"inputPortArray\\size=30000000\n", 128},
        {"styleFileMaxSize=0\n", 128},
        {"styleFileMaxSize=-5\n", 128},
        {"styleFileMaxSize=abc\n", 128},
        {"styleFileMaxSize=1\n", 16},
        {"styleFileMaxSize=5\n", 16},
        {"styleFileMaxSize=2097152\n", 1024},
        {"styleFileMaxSize=5000000\n", 1024},
        {"sWidthEasy=100\n", 128},
        {"sWidthEasy=-640\n", 128},
        {"sWidthEasy=99999\nsWidthEdit=100\n", 128},
        {"sMainWindowX=2147483647\nsMainWindowY=-2147483648\n", 128},
        // Zero, below, no number or no int at all would refuse every song.
        {"MaxSumDeltaTime=0\n", 128},
        {"MaxSumDeltaTime=-1\n", 128},
        {"MaxSumDeltaTime=abc\n", 128},
        {"MaxSumDeltaTime=99999999999\n", 128},
        {"MaxSumDeltaTime=2147483647\n", 128},
        {"MaxSumDeltaTime=6912001\n", 128},
        {"MaxSumDeltaTime=6912000\n", 128, kLength},
        {"MaxSumDeltaTime=100000\n", 128, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        writeSettings(c.lines);
        {
            QElapsedTimer since;
            since.start();
            MainWindow w;
            scriptChooser(w);
            const qint64 took = startAndShow(w, since);
            // Bounded by what the fault looks like, not by an idle machine: the
            // unbounded arrays took 11 to 19 s; the thread checker under load
            // makes a sane start take up to four clean ones.
            EXPECT_LE(took, 4 * clean + 4000) << "clean start " << clean << " ms";

            EXPECT_EQ(w.frameGeometry(), cleanFrame);
            EXPECT_EQ(w.quickWidget->geometry(), cleanPage);
            EXPECT_EQ(w.appPreference()->getStyleFileMaxSize(), c.limitKB);
            EXPECT_EQ(w.appPreference()->getMaxSumDeltaTime(), c.songLength);
            EXPECT_EQ(VelbrookCore::instance().engine.config.MaxSumDeltaTime, c.songLength);

            open(w, songPath);
            const QString target = path("out.sty");
            QFile::remove(target);
            paths = {target};
            w.releasedBtnExportSTY();
            ASSERT_EQ(messages.size(), 1);
            const bool saved = messages[0] == "2:Save to Computer completed.";
            EXPECT_TRUE(saved || (c.limitKB == 16 && messages[0].contains("exceeds the limit (16KB)")))
                << messages[0].toStdString();
            EXPECT_EQ(QFileInfo(target).size() > 0, saved);
            messages.clear();
            w.close();
        }
        // Bad sizes are not written back.
        int width = cleanFrame.width();
        (void)OrvathSettings().getInt(QStringLiteral("sWidthEasy"), &width);
        EXPECT_EQ(width, cleanPage.width());
    }
}

// Reads of the settings file from now on: opens of it in which something
// was read, whatever the open's mode (inotify on its folder).
class SettingsReads {
public:
    SettingsReads() : m_fd(inotify_init1(IN_NONBLOCK))
    {
        (void)inotify_add_watch(m_fd, OrvathSettings::dataFolder().toLocal8Bit().constData(),
                                IN_OPEN | IN_ACCESS | IN_CLOSE);
    }
    ~SettingsReads() { ::close(m_fd); }
    int count()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::strcmp(event->name, "Tessaline.ini") == 0) {
                    if (event->mask & IN_OPEN)
                        m_read = false;
                    if (event->mask & IN_ACCESS)
                        m_read = true;
                    if ((event->mask & IN_CLOSE) && m_read)
                        ++m_reads;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_reads;
    }

private:
    int m_fd;
    int m_reads = 0;
    bool m_read = false; // in the open now
};

// A file far larger than the program writes (200,000 keys, 3.5 MB) is read
// once, its program keys kept and the rest set aside: the start costs about
// what a clean one does (the file read whole at each access took 13 s).
TEST_F(BadSettings, AHugeFileIsReadOnceKeepsTheProgramsKeysAndStartsAboutAsFastAsACleanOne)
{
    qint64 clean = 0;
    for (int i = 0; i < 2; ++i) { // the first start also compiles the pages
        writeSettings("");
        QElapsedTimer since;
        since.start();
        MainWindow w;
        clean = startAndShow(w, since);
    }
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += "unknownKey" + QByteArray::number(i).rightJustified(6, '0') + "=value\n";
    lines += "displayMarkerIndex=3\nallowDataToBeSent=0\nrecent_filepath_array\\1\\value=/a.mid\n"
             "recent_filepath_array\\size=1\n[Other]\nuseSectionPartMarker=1\n";
    writeSettings(lines.constData());
    const qint64 bytes = QFileInfo(OrvathSettings::filePath()).size();
    ASSERT_GT(bytes, 3 << 20);
    {
        SettingsReads reads;
        QElapsedTimer since;
        since.start();
        MainWindow w;
        const qint64 took = startAndShow(w, since);
        std::printf("start with the huge file: %lld ms, clean start: %lld ms\n", static_cast<long long>(took),
                    static_cast<long long>(clean));
        // About a clean start (within 1 s when the machine is idle); the bound
        // leaves a busy machine room and stays far under the fault's 7-13 s,
        // which the count of reads below pins whatever the load.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(NDEBUG)
        EXPECT_LE(took, 2 * clean + 3000) << "clean start " << clean << " ms";
#else
        // Unoptimised or checked code parses the set-aside file itself many
        // times slower (20 s against 0.6 s seen under the address checker);
        // there the count of reads is the test.
        (void)took;
#endif
        // Its set-aside read and one parse of what is left; not one per access.
        EXPECT_LE(reads.count(), 2);
        EXPECT_EQ(w.appPreference()->getDisplayMarkerIndex(), 3);
        EXPECT_FALSE(w.appPreference()->getAllowDataToBeSent());
        EXPECT_FALSE(w.appPreference()->getUseSectionPartMarker()); // not at the top level
        w.close();
    }
    EXPECT_EQ(QFileInfo(OrvathSettings::filePath() + ".oversized").size(), bytes);
    EXPECT_LT(QFileInfo(OrvathSettings::filePath()).size(), 4096);
    QStringList recent;
    EXPECT_TRUE(OrvathSettings().getStringArray(QStringLiteral("recent_filepath_array"), &recent));
    EXPECT_EQ(recent, QStringList{"/a.mid"});
    int unknown = 0;
    EXPECT_FALSE(OrvathSettings().getInt(QStringLiteral("unknownKey000001"), &unknown));
}

// A file under the size cap but too big for Qt's own cache of parsed files
// (some 600 KB) is kept whole, and a start still parses it once: one shared
// object on it lives for the process, not one read per access.
TEST_F(BadSettings, ALargeFileUnderTheCapIsKeptAndReadOnce)
{
    QByteArray lines;
    for (int i = 0; i < 35000; ++i)
        lines += "unknownKey" + QByteArray::number(i).rightJustified(6, '0') + "=value\n";
    lines += "displayMarkerIndex=3\n";
    writeSettings(lines.constData());
    const qint64 bytes = QFileInfo(OrvathSettings::filePath()).size();
    ASSERT_GT(bytes, 400 << 10);
    ASSERT_LT(bytes, 1000 << 10);
    {
        SettingsReads reads;
        {
            MainWindow w;
            QElapsedTimer since;
            (void)startAndShow(w, since);
            EXPECT_EQ(w.appPreference()->getDisplayMarkerIndex(), 3);
            w.close();
        }
        // The window's saves on closing included (one read per access: ten).
        EXPECT_LE(reads.count(), 2);
    }
    EXPECT_FALSE(QFileInfo::exists(OrvathSettings::filePath() + ".oversized"));
    EXPECT_GE(QFileInfo(OrvathSettings::filePath()).size(), bytes);
    int unknown = 0;
    EXPECT_TRUE(OrvathSettings().getInt(QStringLiteral("unknownKey034999"), &unknown));
}

} // namespace
} // namespace tess::test
