// Where a pad opens the chord palette: beside the window where the desktop
// has room, over it where it has none, and where the user put it when that
// is clear of the window.
#include <gtest/gtest.h>

#include "viewmodels/ChordPalettePlacement.h"

namespace tess {
namespace {

// Runs a table of window, desktop and current place through placeChordPalette and compares the
// whole returned place, so a broken rule shows up as its named row. The expected numbers share two
// conventions: the palette stands 8 pixels from the window, and y is the top of its content, one
// title bar below its outer top. A window at 100, 100 and 640 wide therefore gives x 748 and y
// 130.
TEST(ChordPalettePlacement, BesideTheWindowWhereTheDesktopHasRoom)
{
    const QRect desktop(0, 0, 1920, 1080);
    // Smallest width, height per pixel of width, and title bar height. On the desktop 500 high,
    // (500 - 30) / 1.1834862 gives the 397 that row expects.
    const PaletteShape shape{327, 1.1834862f, 30}; // 436 wide: 516 high, 546 with the title bar
    // Also the expected result when neither side has 327 free: the window from 200 to 1720 leaves
    // 200 - 8 = 192 on each.
    const PalettePlace overIt{0, 30, 436};
    struct Case {
        const char* what;
        QRect window;
        QRect desktop;
        // A place that cannot be kept still passes on its width: at x 1700 a width of 500 would
        // end at 2200, past 1920, so the palette moves to 748 but stays 500 wide.
        PalettePlace current;
        PalettePlace expected;
    };
    const Case cases[] = {
        {"easy window at the left: on its right, tops aligned", {100, 100, 640, 672}, desktop, overIt,
         {748, 130, 436, true}},
        {"easy window at the right edge: on its left", {1280, 200, 640, 672}, desktop, {1280, 230, 436, false},
         {836, 230, 436, true}},
        {"room for less than its width: narrower, never under its smallest", {0, 0, 1500, 900}, desktop, overIt,
         {1508, 30, 412, true}},
        {"window low on the desktop: raised until it fits", {100, 700, 640, 380}, desktop, {100, 730, 436, false},
         {748, 564, 436, true}},
        {"a wide edit window leaves no room on either side: over it", {200, 0, 1520, 900}, desktop, overIt, overIt},
        {"the place the user chose, clear of the window, is kept", {100, 100, 640, 672}, desktop,
         {1400, 300, 500, false}, {1400, 300, 500, true}},
        {"a kept place must lie on the desktop; its width stays", {100, 100, 640, 672}, desktop,
         {1700, 300, 500, false}, {748, 130, 500, true}},
        {"a short desktop: as wide as its height allows", {0, 0, 800, 500}, QRect(0, 0, 1920, 500), overIt,
         {808, 30, 397, true}},
        {"a desktop not at the origin", {2020, 100, 640, 672}, QRect(1920, 0, 1920, 1080), {1920, 30, 436, false},
         {2668, 130, 436, true}},
        {"the room on the left is counted from that desktop's own edge", {2300, 100, 1540, 672},
         QRect(1920, 0, 1920, 1080), {2300, 130, 436, false}, {1920, 130, 372, true}},
        {"room for exactly its smallest width is room", {0, 0, 1585, 900}, desktop, overIt, {1593, 30, 327, true}},
        {"a kept place whose title bar lies over the window's foot moves", {100, 100, 640, 400}, desktop,
         {300, 490, 436, false}, {748, 130, 436, true}},
        {"a kept place whose foot runs off the desktop moves", {100, 100, 640, 672}, desktop, {1400, 600, 436, false},
         {748, 130, 436, true}},
        {"a window reaching above the desktop: the title bar stays on it", {100, 60, 640, 672},
         QRect(0, 100, 1920, 980), overIt, {748, 130, 436, true}},
    };
    for (const Case& c : cases) {
        const PalettePlace got = placeChordPalette(c.window, c.desktop, c.current, shape);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.x << "," << got.y << " " << got.width
                                   << (got.beside ? " beside" : " over");
    }
}

} // namespace
} // namespace tess
