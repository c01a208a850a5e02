// Text contrast as the window draws it: each text is grabbed with and
// without its ink, and the ink's strongest pixel is measured against the
// pixel under it (normal text needs 4.5 : 1). The texts: the section labels
// of every group (an Intro made for it), a combo list's highlighted entry,
// the dock's hints, the key popup, and About's OK button.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <functional>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "editing/DetailEditWindow.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white, since the three weights
// add up to 1. Alpha is not looked at, so the pixels must come from opaque images.
double luminance(QRgb c)
{
    // Takes one sRGB channel from 0..255 to linear light, by a straight line near black and a
    // power curve above it: 128 gives s = 0.502 and then about 0.216, not a half.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The arguments may come in either order, as the lighter colour is put on top. The 0.05 keeps the
// divisor above zero: black against white gives 1.05 / 0.05 = 21, two equal colours give 1.
double contrast(QRgb a, QRgb b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The ink's strongest pixel against the pixel under it, over the pixels the
// ink changed inside rect; 0 when it changed none.
double inkContrast(const QImage& with, const QImage& without, const QRect& rect)
{
    // The least ratio contrast can give is 1, so a result of 0 can only mean that no ink was
    // found. The maximum is kept because the soft edges of glyphs blend ink with ground and would
    // read far too low.
    double best = 0;
    // Clipped so that pixel() stays inside the image; with and without must have the same size, as
    // only with is asked. A rect wholly outside gives an empty intersection, whose bottom lies
    // above its top, and the loops do not run.
    const QRect inside = rect.intersected(with.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            // The largest change in a single channel, not the sum of the three: from (40, 40, 40)
            // to (60, 64, 50) moved is 24, which the next test still takes for unchanged.
            const int moved = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
            if (moved > 24)
                best = std::max(best, contrast(a, b));
        }
    return best;
}

// A Qt Quick text measured in the frame that grab gives: grabbed, hidden,
// grabbed again, shown.
double measure(QQuickItem* text, const std::function<QImage()>& grab)
{
    // Both grabs are brought to one opaque 32-bit format, so the same pixel can be compared
    // channel by channel.
    const QImage with = grab().convertToFormat(QImage::Format_RGB32);
    // The item's own opacity is kept because it need not be 1; a dimmed text must come back just
    // as dim.
    const qreal opacity = text->opacity();
    // Opacity rather than visibility: an item at opacity 0 keeps its place in a layout, so its
    // neighbours stay where they are and the two grabs differ by the ink alone.
    text->setOpacity(0);
    // The hidden state has to reach the drawn frame before the second grab. With the ink still
    // there the images would be equal and the result 0.
    Hands::settle(100);
    const QImage without = grab().convertToFormat(QImage::Format_RGB32);
    text->setOpacity(opacity);
    Hands::settle(50);
    // Inside the text's own box and its parent's (a label's name is read on
    // the label).
    QRectF scene = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    if (QQuickItem* parent = text->parentItem())
        scene = scene.intersected(parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height())));
    // The grab is in device pixels and the scene in logical ones. A grab 3200 wide of a window
    // 1600 wide gives 2, so scene x 100 is read at pixel 200. The grab must therefore show the
    // whole window the text is in, from its left edge.
    const double ratio = with.width() / double(text->window()->width());
    // The casts cut fractions off, so the rectangle starts one pixel early and is made three
    // wider. At ratio 1, x 10.6 and width 20.8 give left 9 and width 23, pixels 9 to 31, which
    // hold the text's 10.6 to 31.4.
    const QRect rect(int(scene.x() * ratio) - 1, int(scene.y() * ratio) - 1, int(scene.width() * ratio) + 3,
                     int(scene.height() * ratio) + 3);
    return inkContrast(with, without, rect);
}

