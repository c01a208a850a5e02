// The re-analysis popup's question: it lies above the popup that asked it,
// a second click while it waits asks nothing more, and NO changes nothing.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QUndoStack>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "document/CXmlTree.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess::journey {
namespace {

// Clicks through the re-analysis popup as a user would, answers its question with NO, and checks
// that the document text and the undo count are what they were before. documentText turns the
// core's state into a string, taken once before the popup opens and once after NO, so that any
// change in the saved tree shows as a difference. The clicks and checks that need the question
// open are passed to Hands::during along with the click that raises it. At the end the popup is
// cancelled and the page must be idle again.
std::string documentText()
{
    CXmlTree tree;
    return core().saveSnapshot(tree) == kOk ? tree.text : std::string();
}

void reanalyzeJourneys(Scene& scene)
{
    Run& run = scene.run;
    MainWindow& window = scene.window;

    run.journey("reanalyze: the question comes on top of the popup and is asked once; NO changes nothing", [&] {
        // The base journeys end on the play page; the popup's button is on the edit screen.
        if (scene.screen->ftMode() != 1)
            if (QQuickItem* edit = run.need(QStringLiteral("editSwitch"))) {
                run.hands.click(edit);
                Hands::settle(300);
            }
        run.expect(scene.screen->ftMode() == 1, "not on the edit screen");
        QQuickItem* opener = run.need(QStringLiteral("reanalyzeSettingButton"));
        if (!opener)
            return;
        // Text and undo count are taken before the popup opens, so a change made just by opening
        // it would be caught as well.
        const std::string before = documentText();
        const int steps = window.undoStack()->count();
        run.hands.click(opener);
        Hands::settle(300);
        // The search starts at the root of the whole scene, so it is not tied to the subtree of
        // the edit screen.
        QQuickItem* all = window.quickWidget->quickWindow()->contentItem();
        QQuickItem* button = run.hands.find(
            [](QQuickItem* i) { return i->objectName() == QStringLiteral("reanalyzeButton") && i->isVisible(); }, all);
        if (!button)
            return run.expect(false, "the Reanalyze Setting popup did not open");
        // The same alert object is read while the question is up and again after it, so its
        // visible property tells both that the first question came and that no second one
        // followed.
        QObject* alert = run.alert();
        // The middle is kept in scene coordinates while the popup is still uncovered. A button 80
        // by 24 gives the local point (40, 12), which the second click later maps from the quick
        // widget into the main window.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        Hands::during([&] { run.hands.click(button); },
                      [&] {
                          run.expect(Hands::waitFor([&] { return alert->property("visible").toBool(); }),
                                     "no question after Reanalyze");
                          run.expect(alert->property("message").toString() ==
                                         QStringLiteral("This operation will delete your edit. Do you continue?"),
                                     "another question: " + alert->property("message").toString());
                          // The window system hands over activation with a delay, so the focus is
                          // read only after a pause.
                          Hands::settle(200);
                          run.expect(QGuiApplication::focusWindow() == window.windowHandle(),
                                     "the window holding the question is not the active one");
                          run.grab(QStringLiteral("journey_reanalyze_question"));
                          // A second click where the Reanalyze button is: the question
                          // takes it, nothing more is asked.
                          run.hands.clickAt(window.quickWidget->mapTo(&window, centre.toPoint()));
                          Hands::settle(300);
                          run.expect(alert->property("visible").toBool(), "the second click closed the question");
                          // NO by mouse: only a question on top gets the click.
                          QQuickItem* no = run.hands.find(
                              [](QQuickItem* i) {
                                  return i->isVisible() && i->property("label").toString() == QStringLiteral("NO");
                              },
                              all);
                          if (no)
                              run.hands.click(no);
                          else
                              run.expect(false, "no NO button on the question");
                          // Esc is the fallback when NO had no effect within the wait. Without it
                          // the question would stay up and stand in the way of the steps that
                          // follow.
                          if (!Hands::waitFor([&] { return !alert->property("visible").toBool(); }, 3000)) {
                              run.expect(false, "the click on NO did not reach the question");
                              run.hands.key(Qt::Key_Escape);
                          }
                      });
        // A question queued by the second click could only appear once the first is gone, so time
        // is given for it before visible is read again.
        Hands::settle(300);
        run.expect(!alert->property("visible").toBool(), "a second question waited behind the first");
        run.expect(window.undoStack()->count() == steps, "NO still made an undo step");
        run.expect(documentText() == before, "NO changed the document");
        // The button is looked up afresh, because the check is whether a visible one exists now;
        // the earlier pointer would not tell that.
        QQuickItem* popup = run.hands.find(
            [](QQuickItem* i) { return i->objectName() == QStringLiteral("reanalyzeButton") && i->isVisible(); }, all);
        run.expect(popup != nullptr, "NO closed the popup");
        run.grab(QStringLiteral("journey_reanalyze_after_no"));
        // Closed as a user does, so that the journeys after it find the page free.
        if (QQuickItem* cancel = run.hands.find(
                [](QQuickItem* i) { return i->isVisible() && i->property("text").toString() == QStringLiteral("Cancel"); },
                all))
            run.hands.click(cancel);
        // uiStatus must come back to 0, which is waited for because closing may take longer than
        // the click.
        run.expect(Hands::waitFor([&] { return scene.screen->uiStatus() == 0; }), "Cancel left the popup open");
    });
}

} // namespace

const Topic kReanalyze(60, reanalyzeJourneys);

} // namespace tess::journey
