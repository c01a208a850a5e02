#pragma once
// Where the chord palette opens when a pad brings it up: beside the main
// window when the desktop has room for it there, so that it leaves the page
// in view; over the window only when neither side has room.
#include <QRect>

namespace tess {

struct PalettePlace {
    int x = 0;     // the palette's content, below its title bar
    int y = 0;
    int width = 0; // the height follows the width
    bool beside = false;
    bool operator==(const PalettePlace&) const = default;
};

struct PaletteShape {
    int minWidth = 327;
    float aspect = 1.1834862f; // height per width
    int titlebarHeight = 0;
};

// window: the main window's frame; desktop: the available area of its
// screen; current: where the palette would open now (its stored place, fitted
// to the desktop). A current place that is on the desktop and clear of the
// window is the user's and is kept.
PalettePlace placeChordPalette(const QRect& window, const QRect& desktop, const PalettePlace& current,
                               const PaletteShape& shape);

} // namespace tess
