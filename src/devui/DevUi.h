#pragma once
// Small things the developer views and dialogs share.
#include <initializer_list>

class QWidget;

namespace tess::devui {

// Gives each control a copy of its font with the pixel size set.
void applyPixelFont(std::initializer_list<QWidget*> controls, int pixelSize = 12);

} // namespace tess::devui
