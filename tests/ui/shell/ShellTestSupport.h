#pragma once
// Shared by the shell's tests: settings in Qt's test-mode folders, emptied
// for each case, and the page loaded in a Qt Quick view.
#include <QDir>
#include <QStandardPaths>

#include "app/OrvathSettings.h"
#include "services/UsageLog.h"

#include <string>

namespace tess::test {

// Test-mode paths, with no settings file or data folder left from before,
// and no window to tell of an earlier case's set-aside file.
inline void freshSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(tess::OrvathSettings::dataFolder()).removeRecursively();
    (void)tess::OrvathSettings::takeSetAsideFile();
}

// The usage events recorded so far: how many of one name, and the latest.
inline int usageEventCount(const std::string& name)
{
    int n = 0;
    for (const tess::UsageEvent& e : tess::recordedUsageEvents())
        n += e.name == name ? 1 : 0;
    return n;
}

inline const tess::UsageEvent* lastUsageEvent(const std::string& name)
{
    const tess::UsageEvent* found = nullptr;
    for (const tess::UsageEvent& e : tess::recordedUsageEvents())
        if (e.name == name)
            found = &e;
    return found;
}

} // namespace tess::test