// The journeys share one window and run in the order written, so each one, run to its end, puts
// back what it changed: the width, the undo steps, the MIDI input, the open popups. Their bodies
// hold the locals here by reference and must be run before this function returns.
void contrastJourneys(Scene& s)
{
    MainWindow& window = s.window;
    Run& run = s.run;
    ScreenArrangement* screen = s.screen;
    // The QQuickWidget's scene alone, without the native widgets around it, so the picture starts
    // at the scene's origin as measure expects.
    const auto frame = [&] { return window.quickWidget->grabFramebuffer(); };
    // Records one text's figure and fails it under 4.5 : 1.
    const auto check = [&](const QString& what, QQuickItem* text, const std::function<QImage()>& grab) {
        // A missing text is a failure here, not a skip. Callers for which a text may be absent
        // test for it before they call.
        if (!text)
            return run.expect(false, QStringLiteral("no ") + what);
        const double c = measure(text, grab);
        std::printf("     contrast %-40s %5.2f : 1\n", qPrintable(what), c);
        // A text without ink gives 0 and fails both expectations; this one tells a blank text from
        // one that is merely too faint.
        run.expect(c > 0, what + QStringLiteral(" drew nothing"));
        run.expect(c >= 4.5, what + QStringLiteral(" reads at %1 : 1").arg(c, 0, 'f', 2));
    };
    // The journeys take ftMode 1 for the edit screen and end at once on any other, so that they
    // never measure the texts of the wrong screen.
    const auto toEdit = [&] {
        s.toEditScreen();
        Hands::settle(300);
        return screen->ftMode() == 1;
    };

    run.journey("contrast: every section label's name reads at 4.5 : 1 on its drawn gradient, an Intro's too", [&] {
        if (!toEdit())
            return run.expect(false, "not on the edit screen");
        QQuickItem* lane = run.need(QStringLiteral("sectionLane"));
        if (!lane)
            return;
        // The name of every label the lane shows (only: of that kind), in a
        // full band or (withThin) in a stack's thin one too.
        const auto measureLabels = [&](const QString& when, int only, bool withThin = false) {
            // The count goes back to the caller because check reports only on texts it is given: a
            // lane with no labels at all would otherwise pass in silence.
            int measured = 0;
            // Walks the lane depth first. An item is a label when it has both a sectionId and a
            // selected property; the walk does not go on below it as a search for labels, so one
            // label is not taken twice.
            std::function<void(QQuickItem*)> labels = [&](QQuickItem* i) {
                if (i->property("sectionId").isValid() && i->property("selected").isValid() && i->isVisible()) {
                    // Bands under 22 high are the thin ones of a stack. The return leaves out the
                    // whole label, its texts included.
                    if (i->height() < 22 && !withThin)
                        return;
                    const int id = i->property("sectionId").toInt();
                    // A negative only, such as the -1 passed below, lets labels of every kind
                    // through.
                    if (only >= 0 && id != only)
                        return;
                    for (QQuickItem* child : i->childItems())
                        if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty()) {
                            // Each non-empty text directly in the label counts, so a caller that
                            // expects exactly 1 asks for one label carrying one name.
                            ++measured;
                            check(QStringLiteral("label %1 \"%2\"%3").arg(id).arg(child->property("text").toString(), when),
                                  child, frame);
                        }
                    return;
                }
                for (QQuickItem* child : i->childItems())
                    labels(child);
            };
            labels(lane);
            return measured;
        };
        // At the design size and at a smaller window's.
        const int width0 = window.width();
        for (const int width : {1600, 1280}) {
            window.resize(width, window.height());
            // The scale is the width over 1600: 1.0 at the first width, 0.8 at 1280. Labels
            // measured before it arrives would still be drawn at the size of the pass before.
            Hands::waitFor([&] { return std::abs(screen->editScale() - width / 1600.0) < 0.01; }, 2000);
            Hands::settle(300);
            const QString at = QStringLiteral(" at %1").arg(screen->editScale(), 0, 'f', 2);
            run.expect(measureLabels(at, -1) >= 4, "too few labels measured");
            // An Intro, an Ending and a cross fill made over the first bars
            // by the ruler and the panel, stacked there with Main A.
            const int before = window.undoStack()->index();
            QQuickItem* ruler = run.need(QStringLiteral("rulerBand"));
            int bar = 1;
            for (int kind : {8, 12, 17}) {
                // A kind whose range has a second value above 0 is in the song already, so it is
                // not made again and uses up no bar.
                if (!ruler || range(kind).second > 0)
                    continue;
                // Both ends lie 6 to the right of a bar's start, so the drag is one bar long. With
                // all three kinds to make, the drags go from bar 1 to 2, from 2 to 3 and from 3 to
                // 4.
                const int from = run.measureToX(bar) + 6, to = run.measureToX(bar + 1) + 6;
                bar += 1;
                run.hands.drag(run.hands.at(ruler, {double(from), 14}), run.hands.at(ruler, {double(to), 14}));
                // The steps depend on each other: the chip opens the panel, the kind is chosen in
                // it and OK makes the section. Each control is looked up only after the click
                // before it.
                if (QQuickItem* chip = run.need(QStringLiteral("sectionEditChip")))
                    run.hands.click(chip);
                if (QQuickItem* choice = run.need(QStringLiteral("kind%1").arg(kind)))
                    run.hands.click(choice);
                if (QQuickItem* ok = run.need(QStringLiteral("sectionPanelOk")))
                    run.hands.click(ok);
                run.expect(range(kind).second > 0, QStringLiteral("no section %1 made").arg(kind));
            }
            Hands::settle(200);
            // Thin bands are let in here, since a section in a stack may be drawn under 22 high
            // and would otherwise be passed over and counted as 0.
            for (int kind : {8, 12, 17})
                run.expect(measureLabels(QStringLiteral(" in a stack") + at, kind, true) == 1,
                           QStringLiteral("no label of section %1 in the stack").arg(kind));
            if (width == 1600)
                run.grab(QStringLiteral("journey_contrast_stack"));
            // Goes back to the index from before the first drag instead of counting steps, so it
            // does not matter how many were made or which kinds were skipped. Each Ctrl+Z must
            // lower the index for the loop to end.
            while (window.undoStack()->index() > before)
                run.hands.key(Qt::Key_Z, Qt::ControlModifier);
            // The groups the song's analysis leaves out (Intro, Ending, the
            // cross fills), each in turn in the place of a section it may take
            // through that label's menu: Main D's for the first two, Fill D's.
            struct Swap {
                // The entry's text in the label's menu, by which changeKindEntry looks it up.
                const char* name;
                // The section id the label carries after the change, by which measureLabels picks
                // it out.
                int kind;
                // The id of the section that gives up its place and must be there again after the
                // undo.
                int from;
            };
            for (const Swap& swap : {Swap{"Intro I", 8, 3}, Swap{"Ending I", 12, 3}, Swap{"Break", 17, 7}}) {
                const char* name = swap.name;
                QQuickItem* to = run.changeKindEntry(swap.from, QLatin1String(name));
                if (!to)
                    return;
                // Read before the click, as the change must add exactly one step, even where a
                // fill goes along with its main. The single Ctrl+Z below relies on that.
                const int steps = window.undoStack()->index();
                // A main with its fill asks first whether both go: YES.
                Hands::during([&] { run.hands.click(to); },
                              [&] {
                                  // The question need not come. If it has not shown within 1.5
                                  // seconds no key is pressed, so Return cannot land on something
                                  // else.
                                  if (Hands::waitFor([&] { return run.alert()->property("visible").toBool(); }, 1500))
                                      run.hands.key(Qt::Key_Return);
                              });
                run.expect(window.undoStack()->index() == steps + 1,
                           QStringLiteral("section %1 did not become ").arg(swap.from) + QLatin1String(name));
                Hands::settle(200);
                run.expect(measureLabels(QStringLiteral(" in %1's place").arg(swap.from) + at, swap.kind) == 1,
                           QStringLiteral("no label of ") + QLatin1String(name));
                if (QLatin1String(name) == QLatin1String("Intro I"))
                    run.grab(QStringLiteral("journey_contrast_intro_label"));
                run.hands.key(Qt::Key_Z, Qt::ControlModifier);
                run.expect(range(swap.from).second > 0, "undo did not bring the section back");
            }
        }
        // The later journeys get the width the window had before the two passes; the height was
        // never changed.
        window.resize(width0, window.height());
    });

    run.journey("contrast: the dock's hints and the key popup read at 4.5 : 1", [&] {
        if (!toEdit())
            return run.expect(false, "not on the edit screen");
        // The MIDI input hint shows while no input is chosen: none for the
        // measure, then the input back as it was.
        MidiDeviceWindow* devices = window.midiDeviceWindow();
        const int input = devices->midiInListCurrentIndex();
        if (input >= 0) {
            // -1 stands for no input. The two outputs are passed on as they are, so that only the
            // input changes.
            devices->onTapOKButton(-1, devices->midiOutListCurrentIndex(), devices->audioOutListCurrentIndex());
            Hands::waitFor([&] { return run.hands.named(QStringLiteral("dockMidiInHint")) != nullptr; }, 2000);
        }
        // Each hint is measured only if it is there. The MIDI one is required by the expectation
        // after the loop, while the no-audio one may be absent without a failure.
        for (const char* hint : {"dockMidiInHint", "dockNoAudioHint"})
            if (QQuickItem* text = run.hands.named(QString::fromLatin1(hint)))
                check(QString::fromLatin1(hint), text, frame);
        run.expect(run.hands.named(QStringLiteral("dockMidiInHint")) != nullptr, "no MIDI input hint in the dock");
        // With no input chosen at the start nothing was taken away, so there is nothing to bring
        // back.
        if (input >= 0) {
            // The instrument's question, if the input brings it, is declined.
            QObject* dialog =
                MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("deviceConnectionDialog"));
            Hands::during(
                [&] {
                    devices->onTapOKButton(input, devices->midiOutListCurrentIndex(), devices->audioOutListCurrentIndex());
                },
                [&] {
                    // Escape is pressed only once the dialog is seen; without one the wait runs
                    // out and no key is sent. Declining must leave the input chosen, which the
                    // expectation below checks.
                    if (dialog && Hands::waitFor([&] { return dialog->property("visible").toBool(); }, 1500))
                        run.hands.key(Qt::Key_Escape);
                });
            run.expect(devices->midiInListCurrentIndex() == input, "the MIDI input did not come back");
        }
        // The dock's pads: each present one's name on its drawn face.
        for (int kind : {8, 0, 4, 17, 12})
            if (QQuickItem* pad = run.hands.named(QStringLiteral("section_%1").arg(kind)); pad && pad->isEnabled()) {
                // The pad's content may be an item that holds the text, so a text is searched for
                // in it. Finding none hands a null to check, which fails it by the pad's kind.
                QQuickItem* content = pad->property("contentItem").value<QQuickItem*>();
                QQuickItem* name = content ? run.hands.find([](QQuickItem* i) { return i->inherits("QQuickText"); }, content)
                                           : nullptr;
                check(QStringLiteral("dock pad %1").arg(kind), name, frame);
            }
        // The key popup of a selected section.
        if (QQuickItem* l = run.label(kMainA))
            run.hands.click(l);
        QQuickItem* key = run.need(QStringLiteral("keyButton"));
        if (!key)
            return;
        run.hands.click(key);
        // The first major key stands for the popup: once it can be found, the rows of keys are
        // there to be measured.
        run.expect(Hands::waitFor([&] { return run.hands.named(QStringLiteral("majorKeyButton0")) != nullptr; }),
                   "the key popup did not open");
        run.grab(QStringLiteral("journey_contrast_key_popup"));
        // Each row of keys once: its caption and every key's name.
        std::function<void(QQuickItem*)> texts = [&](QQuickItem* i) {
            if (i->inherits("QQuickText") && i->isVisible() && !i->property("text").toString().isEmpty())
                check(QStringLiteral("key popup \"%1\"").arg(i->property("text").toString()), i, frame);
            for (QQuickItem* child : i->childItems())
                texts(child);
        };
        // One key leads to its row through its parent, and the walk from there takes every text of
        // that row. Starting from each key in turn would measure the same row many times.
        for (const char* name : {"majorKeyButton0", "minorKeyButton0"})
            if (QQuickItem* b = run.hands.named(QString::fromLatin1(name)))
                texts(b->parentItem());
        // Closes the popup, which would otherwise lie over the edit screen in the next journey.
        run.hands.key(Qt::Key_Escape);
    });

    run.journey("contrast: a combo list's highlighted entry reads at 4.5 : 1", [&] {
        if (!toEdit())
            return run.expect(false, "not on the edit screen");
        if (QQuickItem* detail = run.need(QStringLiteral("detailButton")))
            run.hands.click(detail);
        QObject* loader = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("detailEditLoader"));
        auto* view = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
        // The texts are read with grabWindow, which needs the window on screen, so the journey
        // waits for that before it measures anything.
        if (!view || !QTest::qWaitForWindowExposed(view))
            return run.expect(false, "no detail edit window");
        Hands::settle(300);
        // The section labels over and under the part table.
        int heads = 0;
        std::function<void(QQuickItem*)> tableLabels = [&](QQuickItem* i) {
            const QString text = i->property("text").toString();
            // A section label is known by its build: two characters, directly in a rectangle 22
            // high. A change to that height or to the names in the window must be made here too.
            // Counting ends at 15, so the expectation below fails when fewer are found.
            if (i->inherits("QQuickText") && i->isVisible() && text.size() == 2 && i->parentItem() &&
                i->parentItem()->inherits("QQuickRectangle") && i->parentItem()->height() == 22 && heads < 15) {
                ++heads;
                // The detail editor is a window of its own, so it is grabbed itself; frame would
                // show the main window, where this text is not drawn.
                check(QStringLiteral("detail edit label \"%1\"").arg(text), i, [&] { return view->grabWindow(); });
            }
            for (QQuickItem* child : i->childItems())
                tableLabels(child);
        };
        tableLabels(view->contentItem());
        run.expect(heads == 15, QStringLiteral("%1 section labels over the table").arg(heads));
        QQuickItem* box = run.hands.named(QStringLiteral("partChoice2"), view->contentItem());
        if (!box)
            return run.expect(false, "no part box");
        const QPoint p = box->mapToScene({box->width() / 2, box->height() / 2}).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, p);
        QObject* popup = box->property("popup").value<QObject*>();
        // A popup reports opened only when its opening transition is over, so the entries have
        // reached their places before one is looked for and pointed at.
        run.expect(popup && Hands::waitFor([&] { return popup->property("opened").toBool(); }), "the list did not open");
        // The pointer over "Bass" highlights it, as a user's does.
        QQuickItem* bass = run.hands.find(
            [&](QQuickItem* i) { return i != box && i->property("contentItem").isValid() && i->property("text").toString() == "Bass"; },
            view->contentItem());
        if (bass) {
            QTest::mouseMove(view, bass->mapToScene({bass->width() / 2, bass->height() / 2}).toPoint());
            Hands::settle(200);
            // Checked before the measure because the ground under the text is the point: without
            // the highlight the figure would be that of an ordinary entry.
            run.expect(bass->property("highlighted").toBool(), "the entry under the pointer is not highlighted");
            check(QStringLiteral("highlighted list entry \"Bass\""), bass->property("contentItem").value<QQuickItem*>(),
                  [&] { return view->grabWindow(); });
            view->grabWindow().save(run.out.filePath(QStringLiteral("journey_contrast_combo_list.png")));
        }
        run.expect(bass != nullptr, "no Bass in the list");
        // Closes the list first, so that the window is cancelled with no popup open in it.
        QTest::keyClick(view, Qt::Key_Escape);
        Hands::settle(200);
        // The slot is looked up by its name at run time, so renaming it would still compile and
        // leave the window open.
        QMetaObject::invokeMethod(run.published("smfMixerModel"), "onTapCancelButton");
        Hands::settle(200);
    });

    run.journey("contrast: About's OK reads at 4.5 : 1 on its accent face", [&] {
        QAction* about = nullptr;
        // Found by object name rather than by its menu text, which may differ with the language.
        for (QAction* a : window.findChildren<QAction*>())
            if (a->objectName() == QLatin1String("actionAbout"))
                about = a;
        if (!about)
            return run.expect(false, "no About action");
        // Stays -1 when no box or no OK button turns up, which sets that failure apart from 0, a
        // button whose text drew nothing.
        double c = -1;
        // The box is modal, so it is measured and closed by the second function while the trigger
        // is still under way.
        Hands::during([&] { about->trigger(); },
                      [&] {
                          Hands::waitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); });
                          // Asked for again because the wait tells only whether a box came; if
                          // none did, this is null and so is the button.
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          QAbstractButton* ok = box ? box->button(QMessageBox::Ok) : nullptr;
                          if (ok) {
                              const QImage with = ok->grab().toImage().convertToFormat(QImage::Format_RGB32);
                              const QString text = ok->text();
                              // A widget has no opacity to turn down as a Qt Quick item has, so
                              // the text itself is emptied: the face is still drawn and only the
                              // ink goes.
                              ok->setText(QString());
                              const QImage without = ok->grab().toImage().convertToFormat(QImage::Format_RGB32);
                              ok->setText(text);
                              // The button is grabbed by itself, so its whole image is compared
                              // and no scene mapping or pixel ratio is needed.
                              c = inkContrast(with, without, with.rect());
                              box->grab().save(run.out.filePath(QStringLiteral("journey_contrast_about.png")));
                          }
                          // Sent for any box, even one without an OK button, since a box left open
                          // would hold up everything after it.
                          if (box)
                              QTest::keyClick(box, Qt::Key_Return);
                      });
        std::printf("     contrast %-40s %5.2f : 1\n", "About OK", c);
        run.expect(c >= 4.5, QStringLiteral("About's OK reads at %1 : 1").arg(c, 0, 'f', 2));
    });
}

// Nothing in this file calls contrastJourneys; this static object hands it over when the program
// starts.
const Topic kContrast(58, contrastJourneys);

} // namespace
} // namespace tess::journey
