/*
 * Drives a QUndoStack from the Edit menu: undo() and redo() share step(), which stops playback
 * before it touches the stack, and updateEditMenu() copies the stack's state to the actions.
 */
#include "app/UndoMenu.h"

#include <QAction>
#include <QDebug>
#include <QUndoStack>

#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess {

void UndoMenu::setActions(QAction* undo, QAction* redo)
{
    m_undo = undo;
    m_redo = redo;
}

void UndoMenu::step(bool undo)
{
    // Song and audition share the output; neither may play across a restore.
    if (m_player)
        m_player->stylePlayStop();
    appSeams().smfStop();
    qDebug() << (undo ? "slotUndo was called." : "slotRedo was called.");
    // With nothing to undo or redo the stack stays as it is, but the usage event is still logged.
    if (undo)
        m_stack->undo();
    else
        m_stack->redo();
    logUsageEventKeyValue(QStringLiteral("edit_redoundo"), QStringLiteral("Method"),
                          undo ? QStringLiteral("MainWindow::slotUndo") : QStringLiteral("MainWindow::slotRedo"));
}

void UndoMenu::undo()
{
    step(true);
}

void UndoMenu::redo()
{
    step(false);
}

void UndoMenu::updateEditMenu()
{
    // Null before setActions() and once the action has been destroyed.
    if (m_undo)
        m_undo->setEnabled(m_stack->canUndo());
    if (m_redo)
        m_redo->setEnabled(m_stack->canRedo());
}

} // namespace tess
