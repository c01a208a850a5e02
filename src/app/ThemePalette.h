#pragma once
// The page theme's colour tokens for the Widgets side of the window (menu
// bar, message boxes, the About box) and for every Qt Quick control that
// takes the application palette, so that no default light control shows on
// the dark pages. The values are those of qml/parts/Theme.qml.
#include <QColor>
#include <QPalette>

class QQuickWindow;

namespace tess {

struct ThemeTokens {
    QColor bg0, bg1, bg2, control, hover, pressed, line, grid, text, text2, off, accent, hi, lo, ok, warn, err,
        info, textOnAccent;
};

const ThemeTokens& themeTokens(bool light);
QPalette themePalette(bool light);
// Sets the application palette (the Widgets side) to the theme.
void applyThemePalette(bool light);
// Gives a Qt Quick window the theme's palette, which its controls, popups
// and lists inherit; false when the window has none to set.
bool applyThemePalette(QQuickWindow* window, bool light);

} // namespace tess
