// The Edit menu's Undo and Redo: enabled exactly when the stack can step,
// stopping audition and song before the document changes, one usage event
// per use.
#include "EditFixture.h"

#include <QAction>

#include "app/UndoMenu.h"

namespace tess::test {
namespace {

using UndoMenuUse = EditFixture;

TEST_F(UndoMenuUse, StepsStopPlaybackFirstAndReportEachUse)
{
    QAction undoAction, redoAction;
    UndoMenu menu(&stack, &player);
    menu.setActions(&undoAction, &redoAction);

    // Right after an open the stack is empty: Ctrl+Z does nothing.
    const std::string opened = document();
    menu.updateEditMenu();
    EXPECT_FALSE(undoAction.isEnabled());
    EXPECT_FALSE(redoAction.isEnabled());
    menu.undo();
    EXPECT_EQ(document(), opened);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_redoundo")), 1);

    editor.removeSection(1);
    const std::string edited = document();
    menu.updateEditMenu();
    EXPECT_TRUE(undoAction.isEnabled());
    EXPECT_FALSE(redoAction.isEnabled());

    // The audition stops while the document is still the edited one, then the song.
    std::string atStop;
    host.onStop = [&] { atStop = document(); };
    seamLog().calls.clear();
    host.stops = 0;
    menu.undo();
    EXPECT_EQ(atStop, edited);
    EXPECT_EQ(host.stops, 2); // the menu's stop, then the command's own
    EXPECT_EQ(seamLog().calls.first(), QStringLiteral("stop"));
    EXPECT_EQ(document(), opened);
    menu.updateEditMenu();
    EXPECT_FALSE(undoAction.isEnabled());
    EXPECT_TRUE(redoAction.isEnabled());

    menu.redo();
    EXPECT_EQ(document(), edited);
    ASSERT_EQ(seamLog().eventCount(QStringLiteral("edit_redoundo")), 3);
    EXPECT_EQ(seamLog().lastEvent(QStringLiteral("edit_redoundo"))->values,
              QStringList{QStringLiteral("MainWindow::slotRedo")});
}

} // namespace
} // namespace tess::test
