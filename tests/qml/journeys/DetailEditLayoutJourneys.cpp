// Detail Edit on the real-like song, read as a user reads it: every channel
// row's label, its "MelodyPart" and its part box read whole, inside their
// own row, clear of the next row and of the part table; a part picked by
// mouse ("Phr2", the longest kind of name) shows in full, and so does every
// name in the box's list.
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "editing/DetailEditWindow.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// A click on an item of a window of its own, at its centre.
void clickIn(QQuickWindow* window, QQuickItem* item)
{
    // Scene coordinates are the window's own, so the point is right only if window is the one that
    // holds item.
    const QPoint p = item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
    // Moved there first, so that the item is hovered before it is pressed, as under a real
    // pointer.
    QTest::mouseMove(window, p);
    QTest::mousePress(window, Qt::LeftButton, {}, p);
    // The release comes 30 ms after the press, not in the same instant.
    QTest::mouseRelease(window, Qt::LeftButton, {}, p, 30);
    Hands::settle();
}

// Items under different parents have different coordinates of their own; rectangles can be
// compared with each other only once they are all in the scene's.
QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A text item (a label, a box's field, a list entry's label) reads whole
// when it has the width its text needs and is not elided.
bool readsWhole(QQuickItem* text)
{
    // Half a pixel is allowed for rounding: 100.4 needed in 100 reads whole, 101 does not. An item
    // without a truncated property gives false there and is judged by its width alone.
    return text->implicitWidth() <= text->width() + 0.5 && !text->property("truncated").toBool();
}

QString widths(QQuickItem* text)
{
    return QStringLiteral("\"%1\" needs %2 of %3")
        .arg(text->property("text").toString())
        .arg(text->implicitWidth())
        .arg(text->width());
}

// A box's own field reads whole when its text, drawn from the field's left
// padding, ends inside the field and before the box's drop-down mark.
QString boxClips(QQuickItem* box)
{
    auto* field = box->property("contentItem").value<QQuickItem*>();
    if (!field)
        return QStringLiteral("no field");
    // The end is worked out in the field's coordinates and then mapped, so a scale on an ancestor
    // counts. With padding 10 and text 40 wide the end is 50; in a field at scene x 100, drawn at
    // 0.8, that is 140.
    const double left = field->property("leftPadding").toDouble();
    const double ends = field->mapToScene({left + field->property("contentWidth").toDouble(), 0}).x();
    double room = field->mapToScene({field->width(), 0}).x();
    // The mark may lie over the right end of the field, so the room ends at whichever comes first.
    // A hidden mark takes none.
    if (auto* mark = box->property("indicator").value<QQuickItem*>(); mark && mark->isVisible())
        room = std::min(room, mark->mapToScene({0, 0}).x());
    // An empty string means the text fits; anything else is the reason, ready for the failure
    // message.
    if (ends <= room + 0.5)
        return {};
    return QStringLiteral("\"%1\" ends at %2, its room at %3").arg(field->property("text").toString()).arg(ends).arg(room);
}

// The part box's list entry that shows name.
QQuickItem* entryOf(Run& run, QQuickItem* under, QQuickItem* box, const QString& name)
{
    return run.hands.find(
        [&](QQuickItem* i) {
            // The box shows a name itself once one is chosen, so it is ruled out. Asking for a
            // contentItem finds the entry and not the plain text inside it, which carries the same
            // words.
            return i != box && i->property("contentItem").isValid() && i->property("text").toString() == name;
        },
        under);
}

