#pragma once
// Switches the instrument family as one undo step that keeps the whole
// document before and after, so undoing a switch to two Mains brings the
// four back. GUI thread.
#include <QObject>
#include <QUndoStack>

#include <vector>

#include "document/CVariConvert.h"
#include "editing/VelbrookUndoCommandZlib.h"

namespace tess {

class ModelModeList;
class PlayerController;
class SectionEditViews;
class VelbrookCore;

// The engine's (target kind, source kind) section pairs.
using variConverterInfoLst = std::vector<tVariPair>;

class modelModeEditor : public QObject {
    Q_OBJECT
public:
    using Packed = VelbrookUndoCommandZlib::Packed;

    modelModeEditor(VelbrookCore* core, QUndoStack* undoStack, ModelModeList* modes, SectionEditViews* views,
                    PlayerController* player, QObject* parent = nullptr);

    // Keeps the engine's own pair list.
    Q_INVOKABLE void changeModelMode(int inMode);
    // Makes vTargetSection the engine's pair list (an empty list: rebuilt
    // from the sections when next asked for), selects the mode and pushes
    // one command. False when nothing was switched; the pair list is then
    // as it was.
    bool changeModelMode(int inMode, variConverterInfoLst& vTargetSection);
    // Stops both players; no special codes.
    Q_INVOKABLE void beginEdit(int editType, int inSectionID);
    int currentModelMode() const;

    // What a command runs after restoring a document: selection, play area,
    // detail windows, section panel, sections, labels and style volumes.
    void refresh();
    VelbrookCore* core() const { return m_core; }
    ModelModeList* modes() const { return m_modes; }

signals:
    // The mode now current, or -1 when a restored document matches none.
    void signalModlModeChanged(int mode);

private:
    VelbrookCore* m_core;          // not owned
    QUndoStack* m_undoStack;       // not owned
    ModelModeList* m_modes;        // not owned
    SectionEditViews* m_views;     // not owned
    PlayerController* m_player;    // not owned; may be null in tests
};

// One model-mode switch: undo and redo select the mode their document was
// made in before restoring it, and tell the window which mode is current.
class ChangeModelModeCommand : public VelbrookUndoCommandZlib {
public:
    ChangeModelModeCommand(Packed before, Packed after, modelModeEditor* editor);
    void undo() override;
    void redo() override;
    void refresh() override;

private:
    void apply(const Bytes& state);
    modelModeEditor* m_editor;
};

} // namespace tess
