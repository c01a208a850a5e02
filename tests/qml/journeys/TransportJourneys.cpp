// The song's transport by keys and after the devices sheet: Space, the bar
// keys and Home; Space with no output; a failed open that keeps the song
// where it was. Leaves the output chosen as it found it ("Tavo Out").
#include <QFile>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

// Runs four journeys on one window, each starting from the output, screen and song position the
// one before it left. The first takes the output away, the second chooses one again through the
// devices sheet, and the last two work with the loaded song, the final one needing it to play.
// Keys and clicks go in through run.hands, and the results are read back from TransportInfo, the
// alert and the page's items. Their order therefore matters: without the second journey the last
// would have no output to play to.
void transportJourneys(Scene& s)
{
    MainWindow& window = s.window;
    Run& run = s.run;
    ScreenArrangement* screen = s.screen;
    const QTemporaryDir& home = s.home;
    s.toEditScreen();
    // Run alone, as the base journeys leave it: the instrument plugged in and chosen.
    if (!isMidiOutSelected())
        (void)s.useInstrument();

    run.journey("no output: Space warns, OK puts the play button back at play", [&] {
        TransportInfo* transport = window.playerController()->transportInfo();
        QObject* alert =
            MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        // No output: the sheet's OK with none chosen, as a window that never had one.
        MidiDeviceWindow* devices = window.midiDeviceWindow();
        // An output index of -1 means none chosen; the input and audio indices are passed back as
        // they stand, so only the MIDI output changes.
        devices->onTapOKButton(devices->midiInListCurrentIndex(), -1, devices->audioOutListCurrentIndex());
        Hands::settle(200);
        run.expect(!isMidiOutSelected(), "an output is still chosen: the journey shows nothing");
        if (QQuickItem* page = run.need(QStringLiteral("rulerBand")))
            run.hands.click(page);    // the keys go to the window after a click, as a user gives them
        run.hands.key(Qt::Key_Space); // the warning waits for nobody
        // The result is kept rather than checked at once, because the steps below depend on it.
        const bool warned = Hands::waitFor([&] { return alert->property("visible").toBool(); });
        run.expect(alert->property("message").toString().contains(QLatin1String("has not been set")),
                   QStringLiteral("the warning says ") + alert->property("message").toString());
        // Return is sent only while the warning is up; without it the key would go to the page
        // instead.
        if (warned) {
            run.grab(QStringLiteral("journey_no_output_warning"));
            run.hands.key(Qt::Key_Return);
            run.expect(Hands::waitFor([&] { return !alert->property("visible").toBool(); }),
                       "OK left the warning");
        }
        run.expect(warned, "Space with no output gave no warning");
        Hands::settle(200);
        // The play button's face binds to this.
        run.expect(!transport->isPlaying(), "the play button stays at stop after the warning");
    });

    run.journey("devices sheet by mouse: OK, then Space plays and stops and no list opens", [&] {
        TransportInfo* transport = window.playerController()->transportInfo();
        // These are the switches pressed at the end of each round, not the screens the rounds run
        // on: the first round uses the screen the journey starts on. Both are looked up before the
        // first round.
        for (QQuickItem* page :
             {run.hands.named(QStringLiteral("editSwitch")), run.hands.named(QStringLiteral("easySwitch"))}) {
            if (!s.openDevicesSheet())
                return;
            // Decided from the list as it stands in this round, so the journey runs with either
            // output present.
            const QString output =
                window.midiDeviceWindow()->midiOutDeviceList().contains(QStringLiteral("Tessaline Synth"))
                    ? QStringLiteral("Tessaline Synth")
                    : QStringLiteral("Tavo Out");
            run.expect(s.chooseInSheet(QStringLiteral("midiOutBox"), output), "the box does not show " + output);
            QQuickItem* sheet = run.need(QStringLiteral("devicesSheet"));
            QQuickItem* ok = sheet ? run.hands.named(QStringLiteral("okButton"), sheet) : nullptr;
            if (!ok)
                return run.expect(false, "no OK on the sheet");
            // The instrument's question, if the output asks it, is declined.
            QObject* dialog = MainWindow::findQmlObject(window.quickWidget->rootObject(),
                                                        QStringLiteral("deviceConnectionDialog"));
            // The click and the answer are given together, because the question can come up while
            // the click is still being handled. If none shows within 1500 ms, no Escape is sent
            // and that is no failure.
            Hands::during([&] { run.hands.click(ok); },
                          [&] {
                              if (Hands::waitFor([&] { return dialog->property("visible").toBool(); }, 1500))
                                  run.hands.key(Qt::Key_Escape);
                          });
            run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "the sheet kept the page busy");
            // The keys are the page's again, not a hidden list's.
            const auto keysInSheet = [&] {
                // Climbs from the focused item through its parents, so focus on something nested
                // deep in the sheet still counts as the sheet's. With no focused item the loop
                // does not run and the answer is false.
                for (QQuickItem* i = window.quickWidget->quickWindow()->activeFocusItem(); i; i = i->parentItem())
                    if (i == sheet)
                        return true;
                return false;
            };
            run.expect(!keysInSheet(), "the closed sheet keeps the keys");
            for (int round = 0; round < 2; ++round) {
                // Read afresh in each round, since the second need not start from 0. Playing alone
                // is not enough for the check below: the position must also pass this value.
                const int before = transport->position();
                run.hands.key(Qt::Key_Space);
                run.expect(!s.anyDevicesListOpen(), QStringLiteral("Space opened a list (round %1)").arg(round));
                run.expect(
                    Hands::waitFor([&] { return transport->isPlaying() && transport->position() > before; }, 5000),
                    QStringLiteral("Space did not move the transport (round %1, screen %2)")
                        .arg(round)
                        .arg(screen->ftMode()));
                if (round == 0)
                    run.grab(QStringLiteral("journey_space_after_sheet"));
                run.hands.key(Qt::Key_Space);
                run.expect(Hands::waitFor([&] { return !transport->isPlaying(); }), "Space did not stop");
                run.hands.key(Qt::Key_Escape);
                // The item to click differs by screen, so playFileName is tried first and
                // rulerBand is the fallback.
                if (QQuickItem* name = run.hands.named(QStringLiteral("playFileName")))
                    run.hands.click(name); // a click on the page between the rounds
                else if (QQuickItem* ruler = run.hands.named(QStringLiteral("rulerBand")))
                    run.hands.click(ruler);
            }
            run.expect(!s.anyDevicesListOpen(), "a list is open after the rounds");
            if (page) // the other screen next
                run.hands.click(page);
            Hands::settle(300);
        }
    });

    run.journey("keys: \".\" moves a bar on, \",\" a bar back, Home to the start, on both screens", [&] {
        TransportInfo* transport = window.playerController()->transportInfo();
        for (const char* page : {"editSwitch", "easySwitch"}) {
            if (QQuickItem* to = run.hands.named(QString::fromLatin1(page)))
                run.hands.click(to);
            Hands::settle(300);
            // The clicked item follows ftMode: 1 has rulerBand, otherwise playFileName is used.
            if (QQuickItem* click =
                    run.hands.named(QString::fromLatin1(screen->ftMode() == 1 ? "rulerBand" : "playFileName")))
                run.hands.click(click); // a click on the page, as a user first does
            // Gives each screen the same known start. The position is read straight after the key,
            // with no wait, so the move must be done by the time key returns.
            run.hands.key(Qt::Key_Home);
            run.expect(transport->position() == 0,
                       QStringLiteral("Home left the song at %1").arg(transport->position()));
            run.hands.key(Qt::Key_Period);
            // The bar's length is measured from the song rather than written in, and the steps
            // below reuse it. They hold only while the song's first two bars are equally long.
            const int bar = transport->position(); // the song's first bar line
            run.expect(bar > 0,
                       QStringLiteral("screen %1: \".\" did not move from the start").arg(screen->ftMode()));
            struct Step {
                int key;
                int expected;
            };
            // The steps form a chain that starts at the first bar line. If bar were 1920, the
            // positions expected in turn would be 3840, 1920, 3840 and 0; reordering the steps
            // changes what each should give.
            for (const Step& step : {Step{Qt::Key_Period, 2 * bar}, Step{Qt::Key_Comma, bar},
                                     Step{Qt::Key_Period, 2 * bar}, Step{Qt::Key_Home, 0}}) {
                const int before = transport->position();
                run.hands.key(step.key);
                run.expect(transport->position() == step.expected,
                           QStringLiteral("screen %1: key %2 moved %3 to %4, not %5")
                               .arg(screen->ftMode())
                               .arg(QKeySequence(step.key).toString())
                               .arg(before)
                               .arg(transport->position())
                               .arg(step.expected));
            }
        }
    });

    run.journey(
        "failed open: a broken song dropped keeps the position and the length shown; play goes on from there",
        [&] {
            TransportInfo* transport = window.playerController()->transportInfo();
            QObject* alert =
                MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
            for (const char* page : {"editSwitch", "easySwitch"}) {
                if (QQuickItem* to = run.hands.named(QString::fromLatin1(page)))
                    run.hands.click(to);
                Hands::settle(300);
                // Two bars on from the start, so that a fall back to 0 after the failed open can
                // be told from a kept position.
                run.hands.key(Qt::Key_Home);
                run.hands.key(Qt::Key_Period);
                run.hands.key(Qt::Key_Period);
                const int position = transport->position();
                const QString shown = transport->positionString(), length = transport->maxPositionString();
                run.expect(position > 0 && !length.isEmpty(), "the song was not moved on before the drop");
                const QString broken = home.path() + QStringLiteral("/broken.mid");
                QFile file(broken);
                // The length is passed because the text holds zero bytes: 4 for MThd, 2 zeros and
                // 4 for junk make 10. Without it the write would end at the first zero. Opening
                // for writing empties the file, so the second screen's round writes it anew.
                if (file.open(QIODevice::WriteOnly))
                    file.write("MThd\x00\x00junk", 10);
                // Closed before the drop so that the bytes are on disk when the program opens the
                // file.
                file.close();
                // Set by the function that runs during the drop and checked once the drop is over.
                bool asked = false;
                Hands::during([&] { run.hands.drop(broken); },
                              [&] {
                                  asked = Hands::waitFor([&] { return alert->property("visible").toBool(); });
                                  run.hands.key(Qt::Key_Return); // YES: the song goes for the new one
                              });
                run.expect(asked, "no question on the drop");
                // The failure's message, which waits for nothing but the user.
                const bool told = Hands::waitFor([&] { return alert->property("visible").toBool(); });
                // The question and the failure message use the same alert, so visibility alone
                // does not prove the failure was told. A question still standing is recognised by
                // its "Are you sure".
                run.expect(told && !alert->property("message").toString().contains(QLatin1String("Are you sure")),
                           QStringLiteral("no message on the failure"));
                if (told) {
                    run.grab(QStringLiteral("journey_failed_open_message"));
                    run.hands.key(Qt::Key_Return);
                    run.expect(Hands::waitFor([&] { return !alert->property("visible").toBool(); }),
                               "OK left the message");
                }
                run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "the page stayed busy");
                run.expect(core().isSmfLoaded(), "the song went with the failed open");
                const QString where = QStringLiteral("screen %1: ").arg(screen->ftMode());
                // The texts are compared as well as the number, because the page shows those
                // strings and they could change while the position stays.
                run.expect(transport->position() == position && transport->positionString() == shown &&
                               transport->maxPositionString() == length,
                           where + QStringLiteral("the transport shows %1 \"%2 / %3\", not %4 \"%5 / %6\"")
                                       .arg(transport->position())
                                       .arg(transport->positionString(), transport->maxPositionString())
                                       .arg(position)
                                       .arg(shown, length));
                // The slider holds a value of its own, so it is checked apart from the transport.
                QQuickItem* slider = run.need(QStringLiteral("seekSlider"));
                run.expect(slider && slider->property("value").toInt() == position,
                           where + "the slider dropped back");
                if (screen->ftMode() == 0)
                    run.grab(QStringLiteral("journey_failed_open_kept"));
                // Play goes on from the kept position, not from the start.
                int lowest = INT32_MAX;
                // Being the connection's context object, watch ends the connection when the round
                // ends. It is declared after lowest and so destroyed before it, which keeps the
                // lambda from touching a dead variable.
                QObject watch;
                // Connected before Space, so the first position reported after the key is caught.
                // Waiting for a position past the old one would not show a start from 0 that later
                // caught up.
                QObject::connect(transport, &TransportInfo::positonChanged, &watch,
                                 [&] { lowest = std::min(lowest, transport->position()); });
                run.hands.key(Qt::Key_Space);
                run.expect(Hands::waitFor(
                               [&] { return transport->isPlaying() && transport->position() > position; }, 5000),
                           where + "Space did not play on after the failed open");
                run.hands.key(Qt::Key_Space);
                Hands::waitFor([&] { return !transport->isPlaying(); });
                // With a kept position of 3840, a start from 0 would leave lowest at 0 and fail
                // here. If no signal came, lowest is still INT32_MAX and this passes; the check
                // after Space covers a transport that never moved.
                run.expect(lowest >= position,
                           where + QStringLiteral("play started at %1, before %2").arg(lowest).arg(position));
                // Kept after the check on lowest: watch is still connected, and the move to 0
                // could bring lowest down with it.
                run.hands.key(Qt::Key_Home);
            }
        });

    // The topics after this one start on the edit screen.
    s.toEditScreen();
}

// Nothing here calls transportJourneys directly; this object is what hands it over to be run.
const Topic kTransport(50, transportJourneys);

} // namespace
} // namespace tess::journey
