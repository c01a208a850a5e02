// The section lane of a waltz whose one-bar sections stack their labels:
// Tab visits the labels in time order (then row), the same before and after
// an edit and its undo; a handle dragged one bar moves that boundary one bar,
// at the first zoom (labels wider than their sections) and at a high one,
// in the document and in the exported style.
#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/STYUiLogicExport.h"
#include "engine/VelbrookCore.h"
#include "support/SongComposer.h"

namespace tess::journey {
namespace {

// Opens a waltz written in memory and drives its section lane by keys and mouse, judging each
// gesture by the core's section ranges, the snapshot text and an exported style read back. The two
// journeys share state: the first opens the song and stores the lane item, and the second stops at
// its first check without them. Every edit is undone and the snapshot compared, so the next step
// starts from the same document. The second journey ends by putting back the zoom and the marker
// preference, which the topic after it would otherwise inherit.
constexpr int kFillAA = 4;
constexpr int kBarTicks = 1440; // 3/4 at 480 ticks per quarter

// The snapshot text stands for the whole document, so an undo is judged by string equality over
// all that the snapshot holds, not by a few chosen fields.
std::string document()
{
    std::string text;
    (void)core().saveSnapshotText(text);
    return text;
}

// The bars of a section in the exported style: from its marker to the next
// marker, or to the track's last event.
int exportedBars(const QString& folder, const QString& name)
{
    // Each call writes to this same path, so the earlier export is removed first and cannot be
    // read as the new one. A failed export, an unreadable file and a section without a marker all
    // give -1, which no bar count equals.
    const QString path = folder + QStringLiteral("/lane journey.sty");
    QFile::remove(path);
    if (STYUiLogic_ExportSty(core(), path.toStdU16String()) != 0)
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // -1 means not seen yet; 0 would not do, since a marker may stand at tick 0.
    qint64 start = -1, end = -1;
    quint32 last = 0;
    forEachTrackEvent(file.readAll(), [&](const TrackEvent& e) {
        last = e.tick;
        if (e.status != 0xFF || e.type != 0x06)
            return;
        // The end is tested before the start is set. The other way round, the section's own marker
        // would also close it and the length would be 0.
        if (start >= 0 && end < 0)
            end = e.tick;
        if (QString::fromLatin1(e.data) == name)
            start = e.tick;
    });
    if (start < 0)
        return -1;
    // The last section has no marker after it, so the track's last event closes it. Markers 2880
    // ticks apart give 2880 / 1440 = 2 bars; a remainder is dropped.
    return int(((end < 0 ? last : end) - start) / kBarTicks);
}

// The helpers below capture by reference, so they see the lane as soon as the first journey has
// set it. Both journeys use them on the same open song.
void laneGestureJourneys(Scene& s)
{
    Run& run = s.run;
    // The QML scene's focus belongs to the quick window inside the widget, so that window is asked
    // for the item Tab has reached.
    QQuickWindow* quick = s.window.quickWidget->quickWindow();
    QObject* sections = run.published("sectionViewModel");
    const auto selected = [&] { return sections->property("selectedSectionId").toInt(); };
    QQuickItem* lane = nullptr;

    // s06-like: a waltz in F whose fills and Main B are one bar each.
    const test::Bytes bytes = test::SongComposer()
                                  .tempo(126)
                                  .timeSignature(3, 4)
                                  .keySignature(-1, false)
                                  .section("Intro A", {"F", "C7", "F", "C7"}, test::Groove::Sparse)
                                  .section("Main A", {"F", "Dm", "Bb", "C7"})
                                  .section("Fill In AA", {"C7"}, test::Groove::Fill)
                                  .section("Main B", {"Bb"}, test::Groove::Busy)
                                  .section("Fill In BB", {"C7"}, test::Groove::Fill)
                                  .section("Main C", {"Dm", "Bb", "C7", "F"})
                                  .section("Fill In CC", {"C7"}, test::Groove::Fill)
                                  .section("Main D", {"Gm", "C7", "F", "F"}, test::Groove::Busy)
                                  .section("Ending A", {"F", "C7", "F"}, test::Groove::Sparse)
                                  .smf();
    // The labels Tab visits, from the first one Tab reaches, until the keys leave the lane.
    const auto inLane = [&](QQuickItem* f) { return f && lane && lane->isAncestorOf(f) && f->property("sectionId").isValid(); };
    // The lane's own label of a kind, not the hover's copy of it.
    const auto laneLabel = [&](int kind) {
        // Looked up on every call because the hover may not be there; without one, no item is
        // excluded.
        QQuickItem* hover = run.hands.named(QStringLiteral("sectionHover"));
        return run.hands.find(
            [&](QQuickItem* i) {
                // An item with no sectionId reads as 0, which is also Main A's kind, so the test
                // for a selected property is needed to keep plain items from passing as Main A's
                // label.
                return i->property("sectionId").toInt() == kind && i->property("selected").isValid() &&
                       !(hover && hover->isAncestorOf(i));
            },
            lane);
    };
    // Works in two phases. Tab first leaves the lane if the focus is already in it, so the record
    // does not begin at a label in the middle; then Tab goes round until it has entered the lane
    // and left it again. The limits of 30 and 150 keys end the walk when the focus does not move
    // as expected, and a lane that is not reached gives an empty list.
    const auto tabbedLabels = [&] {
        std::vector<int> order;
        for (int i = 0; i < 30 && inLane(quick->activeFocusItem()); ++i)
            run.hands.key(Qt::Key_Tab);
        // Tells the items passed before the lane, which are skipped, from the first one after it,
        // which ends the walk.
        bool entered = false;
        for (int i = 0; i < 150; ++i) {
            run.hands.key(Qt::Key_Tab);
            QQuickItem* f = quick->activeFocusItem();
            if (!inLane(f) && entered)
                break;
            if (inLane(f)) {
                entered = true;
                order.push_back(f->property("sectionId").toInt());
            }
        }
        return order;
    };
    const auto named = [](const std::vector<int>& order) {
        QStringList names;
        for (int id : order)
            names << QString::number(id);
        return names.join(QLatin1Char(' '));
    };
    // In time order, then from the top row down, as the lane shows them.
    const auto timeOrdered = [&](std::vector<int> order) {
        // The keys compare in turn: start tick, then the label's y, then the kind. A label
        // starting at 5760 comes before one at 7200 whatever their rows; y decides only between
        // equal starts, and the kind settles what is left, so the result does not depend on the
        // input order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            QQuickItem* la = laneLabel(a);
            QQuickItem* lb = laneLabel(b);
            return std::tuple(range(a).first, la ? la->y() : 0.0, a) < std::tuple(range(b).first, lb ? lb->y() : 0.0, b);
        });
        return order;
    };

