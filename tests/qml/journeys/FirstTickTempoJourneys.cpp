// A song that sets a default-looking 120 BPM and then its own 140 at tick 0,
// where Main A starts: the edit screen's top bar, the section dock and the
// play page show the song's tempo.
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "engine/VelbrookCore.h"
#include "support/SongComposer.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// A missing item gives a text such as "(no topTempo)", so the comparison fails and the message
// names what was not found.
QString textOf(MainWindow& window, const char* name)
{
    QObject* item = MainWindow::findQmlObject(window.quickWidget->rootObject(), QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

// Runs with the other topics that need the song open; key 95 puts it after the developer field's
// 90.
const Topic kFirstTickTempo(95, [](Scene& s) {
    s.run.journey("tempo at the first tick: a 120 before the song's 140 at tick 0 shows 140 on both pages", [&] {
        // Both tempos and both key signatures are written before any section is added, so they
        // share tick 0 with the start of Main A. The later tempo, 140, is the one expected
        // everywhere.
        const QString path = writeFile(s.home.path(), QStringLiteral("first tick 140.mid"),
                                       test::SongComposer()
                                           .tempo(120)
                                           .keySignature(0, false)
                                           .tempo(140)
                                           .keySignature(-3, true)
                                           .repeat("Main A", {"Cm", "Fm", "G7", "Cm"}, 2)
                                           .section("Fill In AA", {"G7"}, test::Groove::Fill)
                                           .repeat("Main B", {"Ab", "Bb", "Eb", "G7"}, 2, test::Groove::Busy)
                                           .smf());
        // Without the new song the checks below would read the tempo of the one before, so the
        // journey ends here.
        if (!s.openOnEditScreen(path)) {
            s.run.expect(false, "the song did not open");
            return;
        }
        // The core is asked before the pages: if this fails too, the wrong tempo came from reading
        // the song and not from showing it.
        s.run.expect(core().getTempoMainA() == 140,
                     QStringLiteral("Main A's tempo is %1, not the song's 140").arg(core().getTempoMainA()));
        s.run.expect(textOf(s.window, "topTempo") == QStringLiteral("140 BPM"),
                     "the top bar shows " + textOf(s.window, "topTempo"));
        // The dock and the play page put a quarter note sign and a space before the number, while
        // the top bar writes BPM after it. The texts are compared whole.
        s.run.expect(textOf(s.window, "dockTempo") == QStringLiteral("\u2669 140"),
                     "the dock shows " + textOf(s.window, "dockTempo"));
        s.run.grab(QStringLiteral("journey_first_tick_tempo_edit"));
        // A missing switch is noted as a problem by need() itself, so only the click depends on
        // it.
        if (QQuickItem* easy = s.run.need(QStringLiteral("easySwitch")))
            s.run.hands.click(easy);
        // The page is up once its tempo item can be found; reading the text sooner would give the
        // "(no playTempo)" text.
        s.run.expect(Hands::waitFor([&] { return s.run.hands.named(QStringLiteral("playTempo")) != nullptr; }),
                     "the play page did not come up");
        s.run.expect(textOf(s.window, "playTempo") == QStringLiteral("\u2669 140"),
                     "the play page shows " + textOf(s.window, "playTempo"));
        s.run.grab(QStringLiteral("journey_first_tick_tempo_play"));
        // Topic::runAll counts a topic as failed if it leaves another screen than the edit screen
        // up, so the walk goes back there and then reopens the shared song.
        s.toEditScreen();
        s.run.expect(s.openOnEditScreen(s.song), "the journeys' song did not open again");
    });
});

} // namespace
} // namespace tess::journey
