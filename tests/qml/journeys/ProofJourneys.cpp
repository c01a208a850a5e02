// Faults users met that the other journeys walked past: the tempo the dock
// and the play page show once an audition of the two-Main family has ended,
// the dock's Loop face on and off, Space after the devices sheet when the
// output asks nothing (the built-in synthesizer), by keys and by mouse with a
// song opened after it, and the chord palette's place above the main window.
// Leaves the upper family, the edit screen and the output "Tavo Out".
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

#include "JourneyRun.h"
#include "app/AppPreference.h"
#include "app/MainWindow.h"
#include "devices/DeviceFactory.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "engine/ModelModeList.h"
#include "support/SongComposer.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha is left out.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The window manager's stacking of the managed windows, bottom first.
QList<WId> stacking()
{
    // Qt does not offer the stacking order, so the X root window's property is read through the
    // xprop tool.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // Bounded, so a tool that hangs cannot hold the run. If it does not start, the output and the
    // list stay empty, and the caller's lookups give -1.
    xprop.waitForFinished(5000);
    QList<WId> ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    // Only the window ids in the output carry the 0x prefix, so the property's name and type are
    // passed over. Base 16 accepts the prefix: "0x1a" becomes 26.
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto m = hex.globalMatch(out); m.hasNext();)
        ids << WId(m.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// The order matters: the synthesizer is loaded only for the two sheet journeys and removed again
// before the palette's. The lambdas defined between the journeys are shared by those that follow
// them.
void proofJourneys(Scene& s)
{
    MainWindow& window = s.window;
    Run& run = s.run;
    ScreenArrangement* screen = s.screen;
    TransportInfo* transport = window.playerController()->transportInfo();
    // Reached as the object published to the pages and read by property name, so the journeys
    // compare against the same values the pages show.
    QObject* playInfo = run.published("sectionPlayInfo");
    // Run alone, as the base journeys leave it: the instrument plugged in and chosen.
    if (!isMidiOutSelected())
        (void)s.useInstrument();

    // Goes to the edit screen (1) or the play page (0), clicking the switch only when the other
    // one shows. The result tells whether the screen was reached; where it is ignored, the caller
    // relies on a later check or is only tidying up.
    const auto toScreen = [&](int ftMode) {
        if (screen->ftMode() != ftMode)
            if (QQuickItem* to = run.hands.named(QLatin1String(ftMode == 1 ? "editSwitch" : "easySwitch")))
                run.hands.click(to);
        Hands::settle(300);
        return screen->ftMode() == ftMode;
    };
    const auto family = [&](QAction* action) { s.switchFamily(action); };
    // The number a tempo text shows ("♩ 97", "97 BPM").
    const auto shownTempo = [&](const char* name) {
        // A missing text gives an empty string, which then fails the comparison with a real tempo.
        QQuickItem* text = run.need(QString::fromLatin1(name));
        const QString t = text ? text->property("text").toString() : QString();
        // Both forms come down to the bare digits, "97" in either case, so the dock, the top bar
        // and the play page can be compared as strings.
        return QString(t).remove(QChar(0x2669)).remove(QLatin1String("BPM")).trimmed();
    };
    const auto playing = [&] { return playInfo->property("isPlaying").toBool(); };

    run.journey("two-Main family: once Main B's audition ends, and with the next song, the dock and the play page "
                "show the style's tempo",
                [&] {
        // The real-like song: its chorus (Main B) runs faster than Main A.
        run.expect(s.openOnEditScreen(s.song), "the real-like song did not open");
        family(window.actionLidwenMode);
        run.expect(ModelModeList::instance().isLidwenMode(), "the family did not switch");
        // The reference for the whole journey, so it is read after the switch of family and before
        // any audition can change what is shown.
        const QString style = shownTempo("topTempo");
        QQuickItem* mainB = run.need(QStringLiteral("section_1"));
        if (!mainB)
            return;
        run.hands.click(mainB);
        run.expect(Hands::waitFor(playing), "Main B did not play");
        // Leaves the audition time to report its own tempo and the dock time to draw it.
        Hands::settle(800);
        const int heard = playInfo->property("tempo").toInt();
        run.expect(shownTempo("dockTempo") == QString::number(heard),
                   QStringLiteral("while Main B plays the dock says %1, the audition %2").arg(shownTempo("dockTempo")).arg(heard));
        // Guards the checks below: were Main B as fast as the style, a dock stuck at the
        // audition's tempo would look right.
        run.expect(QString::number(heard) != style,
                   QStringLiteral("Main B plays at the style's own %1: the journey shows nothing").arg(style));
        run.hands.click(mainB); // the same pad again stops it
        run.expect(Hands::waitFor([&] { return !playing(); }), "Main B did not stop");
        // The top bar is checked along with the dock, since either could keep the audition's
        // tempo.
        run.expect(shownTempo("dockTempo") == style && shownTempo("topTempo") == style,
                   QStringLiteral("after the audition the dock says %1, the top bar %2, the style is %3")
                       .arg(shownTempo("dockTempo"), shownTempo("topTempo"), style));
        run.grab(QStringLiteral("journey_two_main_tempo_after_audition"));
        // The play page has a tempo text of its own, so it is looked at separately, and only if
        // the switch got there.
        if (toScreen(0)) {
            run.expect(shownTempo("playTempo") == style,
                       QStringLiteral("the play page says %1, the style is %2").arg(shownTempo("playTempo"), style));
            run.grab(QStringLiteral("journey_two_main_tempo_play_page"));
        }
        toScreen(1);
        family(window.actionHoxleyMode);
        // Opened in the upper family and then taken down, so the tempo shown has to come from this
        // song and not from the audition before it. 119 is set in the composer and must appear
        // unchanged.
        run.expect(ModelModeList::instance().isHoxleyMode(), "the family did not switch back");
        // A song of another tempo after that audition, then the two-Main family.
        run.expect(s.openOnEditScreen(writeFile(s.home.path(), QStringLiteral("at 119.mid"),
                                                test::SongComposer()
                                                    .tempo(119)
                                                    .section("Intro A", {"C", "G"}, test::Groove::Sparse)
                                                    .section("Main A", {"C", "Am", "F", "G7"})
                                                    .section("Main B", {"F", "G7", "C", "C"}, test::Groove::Busy)
                                                    .section("Ending A", {"C", "G", "C"}, test::Groove::Sparse)
                                                    .smf())),
                   "the song at 119 did not open");
        family(window.actionLidwenMode);
        run.expect(shownTempo("dockTempo") == QLatin1String("119") && shownTempo("topTempo") == QLatin1String("119"),
                   QStringLiteral("with the song at 119 the dock says %1, the top bar %2")
                       .arg(shownTempo("dockTempo"), shownTempo("topTempo")));
        family(window.actionHoxleyMode);
        // The journeys after these play the real-like song.
        run.expect(s.openOnEditScreen(s.song), "the real-like song did not open again");
    });

    run.journey("Loop on the edit screen: lit accent face when on, the plain control face when off", [&] {
        QQuickItem* loop = run.need(QStringLiteral("dockLoopButton"));
        if (!loop)
            return;
        // A point of the face clear of the icon and the text.
        const QPoint at = run.hands.at(loop, QPointF(4, loop->height() / 2));
        // The colour now drawn at that point. The frame is in device pixels, so the point is first
        // mapped from the window to the quick widget and then scaled: at a ratio of 2, (10, 20) is
        // read at (20, 40). The short wait lets a click's redraw land first.
        const auto face = [&] {
            Hands::settle(200);
            const QImage shot = window.quickWidget->grabFramebuffer();
            return shot.pixelColor(window.quickWidget->mapFrom(&window, at) * shot.devicePixelRatio());
        };
        // These two lie 296 apart by distance() (207 + 66 + 23), so the tolerance of 24 cannot
        // take one for the other.
        const QColor accent(QStringLiteral("#ff7623")), control(QStringLiteral("#30343a"));
        // Two rounds with a click in each show both faces whichever comes first, and bring Loop
        // back to the state it was found in.
        for (int round = 0; round < 2; ++round) {
            // The expected face follows the mode itself and not the button, so a button out of
            // step with the mode is caught.
            const bool on = playInfo->property("loopMode").toBool();
            const QColor seen = face();
            const QColor meant = on ? accent : control;
            run.expect(distance(seen, meant) <= 24,
                       QStringLiteral("Loop %1 shows %2, not %3").arg(on ? "on" : "off", seen.name(), meant.name()));
            // The button's own state is checked beside its colour: either can be wrong alone.
            run.expect(loop->property("checked").toBool() == on,
                       QStringLiteral("Loop reports checked %1 with loopMode %2")
                           .arg(loop->property("checked").toBool())
                           .arg(on));
            run.grab(QStringLiteral("journey_loop_") + (on ? QStringLiteral("on") : QStringLiteral("off")));
            run.hands.click(loop);
            run.expect(playInfo->property("loopMode").toBool() != on, "a click on Loop did not switch it");
        }
    });

    // The output that asks no question: the built-in synthesizer (its wave
    // table a stand-in, so it plays in silence).
    run.expect(useSilentSynth(*s.factory), "the synthesizer did not load");
    // Must match the entry in the output list letter for letter, as it is searched for in the
    // model and compared with the box's text.
    const QString synth = QStringLiteral("Tessaline Synth");
    // The object name of the item that has the keys; empty when no item has them or when the item
    // is unnamed.
    const auto focusName = [&] {
        QQuickItem* f = window.quickWidget->quickWindow()->activeFocusItem();
        return f ? f->objectName() : QString();
    };
    // A song dropped as a user drops it (the keys stay where they were),
    // the question answered with Return.
    const auto dropSong = [&] {
        QObject* question = run.alert();
        Hands::during([&] { run.hands.drop(s.song); },
                      [&] {
                          // Unlike in the play pad journeys, a question that does not come is no
                          // failure here: after 1.5 seconds the drop simply goes on.
                          if (Hands::waitFor([&] { return question->property("visible").toBool(); }, 1500))
                              run.hands.key(Qt::Key_Return);
                      });
        // True once the song is in and the edit view's progress has gone. The callers report a
        // failure, since only they know which step it belongs to.
        return Hands::waitFor([&] { return screen->uiStatus() == 0 && !screen->showEditViewProgress(); });
    };
    // Space plays and stops twice, with Escape and a click on the page
    // between, and no list of the sheet opens.
    const auto spaceRounds = [&](const QString& road) {
        for (int round = 0; round < 2; ++round) {
            // The play flag alone could be set with nothing moving, so the position must also pass
            // the value it had before the key.
            const int before = transport->position();
            run.hands.key(Qt::Key_Space);
            const bool moved =
                Hands::waitFor([&] { return transport->isPlaying() && transport->position() > before; }, 5000);
            if (round == 0 && s.anyDevicesListOpen())
                run.grab(QStringLiteral("journey_stray_list_") + road);
            // Looked at before Escape is pressed below, because Escape could close a stray list
            // and hide it.
            run.expect(!s.anyDevicesListOpen(), road + QStringLiteral(": Space opened a list of the sheet (round %1)").arg(round));
            run.expect(moved, road + QStringLiteral(": Space did not play (round %1)").arg(round));
            if (round == 0)
                run.grab(QStringLiteral("journey_space_plays_") + road);
            // The same key must stop the song too, which shows that Space still goes to the
            // transport and not to a control of the closed sheet.
            run.hands.key(Qt::Key_Space);
            run.expect(Hands::waitFor([&] { return !transport->isPlaying(); }), road + ": Space did not stop");
            run.hands.key(Qt::Key_Escape);
            // Each screen gets an item of its own to click: the ruler band on the edit screen, the
            // file name on the play page.
            if (QQuickItem* page = run.hands.named(QLatin1String(screen->ftMode() == 1 ? "rulerBand" : "playFileName")))
                run.hands.click(page);
        }
        run.expect(!s.anyDevicesListOpen(), road + ": a list of the sheet is open after the rounds");
    };

    run.journey("devices sheet by keys: Tab to the output, Space, arrows and Return pick the synthesizer, OK by "
                "keys; after a new song Space plays on the edit screen and no list opens",
                [&] {
                    // The screen comes first, since the sheet opens over whichever one is showing.
                    if (!toScreen(1) || !s.openDevicesSheet())
                        return run.expect(false, "the sheet did not open on the edit screen");
                    QQuickItem* box = run.need(QStringLiteral("midiOutBox"));
                    if (!box)
                        return;
                    // Tab starts at the page behind the scrim and reaches the
                    // sheet after the page's controls.
                    for (int i = 0; i < 120 && focusName() != QLatin1String("midiOutBox"); ++i)
                        run.hands.key(Qt::Key_Tab);
                    // The Tab loop above gives up after 120 presses, so a focus that never arrives
                    // ends here, with the name of the item it stopped at.
                    run.expect(focusName() == QLatin1String("midiOutBox"),
                               QStringLiteral("Tab stops at %1, not the output").arg(focusName()));
                    // The list is a separate popup object of the box, so whether it is open is
                    // asked of the popup.
                    QObject* list = box->property("popup").value<QObject*>();
                    run.hands.key(Qt::Key_Space);
                    run.expect(list && Hands::waitFor([&] { return list->property("opened").toBool(); }),
                               "Space did not open the output list");
                    const QStringList names = box->property("model").toStringList();
                    // -1 when the synthesizer is not offered; the check then lists the names that
                    // are.
                    const int target = int(names.indexOf(synth));
                    run.expect(target >= 0, QStringLiteral("no %1 among %2").arg(synth, names.join(QLatin1String(", "))));
                    // The popup's content is the list view, and its currentIndex is the
                    // highlighted row that the arrow keys move.
                    QObject* view = list ? list->property("contentItem").value<QObject*>() : nullptr;
                    // One row at a time, with the highlight read anew before each press: from row
                    // 0 to row 2 it sends Down twice and stops. Eight presses are the limit, so a
                    // highlight that does not move cannot loop for ever.
                    for (int i = 0; view && i < 8 && view->property("currentIndex").toInt() != target; ++i)
                        run.hands.key(view->property("currentIndex").toInt() < target ? Qt::Key_Down : Qt::Key_Up);
                    run.hands.key(Qt::Key_Return);
                    run.expect(box->property("currentText").toString() == synth,
                               QStringLiteral("the box shows %1").arg(box->property("currentText").toString()));
                    run.grab(QStringLiteral("journey_sheet_synth_by_keys"));
                    // OK lies a few Tabs beyond the output box; the limit of eight again leaves a
                    // miss to the check below.
                    for (int i = 0; i < 8 && focusName() != QLatin1String("okButton"); ++i)
                        run.hands.key(Qt::Key_Tab);
                    run.expect(focusName() == QLatin1String("okButton"),
                               QStringLiteral("Tab stops at %1, not OK").arg(focusName()));
                    run.hands.key(Qt::Key_Space);
                    run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "OK by keys left the sheet open");
                    // The box showing the name is not enough: OK must have made the choice take
                    // effect.
                    run.expect(isMidiOutSelected(), "OK chose no output");
                    // Tried straight after the sheet closes, when the keys may still belong to one
                    // of its controls, and again below after a new song.
                    spaceRounds(QStringLiteral("keys"));
                    run.expect(dropSong() && toScreen(1), "the song did not open");
                    spaceRounds(QStringLiteral("keys_new_song"));
                });

    run.journey("devices sheet by mouse: the synthesizer and OK; after a new song Space plays on the play page "
                "and no list opens over the pad",
                [&] {
                    if (!toScreen(0) || !s.openDevicesSheet())
                        return run.expect(false, "the sheet did not open on the play page");
                    // Stops here if the choice did not take, since the rounds below would
                    // otherwise run on another output.
                    if (!s.chooseInSheet(QStringLiteral("midiOutBox"), synth))
                        return run.expect(false, QStringLiteral("the output box does not show %1").arg(synth));
                    // OK is searched for inside the sheet, so an item of the same name elsewhere
                    // on the page cannot be clicked instead.
                    QQuickItem* sheet = run.need(QStringLiteral("devicesSheet"));
                    if (QQuickItem* ok = sheet ? run.hands.named(QStringLiteral("okButton"), sheet) : nullptr)
                        run.hands.click(ok);
                    run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "OK left the sheet open");
                    spaceRounds(QStringLiteral("mouse"));
                    run.expect(dropSong(), "the song did not open");
                    // The rounds pick their click target by the current screen, so the play page
                    // is made sure of after the open.
                    toScreen(0);
                    spaceRounds(QStringLiteral("mouse_new_song"));
                    toScreen(1);
                });

    // The output the journeys after these expect, and no synthesizer.
    SoftSynthHolder::get()->clear();
    // Taken away ahead of the rescan, so that the new device list is built without the synthesizer
    // and the instrument is then chosen from it.
    s.factory->setToneGeneratorMaker(nullptr);
    (void)rescanMidiDevices();
    (void)s.useInstrument();

    run.journey("chord palette: a click on the main window leaves the palette above it", [&] {
        // With this on, playing a section brings up the palette; it is turned off again at the end
        // of the journey.
        window.appPreference()->setOpenChordPalleteAutomatically(true);
        // The palette is a window of its own, made by a loader in the page. With no loader, or
        // nothing loaded in it, the pointer stays null and the check fails.
        QObject* loader = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("chordPaletteLoader"));
        auto* palette = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
        run.expect(palette != nullptr, "no chord palette window");
        const bool easy = toScreen(0);
        // A picture is taken only on a failure, to show what stood in place of the play page.
        if (!easy)
            run.grab(QStringLiteral("journey_palette_no_play_page"));
        run.expect(easy, QStringLiteral("the play page did not come (uiStatus %1, screen %2, easy page %3)")
                             .arg(screen->uiStatus())
                             .arg(screen->ftMode())
                             .arg(screen->easyPageNo()));
        QQuickItem* pad = run.need(QStringLiteral("section_0"));
        if (!palette || !pad)
            return;
        run.hands.click(pad);
        run.expect(Hands::waitFor([&] { return palette->isVisible(); }), "the pad did not open the chord palette");
        Hands::settle(500);
        // The user goes back to the main window, as to pick the next pad.
        if (QQuickItem* name = run.need(QStringLiteral("playFileName")))
            run.hands.click(name);
        // The step that could bring the main window over the palette: the window manager may raise
        // the window it activates.
        window.activateWindow();
        // Restacking is done by another process, so it gets time before the order is read.
        Hands::settle(800);
        const QList<WId> order = stacking();
        // The list runs from bottom to top, so the higher index lies above: main window 2 and
        // palette 3 is the order wanted. A window that is not listed gives -1.
        const qsizetype main = order.indexOf(window.windowHandle()->winId());
        const qsizetype over = order.indexOf(palette->winId());
        // Needed beside the comparison below: with the main window unlisted at -1, a palette at 0
        // would seem to lie above it.
        run.expect(main >= 0 && over >= 0, QStringLiteral("the window manager lists the window at %1, the palette at %2")
                                               .arg(main)
                                               .arg(over));
        run.expect(over > main, QStringLiteral("the palette (%1) lies under the main window (%2)").arg(over).arg(main));
        // The stacking check covers the order alone; this one makes sure that the palette is still
        // shown.
        run.expect(palette->isVisible(), "the palette went with the click");
        run.hands.click(pad); // stops the section
        run.expect(Hands::waitFor([&] { return !palette->isVisible(); }), "the palette stayed after the stop");
        window.appPreference()->setOpenChordPalleteAutomatically(false);
        toScreen(1);
    });

    // A journey that returned early may have left the play page up, so the edit screen is asked
    // for once more.
    toScreen(1);
}

// Registers the function when the program starts, as the object is built during static
// initialisation.
const Topic kProof(70, proofJourneys);

} // namespace
} // namespace tess::journey
