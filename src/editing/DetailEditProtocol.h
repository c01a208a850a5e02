#pragma once
// The steps of the edit protocol the detail windows share: the before state
// (the after stream of the command in force, else the window's own copy),
// the after state, and taking a change back when it cannot be recorded.
// Writes of the document hold the song sequencer's state lock, since a song
// keeps playing through detail edits. GUI thread.
#include <QUndoStack>

#include "editing/VelbrookUndoCommandZlib.h"

namespace tess {

class PlayerController;
class VelbrookCore;

namespace DetailEdit {

using Packed = VelbrookUndoCommandZlib::Packed;

// The after stream of the command just below the stack's index; null at
// index 0.
Packed appliedAfterState(const QUndoStack& stack);
// A fresh snapshot, packed; null when the core cannot write one.
Packed freshState(const VelbrookCore& core);
// How freshState writes the snapshot's text: the core's saveSnapshotText,
// replaceable so that tests can make it fail.
using SnapshotWriter = Result (*)(const VelbrookCore& core, std::string& text);
SnapshotWriter& snapshotWriter();
// Puts a packed document back under the sequencer's lock (0 or the code).
Result restoreLocked(VelbrookCore& core, const Packed& state);
// Hands the eight style parts' volumes to the player again.
void refreshStyleVolumes(VelbrookCore& core, PlayerController* player);

// The detail windows' commands: undo and redo stop what the window stops,
// put one document back under the sequencer's lock, then refresh.
class DetailUndoCommand : public VelbrookUndoCommandZlib {
public:
    DetailUndoCommand(Packed before, Packed after, VelbrookCore* core)
        : VelbrookUndoCommandZlib(std::move(before), std::move(after)), m_core(core)
    {
    }
    void undo() override { apply(false); }
    void redo() override { apply(true); }

protected:
    // The window's beginEdit(0, 0).
    virtual void stopPlayers() = 0;
    VelbrookCore* m_core;

private:
    void apply(bool after);
};

} // namespace DetailEdit
} // namespace tess