// One journey in a fixed order: the part is picked first, so the rows are then measured with
// "Phr2" standing in channel 2's box. Cancel closes the window at the end.
void detailEditLayoutJourneys(Scene& s)
{
    MainWindow& window = s.window;
    Run& run = s.run;

    run.journey("detail edit layout: every row, part name and MelodyPart reads whole, inside its own row", [&] {
        s.toEditScreen();
        Hands::settle(300);
        if (QQuickItem* detail = run.need(QStringLiteral("detailButton")))
            run.hands.click(detail);
        DetailEdit::DetailEditWindow* controller = window.detailEditWindow();
        QObject* loader = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("detailEditLoader"));
        auto* view = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
        // All three are needed: the controller may say it is open while the loader has no window
        // yet, and the rest works on that window.
        if (!controller || !controller->isOpen() || !view)
            return run.expect(false, "the detail edit window did not open");
        run.expect(QTest::qWaitForWindowExposed(view), "the detail edit window was never shown");
        Hands::settle(300);
        QQuickItem* content = view->contentItem();
        // Keeps the lookups inside the detail edit window, so that an item of the same name in the
        // main window is not taken.
        const auto named = [&](const QString& name) { return run.hands.named(name, content); };
        QQuickItem* table = named(QStringLiteral("detailEditPartTable"));
        if (!table)
            return run.expect(false, "no part table");
        // The line no row and no head may cross. It is read once, as the table is expected to stay
        // where it is.
        const double tableLeft = sceneRect(table).left();

        // Phrase 2 for channel 2, chosen in its box by mouse.
        QQuickItem* box = named(QStringLiteral("partChoice1"));
        if (!box)
            return run.expect(false, "no part box on channel 2");
        clickIn(view, box);
        QObject* popup = box->property("popup").value<QObject*>();
        run.expect(popup && Hands::waitFor([&] { return popup->property("opened").toBool(); }), "the part box did not open");
        int listed = 0;
        // A name that is missing is reported and the loop goes on, so one run tells of each. Those
        // found are counted in listed, which must come to 9 at the end.
        for (const QString& name : {QStringLiteral("Rhy1"), QStringLiteral("Rhy2"), QStringLiteral("Bass"),
                                    QStringLiteral("Chd1"), QStringLiteral("Chd2"), QStringLiteral("Pad"),
                                    QStringLiteral("Phr1"), QStringLiteral("Phr2"), QStringLiteral("-")}) {
            QQuickItem* entry = entryOf(run, content, box, name);
            run.expect(entry != nullptr, QStringLiteral("no entry ") + name + QStringLiteral(" in the part box's list"));
            if (!entry)
                continue;
            ++listed;
            QQuickItem* text = entry->property("contentItem").value<QQuickItem*>();
            // An entry without a content item fails too, and is then named by the text that was
            // searched for.
            run.expect(text && readsWhole(text), QStringLiteral("the list's entry ") + (text ? widths(text) : name));
        }
        view->grabWindow().save(run.out.filePath(QStringLiteral("journey_detail_edit_part_list.png")));
        if (QQuickItem* phr2 = entryOf(run, content, box, QStringLiteral("Phr2")))
            clickIn(view, phr2);
        run.expect(Hands::waitFor([&] { return !popup->property("visible").toBool(); }), "the list stayed open");
        // displayText is what the box shows to the user, so this checks that the click on the
        // entry got through to the box.
        run.expect(box->property("displayText").toString() == QLatin1String("Phr2"),
                   "channel 2's box shows " + box->property("displayText").toString());
        // The right text can still be cut off when it is drawn, so the field is measured as well.
        const QString clipped = boxClips(box);
        run.expect(clipped.isEmpty(), QStringLiteral("channel 2's box: ") + clipped);

        // Every row: its label whole and inside the row, the row clear of
        // the table; each MelodyPart whole, inside the row it falls in and
        // clear of that row's label.
        std::vector<std::pair<QRectF, QQuickItem*>> rows; // a row and its label
        // Objects are numbered from 0 and labels from 1: ch 1 is partChoice1 in the row labelled
        // "Ch.2".
        for (int ch = 0; ch < 16; ++ch) {
            QQuickItem* part = named(QStringLiteral("partChoice%1").arg(ch));
            // The row is taken to be the part box's direct parent. An item put between the two
            // would become the row here and be measured in its stead.
            QQuickItem* row = part ? part->parentItem() : nullptr;
            const QString chName = QStringLiteral("Ch.%1").arg(ch + 1);
            // Searched for within the row only, so a label that has moved to another row counts as
            // missing.
            QQuickItem* label =
                row ? run.hands.find([&](QQuickItem* i) { return i->property("text").toString() == chName; }, row)
                    : nullptr;
            if (!label) {
                run.expect(false, QStringLiteral("no row or label for channel %1").arg(ch + 1));
                continue;
            }
            const QRectF rowRect = sceneRect(row);
            // Kept for the MelodyPart pass below, which finds a text's row by where it lies and
            // needs the rectangles of the rows for that.
            rows.emplace_back(rowRect, label);
            run.expect(readsWhole(label), chName + QStringLiteral(": ") + widths(label));
            // Unlike the width checks this has no half pixel to spare: the label may touch the
            // row's edge but not cross it.
            run.expect(rowRect.contains(sceneRect(label)), chName + QStringLiteral(": the label leaves its row"));
            run.expect(rowRect.contains(sceneRect(part)), chName + QStringLiteral(": the part box leaves its row"));
            run.expect(rowRect.right() <= tableLeft + 0.5, chName + QStringLiteral(": the row ends at %1, over the table at %2")
                                                               .arg(rowRect.right())
                                                               .arg(tableLeft));
        }
        int melodies = 0;
        std::function<void(QQuickItem*)> melodyTexts = [&](QQuickItem* i) {
            for (QQuickItem* child : i->childItems())
                melodyTexts(child);
            // A text at opacity 0 still counts as visible to Qt, so opacity is asked about
            // separately. The children have been walked by then, so returning here leaves none of
            // them out.
            if (!i->isVisible() || i->opacity() == 0 || i->property("text").toString() != QLatin1String("MelodyPart"))
                return;
            for (QQuickItem* p = i->parentItem(); p; p = p->parentItem())
                if (!p->isVisible())
                    return;
            ++melodies;
            const QRectF text = sceneRect(i);
            // Matched by height alone, since x is taken from the row's own centre. A text centred
            // at y 112 belongs to the row from 100 to 130, wherever it lies across and whoever its
            // parent is.
            for (const auto& [rowRect, label] : rows)
                if (rowRect.contains(QPointF(rowRect.center().x(), text.center().y()))) {
                    const QString where = label->property("text").toString() + QStringLiteral(": MelodyPart ");
                    run.expect(readsWhole(i), where + widths(i));
                    run.expect(rowRect.top() <= text.top() + 0.5 && text.bottom() <= rowRect.bottom() + 0.5,
                               where + QStringLiteral("at %1..%2 leaves its row %3..%4")
                                           .arg(text.top())
                                           .arg(text.bottom())
                                           .arg(rowRect.top())
                                           .arg(rowRect.bottom()));
                    // Both are in the same row, so their heights may well overlap; what keeps them
                    // apart is lying side by side.
                    run.expect(!text.intersects(sceneRect(label)), where + QStringLiteral("lies over the label"));
                }
        };
        melodyTexts(content);
        // With no such text the checks above would never run and would pass unnoticed.
        run.expect(melodies > 0, "no channel shows MelodyPart: the song has a melody");
        QQuickItem* heads = named(QStringLiteral("detailEditHeads"));
        // Without the heads item the list is empty and the loop does nothing; the Part head is
        // then null too, and its expectation fails.
        for (QQuickItem* head : heads ? heads->childItems() : QList<QQuickItem*>()) {
            const QString text = head->property("text").toString();
            if (!head->isVisible() || text.isEmpty())
                continue;
            run.expect(readsWhole(head), QStringLiteral("the head ") + widths(head));
            // The end is taken from the width the text needs, not from the head's own, so a head
            // set too narrow is still caught when its words would reach the table.
            run.expect(head->mapToScene({head->implicitWidth(), 0}).x() <= tableLeft + 0.5,
                       QStringLiteral("the head ") + text + QStringLiteral(" runs under the table"));
        }
        QQuickItem* partHead = heads ? run.hands.find([](QQuickItem* i) { return i->property("text").toString() == "Part"; }, heads)
                                     : nullptr;
        // Channel 2's box stands for the whole column. Left edge and width must both agree to
        // within a pixel, as a head of another width could still start at the same place.
        run.expect(partHead && std::abs(sceneRect(partHead).left() - sceneRect(box).left()) < 1 &&
                       std::abs(sceneRect(partHead).width() - sceneRect(box).width()) < 1,
                   "the Part head is not over the part boxes");
        view->grabWindow().save(run.out.filePath(QStringLiteral("journey_detail_edit_layout.png")));
        run.expect(listed == 9, QStringLiteral("%1 names in the part box's list").arg(listed));
        QMetaObject::invokeMethod(run.published("smfMixerModel"), "onTapCancelButton");
        // The window is given time to close before the controller is asked whether it is still
        // open.
        Hands::settle(200);
        run.expect(!controller->isOpen(), "Cancel left the window open");
    });
}

// The journey is reached only through this static object, which pairs it with a number different
// from the contrast topic's.
const Topic kDetailEditLayout(57, detailEditLayoutJourneys);

} // namespace
} // namespace tess::journey
