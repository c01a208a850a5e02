// Every page of the shell loads without a single QML warning, twice: in the
// window's own publication order (late properties after the page) and with
// everything published before the page.
#include <QApplication>
#include <QQuickItem>
#include <QTimer>

#include <QQmlComponent>
#include <QWindow>

#include <cstdio>
#include <memory>

#include "PageTestSupport.h"

namespace {

const char* const kPages[] = {
    "qrc:/qml/main_2.qml",
    "qrc:/qml/InitialView.qml",
    "qrc:/qml/easy/view/ImportPage.qml",
    "qrc:/qml/easy/view/ProgressPage.qml",
    "qrc:/qml/easy/view/PlayPage.qml",
    "qrc:/qml/misc/SettingsSheet.qml",
    "qrc:/qml/misc/AlertDialog.qml",
    "qrc:/qml/misc/DeviceConnectionDialog.qml",
    "qrc:/qml/misc/UpdateNoticeCard.qml",
    "qrc:/qml/misc/SideMenu.qml",
    "qrc:/qml/misc/ExportSheet.qml",
};

// Pages the main page makes only once every name they bind exists: a
// window of its own, and parts behind a Loader.
const char* const kWindows[] = {
    "qrc:/qml/ChordPaletteWindow.qml",
    "qrc:/qml/detailEdit/view/DetailEditWindow.qml",
};
const char* const kLateParts[] = {
    "qrc:/qml/edit/parts/ChordDock.qml",
    "qrc:/qml/edit/parts/ReanalyzeSettingButton.qml",
    "qrc:/qml/misc/DevicesSheet.qml",
};

int g_failures = 0;

void check(const QString& what, const QStringList& warnings)
{
    if (warnings.isEmpty()) {
        std::printf("ok   %s\n", qPrintable(what));
        return;
    }
    ++g_failures;
    std::printf("FAIL %s\n", qPrintable(what));
    for (const QString& warning : warnings)
        std::printf("     %s\n", qPrintable(warning));
}

// Loads the page in a view of its own with the given names published first;
// the rest (late properties) after it.
void loadPage(const tess::MainWindow& window, const QString& url, const QStringList& before,
              const QStringList& after, tess::pagetest::WarningRecord& record, const QString& order)
{
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.resize(640, 640);
    tess::pagetest::publishFrom(window, view.engine()->rootContext(), before);
    view.setSource(QUrl(url));
    if (view.status() != QQuickWidget::Ready)
        std::printf("     %s did not load\n", qPrintable(url));
    tess::pagetest::publishFrom(window, view.engine()->rootContext(), after);
    view.show();
    QCoreApplication::processEvents();
    QStringList warnings = record.take();
    if (view.status() != QQuickWidget::Ready)
        warnings << QStringLiteral("status %1").arg(view.status());
    check(order + QStringLiteral(": ") + url, warnings);
}

// A window page made by a component on an engine of its own, shown, with
// the given names published before and after it is made.
void loadWindow(const tess::MainWindow& window, const QString& url, const QStringList& before,
                const QStringList& after, tess::pagetest::WarningRecord& record, const QString& order)
{
    QQmlEngine engine;
    tess::pagetest::publishFrom(window, engine.rootContext(), before);
    QQmlComponent component(&engine, QUrl(url));
    std::unique_ptr<QObject> made(component.create());
    tess::pagetest::publishFrom(window, engine.rootContext(), after);
    if (auto* shown = qobject_cast<QWindow*>(made.get()))
        shown->show();
    QCoreApplication::processEvents();
    QStringList warnings = record.take();
    if (!made)
        warnings << QStringLiteral("not made: ") + component.errorString();
    check(order + QStringLiteral(": ") + url, warnings);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    tess::pagetest::prepareEnvironment(home);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    tess::registerBuiltInResources();
    tess::pagetest::WarningRecord record;

    // The window itself: its page in the real order.
    tess::MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    check(QStringLiteral("window order: qrc:/qml/main_2.qml"), record.take());

    const QStringList early = window.publishedContextProperties();
    const QStringList every = tess::pagetest::everyContextProperty(window);
    QStringList late = every;
    for (const QString& name : early)
        late.removeAll(name);
    for (const char* page : kPages) {
        loadPage(window, QString::fromLatin1(page), early, late, record, QStringLiteral("real order"));
        loadPage(window, QString::fromLatin1(page), every, {}, record, QStringLiteral("all first"));
    }
    // The main page's Loader makes them only once their names exist.
    for (const char* page : kWindows)
        loadWindow(window, QString::fromLatin1(page), every, {}, record, QStringLiteral("all first"));
    for (const char* page : kLateParts)
        loadPage(window, QString::fromLatin1(page), every, {}, record, QStringLiteral("all first"));
    const int loads = 2 * static_cast<int>(std::size(kPages)) +
                      static_cast<int>(std::size(kWindows) + std::size(kLateParts)) + 1;
    std::printf("%d passed, %d failed\n", loads - g_failures, g_failures);
    return g_failures == 0 ? 0 : 1;
}
