#pragma once
// Switches the instrument family as one undo step. GUI thread.
#include <QObject>
#include <QUndoStack>

namespace tess {

class ModelModeList;
class VelbrookCore;

class modelModeEditor : public QObject {
    Q_OBJECT
public:
    modelModeEditor(VelbrookCore* core, QUndoStack* undoStack, ModelModeList* modes, QObject* parent = nullptr);

    // 0 the lower family, 1 the upper; the switch is one undo command.
    void changeModelMode(int index);
    int currentModelMode() const;

signals:
    void signalModlModeChanged(int mode);

private:
    friend class ModelModeCommand;
    void apply(int index);

    VelbrookCore* m_core;    // not owned
    QUndoStack* m_undoStack; // not owned
    ModelModeList* m_modes;  // not owned
};

} // namespace tess
