// The edit screen as a user works it, in the real window under Xvfb and a
// window manager, with loopback devices and a simulated instrument: every
// gesture goes in by mouse, wheel, key or drop, and after each journey the
// document is checked and any QML warning the run printed fails it. Grabs of
// the states worth a look go to the folder given as the first argument;
// --topic=FILE runs only the journeys of journeys/FILE.cpp (each file is a
// test of its own, so the files run side by side), and any other argument
// runs only the journeys whose name holds it.
//
// This file opens the song; the journeys themselves live in journeys/, one
// file a topic, each added through tess::journey::Topic.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "PageTestSupport.h"
#include "app/MainWindow.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/backends/NullAudio.h"
#include "engine/ModelModeList.h"
#include "journeys/JourneyRun.h"
#include "viewmodels/ScreenArrangement.h"

using namespace tess::journey;

int main(int argc, char** argv)
{
    // The folder and filter below are this tool's arguments, not songs for the window.
    tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Display);
    const QTemporaryDir& home = program.home();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    auto factory = tess::DeviceFactory::instance();
    factory->setMidiBackends({factory->loopbackMidi()});
    factory->setAudioBackends({factory->nullAudio()});
    factory->nullAudio()->addDevice("Speakers");
    (void)tess::ModelModeList::instance().select(tess::ModelModeList::kHoxley);
    QString topic;
    QString only;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--topic=")))
            topic = arg.mid(8);
        else
            only = arg;
    }
    tess::journey::BeforeStart::runAll(topic);

    tess::pagetest::WarningRecord record;
    tess::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("FAIL the window was never shown\n");
        return 1;
    }
    window.fitAllWindowToPrimaryDisplay(QRect(0, 0, 1920, 1080));
    // The upper family, whatever the settings hold.
    if (!tess::ModelModeList::instance().isHoxleyMode())
        (void)window.setModelMode(tess::ModelModeList::kHoxley);
    Run run{window, Hands(window), record, out, 0, 0, {}, only, topic};
    tess::ScreenArrangement* screen = window.screenArrangement();
    tess::AreaSelectorViewModel* area = window.areaSelector();
    const QString song = writeSong(home.path());
    // A question no journey expects would wait for ever: it fails the run
    // and is answered with Escape.
    // So does a dialog of widgets (a file dialog) that nobody answers, after
    // longer: a journey may wait a while for one to show under a checker.
    QTimer stuck;
    int stuckTicks = 0;
    QPointer<QWidget> modal;
    int modalTicks = 0;
    QObject::connect(&stuck, &QTimer::timeout, &program.app(), [&] {
        QWidget* now = QApplication::activeModalWidget();
        modalTicks = now && now == modal ? modalTicks + 1 : 0;
        modal = now;
        if (modalTicks >= 480) {
            run.problems << QStringLiteral("a dialog nobody answered: ") + now->windowTitle();
            modalTicks = 0;
            if (auto* dialog = qobject_cast<QDialog*>(now))
                dialog->reject();
            else
                now->close();
        }
        QObject* alert = tess::MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        stuckTicks = alert && alert->property("visible").toBool() ? stuckTicks + 1 : 0;
        if (stuckTicks < 40)
            return;
        run.problems << QStringLiteral("a question nobody expected: ") + alert->property("message").toString();
        stuckTicks = 0;
        run.hands.key(Qt::Key_Escape);
    });
    stuck.start(250);

    tess::journey::Scene scene{window, run, screen, area, factory.get(), home, song};
    tess::journey::Topic::runBeforeSong(scene);

    run.journey("open: a song dropped on the import page plays, then the edit screen", [&] {
        Hands::settle(300);
        run.hands.drop(song);
        run.expect(core().isSmfLoaded(), "the song did not open");
        run.expect(screen->easyPageNo() == 3, QStringLiteral("easy page %1, not 3").arg(screen->easyPageNo()));
        run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }, 5000),
                   QStringLiteral("uiStatus %1 after the open").arg(screen->uiStatus()));
        if (QQuickItem* edit = run.need(QStringLiteral("editSwitch")))
            run.hands.click(edit);
        run.expect(screen->ftMode() == 1, QStringLiteral("the edit screen did not open (uiStatus %1, switch enabled %2)")
                                              .arg(screen->uiStatus())
                                              .arg(run.hands.named(QStringLiteral("editSwitch"))
                                                       ? run.hands.named(QStringLiteral("editSwitch"))->isEnabled()
                                                       : false));
        Hands::settle(400);
    });

    tess::journey::Topic::runAll(scene);

    std::printf("%d passed, %d failed\n", run.passes, run.failures);
    return run.failures == 0 ? 0 : 1;
}