    run.journey("lane keys: Tab visits the stacked labels in time order, the same after an edit and its undo", [&] {
        // The sections as the song's markers mark them.
        // Every question of the open (the markers' Yes too) takes Return.
        run.published("appPreference")->setProperty("useSectionPartMarker", true);
        // The answers come from a timer because the open below returns only when it is over; the
        // timer fires from the event loop that runs meanwhile and presses Return only while a
        // question is visible.
        QObject* alert = run.alert();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &s.window, [&] {
            if (alert->property("visible").toBool())
                run.hands.key(Qt::Key_Return);
        });
        answer.start(150);
        const bool opened = s.openOnEditScreen(writeFile(s.home.path(), QStringLiteral("s06 waltz F.mid"), bytes));
        // Stopped at once, so that no later question gets a Return this journey did not mean to
        // send.
        answer.stop();
        // Returning here leaves the lane null, which the drag journey tests before it does
        // anything.
        if (!opened)
            return run.expect(false, "the waltz did not open on the edit screen");
        lane = run.hands.named(QStringLiteral("sectionLane"));
        run.expect(range(kMainB).second - range(kMainB).first == kBarTicks, "the waltz's Main B is not one bar");
        const std::vector<int> first = tabbedLabels();
        // A kind the style lacks has a range ending at 0, so each comparison adds 1 for a present
        // section; the nine sections composed above, all kept, make 9.
        int present = 0;
        for (int k = 0; k < 20; ++k)
            present += range(k).second > 0;
        // The count has to be checked by itself: the order check below compares the list with its
        // own sorted copy and would not notice a label Tab skipped.
        run.expect(int(first.size()) == present,
                   QStringLiteral("Tab visited %1 labels of %2: %3").arg(first.size()).arg(present).arg(named(first)));
        run.expect(first == timeOrdered(first), QStringLiteral("Tab's labels run %1, not %2").arg(named(first), named(timeOrdered(first))));
        // Another section selected, a fill removed by its label's Delete, and Ctrl+Z.
        if (QQuickItem* l = laneLabel(kMainB); l && selected() != kMainB)
            run.hands.click(l);
        // Taken after the click on Main B, so the comparison after the undo spans the deletion
        // alone.
        const std::string before = document();
        const int steps = s.window.undoStack()->index();
        // Moves the focus to the fill while Main B stays the section that was clicked, so the
        // Delete below shows that the key acts on the focused label.
        for (int i = 0; i < 150 && !(inLane(quick->activeFocusItem()) &&
                                     quick->activeFocusItem()->property("sectionId").toInt() == kFillAA);
             ++i)
            run.hands.key(Qt::Key_Tab);
        run.hands.key(Qt::Key_Delete);
        // An end of 0 means the section is gone, and an index one higher means that a single undo
        // step holds the whole removal.
        run.expect(range(kFillAA).second == 0 && s.window.undoStack()->index() == steps + 1,
                   "Delete on the focused Fill In AA removed nothing");
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(document() == before, "undo did not bring the fill back as it was");
        // An equal document does not show that the lane's focus order came back too, so Tab walks
        // the labels again.
        const std::vector<int> again = tabbedLabels();
        run.expect(again == first, QStringLiteral("after the undo Tab's labels run %1, before %2").arg(named(again), named(first)));
        run.grab(QStringLiteral("journey_lane_tab_order"));
    });

    // Runs four drags on Main B, each from the same one-bar state because the one before was
    // undone. Each drag is checked against the range in the core, the length in the exported style
    // and, after the undo, the snapshot.
    run.journey("lane drag: a one-bar drag of a short section's handle moves its boundary one bar, at the first "
                "zoom and a high one, in the document and the exported style",
                [&] {
                    if (!lane || range(kMainB).second - range(kMainB).first != kBarTicks)
                        return run.expect(false, "no waltz with a one-bar Main B");
                    QQuickItem* zoomIn = run.need(QStringLiteral("zoomIn"));
                    QQuickItem* zoomOut = run.need(QStringLiteral("zoomOut"));
                    QQuickItem* axis = run.need(QStringLiteral("timeAxis"));
                    if (!zoomIn || !zoomOut || !axis)
                        return;
                    // Each case pulls its handle outwards, the left one by -1 and the right one by
                    // +1, so Main B grows from one bar to two in all four and one export check
                    // serves them all.
                    const struct Case {
                        int zoom;
                        bool left;
                        int bars; // + to the right
                        const char* shot;
                    } cases[] = {{0, false, 1, "journey_lane_drag_end_zoom0"},
                                 {0, true, -1, "journey_lane_drag_start_zoom0"},
                                 {2, false, 1, "journey_lane_drag_end_zoom2"},
                                 {2, true, -1, "journey_lane_drag_start_zoom2"}};
                    for (const Case& c : cases) {
                        const QString what = QStringLiteral("zoom %1, %2 handle").arg(c.zoom).arg(c.left ? "left" : "right");
                        // The zoom is read again after each click, and the two loops together
                        // reach the wanted step from either side.
                        while (run.published("positionConveter")->property("zoom").toInt() < c.zoom)
                            run.hands.click(zoomIn);
                        while (run.published("positionConveter")->property("zoom").toInt() > c.zoom)
                            run.hands.click(zoomOut);
                        // The wheel brings Main B's label into the view's middle.
                        for (int i = 0; i < 40; ++i) {
                            // Good enough is a label whose left edge lies past 150 and whose right
                            // edge lies before 900. One at x 1000 wheels by -1, one at x 120 by
                            // +1. The label is found again on each turn, and 40 turns bound the
                            // search for a label too wide to fit.
                            QQuickItem* l = laneLabel(kMainB);
                            const double x = l ? l->mapToItem(lane, QPointF(0, 0)).x() : 0;
                            if (!l || (x > 150 && x + l->width() < 900))
                                break;
                            run.hands.wheel(run.hands.at(axis, {600, 300}), x < 150 ? 1 : -1);
                        }
                        // In a stack the pointer on Main B spreads the hover out:
                        // Main B is then clicked there.
                        QQuickItem* l = laneLabel(kMainB);
                        if (l && selected() != kMainB) {
                            // The pointer has to rest on the label before the hover can be
                            // searched, hence the move and the wait. If no copy of Main B is found
                            // there, the click goes to the lane's own label.
                            QTest::mouseMove(s.window.windowHandle(), run.hands.centre(l));
                            Hands::settle(200);
                            QQuickItem* hover = run.hands.named(QStringLiteral("sectionHover"));
                            QQuickItem* h = hover ? run.hands.find([](QQuickItem* i) { return i->property("sectionId").toInt() == kMainB; }, hover)
                                                  : nullptr;
                            run.hands.click(h ? h : l);
                        }
                        run.expect(selected() == kMainB, what + QStringLiteral(": the clicks selected %1").arg(selected()));
                        Hands::settle(200);
                        // Found again after the selection, since the handle is looked for among
                        // the children the label has now.
                        l = laneLabel(kMainB);
                        QQuickItem* handle = l ? run.hands.find(
                                                     [&](QQuickItem* i) {
                                                         // A handle is a direct child 6 wide, and its x is
                                                         // relative to the label: negative for the one over
                                                         // the left edge, positive for the right one.
                                                         return i->parentItem() == l && i->width() == 6 &&
                                                                (c.left ? i->x() < 0 : i->x() > 0);
                                                     },
                                                     l)
                                               : nullptr;
                        run.expect(handle != nullptr, what + QStringLiteral(": no handle on the selected Main B"));
                        // Goes on to the next case, so one missing handle does not hide the
                        // results of the others.
                        if (!handle)
                            continue;
                        const auto before = range(kMainB);
                        // Taken before the first export, so the comparison at the end of the case
                        // covers both exports as well as the drag and its undo.
                        const std::string doc = document();
                        const int bars0 = exportedBars(s.home.path(), QStringLiteral("Main B"));
                        const int edge = int(c.left ? before.first : before.second);
                        // A bar's width in pixels depends on the zoom, so it is measured at the
                        // edge about to move, after the zoom is set.
                        const int dx = run.timeToX(edge + kBarTicks) - run.timeToX(edge);
                        const QPoint p = run.hands.centre(handle);
                        run.hands.drag(p, p + QPoint(c.bars * dx, 0));
                        run.grab(QLatin1String(c.shot));
                        // Only the dragged edge may differ. With a left edge at 12960 and bars -1
                        // the wanted start is 12960 - 1440 = 11520, and the end stays as it was.
                        const auto want = c.left ? std::pair(uint32_t(edge + c.bars * kBarTicks), before.second)
                                                 : std::pair(before.first, uint32_t(edge + c.bars * kBarTicks));
                        run.expect(range(kMainB) == want,
                                   what + QStringLiteral(": a %1-px drag made Main B %2..%3 (bars %4..%5), not %6..%7")
                                              .arg(c.bars * dx)
                                              .arg(range(kMainB).first).arg(range(kMainB).second)
                                              .arg(range(kMainB).first / kBarTicks + 1).arg(range(kMainB).second / kBarTicks + 1)
                                              .arg(want.first).arg(want.second));
                        const int bars1 = exportedBars(s.home.path(), QStringLiteral("Main B"));
                        run.expect(bars0 == 1 && bars1 == 2,
                                   what + QStringLiteral(": the exported Main B is %1 bars, was %2").arg(bars1).arg(bars0));
                        // Ctrl+Z is sent only if the drag changed the range; after a drag that did
                        // nothing it would take back an earlier step instead.
                        if (range(kMainB) != before)
                            run.hands.key(Qt::Key_Z, Qt::ControlModifier);
                        run.expect(document() == doc, what + QStringLiteral(": undo did not restore Main B"));
                    }
                    // The next topic finds the first zoom and the marker preference off again, as
                    // the cases above leave the zoom at 2.
                    while (run.published("positionConveter")->property("zoom").toInt() > 0)
                        run.hands.click(zoomOut);
                    run.published("appPreference")->setProperty("useSectionPartMarker", false);
                });
}

} // namespace

// Constructed before main starts, which is how the journeys get into the registry; key 47 places
// them after the topic keyed 45.
const Topic kLaneGesture(47, laneGestureJourneys);

} // namespace tess::journey
