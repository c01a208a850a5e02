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

} // namespace
} // namespace tess::test
