#pragma once
// Shared by the page programs: their start (a fresh home for settings, the
// built-in resources), the window's objects published on another engine, and
// a record of the QML warnings.
#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "app/BuiltInResources.h"
#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "support/PrivateHome.h"

namespace tess::pagetest {

// Where a page program draws.
enum class Screen {
    Offscreen, // offscreen unless the caller chose a platform; Qt takes the arguments
    Display,   // the caller's display (Xvfb); the arguments are the tool's own folders
};

// A page program's start: a home of this run only (settings, data and the
// test-mode folders), animations off, the application, test-mode paths and
// the built-in resources.
class PageProgram {
public:
    PageProgram(int& argc, char** argv, Screen screen)
        : m_start(screen), m_app(screen == Screen::Offscreen ? argc : m_programNameOnly, argv)
    {
        QStandardPaths::setTestModeEnabled(true);
        if (!OrvathSettings::filePath().startsWith(home().path() + '/')) {
            std::fprintf(stderr, "the settings file %s is outside this run's home\n",
                         qPrintable(OrvathSettings::filePath()));
            std::exit(1);
        }
        registerBuiltInResources();
        useDesignedControlsStyle(); // as the program starts
    }

    const QTemporaryDir& home() const { return m_start.home.dir(); }
    QApplication& app() { return m_app; }

private:
    // Everything that must hold before the application object exists.
    struct BeforeApplication {
        explicit BeforeApplication(Screen screen)
        {
            if (screen == Screen::Offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            qputenv("TESSALINE_TEST_UI", "1");
        }
        test::PrivateHome home;
    };
    BeforeApplication m_start;
    int m_programNameOnly = 1;
    QApplication m_app;
};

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
