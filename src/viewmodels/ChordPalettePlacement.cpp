/*
 * Picks a place for the palette in up to three steps. A current place that lies wholly on the
 * desktop and off the window is returned unchanged; otherwise the right side is tried, then the
 * left, narrowing the palette if needed. When both fail, the current place comes back with beside
 * false.
 */
#include "viewmodels/ChordPalettePlacement.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

constexpr int kGap = 8;

int heightOf(int width, const PaletteShape& shape)
{
    // Fractions are dropped: a width of 400 gives 473.39, so 473.
    return static_cast<int>(std::trunc(static_cast<float>(width) * shape.aspect));
}

// The palette's frame, title bar included.
QRect frameOf(const PalettePlace& p, const PaletteShape& shape)
{
    return {p.x, p.y - shape.titlebarHeight, p.width, heightOf(p.width, shape) + shape.titlebarHeight};
}

} // namespace

PalettePlace placeChordPalette(const QRect& window, const QRect& desktop, const PalettePlace& current,
                               const PaletteShape& shape)
{
    const QRect frame = frameOf(current, shape);
    if (desktop.contains(frame) && !frame.intersects(window))
        return {current.x, current.y, current.width, true};
    // As wide as now where the side leaves room, else as wide as the room,
    // and no taller than the desktop.
    const int tallest = desktop.height() - shape.titlebarHeight;
    const int widestByHeight = static_cast<int>(static_cast<float>(tallest) / shape.aspect);
    const auto widthFor = [&](int room) { return std::min({current.width, room, widestByHeight}); };
    // QRect::right() is the last pixel inside. With the window ending at 1499 and the desktop at
    // 1919, the room is 412; x becomes 1508 and the palette ends exactly at 1919.
    const int rightRoom = desktop.right() - window.right() - kGap;
    const int leftRoom = window.left() - desktop.left() - kGap;
    for (const bool right : {true, false}) {
        const int width = widthFor(right ? rightRoom : leftRoom);
        if (width < shape.minWidth)
            continue;
        const int x = right ? window.right() + 1 + kGap : window.left() - kGap - width;
        const int lowest = desktop.bottom() + 1 - heightOf(width, shape);
        // std::clamp needs its lower bound not above the upper one; widestByHeight ensures that by
        // limiting the height to the desktop less the title bar.
        const int y = std::clamp(window.top() + shape.titlebarHeight, desktop.top() + shape.titlebarHeight, lowest);
        return {x, y, width, true};
    }
    return {current.x, current.y, current.width, false};
}

} // namespace tess
