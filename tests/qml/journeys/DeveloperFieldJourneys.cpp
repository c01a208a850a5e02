// The developer file field: a song dropped on it takes the open road, with
// the question over an edited song and the old song's undo steps gone.
#include <QTemporaryDir>
#include <QUndoStack>

#include "JourneyRun.h"
#include "app/MainWindow.h"
#include "app/framework/CTextEditDrop.h"
#include "support/RealLikeSongs.h"
#include "viewmodels/PlayerController.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/TransportInfo.h"

namespace tess::journey {
namespace {

// Key 90 is not negative, so Topic::runAll walks this topic and Topic::runBeforeSong leaves it
// out; it comes after the edit keys (45) and before the first-tick tempo (95).
const Topic kDeveloperField(90, [](Scene& s) {
    s.run.journey("developer file field: a drop asks first, Escape keeps the song, Return opens the new one "
                  "without the old undo steps",
                  [&] {
                      MainWindow& window = s.window;
                      QObject* alert = s.run.alert();
                      const QString other = writeFile(s.home.path(), QStringLiteral("field song.mid"),
                                                      test::realLikeSong(test::realLike::kFormat0));
                      TransportInfo* transport = window.playerController()->transportInfo();
                      const QString shownBefore = transport->filename();
                      // An empty command is enough here: it puts at least one step on the stack,
                      // so a count of 0 after Return can only mean that the stack was cleared.
                      window.undoStack()->push(new QUndoCommand(QStringLiteral("mark")));
                      const int steps = window.undoStack()->count(); // with what the journeys before left
                      // Both answers take the same road: the focus goes to the window, the song is
                      // dropped on the field, and the key is sent from the second lambda once the
                      // question is visible.
                      auto answerWith = [&](int key) {
                          window.setFocus();
                          // A text field takes drops on its viewport.
                          Hands::during([&] { s.run.hands.drop(other, window.file1Info->viewport()); },
                                        [&] {
                                            s.run.expect(Hands::waitFor([&] { return alert->property("visible").toBool(); }),
                                                         "no question on the field's drop");
                                            s.run.hands.key(key);
                                        });
                      };
                      // Escape has to come first. It must change nothing, so the same file can be
                      // dropped again and the kept name and step count still hold for comparison;
                      // after Return both are gone.
                      answerWith(Qt::Key_Escape);
                      s.run.expect(window.undoStack()->count() == steps, "Escape dropped the edited song's history");
                      s.run.expect(transport->filename() == shownBefore, "Escape opened the dropped song");
                      answerWith(Qt::Key_Return);
                      s.run.expect(window.undoStack()->count() == 0, "the old song's undo steps stayed");
                      s.run.expect(transport->filename() == QStringLiteral("field song.mid"),
                                   "the dropped song is not shown: " + transport->filename());
                      // uiStatus 0 is the idle state that Scene::openOnEditScreen waits for as
                      // well.
                      s.run.expect(s.screen->uiStatus() == 0, "still busy after the open");
                      // The next topics start from the journeys' own song.
                      s.run.expect(s.openOnEditScreen(s.song), "the journeys' song did not open again");
                  });
});

} // namespace
} // namespace tess::journey
