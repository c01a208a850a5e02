// The Edit menu's Undo and Redo (also reached from the other windows'
// Ctrl+Z and Ctrl+Shift+Z through the shortcut connector).
#include "app/MainWindow.h"
#include "app/UndoMenu.h"

namespace tess {

void MainWindow::slotUndo()
{
    UndoMenu(m_undoStack, &m_playerController).undo();
}

void MainWindow::slotRedo()
{
    UndoMenu(m_undoStack, &m_playerController).redo();
}

} // namespace tess
