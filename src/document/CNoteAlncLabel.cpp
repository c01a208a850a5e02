#include "document/CNoteAlncLabel.h"

namespace tess {

// Out of line so the vtable has one home.
CNoteAlncLabel::~CNoteAlncLabel() = default;

} // namespace tess
