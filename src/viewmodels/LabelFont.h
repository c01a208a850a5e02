#pragma once
// The bold label font of the edit page, shared by the section labels and the
// marker flags. Registered once from the resources; where the resource is
// missing (a test program without it) the default family stands in, bold.
#include <QFont>

namespace tess {

QFont boldLabelFont(int pixelSize);

} // namespace tess
