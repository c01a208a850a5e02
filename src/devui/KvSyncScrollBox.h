#pragma once
// The main window's form names the time-line box without the namespace.
#include "devui/timeline/KvSyncScrollBox.h"

using tess::KvSyncScrollBox;
