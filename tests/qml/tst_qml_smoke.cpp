// Every page of the shell loads without a single QML warning, twice: in the
// window's own publication order (late properties after the page) and with
// everything published before the page. Then with a real-like song open, in
// both families and on both screens: the window with every sheet, popup and
// secondary window shown, and every page file of qml/ made on its own.
#include <QApplication>
#include <QQuickItem>
#include <QTimer>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <memory>

#include "PageTestSupport.h"
#include "app/QMLDialog.h"
#include "editing/DetailEditWindow.h"
#include "engine/ModelModeList.h"
#include "support/RealLikeSongs.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SelectSectionDialog.h"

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
int g_checks = 0;

void check(const QString& what, const QStringList& warnings)
{
    ++g_checks;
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

void settle(int rounds = 10)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        // Items a Loader let go, so that no search finds a page already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
}

// The page files no other file makes: a part made inside a page takes what
// it binds from its page, so it is checked where its page makes it.
QStringList pageFiles()
{
    QMap<QString, QString> sources;
    QDirIterator it(QStringLiteral(":/qml"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.insert(path, QString::fromUtf8(file.readAll()));
    }
    QStringList pages;
    for (auto page = sources.cbegin(); page != sources.cend(); ++page) {
        if (page.value().contains(QLatin1String("pragma Singleton")))
            continue;
        const QString type = QFileInfo(page.key()).completeBaseName();
        const QRegularExpression made(QStringLiteral("(\\b%1\\s*\\{|%1\\.qml)").arg(type));
        bool inside = false;
        for (auto other = sources.cbegin(); other != sources.cend() && !inside; ++other)
            inside = other.key() != page.key() && other.value().contains(made);
        if (!inside)
            pages << page.key();
    }
    return pages;
}

// Each page file on its own, over the window's objects as they stand: an
// item in a window of its own, a window shown, a popup made.
void loadEveryFile(const tess::MainWindow& window, tess::pagetest::WarningRecord& record, const QString& order)
{
    for (const QString& path : pageFiles()) {
        QQmlEngine engine;
        tess::pagetest::publishFrom(window, engine.rootContext(), tess::pagetest::everyContextProperty(window));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + path));
        std::unique_ptr<QObject> made(component.create());
        QStringList warnings = record.take();
        if (!made)
            warnings << QStringLiteral("not made: ") + component.errorString();
        QQuickWindow host;
        if (auto* item = qobject_cast<QQuickItem*>(made.get())) {
            item->setParentItem(host.contentItem());
            host.resize(1600, 900);
            host.show();
        } else if (auto* shown = qobject_cast<QWindow*>(made.get())) {
            shown->show();
        }
        settle(3);
        warnings << record.take();
        check(order + QStringLiteral(": ") + path.mid(1), warnings);
    }
}

// The window with the song on one screen: its page, then each sheet, the
// beat editor, the section and part panels and (upper family) the detail
// edit window, each shown and closed.
void exerciseScreen(tess::MainWindow& window, tess::pagetest::WarningRecord& record, const QString& order)
{
    tess::ScreenArrangement* screen = window.screenArrangement();
    settle();
    check(order + QStringLiteral(": the page"), record.take());
    for (int sheet : {1, 2, 3}) {
        screen->openStyModalView(sheet, 0);
        settle();
        screen->closeStyModalView();
        settle();
        check(order + QStringLiteral(": sheet %1").arg(sheet), record.take());
    }
    QObject* root = window.quickWidget->rootObject();
    if (screen->ftMode() == 1) {
        QObject* beats = tess::MainWindow::findQmlObject(root, QStringLiteral("styleBeatEditor"));
        QStringList missing;
        if (beats) {
            QMetaObject::invokeMethod(beats, "open");
            settle();
            QMetaObject::invokeMethod(beats, "close");
        } else {
            missing << QStringLiteral("no beat editor");
        }
        screen->openSectionPannel();
        settle();
        screen->closeSectionPannel();
        QObject* panel = window.quickWidget->engine()->rootContext()->contextProperty(QStringLiteral("partPanelViewModel"))
                             .value<QObject*>();
        QMetaObject::invokeMethod(panel, "open", Q_ARG(int, 0), Q_ARG(int, 13));
        settle();
        QMetaObject::invokeMethod(panel, "close");
        settle();
        check(order + QStringLiteral(": beat editor, section and part panels"), missing + record.take());
    }
    if (screen->property("variMode").toInt() == 1 && window.detailEditWindow()) {
        window.detailEditWindow()->setIsOpen(true);
        settle(20);
        window.detailEditWindow()->setIsOpen(false);
        settle();
        check(order + QStringLiteral(": detail edit window"), record.take());
    }
}

void withSong(tess::MainWindow& window, tess::pagetest::WarningRecord& record, const QString& folder)
{
    const tess::test::Bytes& song = tess::test::realLikeSong(tess::test::realLike::kTypicalSmall);
    const QString path = folder + QStringLiteral("/typical.mid");
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size())) ==
                             static_cast<qint64>(song.size());
    file.close();
    check(QStringLiteral("the song written"), written ? QStringList() : QStringList{QStringLiteral("failed")});
    // Questions while opening and switching are answered with their last button.
    tess::QMLDialog::setAnswerHook([](const tess::QMLDialog::Request& r) {
        return r.buttons.isEmpty() ? QString() : r.buttons.constLast();
    });
    tess::ScreenArrangement* screen = window.screenArrangement();
    for (const bool upper : {true, false}) {
        const QString family = upper ? QStringLiteral("4 Main") : QStringLiteral("2 Main");
        if (!upper) {
            // To the lower family with the song open: the section chooser asks which
            // sections stay; its page shows, then OK.
            QTimer::singleShot(300, &window, [&] {
                if (tess::SelectSectionDialog* chooser = window.sectionChooser())
                    QMetaObject::invokeMethod(chooser, "onTapOK");
            });
            QStringList problems;
            if (!window.setModelMode(tess::ModelModeList::kLidwen))
                problems << QStringLiteral("the family did not change");
            check(family + QStringLiteral(": the switch and its section chooser"), problems + record.take());
        }
        screen->setFtMode(0);
        check(family + QStringLiteral(": open"), window.processOpenFiles(0, {QUrl::fromLocalFile(path)})
                                                      ? record.take()
                                                      : record.take() << QStringLiteral("the song did not open"));
        for (const int ft : {0, 1}) {
            screen->setFtMode(ft);
            exerciseScreen(window, record,
                           QStringLiteral("song, %1, %2").arg(family, ft == 1 ? QStringLiteral("edit") : QStringLiteral("easy")));
        }
        loadEveryFile(window, record, QStringLiteral("song, ") + family);
    }
    // The family is a stored setting, and test-mode settings outlive the run.
    if (!window.setModelMode(tess::ModelModeList::kHoxley))
        check(QStringLiteral("back to 4 Main"), {QStringLiteral("the family did not change back")});
    tess::QMLDialog::setAnswerHook({});
}

} // namespace

int main(int argc, char** argv)
{
    const tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Offscreen);
    const QTemporaryDir& home = program.home();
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
    withSong(window, record, home.path());
    std::printf("%d passed, %d failed\n", g_checks - g_failures, g_failures);
    return g_failures == 0 ? 0 : 1;
}
