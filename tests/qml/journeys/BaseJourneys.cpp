// The journeys the edit screen first had: a new section from the ruler, the
// label menu and its edges, the beat editor, the wheel, the part panel,
// Detail Edit, the devices sheet, questions on a drop, the chord box and the
// chord palette. They run in this order: the devices journey chooses the
// output the palette journey plays on.
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <cmath>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/MidiDeviceWindow.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "editing/DetailEditWindow.h"
#include "engine/ModelModeList.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

// Runs its journeys one after another on a single window and song, so what one leaves behind is
// the next one's starting point. The editing journeys therefore end with Ctrl+Z and compare the
// result with a value read at their start. The journey bodies capture these locals by reference,
// so they have to run before this function returns.
void baseJourneys(Scene& scene)
{
    Run& run = scene.run;
    MainWindow& window = scene.window;
    ScreenArrangement* screen = scene.screen;
    AreaSelectorViewModel* area = scene.area;
    DeviceFactory* factory = scene.factory;
    const QTemporaryDir& home = scene.home;
    const QString& song = scene.song;

    run.journey("ruler drag: the chip and the panel make a new section; undo removes it", [&] {
        // A kind the song's analysis did not make.
        const int fresh = kindNotInStyle({3, 9, 13, 2});
        run.expect(fresh >= 0, "the song has every kind the journey could add");
        // The bounds come back from the drag itself, so the later checks compare the new section
        // with the real selection and not with bar numbers worked out here. A start above 0 and an
        // end beyond it rule out an empty selection.
        const std::pair<int, int> selection = scene.dragOnRuler(1, 3);
        const int b = selection.first, e = selection.second;
        run.expect(b > 0 && e > b, QStringLiteral("selection %1..%2").arg(b).arg(e));
        run.expect(area->sectionEditLabelVisible, "no chip after the drag");
        QQuickItem* chip = run.need(QStringLiteral("sectionEditChip"));
        if (!chip)
            return;
        run.hands.click(chip);
        run.expect(screen->property("setctionSelectPanelVisible").toBool(), "the chip opened no panel");
        if (QQuickItem* kind = run.need(QStringLiteral("kind%1").arg(fresh)))
            run.hands.click(kind);
        if (QQuickItem* ok = run.need(QStringLiteral("sectionPanelOk")))
            run.hands.click(ok);
        // A section's range is a start and end pair of unsigned values, hence the casts. Both ends
        // must match the selection; an end of 0 is how the journeys here recognise a section that
        // does not exist.
        run.expect(range(fresh) == std::pair<uint32_t, uint32_t>(uint32_t(b), uint32_t(e)),
                   QStringLiteral("the new section %1 is %2..%3, not %4..%5")
                       .arg(fresh).arg(range(fresh).first).arg(range(fresh).second).arg(b).arg(e));
        run.expect(!screen->property("setctionSelectPanelVisible").toBool(), "the panel stayed open");
        run.grab(QStringLiteral("journey_new_section"));
        // Read just before the undo, so the check below asks for exactly one step back. Together
        // with the range check after it, this shows that making the section is a single undo step:
        // an index of 1 must become 0 and the section must be gone.
        const int steps = window.undoStack()->index();
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(window.undoStack()->index() == steps - 1, "Ctrl+Z undid nothing");
        run.expect(range(fresh).second == 0, "undo left the new section");
    });

    run.journey("label menu: remove through the menu, undo brings it back", [&] {
        const auto before = range(kMainA);
        QQuickItem* l = run.label(kMainA);
        if (!l)
            return;
        run.hands.click(l, Qt::RightButton);
        QQuickItem* remove = run.need(QStringLiteral("removeSection"));
        if (!remove)
            return;
        // Main A has a fill: the question whether to remove both takes Return.
        QObject* alert = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        // The click raises the question, so the answer is handed over as a second callable to be
        // given while the click is still being dealt with. A Return sent only after this statement
        // would come too late for the range check that follows.
        Hands::during([&] { run.hands.click(remove); },
                      [&] {
                          run.expect(Hands::waitFor([&] { return alert->property("visible").toBool(); }),
                                     "no question for a main with its fill");
                          run.hands.key(Qt::Key_Return);
                      });
        run.expect(range(kMainA).second == 0, "Main A still there after Remove");
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        // Compares start and end with the pair read before the removal, so a section brought back
        // at another place or length fails too.
        run.expect(range(kMainA) == before, "undo did not bring Main A back");
    });

    run.journey("edge drag: the right handle of the selected label moves the end by a bar", [&] {
        const auto before = range(kMainB);
        QQuickItem* l = run.label(kMainB);
        if (!l)
            return;
        run.hands.click(l);
        Hands::settle(200);
        // Looked up again because selecting may change the label's items; the handle has to be
        // searched for in the label as it stands after the click.
        l = run.label(kMainB);
        // The handle is recognised by its shape, an item 6 wide, and not by a name. The test for x
        // above 0 leaves out one sitting at the label's left edge. Changing the handle's width in
        // the QML breaks this lookup.
        QQuickItem* handle = l ? run.hands.find([&](QQuickItem* i) { return i->width() == 6 && i->x() > 0; }, l) : nullptr;
        run.expect(handle != nullptr, "no right handle on the selected label");
        if (!handle)
            return;
        // The width of one bar on screen at the current zoom, taken as the distance between the
        // section's end and the point 1920 earlier. A difference of two positions is used because
        // the drag needs a distance, not a place.
        const int bar = run.timeToX(int(before.second)) - run.timeToX(int(before.second) - 1920);
        const QPoint p = run.hands.centre(handle);
        // The target is given in the handle's own coordinates, where 3 is the middle of its width
        // of 6. With a bar 40 wide the target is x 43, which is 40 to the right of the centre the
        // drag starts from.
        const QPoint q = run.hands.at(handle, {3.0 + bar, 11});
        run.hands.drag(p, q);
        run.expect(range(kMainB).second == before.second + 1920,
                   QStringLiteral("Main B ends at %1, not %2").arg(range(kMainB).second).arg(before.second + 1920));
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(range(kMainB) == before, "undo did not restore Main B");
    });

    // Lowers the numerator by one through the beat editor, checks the result and undoes it. With
    // all false only Main A may change; with all true the song and Main B must follow. Both
    // journeys start from the same meter because the first one's undo restores it.
    auto beatEditor = [&](bool all) {
        const auto song0 = songMeter();
        const auto a0 = sectionMeter(kMainA);
        // The button names the selected section's meter: Main A first.
        if (QQuickItem* l = run.label(kMainA))
            run.hands.click(l);
        if (QQuickItem* meter = run.need(QStringLiteral("meterButton")))
            run.hands.click(meter);
        QQuickItem* allSwitch = run.need(QStringLiteral("allSwitch"));
        QQuickItem* numerator = run.need(QStringLiteral("numerator"));
        if (!allSwitch || !numerator)
            return;
        // A click toggles the switch, so it is clicked only when its state differs from the wanted
        // one. This keeps the helper independent of how the editor was left or opens.
        if (allSwitch->property("checked").toBool() != all)
            run.hands.click(allSwitch);
        // The numerator's down arrow is reached through its grouped property down and that
        // object's indicator item, as a Qt Quick Controls SpinBox offers them. Each step can give
        // null, which ends in the failed check below.
        auto* down = numerator->property("down").value<QObject*>();
        auto* indicator = down ? down->property("indicator").value<QQuickItem*>() : nullptr;
        run.expect(indicator != nullptr, "no down arrow on the numerator");
        if (indicator)
            run.hands.click(indicator);
        if (all)
            run.grab(QStringLiteral("journey_beat_editor"));
        if (QQuickItem* ok = run.need(QStringLiteral("okButton")))
            run.hands.click(ok);
        // One click on the arrow takes one beat off, so 4/4 should become 3/4. The expected value
        // comes from Main A's old meter, and in the All case the song must arrive at the same
        // number.
        const int n = a0.first - 1;
        if (all) {
            run.expect(songMeter().first == n, QStringLiteral("All: the song is %1/%2").arg(songMeter().first).arg(songMeter().second));
            // Main B stands in for the sections that were not selected: it can only have changed
            // if the edit reached beyond Main A.
            run.expect(sectionMeter(kMainB).first == n, "All: Main B kept its meter");
        } else {
            run.expect(sectionMeter(kMainA).first == n, QStringLiteral("One: Main A is %1/%2").arg(sectionMeter(kMainA).first).arg(sectionMeter(kMainA).second));
            run.expect(songMeter() == song0, "One: the song's meter changed");
        }
        // A single Ctrl+Z has to restore the section and the song together, so an edit split over
        // several undo steps fails here.
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(sectionMeter(kMainA) == a0 && songMeter() == song0, "undo left the meter changed");
    };
    run.journey("beat editor, One: Main A alone takes 3/4", [&] { beatEditor(false); });
    run.journey("beat editor, All: the song and every section take 3/4", [&] { beatEditor(true); });

    run.journey("wheel: the view never scrolls past either end", [&] {
        QQuickItem* zoomIn = run.need(QStringLiteral("zoomIn"));
        QQuickItem* axis = run.need(QStringLiteral("timeAxis"));
        QQuickItem* bar = run.need(QStringLiteral("timeScrollBar"));
        QQuickItem* handle = run.need(QStringLiteral("scrollHandle"));
        if (!zoomIn || !axis || !bar || !handle)
            return;
        // Zooming in gives the wheel something to scroll over. The same number of clicks on
        // zoomOut at the end puts the zoom back for the journeys that follow.
        for (int i = 0; i < 3; ++i)
            run.hands.click(zoomIn);
        const QPoint over = run.hands.at(axis, {600, 300});
        // The view should already be at its start, so turning further that way must move neither
        // the content nor the scroll handle.
        run.hands.wheel(over, 5);
        run.expect(axis->property("contentX").toInt() == 0 && handle->x() == 0,
                   QStringLiteral("past the start: contentX %1, handle at %2").arg(axis->property("contentX").toInt()).arg(handle->x()));
        run.hands.wheel(over, -40);
        // The handle's right edge may touch the bar's end but not pass it; the half pixel allows
        // for fractional positions.
        run.expect(handle->x() + handle->width() <= bar->width() + 0.5,
                   QStringLiteral("past the end: handle %1+%2 of %3").arg(handle->x()).arg(handle->width()).arg(bar->width()));
        // Forty notches went forward and only twenty come back. The start is reached only if the
        // forward turn stopped at the end; had the surplus been counted, the view would still be
        // twenty notches away.
        run.hands.wheel(over, 20);
        run.expect(handle->x() == 0, "20 notches back did not return to the start");
        if (QQuickItem* zoomOut = run.need(QStringLiteral("zoomOut")))
            for (int i = 0; i < 3; ++i)
                run.hands.click(zoomOut);
    });

    run.journey("part panel: opens beside its chip's row, Esc closes it; a part for a channel, undo", [&] {
        QObject* panelModel = run.published("partPanelViewModel");
        // Placement, on a row far down.
        QQuickItem* far = run.need(QStringLiteral("partChip13"));
        if (!far)
            return;
        run.hands.click(far);
        QQuickItem* panel = run.need(QStringLiteral("partPanel"));
        if (!panel)
            return;
        // Both positions are mapped to the scene because chip and panel may have different
        // parents, which would make their own y values impossible to compare.
        const double chipY = far->mapToScene({0, 0}).y(), panelY = panel->mapToScene({0, 0}).y();
        // Maps a height of 32 from the chip into the scene, so the limit follows any scaling. At a
        // scale of 1.5 a row is 48 high and the panel's top must lie less than 120 from the chip's
        // top.
        const double rowH = far->mapToScene({0, 32}).y() - chipY;
        run.expect(std::abs(panelY - chipY) < rowH * 2.5,
                   QStringLiteral("panel at y %1, its chip at %2").arg(panelY).arg(chipY));
        run.hands.key(Qt::Key_Escape);
        run.expect(!panelModel->property("visible").toBool(), "Esc left the part panel open");
        // A part for channel 2, which has notes.
        const int sel = run.published("sectionViewModel")->property("selectedSectionId").toInt();
        // Channels count from 0 here, so 1 is channel 2, the same number as in partChip1. The
        // section id is read once, and the later checks look at that same section.
        const int before = partOf(run, sel, 1);
        QQuickItem* chip = run.need(QStringLiteral("partChip1"));
        if (!chip)
            return;
        run.hands.click(chip);
        // The choice must differ from the present part, or the check below would pass without any
        // change. If channel 2 plays 13 the journey takes 14, otherwise 13.
        const int choice = before == 13 ? 14 : 13;
        QQuickItem* cell = run.need(QStringLiteral("partCell%1").arg(choice));
        if (!cell)
            return;
        // A part another channel plays is taken over after a question.
        QObject* alert = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        Hands::during([&] { run.hands.click(cell); },
                      [&] {
                          // The question comes only in some cases, so its absence is no failure
                          // and the wait is limited to 1500 ms. Return is pressed only once the
                          // alert is visible, so that it does not land on some other item.
                          if (Hands::waitFor([&] { return alert->property("visible").toBool(); }, 1500))
                              run.hands.key(Qt::Key_Return);
                      });
        run.expect(partOf(run, sel, 1) == choice, QStringLiteral("channel 2 plays %1").arg(partOf(run, sel, 1)));
        run.hands.key(Qt::Key_Z, Qt::ControlModifier);
        run.expect(partOf(run, sel, 1) == before, "undo left the part");
    });

    run.journey("detail edit: the window shows the song's voices and parts; Cancel", [&] {
        if (QQuickItem* detail = run.need(QStringLiteral("detailButton")))
            run.hands.click(detail);
        DetailEdit::DetailEditWindow* detail = window.detailEditWindow();
        run.expect(detail && detail->isOpen(), "the detail edit window did not open");
        QObject* loader = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("detailEditLoader"));
        // The loader's item is a window of its own. The cast gives null when the loader is empty
        // or holds something else, and the journey then stops with a failed check, since the steps
        // below all need the window.
        auto* view = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
        if (!view)
            return run.expect(false, "no detail edit window");
        // An image can only be grabbed sensibly once the window is exposed; the short wait after
        // it leaves time for the contents to be laid out and drawn.
        run.expect(QTest::qWaitForWindowExposed(view), "the detail edit window was never shown");
        Hands::settle(300);
        view->grabWindow().save(run.out.filePath(QStringLiteral("journey_detail_edit.png")));
        QObject* mixer = run.published("smfMixerModel");
        const QVariantList pro = mixer->property("voiceProList_").toList();
        run.expect(pro.size() == 16, "no voices in the mixer model");
        // A set keeps each program once, so its size is the number of different programs. Sixteen
        // equal entries would give 1 and fail the check.
        QSet<int> programs;
        for (const QVariant& v : pro)
            programs.insert(v.toInt());
        run.expect(programs.size() > 1, "every channel shows one program");
        // The Voice Name view: each channel's box shows its own voice.
        QQuickItem* content = view->contentItem();
        // The search starts from this window's content item because a separate QQuickWindow has an
        // item tree of its own, apart from the main window's.
        if (QQuickItem* byName = run.hands.find([](QQuickItem* i) { return i->objectName() == "voiceNameSwitch"; }, content)) {
            byName->setProperty("checked", true);
            Hands::settle(200);
            const QVariantList indexes = mixer->property("chVoiceIndexList").toList();
            const QStringList names = mixer->property("allVoiceListStr").toStringList();
            run.expect(!names.isEmpty(), "no voice list");
            QSet<QString> shown;
            // Bounded by the list's size as well as by 16, so that indexes.at is not called out of
            // range when the model gives a shorter list.
            for (int ch = 0; ch < 16 && ch < indexes.size(); ++ch) {
                QQuickItem* box = run.hands.find(
                    [&](QQuickItem* i) { return i->objectName() == QStringLiteral("voiceName%1").arg(ch); }, content);
                // A channel without a box is skipped, not failed. If no boxes are found at all,
                // the set of shown names stays empty and the check after the loop fails.
                if (!box)
                    continue;
                shown.insert(box->property("displayText").toString());
                run.expect(box->property("currentIndex").toInt() == indexes.at(ch).toInt(),
                           QStringLiteral("channel %1 shows voice %2, not %3")
                               .arg(ch + 1).arg(box->property("currentIndex").toInt()).arg(indexes.at(ch).toInt()));
            }
            run.expect(shown.size() > 1, "every channel shows one voice name");
            view->grabWindow().save(run.out.filePath(QStringLiteral("journey_detail_edit_names.png")));
            byName->setProperty("checked", false);
        } else {
            run.expect(false, "no Voice Name switch");
        }
        // Cancels through the model and not by a click. The method is found by name at run time,
        // so renaming it still compiles and shows up only in the check below.
        QMetaObject::invokeMethod(mixer, "onTapCancelButton");
        Hands::settle(200);
        run.expect(!detail->isOpen(), "Cancel left the window open");
    });

    run.journey("devices sheet OK: the sheet closes, the instrument's question answers Escape; Space plays", [&] {
        // The instrument is plugged in now, so the start's own check had nothing to ask.
        factory->loopbackMidi()->addInputPort("Tavo In");
        factory->loopbackMidi()->addOutputPort("Tavo Out");
        factory->loopbackMidi()->attachInstrument("Tavo Out", "Tavo In", identityReply());
        (void)rescanMidiDevices();
        if (QQuickItem* menu = run.need(QStringLiteral("sideMenuButton")))
            run.hands.click(menu);
        // Found by its visible label, so changing that text in the menu breaks this step.
        QQuickItem* entry = run.hands.find([](QQuickItem* i) { return i->property("label").toString() == "MIDI Devices"; });
        run.expect(entry != nullptr, "no MIDI Devices entry");
        if (!entry)
            return;
        run.hands.click(entry);
        MidiDeviceWindow* devices = window.midiDeviceWindow();
        devices->setMidiInListCurrentIndex(int(devices->midiInDeviceList().indexOf("Tavo In")));
        devices->setMidiOutListCurrentIndex(int(devices->midiOutDeviceList().indexOf("Tavo Out")));
        QQuickItem* sheet = run.need(QStringLiteral("devicesSheet"));
        // Searched for inside the sheet only, because okButton is also the name the beat editor
        // journey uses for its own button.
        QQuickItem* ok = sheet ? run.hands.named(QStringLiteral("okButton"), sheet) : nullptr;
        if (!ok)
            return run.expect(false, "no OK on the sheet");
        bool offered = false;
        Hands::during([&] { run.hands.click(ok); },
                      [&] {
                          QObject* dialog = MainWindow::findQmlObject(window.quickWidget->rootObject(),
                                                                            QStringLiteral("deviceConnectionDialog"));
                          // Visibility alone is not enough: the dialog must also be at stage 2
                          // before Escape is sent. The result is kept in offered and checked once
                          // the click has been dealt with.
                          offered = Hands::waitFor([&] {
                              return dialog->property("visible").toBool() && dialog->property("stage").toInt() == 2;
                          });
                          run.expect(!sheet->isVisible(), "the sheet still covers the instrument's question");
                          run.grab(QStringLiteral("journey_identity_dialog"));
                          run.hands.key(Qt::Key_Escape);
                      });
        run.expect(offered, "the instrument's offer never showed");
        run.expect(!ModelModeList::instance().isLidwenMode(), "Escape switched the family");
        run.expect(screen->uiStatus() == 0, QStringLiteral("uiStatus %1 after the sheet").arg(screen->uiStatus()));
        TransportInfo* transport = window.playerController()->transportInfo();
        run.hands.key(Qt::Key_Space);
        // The wait's result is dropped because the next line reads the state itself. The wait
        // still matters: playing need not begin at once, and the second Space must not be sent
        // before the first has taken effect.
        Hands::waitFor([&] { return transport->isPlaying(); }, 2000);
        run.expect(transport->isPlaying(), "Space did not play");
        run.hands.key(Qt::Key_Space);
        Hands::waitFor([&] { return !transport->isPlaying(); }, 2000);
        run.expect(!transport->isPlaying(), "Space did not stop");
    });

    run.journey("question on a drop: Escape keeps the song, Return opens it with the edit progress", [&] {
        QObject* alert = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        // Drops the song and answers the question with the given key while the drop is still being
        // handled. The focus is set anew each time, so both answers are tried from the same state.
        auto answerWith = [&](int key) {
            window.setFocus(); // the keys sit on the window, as after a file dialog
            Hands::during([&] { run.hands.drop(song); },
                          [&] {
                              run.expect(Hands::waitFor([&] { return alert->property("visible").toBool(); }),
                                         "no question on the drop");
                              run.hands.key(key);
                          });
        };
        // The mark makes an open visible: the count stays 1 if the song is kept and falls to 0 if
        // it is opened. Since pushing discards undone commands, a count of 1 also needs the stack
        // to stand at index 0 here, so earlier journeys must have undone their edits.
        window.undoStack()->push(new QUndoCommand(QStringLiteral("mark"))); // cleared by an open
        answerWith(Qt::Key_Escape);
        run.expect(window.undoStack()->count() == 1, "Escape opened the song again");
        run.expect(!screen->showEditViewProgress(), "the edit progress stayed after NO");
        bool progressShown = false;
        QObject watch; // the watch ends with this journey, before what it writes to
        // The progress may appear and vanish within the drop, where a check afterwards would miss
        // it, so it is caught by the signal. Once the card has been seen, progressShown stays true
        // whatever later changes bring.
        QObject::connect(screen, &ScreenArrangement::showEditViewProgressChanged, &watch, [&] {
            if (screen->showEditViewProgress())
                progressShown = progressShown || (run.hands.named(QStringLiteral("editProgress")) != nullptr);
        });
        answerWith(Qt::Key_Return);
        run.expect(window.undoStack()->count() == 0, "Return did not open the song");
        run.expect(progressShown, "no progress card on the edit screen");
        run.expect(screen->ftMode() == 1 && !screen->showEditViewProgress(), "not back on the edit screen");
        run.expect(screen->easyPageNo() != 2, "the easy screen is left on its progress page");
    });

    run.journey("chord box: a song in C opened after one in F shows its own chord, not the last song's", [&] {
        // The two songs have the same layout, with each chord of the first moved to its
        // counterpart in C: F to C, C7 to G7, Dm to Am, Bb to F. A chord left over from the first
        // song therefore shows up as FMaj where CMaj is due.
        const QString inF = writeSongIn(home.path(), QStringLiteral("in F.mid"), -1,
                                        {{"F", "C7"}, {"F", "Dm", "Bb", "C7"}, {"Bb", "C7", "F", "F"}, {"F"}});
        const QString inC = writeSongIn(home.path(), QStringLiteral("in C.mid"), 0,
                                        {{"C", "G7"}, {"C", "Am", "F", "G7"}, {"F", "G7", "C", "C"}, {"C"}});
        QObject* alert = MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("alertDialog"));
        const auto chordShown = [&] {
            // Matching the end of the name lets one lookup serve both the edit screen and the play
            // page. The text is read from the box's first child, so that child must stay first in
            // the QML; a missing box yields a readable text that fails the comparison.
            QQuickItem* box = run.hands.find([](QQuickItem* i) { return i->objectName().endsWith(QLatin1String("ChordBox")); });
            QQuickItem* text = box && !box->childItems().isEmpty() ? box->childItems().constFirst() : nullptr;
            return text ? text->property("text").toString() : QStringLiteral("(no chord box)");
        };
        // The song in F on the edit screen, the one in C on the play page.
        for (const auto& [path, chord] : {std::pair{inF, QStringLiteral("FMaj")}, std::pair{inC, QStringLiteral("CMaj")}}) {
            if (path == inC)
                if (QQuickItem* easy = run.need(QStringLiteral("easySwitch")))
                    run.hands.click(easy);
            window.setFocus();
            Hands::during([&] { run.hands.drop(path); },
                          [&] {
                              // Whether a question comes depends on the state of the open song, so
                              // none is demanded; Return is sent only if the alert shows.
                              if (Hands::waitFor([&] { return alert->property("visible").toBool(); }))
                                  run.hands.key(Qt::Key_Return);
                          });
            // Waits until the screen is idle and the progress is gone, then checks once that it
            // ended on the edit screen or on page 3 of the easy screen. Reading the chord earlier
            // could catch the previous song's.
            run.expect(Hands::waitFor([&] { return screen->uiStatus() == 0 && !screen->showEditViewProgress(); }) &&
                           (screen->ftMode() == 1 || screen->easyPageNo() == 3),
                       QFileInfo(path).fileName() + QStringLiteral(" did not open"));
            Hands::settle(200);
            run.expect(chordShown() == chord, QFileInfo(path).fileName() + QStringLiteral(": the chord box shows ") +
                                                  chordShown() + QStringLiteral(", not ") + chord);
        }
        run.grab(QStringLiteral("journey_chord_box"));
    });

    run.journey("pad with the palette setting on: the chord palette opens beside the window, not over the page", [&] {
        window.appPreference()->setOpenChordPalleteAutomatically(true);
        // The 640-px play page, which leaves the desktop room beside it; the
        // pad plays on the output the devices journey chose.
        if (screen->ftMode() == 1)
            if (QQuickItem* easy = run.need(QStringLiteral("easySwitch")))
                run.hands.click(easy);
        QObject* loader = MainWindow::findQmlObject(window.quickWidget->rootObject(),
                                                          QStringLiteral("chordPaletteLoader"));
        // The loader has already made the window although it is not shown yet, so the journey can
        // hold it first and then watch the pad make it visible.
        auto* palette = loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
        run.expect(palette != nullptr, "no chord palette window");
        QQuickItem* pad = run.need(QStringLiteral("section_0"));
        if (!palette || !pad)
            return;
        run.hands.click(pad);
        run.expect(Hands::waitFor([&] { return palette->isVisible(); }), "the pad did not open the chord palette");
        Hands::settle(300);
        // The frame geometry includes title bar and borders, so an overlap of the decorations
        // alone counts as well. The wait before it lets the palette reach its final place.
        const QRect over = palette->frameGeometry(), page = window.frameGeometry();
        run.expect(!over.intersects(page), QStringLiteral("the palette at %1,%2 %3x%4 lies over the window at %5,%6 %7x%8")
                                               .arg(over.x())
                                               .arg(over.y())
                                               .arg(over.width())
                                               .arg(over.height())
                                               .arg(page.x())
                                               .arg(page.y())
                                               .arg(page.width())
                                               .arg(page.height()));
        run.hands.click(pad); // stops the section
        run.expect(Hands::waitFor([&] { return !palette->isVisible(); }), "the palette stayed after the stop");
        window.appPreference()->setOpenChordPalleteAutomatically(false); // as the journeys after it expect
        if (QQuickItem* edit = run.need(QStringLiteral("editSwitch")))
            run.hands.click(edit); // the topics after this one start on the edit screen
        run.expect(screen->ftMode() == 1, "the edit screen did not come back");
    });

}

// Ties baseJourneys to a Topic when the program's static objects are built. The function sits in
// an unnamed namespace and nothing else here refers to it, so without this constant its journeys
// would not be reached.
const Topic kBase(10, baseJourneys);

} // namespace
} // namespace tess::journey
