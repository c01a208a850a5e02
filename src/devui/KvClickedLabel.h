#pragma once
// The main window's form names the clickable label without the namespace.
#include "devui/timeline/KvClickedLabel.h"

using tess::KvClickedLabel;
