/*
 * Computes window sizes and places from plain numbers, with no state of its own.
 * calcMaxWindowSize() turns a display into limits, which windowSizeLimits() and resizedWidth()
 * then apply per screen; the stored-value checks and fitWindowToDesktop() deal with a saved
 * placement.
 */
#include "app/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace tess {

using namespace geometry;

// For a 1920 x 1080 display and a 30 pixel title bar, 1080 - 30 - 22 leaves 1028 rows. The easy
// square of 1028 is cut to 960; the 16:9 page becomes 1827 x 1028.
WindowSizeLimits calcMaxWindowSize(const QRect& display, int titlebarAllowance)
{
    const int availableWidth = display.width();
    const int availableHeight = display.height() - titlebarAllowance - kMenuBarHeight;
    // At least 1 each way, so that a tiny or empty display never gives scaled() a zero or negative
    // size.
    const QSize space(std::max(availableWidth, 1), std::max(availableHeight, 1));
    const QSize easy = QSize(320, 320).scaled(space, Qt::KeepAspectRatio);
    const QSize edit = QSize(1280, 720).scaled(space, Qt::KeepAspectRatio);
    WindowSizeLimits limits;
    limits.maxWidthEasy = std::clamp(easy.width(), 320, 960);
    limits.maxWidthEdit = std::clamp(edit.width(), 1280, 2560);
    limits.maxHeightEdit = edit.height();
    return limits;
}

SizeRange windowSizeLimits(int ftMode, const WindowSizeLimits& limits)
{
    if (ftMode == 0)
        return {QSize(320, 320 + kMenuBarHeight),
                QSize(limits.maxWidthEasy, limits.maxWidthEasy + kMenuBarHeight), true};
    if (ftMode == 1)
        return {QSize(1280, 720 + kMenuBarHeight),
                QSize(limits.maxWidthEdit, limits.maxHeightEdit + kMenuBarHeight), true};
    return {};
}

double heightRatio(int ftMode)
{
    return ftMode == 1 ? kEditRatio : kEasyRatio;
}

QSize windowSizeForWidth(int ftMode, int width)
{
    // The page height is cut to whole pixels before the menu bar is added: an edit width of 1366
    // gives 768.375, so 768 + 22 = 790.
    return QSize(width, static_cast<int>(std::trunc(width * heightRatio(ftMode))) + kMenuBarHeight);
}

int resizedWidth(int ftMode, int askedWidth, bool firstResizePending, int storedWidthEasy, int storedWidthEdit,
                 const WindowSizeLimits& limits)
{
    const bool edit = ftMode == 1;
    int w = askedWidth;
    if (firstResizePending)
        w = edit ? storedWidthEdit : storedWidthEasy;
    // The cap applies to the stored width too, which may come from a larger display; there is no
    // lower bound here.
    return std::min(w, edit ? limits.maxWidthEdit : limits.maxWidthEasy);
}

bool storedWidthUsable(int ftMode, int width)
{
    return ftMode == 1 ? width >= 1280 && width <= 2560 : width >= 320 && width <= 960;
}

bool storedPositionUsable(int coordinate)
{
    constexpr int kReach = 1 << 16; // far past any desktop, far from overflow
    return coordinate >= -kReach && coordinate <= kReach;
}

WindowPlacement fitWindowToDesktop(const QRect& desktop, QPoint stored, int ftMode, int width,
                                   const QMargins& frame)
{
    const auto sized = [&](int w) { return QSize(w, static_cast<int>(std::trunc(w * heightRatio(ftMode)))); };
    // The position is the frame's corner, so the margins only enlarge the size and do not move the
    // corner.
    const auto frameAt = [&](QPoint pos, QSize size) { return QRect(pos, size.grownBy(frame)); };
    QSize size = sized(width);
    if (desktop.contains(frameAt(stored, size)))
        return {stored, size};
    // The wanted width is kept if it fits at the corner; otherwise the smallest size is used
    // without a further test.
    if (!desktop.contains(frameAt(desktop.topLeft(), size)))
        size = sized(ftMode == 1 ? 1280 : 320);
    return {desktop.topLeft(), size};
}

QRect WindowPlacement::clientRect(const QMargins& frame) const
{
    return QRect(framePos + QPoint(frame.left(), frame.top()), size);
}

int firstShowDelayMs(qint64 constructionMs, qint64 nowMs)
{
    // File-open events count until this deadline; the check comes half a
    // second after it, so that a file opened meanwhile is loading first.
    const qint64 deadline = constructionMs + kFileOpenWindowMs;
    // Built at 1000 and shown at 1200, the window waits 1500 - 1200 + 500 = 800 ms; shown at 2100,
    // the sum is -100 and 500 is used. The upper cap of 1000 matters when nowMs lies before
    // constructionMs.
    const qint64 delay = deadline - nowMs + kFirstShowDelayMs;
    return delay < 0 ? kFirstShowDelayMs
                     : static_cast<int>(std::min<qint64>(delay, kFileOpenWindowMs + kFirstShowDelayMs));
}

} // namespace tess
