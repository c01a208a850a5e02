#pragma once
// The Edit menu's "Undo" (Ctrl+Z) and "Redo" (Ctrl+Shift+Z) over the main
// window's undo stack: each stops the audition and the song before the
// document changes, and the two actions are enabled exactly while the stack
// can undo or redo. The main window's slotUndo, slotRedo and
// slotUpdateEditMenu run these. GUI thread.
#include <QPointer>

class QAction;
class QUndoStack;

namespace tess {

class PlayerController;

class UndoMenu {
public:
    UndoMenu(QUndoStack* stack, PlayerController* player) : m_stack(stack), m_player(player) {}

    void setActions(QAction* undo, QAction* redo);
    void undo();
    void redo();
    void updateEditMenu();

private:
    void step(bool undo);

    QUndoStack* m_stack;
    PlayerController* m_player;
    QPointer<QAction> m_undo;
    QPointer<QAction> m_redo;
};

} // namespace tess
