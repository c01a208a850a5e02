#include "editing/modelModeEditor.h"

#include <QDebug>
#include <QUndoCommand>

#include "engine/ModelModeList.h"

namespace tess {

class ModelModeCommand : public QUndoCommand {
public:
    ModelModeCommand(modelModeEditor* editor, int from, int to) : m_editor(editor), m_from(from), m_to(to)
    {
        setText(QStringLiteral("Model mode"));
    }
    void redo() override { m_editor->apply(m_to); }
    void undo() override { m_editor->apply(m_from); }

private:
    modelModeEditor* m_editor;
    int m_from;
    int m_to;
};

modelModeEditor::modelModeEditor(VelbrookCore* core, QUndoStack* undoStack, ModelModeList* modes, QObject* parent)
    : QObject(parent), m_core(core), m_undoStack(undoStack), m_modes(modes)
{
}

int modelModeEditor::currentModelMode() const
{
    return m_modes->current;
}

void modelModeEditor::apply(int index)
{
    if (m_modes->select(index) != kOk) {
        qDebug() << "model mode" << index << "not available";
        return;
    }
    emit signalModlModeChanged(index);
}

void modelModeEditor::changeModelMode(int index)
{
    m_undoStack->push(new ModelModeCommand(this, m_modes->current, index));
}

} // namespace tess
