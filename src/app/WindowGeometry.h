#pragma once
// The main window's geometry rules: the page is square on the easy screen
// and 16:9 on the edit screen, each screen keeping its own width, and the
// window never grows past what its display can hold. Pure functions over the
// values the window keeps, so the rules are tested without a window.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tess {

namespace geometry {
inline constexpr int kMenuBarHeight = 22; // added to every content height
inline constexpr double kEasyRatio = 1.0;
inline constexpr double kEditRatio = 0.5625;
inline constexpr int kDesignEasyWidth = 640;
inline constexpr int kDesignEditWidth = 1600;
inline constexpr int kFirstShowDelayMs = 500;
// How long after construction file-open events are honoured.
inline constexpr int kFileOpenWindowMs = 500;
} // namespace geometry

// The largest window the display holds on each screen.
struct WindowSizeLimits {
    int maxWidthEasy = 960;
    int maxWidthEdit = 2560;
    int maxHeightEdit = 1440;
};

// `display` is the display's available area; the title bar and the menu bar
// come off its height.
WindowSizeLimits calcMaxWindowSize(const QRect& display, int titlebarAllowance);

// Minimum and maximum window size of a screen (ftMode 0 easy, 1 edit); an
// empty pair for any other mode.
struct SizeRange {
    QSize minimum;
    QSize maximum;
    bool valid = false;
};
SizeRange windowSizeLimits(int ftMode, const WindowSizeLimits& limits);

// Content height of a width on a screen, and the window size around it.
double heightRatio(int ftMode);
QSize windowSizeForWidth(int ftMode, int width);

// The width a resize ends on: the asked width (the stored one while the
// first resize is pending), no wider than the screen's largest width.
int resizedWidth(int ftMode, int askedWidth, bool firstResizePending, int storedWidthEasy, int storedWidthEdit,
                 const WindowSizeLimits& limits);

// A stored width is taken only inside the screen's own size limits (320 to
// 960 easy, 1280 to 2560 edit); a stored position only within reach of any
// desktop. The settings file is outside input.
bool storedWidthUsable(int ftMode, int width);
bool storedPositionUsable(int coordinate);

// Where the window goes on the desktop: `framePos` is the top-left corner of
// its frame (window managers place and report that), `size` the window's own
// size. The stored place when the frame, title bar included, lies inside the
// desktop; else the desktop's corner; else the smallest size there. `frame`
// is the window manager's frame around the window (zero while unknown).
struct WindowPlacement {
    QPoint framePos;
    QSize size;
    // The window's own rectangle inside `frame` at this place.
    QRect clientRect(const QMargins& frame) const;
};
WindowPlacement fitWindowToDesktop(const QRect& desktop, QPoint stored, int ftMode, int width,
                                   const QMargins& frame);

// Delay of the first MIDI connection after the window is first shown: the
// time left until the file-open deadline (500 ms after construction) plus
// 500 ms, or 500 ms when that sum is negative.
int firstShowDelayMs(qint64 constructionMs, qint64 nowMs);

} // namespace tess
