// The main window's size rules per display and screen, the resize that
// keeps the aspect, the first-show delay, and the progress scale of an open
// request of several files.
#include "app/WindowGeometry.h"
#include "viewmodels/ProgressInfo.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Display size and allowance give the largest widths, which windowSizeLimits then turns into a
// minimum and maximum window size for each screen mode, 0 for easy and 1 for edit.
TEST(WindowGeometry, LargestSizesFitTheDisplay)
{
    struct Case {
        QRect display;
        // Pixels taken off the display's height, on top of a fixed 22.
        int allowance;
        int easy, edit, editHeight;
    };
    // The usable height is the display's less the allowance and 22: 1080 - 30 - 22 = 1028. Easy is
    // square, so its width is that height held to 320..960. Edit is 16:9, rounded down and held to
    // 1280..2560: 1028 * 16 / 9 gives 1827, while 668 would give 1187 and is raised to 1280. The
    // edit height itself is not held to a range, so a display 100 high leaves 48.
    for (const Case c : {Case{QRect(0, 0, 1920, 1080), 30, 960, 1827, 1028},
                         Case{QRect(0, 0, 1280, 720), 30, 668, 1280, 668},
                         Case{QRect(0, 0, 3840, 2160), 30, 960, 2560, 2108},
                         Case{QRect(1920, 0, 2560, 1440), 40, 960, 2449, 1378},
                         Case{QRect(0, 0, 200, 100), 30, 320, 1280, 48}}) {
        const WindowSizeLimits l = calcMaxWindowSize(c.display, c.allowance);
        EXPECT_EQ(l.maxWidthEasy, c.easy) << c.display.width();
        EXPECT_EQ(l.maxWidthEdit, c.edit) << c.display.width();
        EXPECT_EQ(l.maxHeightEdit, c.editHeight) << c.display.width();
    }
    const WindowSizeLimits l = calcMaxWindowSize(QRect(0, 0, 1920, 1080), 30);
    const SizeRange easy = windowSizeLimits(0, l);
    // Window heights carry the 22 pixels above the content: 320 + 22 = 342 here, and 720 + 22 =
    // 742 for edit.
    EXPECT_EQ(easy.minimum, QSize(320, 342));
    EXPECT_EQ(easy.maximum, QSize(960, 982));
    const SizeRange edit = windowSizeLimits(1, l);
    EXPECT_EQ(edit.minimum, QSize(1280, 742));
    EXPECT_EQ(edit.maximum, QSize(1827, 1050));
    // A mode other than the two screens yields no usable range.
    EXPECT_FALSE(windowSizeLimits(2, l).valid);
}

TEST(WindowGeometry, ResizeKeepsTheScreensAspect)
{
    const WindowSizeLimits l = calcMaxWindowSize(QRect(0, 0, 1920, 1080), 30);
    struct Case {
        int ftMode, asked;
        // When set, the asked width is ignored and the mode's default is taken, 640 for easy or
        // 1600 for edit.
        bool first;
        int width;
        QSize window;
    };
    // The edit height is rounded down before the 22 is added: 1700 * 9 / 16 gives 956, so 978. At
    // 1827 this makes 1049, one less than the 1050 maximum, which comes from the usable height
    // instead.
    for (const Case c : {Case{0, 700, false, 700, {700, 722}}, Case{0, 1200, false, 960, {960, 982}},
                         Case{0, 1200, true, 640, {640, 662}}, Case{1, 1700, false, 1700, {1700, 978}},
                         Case{1, 2000, false, 1827, {1827, 1049}}, Case{1, 10, true, 1600, {1600, 922}}}) {
        const int w = resizedWidth(c.ftMode, c.asked, c.first, 640, 1600, l);
        EXPECT_EQ(w, c.width) << c.asked;
        EXPECT_EQ(windowSizeForWidth(c.ftMode, w), c.window) << c.asked;
    }
    EXPECT_DOUBLE_EQ(700 / double(geometry::kDesignEasyWidth), 1.09375);
}

