#pragma once
// Holds the page's busy status (uiStatus 1) for the length of a command or
// a question: the drop areas, the shortcuts, the menus and the files the
// desktop or the command line hands over all wait until it ends.
#include "viewmodels/ScreenArrangement.h"

namespace tess {

class BusyScope {
public:
    explicit BusyScope(ScreenArrangement& arrangement) : m_arrangement(arrangement) { m_arrangement.setUiStatus(1); }
    ~BusyScope() { m_arrangement.setUiStatus(0); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ScreenArrangement& m_arrangement;
};

} // namespace tess
