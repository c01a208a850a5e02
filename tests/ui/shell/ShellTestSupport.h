#pragma once
// Shared by the shell's tests: settings in Qt's test-mode folders, emptied
// for each case, and the page loaded in a Qt Quick view.
#include <QDir>
#include <QStandardPaths>

#include "app/OrvathSettings.h"

namespace tess::test {

// Test-mode paths, with no settings file or data folder left from before.
inline void freshSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(tess::OrvathSettings::dataFolder()).removeRecursively();
}

} // namespace tess::test
