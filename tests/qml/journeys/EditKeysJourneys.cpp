// The edit page by keys: Tab runs top bar → section labels → part chips →
// dock, the focused label and chip show the 2-px ring in the frame's pixels,
// and Delete removes a section through the label menu's question and undo
// step, whether a Tab-focused label or a clicked one holds the selection.
// Leaves the edit screen with the document as it found it.
#include <QImage>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUndoStack>

#include <cstdlib>
#include <functional>
#include <string>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "engine/VelbrookCore.h"

namespace tess::journey {
namespace {

// The order of the values shows in the output: a failed Tab order is printed as numbers, where "1
// 2 3 4" is top bar, label, chip, dock.
enum class Stop { None, TopBar, Label, Chip, Dock, Other };

// Climbs the chain of visual parents, starting with the item itself, so an item that bears the
// name counts as under it. A null item gives false.
bool under(QQuickItem* item, const char* name)
{
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (i->objectName() == QLatin1String(name))
            return true;
    return false;
}

// Sorts a focused item by object name, by property and by the container it sits in. The first
// match wins: a chip is known by its name alone, wherever it sits, while a label needs both a
// sectionId and the lane around it. What fits nowhere is Other, and no focus at all is None.
Stop stopOf(QQuickItem* item)
{
    if (!item)
        return Stop::None;
    if (item->objectName().startsWith(QLatin1String("partChip")))
        return Stop::Chip;
    if (item->property("sectionId").isValid() && under(item, "sectionLane"))
        return Stop::Label;
    if (under(item, "sectionDock"))
        return Stop::Dock;
    const QString name = item->objectName();
    if (name == QLatin1String("meterButton") || name == QLatin1String("easySwitch") ||
        name == QLatin1String("detailButton"))
        return Stop::TopBar;
    return Stop::Other;
}

// Returns the whole snapshot as text, so one string comparison covers everything the snapshot
// holds. The journeys take it before an edit and again after the undo.
std::string document()
{
    std::string text;
    (void)core().saveSnapshotText(text);
    return text;
}

// The share of the ring's path (the 2 px from 1 to 3 px outside the item:
// its top and bottom clear of the corners, the middle of its right side)
// drawn in the focus colour #ff962e.
double ringShare(const QImage& frame, QQuickItem* item)
{
    // Points outside the frame count in neither number, so an item cut off by the window's edge is
    // judged by the part that can be seen.
    int hits = 0, all = 0;
    const double w = item->width(), h = item->height();
    const auto probe = [&](double x, double y) {
        // The scene position is used as a pixel position directly, which takes one scene unit for
        // one pixel of the grabbed frame.
        const QPoint p = item->mapToScene({x, y}).toPoint();
        if (!frame.rect().contains(p))
            return;
        const QRgb c = frame.pixel(p);
        ++all;
        // Each colour channel may be off by 24, which leaves room for blended edges: red from 231
        // up, green 126 to 174, blue 22 to 70.
        hits += std::abs(qRed(c) - 0xff) <= 24 && std::abs(qGreen(c) - 0x96) <= 24 && std::abs(qBlue(c) - 0x2e) <= 24;
    };
    // The probes run from a fifth to four fifths of the width, above and below, and one more
    // follows at the right. With all of them inside the frame, two misses still pass the 0.9 that
    // the journeys ask for, and three do not.
    for (double f = 0.2; f <= 0.8; f += 0.05) {
        probe(f * w, -2);
        probe(f * w, h + 2);
    }
    probe(w + 2, h / 2);
    // With no point inside the frame the share is 0, which reads as no ring and avoids a division
    // by zero.
    return all ? double(hits) / all : 0.0;
}

// Builds the helpers first, then runs five journeys on the same window. Each starts with the focus
// and selection the one before left, which is why they look for their section or chip anew and
// undo what they delete.
void editKeysJourneys(Scene& s)
{
    Run& run = s.run;
    QQuickWindow* quick = s.window.quickWidget->quickWindow();
    const auto focused = [&] { return quick->activeFocusItem(); };
    QObject* sections = run.published("sectionViewModel");
    // Read from the view model at each call, because clicks and Enter change the selection during
    // a journey.
    const auto selected = [&] { return sections->property("selectedSectionId").toInt(); };
    // Tab until match holds for the focused item; the stops passed on the way.
    const auto tabTo = [&](const std::function<bool(QQuickItem*)>& match, QList<Stop>* passed = nullptr) {
        // Tab is pressed before the first look, so an item that already has the focus matches only
        // after a full round. After 120 presses the search gives up with a null pointer, which the
        // callers turn into a failure.
        for (int i = 0; i < 120; ++i) {
            run.hands.key(Qt::Key_Tab);
            QQuickItem* f = focused();
            // A run of stops of one kind is noted once: three labels and then two chips add Label,
            // Chip.
            if (passed && (passed->isEmpty() || passed->last() != stopOf(f)))
                *passed << stopOf(f);
            if (match(f))
                return f;
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    // Gives back a test for one section's label. It serves tabTo as the match, and it is also
    // called directly on the focused item to check that the keys are still there.
    const auto labelOf = [](int kind) {
        return [kind](QQuickItem* f) { return stopOf(f) == Stop::Label && f->property("sectionId").toInt() == kind; };
    };
    // A Main with its fill that is not selected: a click selects it (on the
    // selected label a click opens the menu).
    const auto unselectedMainWithFill = [&] {
        // A Main's fill has the Main's kind plus 4. A range that ends at 0 means the section is
        // not in the style, as range() returns {0, 0} for it.
        for (int kind = kMainA; kind < 4; ++kind)
            if (kind != selected() && range(kind + 4).second > 0)
                return kind;
        return -1;
    };
    // Delete as the key road does it: the question when the Main has its
    // fill (YES by Return), then the section gone, and Ctrl+Z for it back.
    const auto deleteAndUndo = [&](int kind, const QString& road) {
        // Taken before the key, for the comparison after the undo at the end.
        const std::string before = document();
        const bool withFill = range(kind + 4).second > 0;
        // The index is compared, not the count. A step undone earlier stays in the count until the
        // next push drops it, so the count could stay the same after a new step, while the index
        // goes up by one.
        const int steps = s.window.undoStack()->index();
        QObject* alert = run.alert();
        bool asked = false, looked = false;
        Hands::during([&] { run.hands.key(Qt::Key_Delete); },
                      [&] {
                          // For a Main without a fill this wait runs its full 1500 ms, and asked
                          // stays false.
                          asked = Hands::waitFor([&] { return alert->property("visible").toBool(); }, 1500);
                          if (asked)
                              run.hands.key(Qt::Key_Return);
                          // Set after the wait and its answer, so the code below knows that asked
                          // has its final value.
                          looked = true;
                      });
        // Without a question the key returns before the look is over.
        Hands::waitFor([&] { return looked; });
        // Checked both ways: a question is needed when there is a fill, and none may come when
        // there is not.
        run.expect(asked == withFill, road + (withFill ? QStringLiteral(": Delete asked nothing about the fill")
                                                       : QStringLiteral(": a question for a Main without a fill")));
        run.expect(range(kind).second == 0, road + QStringLiteral(": section %1 still there after Delete").arg(kind));
        run.expect(!withFill || range(kind + 4).second == 0, road + QStringLiteral(": its fill stayed"));
        run.expect(s.window.undoStack()->index() == steps + 1, road + QStringLiteral(": Delete made no undo step"));
        // The undo belongs to the helper, so its callers go on with the document they started
        // from.
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(document() == before, road + QStringLiteral(": undo did not bring the document back as it was"));
    };

    run.journey("keys: Tab runs top bar, labels, chips, dock; the focused label and chip show the ring", [&] {
        // From the top bar's last button on.
        if (!tabTo([](QQuickItem* f) { return stopOf(f) == Stop::TopBar; }))
            return run.expect(false, "Tab never reached the top bar");
        // Starts with the top bar because the search just before was given no list to write to.
        QList<Stop> passed{Stop::TopBar};
        // Tab on to the next stop of a kind, whose ring must go round it.
        const auto ringedAt = [&](Stop stop, const char* kind, const char* name, const char* shot) {
            // All searches write to the same list, so it ends up holding the whole way from the
            // top bar to the dock and not only the last stretch.
            QQuickItem* item = tabTo([stop](QQuickItem* f) { return stopOf(f) == stop; }, &passed);
            run.expect(item != nullptr, QStringLiteral("Tab never reached a %1").arg(QLatin1String(kind)));
            if (!item)
                return;
            run.grab(QLatin1String(shot));
            const double share = ringShare(s.window.quickWidget->grabFramebuffer(), item);
            // The grab above waits before it takes its picture, so this second look at the frame
            // comes after the focus has settled.
            run.expect(share > 0.9, QStringLiteral("the %1's ring covers %2 of its path").arg(QLatin1String(name)).arg(share));
        };
        ringedAt(Stop::Label, "section label", "label", "journey_focus_ring_label");
        ringedAt(Stop::Chip, "part chip", "chip", "journey_focus_ring_chip");
        (void)tabTo([](QQuickItem* f) { return stopOf(f) == Stop::Dock; }, &passed);
        // Taking out the unsorted stops can bring two of one kind together, so the list is
        // collapsed a second time below. For example, TopBar, Other, TopBar, Label becomes TopBar,
        // TopBar, Label and then TopBar, Label. A None is kept and makes the comparison fail.
        passed.removeAll(Stop::Other);
        QList<Stop> order;
        for (Stop st : passed)
            if (order.isEmpty() || order.last() != st)
                order << st;
        run.expect(order == QList<Stop>({Stop::TopBar, Stop::Label, Stop::Chip, Stop::Dock}),
                   QStringLiteral("Tab's order is %1").arg([&] {
                       QStringList names;
                       for (Stop st : order)
                           names << QString::number(int(st));
                       return names.join(QLatin1Char(' '));
                   }()));
    });

    run.journey("keys: every control Tab reaches shows the ring", [&] {
        // The items already visited, by pointer. Meeting one again means that Tab has closed its
        // round.
        QList<QQuickItem*> seen;
        QStringList bare;
        // The limit of 200 only ends a round that never closes; otherwise the loop stops at the
        // first repeated item or when nothing has the focus.
        for (int i = 0; i < 200; ++i) {
            run.hands.key(Qt::Key_Tab);
            QQuickItem* f = focused();
            if (!f || seen.contains(f))
                break;
            seen << f;
            const double share = ringShare(s.window.quickWidget->grabFramebuffer(), f);
            // The accent button, whose own focus frame its face hid.
            if (f->property("text").toString() == QStringLiteral("Save Style…"))
                run.grab(QStringLiteral("journey_focus_ring_save_style"));
            if (share <= 0.9) {
                // Labels are told apart by their sectionId in the message when they have no text
                // property to show.
                const QString text = f->property("text").toString();
                bare << QStringLiteral("%1 %2 \"%3\" (%4)")
                            .arg(QString::fromLatin1(f->metaObject()->className()), f->objectName(),
                                 text.isEmpty() ? f->property("sectionId").toString() : text)
                            .arg(share, 0, 'f', 2);
                // Only the first stop without a ring gets a picture, as a later one would
                // overwrite it under the same name.
                if (bare.size() == 1)
                    run.grab(QStringLiteral("journey_focus_without_ring"));
            }
        }
        // Without this a Tab round that broke off early would pass with hardly a control checked.
        run.expect(seen.size() > 30, QStringLiteral("Tab went round %1 stops").arg(seen.size()));
        run.expect(bare.isEmpty(), QStringLiteral("%1 of %2 stops show no ring: %3").arg(bare.size()).arg(seen.size()).arg(bare.join(QStringLiteral(", "))));
    });

    run.journey("keys: Enter selects the focused label and keeps the keys; Delete removes it with its question; "
                "undo brings it back",
                [&] {
                    // The Main must not be selected yet: the first Enter has to select it, and
                    // only the Enter after that opens the menu.
                    const int kind = unselectedMainWithFill();
                    if (kind < 0)
                        return run.expect(false, "no Main with a fill to remove");
                    if (!tabTo(labelOf(kind)))
                        return run.expect(false, "Tab never reached the Main's label");
                    run.hands.key(Qt::Key_Return);
                    run.expect(selected() == kind, QStringLiteral("Enter selected %1, not %2").arg(selected()).arg(kind));
                    // The focus must still be on the label here, because the menu keys and the
                    // Delete below go to whatever has it.
                    run.expect(labelOf(kind)(focused()),
                               QStringLiteral("the keys went to %1 after Enter")
                                   .arg(focused() ? QString::fromLatin1(focused()->metaObject()->className()) + ' ' +
                                                        focused()->objectName() + ' ' +
                                                        focused()->property("sectionId").toString()
                                                  : QStringLiteral("nothing")));
                    // On the selected label Enter opens the menu as a click does; so does F2.
                    QObject* menu = run.hands.named(QStringLiteral("sectionLane"))->property("labelMenu").value<QObject*>();
                    // Each key starts from the closed menu and the focused label, so both are
                    // checked again after Escape before the next key is tried.
                    for (int key : {Qt::Key_Return, Qt::Key_F2}) {
                        run.hands.key(key);
                        run.expect(menu->property("opened").toBool() && menu->property("sectionId").toInt() == kind,
                                   QStringLiteral("%1 opened no menu for the label").arg(QKeySequence(key).toString()));
                        run.hands.key(Qt::Key_Escape);
                        // Waits on visible and not on opened, since a popup stays visible until
                        // its closing transition is through.
                        run.expect(Hands::waitFor([&] { return !menu->property("visible").toBool(); }), "the menu stayed");
                        run.expect(labelOf(kind)(focused()), "the keys did not come back to the label from its menu");
                    }
                    deleteAndUndo(kind, QStringLiteral("focused label"));
                });

    run.journey("keys: Delete after a click on a label removes that selected section, from the lane and from "
                "the dock",
                [&] {
                    // The two roads differ only in where the focus is before the click: left as it
                    // was, or put on a dock pad by Tab. Delete must hit the clicked section both
                    // times.
                    const struct {
                        bool fromDock;
                        const char* road;
                    } roads[] = {{false, "clicked in the lane"}, {true, "clicked with a dock pad focused"}};
                    for (const auto& road : roads) {
                        if (road.fromDock && !tabTo([](QQuickItem* f) { return stopOf(f) == Stop::Dock; }))
                            return run.expect(false, "Tab never reached the dock");
                        // Chosen anew for each road, because the click of the round before moved
                        // the selection and a click on a selected label would open its menu.
                        const int kind = unselectedMainWithFill();
                        QQuickItem* l = kind < 0 ? nullptr : run.label(kind);
                        if (!l)
                            return run.expect(false, "no Main with a fill to click");
                        // The section the keys last held stays.
                        const int other = run.hands.named(QStringLiteral("sectionLane"))->property("keySection").toInt();
                        const auto kept = range(other);
                        run.hands.click(l);
                        run.expect(selected() == kind, QStringLiteral("the click selected %1").arg(selected()));
                        deleteAndUndo(kind, QString::fromLatin1(road.road));
                        // If the lane's keySection is the clicked section itself, there is no
                        // second section to watch and the check passes.
                        run.expect(other == kind || range(other) == kept, QStringLiteral("section %1 changed").arg(other));
                    }
                });

    run.journey("keys: a focused chip takes M and S for its channel, Enter for the panel, Delete for its part", [&] {
        // Kept for the whole journey, so the panel, the part and the range are all checked against
        // the same section.
        const int sel = selected();
        int ch = -1;
        // Takes the first channel that has a part and a nonzero entry in the valid track list.
        // Part 16 stands for no part, as the check after Delete shows. If partOf has no entry it
        // returns -1, which is not 16, but a missing entry in the track list reads as 0 and rules
        // the channel out.
        for (int c = 0; c < 16 && ch < 0; ++c)
            if (partOf(run, sel, c) != 16 &&
                run.published("sectionLabelViewModel")->property("sectionValidTrackList").toList().value(sel).toList().value(c).toInt())
                ch = c;
        if (ch < 0)
            return run.expect(false, "no channel with a part in the selected section");
        const QString name = QStringLiteral("partChip%1").arg(ch);
        if (!tabTo([&](QQuickItem* f) { return f->objectName() == name; }))
            return run.expect(false, "Tab never reached " + name);
        QObject* player = run.published("playerController");
        // The channel's entry reads 1 after M, 2 after S and 0 with both off.
        const auto state = [&] { return player->property("smfSoloMuteList").toList().value(ch).toInt(); };
        const struct {
            int key;
            int after;
        } presses[] = {{Qt::Key_M, 1}, {Qt::Key_M, 0}, {Qt::Key_S, 2}, {Qt::Key_S, 0}};
        // Each key is pressed twice, on and off, so S starts from a clear channel and the journey
        // leaves the channel at 0.
        for (const auto& p : presses) {
            run.hands.key(p.key);
            run.expect(state() == p.after, QStringLiteral("after %1 the channel shows %2, not %3")
                                               .arg(QKeySequence(p.key).toString()).arg(state()).arg(p.after));
        }
        QObject* panel = run.published("partPanelViewModel");
        run.hands.key(Qt::Key_Return);
        run.expect(panel->property("visible").toBool() && panel->property("sectionID").toInt() == sel,
                   "Enter opened no panel for the chip");
        run.hands.key(Qt::Key_Escape);
        run.expect(!panel->property("visible").toBool(), "Escape left the panel open");
        // The keys are back on the chip, its ring shown: Delete is the chip's.
        QQuickItem* chip = focused();
        run.expect(chip && chip->objectName() == name,
                   QStringLiteral("after Escape the keys are on %1").arg(chip ? chip->objectName() : QStringLiteral("nothing")));
        // The ring is only measured when the chip has the focus; any other item would add a
        // second, misleading failure.
        if (chip && chip->objectName() == name) {
            run.grab(QStringLiteral("journey_chip_after_panel"));
            const double share = ringShare(s.window.quickWidget->grabFramebuffer(), chip);
            run.expect(share > 0.9, QStringLiteral("after Escape the chip's ring covers %1 of its path").arg(share));
        }
        const std::string before = document();
        // The section's range is kept apart from the part: Delete on a chip must empty the
        // channel's part and leave the section where it is, although that section is the selected
        // one.
        const auto kept = range(sel);
        run.hands.key(Qt::Key_Delete);
        run.expect(partOf(run, sel, ch) == 16, QStringLiteral("Delete left part %1").arg(partOf(run, sel, ch)));
        run.expect(range(sel) == kept, "Delete on a chip removed or moved the section");
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(document() == before, "undo did not bring the part back");
    });
}

} // namespace

// Key 45 places these journeys before the topics with keys 90 and 95, which open other songs.
const Topic kEditKeys(45, editKeysJourneys);

} // namespace tess::journey
