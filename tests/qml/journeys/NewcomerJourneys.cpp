// What a newcomer tried: making a section as the page's hint and the
// README's Edit step say (a drag on the ruler, "+ New section", a kind, OK),
// and a song marked as the marker template marks it ("Intro I" … "Ending I")
// opened in the two-Main family with its markers used: it keeps its intro
// and its ending. Leaves the upper family and the edit screen.
#include <QAction>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include "JourneyRun.h"
#include "app/AppPreference.h"
#include "app/MainWindow.h"
#include "engine/ModelModeList.h"
#include "support/SongComposer.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

using test::Groove;
using test::SongComposer;

constexpr int kIntroB = 9, kEndingB = 13, kFillAA = 4, kFillBB = 5;

// Both journeys work on the one window of the scene, so each takes back what the next must not
// meet: the first undoes its section, the second switches the family back up.
void newcomerJourneys(Scene& s)
{
    Run& run = s.run;
    MainWindow& window = s.window;
    ScreenArrangement* screen = s.screen;
    using Range = std::pair<uint32_t, uint32_t>;

    run.journey("new section as the hint says: a drag on the ruler, + New section, a kind and OK make it; the "
                "other sections stay",
                [&] {
                    QQuickItem* hint = run.need(QStringLiteral("newSectionHint"));
                    // A missing hint gives an empty text, so the check below fails with an empty
                    // quote instead of reading through null.
                    const QString said = hint ? hint->property("text").toString() : QString();
                    run.expect(said.contains(QStringLiteral("drag on the ruler")) &&
                                   said.contains(QStringLiteral("\"+ New section\"")),
                               QStringLiteral("the hint says \"%1\"").arg(said));
                    run.grab(QStringLiteral("journey_new_section_hint"));
                    // A kind the open song does not have yet: any range found under it later can
                    // then only come from this journey. A negative result means that all four
                    // candidates are taken.
                    const int fresh = kindNotInStyle({3, 9, 13, 2});
                    run.expect(fresh >= 0, "the song has every kind the journey could add");
                    // Taken before the drag, to be compared once the new section is in.
                    const Range mainA = range(kMainA), mainB = range(kMainB);
                    // The place in the undo stack to return to at the end, whatever the number of
                    // steps that making the section pushes.
                    const int steps = window.undoStack()->index();
                    // Bars 2 to 5 with both ends counted, so four bars: at 1920 ticks a bar the
                    // selection must span 7680 ticks. It starts after bar 1, hence a start above
                    // 0.
                    const std::pair<int, int> selection = s.dragOnRuler(2, 5);
                    const int b = selection.first, e = selection.second;
                    run.expect(b > 0 && e - b == 4 * 1920, QStringLiteral("selection %1..%2, not 4 bars").arg(b).arg(e));
                    QQuickItem* chip = run.need(QStringLiteral("sectionEditChip"));
                    run.expect(chip && chip->property("visible").toBool(), "no + New section after the drag");
                    run.grab(QStringLiteral("journey_new_section_chip"));
                    if (!chip)
                        return;
                    run.hands.click(chip);
                    // The buttons of the panel are named by kind number, so kind 3 is looked for
                    // as "kind3".
                    if (QQuickItem* kind = run.need(QStringLiteral("kind%1").arg(fresh)))
                        run.hands.click(kind);
                    if (QQuickItem* ok = run.need(QStringLiteral("sectionPanelOk")))
                        run.hands.click(ok);
                    // The drag gives int ticks and range() unsigned ones; the casts let the two
                    // pairs be compared. The section must match the selection exactly, at both
                    // ends.
                    run.expect(range(fresh) == Range(uint32_t(b), uint32_t(e)),
                               QStringLiteral("the new section %1 is %2..%3, not %4..%5")
                                   .arg(fresh).arg(range(fresh).first).arg(range(fresh).second).arg(b).arg(e));
                    run.expect(range(kMainA) == mainA && range(kMainB) == mainB, "Main A or Main B moved");
                    run.grab(QStringLiteral("journey_new_section_made"));
                    // One Ctrl+Z for each step above the remembered index: from 7 back to 5 takes
                    // two. Counting by the stack spares this loop from knowing how many commands
                    // OK pushed.
                    while (window.undoStack()->index() > steps)
                        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
                    // An end of 0 is how range() shows here that the style has no such kind.
                    run.expect(range(fresh).second == 0, "undo left the new section");
                });

    run.journey("two-Main family: a song marked as the template marks it keeps its Intro I and Ending I", [&] {
        // The marker switch on, as a user turns it on: ☰ → Settings, the switch, Save.
        if (QQuickItem* menu = run.need(QStringLiteral("sideMenuButton")))
            run.hands.click(menu);
        if (QQuickItem* entry =
                run.hands.find([](QQuickItem* i) { return i->property("label").toString() == "Settings"; }))
            run.hands.click(entry);
        QQuickItem* markers = run.need(QStringLiteral("markerSwitch"));
        if (!markers)
            return;
        // A click toggles the switch, so it is made only while the preference is off; on a run
        // that finds it on already, the click would turn it off.
        if (!window.appPreference()->getUseSectionPartMarker())
            run.hands.click(markers);
        if (QQuickItem* save = run.need(QStringLiteral("saveButton")))
            run.hands.click(save);
        // Save has gone through once uiStatus is back at 0; the preference is read only after
        // that.
        run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0; }), "Save left the settings open");
        run.expect(window.appPreference()->getUseSectionPartMarker(), "the marker switch is off after Save");

        // Switched ahead of the drop, so that the marked song is opened in the two-Main family and
        // not converted to it afterwards.
        s.switchFamily(window.actionLidwenMode);
        run.expect(ModelModeList::instance().isLidwenMode(), "the family did not switch down");
        SongComposer c(480);
        c.section("Intro I", {"C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Fill A", {"G7"}, Groove::Fill)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .section("Fill B", {"G7"}, Groove::Fill)
            .section("Ending I", {"C", "C"}, Groove::Sparse);
        const std::vector<uint8_t> smf = c.smf();
        const QString path = writeFile(s.home.path(), QStringLiteral("marked.mid"), smf);
        // The drop asks, after the question whether to drop the edits (Return,
        // its go-ahead), whether to use the markers: Yes, by mouse. Each
        // question waits in a loop of its own, so a timer answers them.
        QObject* question = run.alert();
        // Set by the marker question alone. The question about the edits leaves it false, so
        // answering that one cannot pass for the one this journey is about.
        bool asked = false;
        QTimer answer;
        // Runs at every tick until the timer is stopped, and does nothing while no question shows.
        // It holds the locals by reference, which works because the timer lives in the same scope
        // and is stopped before they go.
        QObject::connect(&answer, &QTimer::timeout, &window, [&] {
            if (!question->property("visible").toBool())
                return;
            // Both questions come through the same alert object, so the message text tells them
            // apart.
            if (!question->property("message").toString().contains(QStringLiteral("MIDI Song Information")))
                return run.hands.key(Qt::Key_Return);
            // Set before the button is looked for, so that a question without a Yes is reported as
            // that and not as a question that never came.
            asked = true;
            QQuickItem* yes = run.hands.find(
                [](QQuickItem* i) { return i->property("label").toString() == QStringLiteral("Yes"); });
            run.expect(yes != nullptr, "no Yes to the question whether to use the markers");
            if (yes)
                run.hands.click(yes);
        });
        answer.start(400);
        window.setFocus();
        run.hands.drop(path);
        // The result is dropped because the check on the flag below reports a question that never
        // came. Waiting for the alert to close as well keeps the timer running until the Yes has
        // taken effect.
        Hands::waitFor([&] { return asked && !question->property("visible").toBool(); });
        answer.stop();
        run.expect(asked, "the drop of a marked song did not ask whether to use its markers");
        run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0 && !screen->showEditViewProgress(); }),
                   "the marked song did not open");
        s.toEditScreen();
        Hands::settle(300);
        const auto& secs = c.sections();
        // Pairs each expected kind with the index of its composed section; the name serves the
        // message only.
        const struct {
            int kind;
            std::size_t composed;
            const char* name;
        } kept[] = {{kIntroB, 0, "Intro I"}, {kMainA, 1, "Main A"}, {kFillAA, 2, "Fill A"},
                    {kMainB, 3, "Main B"},  {kFillBB, 4, "Fill B"}, {kEndingB, 5, "Ending I"}};
        // The start must be the composed tick exactly, while the end need only lie after it.
        // Without that second half, an empty range that happens to have the right start would
        // pass.
        for (const auto& k : kept)
            run.expect(range(k.kind).first == secs[k.composed].startTick && range(k.kind).second > range(k.kind).first,
                       QStringLiteral("the marked %1 at %2 became %3..%4")
                           .arg(QLatin1String(k.name))
                           .arg(secs[k.composed].startTick)
                           .arg(range(k.kind).first)
                           .arg(range(k.kind).second));
        run.grab(QStringLiteral("journey_two_main_marked_song"));
        s.switchFamily(window.actionHoxleyMode);
        run.expect(ModelModeList::instance().isHoxleyMode(), "the family did not switch back up");
    });
}

// Built during static initialisation, which hands the function over without a call from here.
const Topic kNewcomer(96, newcomerJourneys);

} // namespace
} // namespace tess::journey
