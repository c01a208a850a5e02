#pragma once
// Display names of style-part codes on the time line and in its pickers.
#include <QString>

namespace tess::devui {

// 0..7 "ch1".."ch8", 8..15 "AddDrum", "MainDrum", "Bass", "C1", "C2", "PAD",
// "P1", "P2"; any other code has no name (empty).
QString partLabel(int code);

} // namespace tess::devui
