#pragma once
// Shared by the page programs: a fresh home for settings, the built-in
// resources, the window's objects published on another engine, and a record
// of the QML warnings.
#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "app/BuiltInResources.h"
#include "app/MainWindow.h"

namespace tess::pagetest {

// Settings and data of this run only, animations off.
inline void prepareEnvironment(QTemporaryDir& home)
{
    qputenv("TESSALINE_TEST_UI", "1");
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
}

// Everything the window publishes, late properties included.
inline QStringList everyContextProperty(const MainWindow& window)
{
    QStringList names = window.publishedContextProperties();
    names << QStringLiteral("midiDeviceWindow");
    // The chord palette's window, models and texts.
    names << QStringLiteral("chordPaletteWindow") << QStringLiteral("chordWhiteKeyModel")
          << QStringLiteral("chordBlackKeyModel") << QStringLiteral("bassWhiteKeyModel")
          << QStringLiteral("bassBlackKeyModel") << QStringLiteral("chordTypeModel")
          << QStringLiteral("chordPaletteChordText") << QStringLiteral("onBassEnabled")
          << QStringLiteral("isMidiInConnected");
    // The re-analysis window and its marks.
    names << QStringLiteral("reanalyzeSettingWindow") << QStringLiteral("reanalyzeSettingWindow_melodyPartModel")
          << QStringLiteral("reanalyzeSettingWindow_assignPartModel");
    return names;
}

inline void publishFrom(const MainWindow& window, QQmlContext* target, const QStringList& names)
{
    QQmlContext* source = window.quickWidget->engine()->rootContext();
    for (const QString& name : names)
        target->setContextProperty(name, source->contextProperty(name));
}

// QML's own warnings (not the program's debug lines).
class WarningRecord {
public:
    WarningRecord();
    ~WarningRecord();
    QStringList take();
};

} // namespace tess::pagetest