// The frame a window manager adds (title bar included) must lie inside the
// desktop too, so the title bar is never placed above the screen.
TEST(WindowGeometry, FittingPlacesTheWholeFrameOnTheDesktop)
{
    const QRect hd(0, 0, 1920, 1080);
    const QMargins none;
    const QMargins framed(1, 20, 1, 5);
    struct Case {
        QRect desktop;
        QPoint stored;
        int ftMode, width;
        QMargins frame;
        // The outer corner of the frame, not of the window inside it.
        QPoint framePos;
        QSize size;
    };
    // A position is kept only if the whole frame fits there. From x 1279 a bare 640 ends at 1919
    // and stays, but the side margins make it 1921, past 1920, so the frame goes to the desktop's
    // own corner. The size shrinks to the desktop but not below the mode's minimum, so a 300 pixel
    // desktop still gets 320.
    for (const Case& c : {Case{hd, {0, 0}, 0, 640, none, {0, 0}, {640, 640}},
                          Case{hd, {0, 0}, 0, 640, framed, {0, 0}, {640, 640}},
                          Case{hd, {-1, -20}, 0, 640, framed, {0, 0}, {640, 640}},
                          Case{hd, {100, 50}, 0, 640, framed, {100, 50}, {640, 640}},
                          Case{hd, {1279, 0}, 0, 640, none, {1279, 0}, {640, 640}},
                          Case{hd, {1279, 0}, 0, 640, framed, {0, 0}, {640, 640}},
                          Case{hd, {0, 0}, 1, 1600, framed, {0, 0}, {1600, 900}},
                          Case{QRect(0, 0, 1280, 720), {0, 0}, 1, 1600, framed, {0, 0}, {1280, 720}},
                          Case{QRect(1920, 0, 1920, 1080), {0, 0}, 0, 640, framed, {1920, 0}, {640, 640}},
                          Case{QRect(0, 0, 300, 300), {0, 0}, 0, 640, none, {0, 0}, {320, 320}}}) {
        const WindowPlacement p = fitWindowToDesktop(c.desktop, c.stored, c.ftMode, c.width, c.frame);
        EXPECT_EQ(p.framePos, c.framePos) << c.stored.x() << "," << c.stored.y() << " " << c.width;
        EXPECT_EQ(p.size, c.size) << c.stored.x() << "," << c.stored.y() << " " << c.width;
        // The window goes inside its frame, so that the frame is the one placed.
        const QRect client = p.clientRect(c.frame);
        EXPECT_EQ(client.size(), p.size);
        EXPECT_EQ(client.marginsAdded(c.frame).topLeft(), p.framePos);
    }
    // Both ends of each mode's width range are accepted.
    for (const int w : {320, 640, 960})
        EXPECT_TRUE(storedWidthUsable(0, w)) << w;
    for (const int w : {-640, 0, 100, 319, 961, 1600})
        EXPECT_FALSE(storedWidthUsable(0, w)) << w;
    for (const int w : {1280, 1600, 2560})
        EXPECT_TRUE(storedWidthUsable(1, w)) << w;
    for (const int w : {100, 1279, 2561})
        EXPECT_FALSE(storedWidthUsable(1, w)) << w;
    // Slightly negative positions are legitimate, the extreme integers are not.
    EXPECT_TRUE(storedPositionUsable(-20));
    EXPECT_FALSE(storedPositionUsable(INT32_MAX));
    EXPECT_FALSE(storedPositionUsable(INT32_MIN));
}

// The delay runs to 500 ms past the deadline, so 11'000 less the current time: at 10'100 it is
// 900.
TEST(WindowGeometry, FirstShowWaitsUntilHalfASecondAfterTheFileOpenDeadline)
{
    // Built at 10 s: file-open events count until 10.5 s.
    const struct {
        qint64 now;
        int delay;
    } cases[] = {
        {10'000, 1000}, {10'100, 900}, {10'500, 500}, {10'501, 499}, {11'000, 0},
        {11'001, 500}, // the sum is negative: the full half second
        {12'000, 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstShowDelayMs(10'000, c.now), c.delay) << c.now;
}

TEST(ProgressInfo, StepsOfSeveralFilesAddUp)
{
    ProgressInfo progress;
    QSignalSpy cur(&progress, &ProgressInfo::curProgresssChanged);
    QSignalSpy max(&progress, &ProgressInfo::maxProgressChanged);
    // The second file of three, 10 steps in: 1 * 45 + 10 = 55 out of 3 * 45 = 135.
    progress.report(10, 45, 1, 3);
    EXPECT_EQ(progress.getCurProgress(), 55);
    EXPECT_EQ(progress.getMaxProgress(), 135);
    // Repeating the same values must not signal again.
    progress.report(10, 45, 1, 3);
    EXPECT_EQ(cur.count(), 1);
    EXPECT_EQ(max.count(), 1);
    progress.report(3, 45, 0, 1);
    EXPECT_EQ(progress.getCurProgress(), 3);
    EXPECT_EQ(progress.getMaxProgress(), 45);
    progress.report(1, 1 << 30, 4, 8);
    EXPECT_GT(progress.getCurProgress(), 0) << "no wrap";
}

} // namespace
} // namespace tess
