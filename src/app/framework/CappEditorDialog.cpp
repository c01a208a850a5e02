/*
 * Ties the closing of a dialog or window to the editor inside it. In the dialog, accept and reject
 * both lead to done, so the editor is asked in one place; the window asks in its closeEvent.
 */
#include "app/framework/CappEditorDialog.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace DududaDezor {

CappEditorDialog::CappEditorDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CappEditorDialog::setEditor(QWidget* editor)
{
    if (m_editor) {
        layout()->removeWidget(m_editor);
        // Without a parent the old editor no longer dies with the dialog; the caller has to look
        // after it.
        m_editor->setParent(nullptr);
    }
    m_editor = editor;
    if (!editor)
        return;
    // The editor's size is read before the layout takes over its geometry.
    if (editor->size().isValid())
        resize(editor->size());
    layout()->addWidget(editor);
    setMinimumSize(editor->minimumSize());
    setMaximumSize(editor->maximumSize());
}

void CappEditorDialog::accept()
{
    done(QDialog::Accepted);
}

void CappEditorDialog::reject()
{
    done(QDialog::Rejected);
}

void CappEditorDialog::done(int result)
{
    // The guarded pointer is null if the editor has been deleted meanwhile, and then nothing can
    // refuse.
    if (m_editor && !m_editor->close())
        return; // the editor keeps the dialog open
    QDialog::done(result);
}

CappEditorWindow::CappEditorWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

void CappEditorWindow::closeEvent(QCloseEvent* event)
{
    QWidget* editor = centralWidget();
    if (editor && !editor->close()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace DududaDezor
