/*
 * Supplies the packed documents that a detail edit starts from and ends with, and puts them back
 * while holding the sequencer's lock. Undo and redo share one path that stops the players,
 * restores the chosen side and then refreshes.
 */
#include "editing/DetailEditProtocol.h"

#include "devices/sequencer/MidiMngrApi.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess::DetailEdit {

Packed appliedAfterState(const QUndoStack& stack)
{
    const int index = stack.index();
    if (index <= 0)
        return nullptr;
    // A command of another class gives null here, just like an empty stack, so the caller needs
    // its own copy to fall back on.
    const auto* command = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(index - 1));
    return command ? command->packedAfter() : nullptr;
}

namespace {
Result coreSnapshot(const VelbrookCore& core, std::string& text)
{
    return core.saveSnapshotText(text);
}
} // namespace

SnapshotWriter& snapshotWriter()
{
    static SnapshotWriter writer = &coreSnapshot;
    return writer;
}

Packed freshState(const VelbrookCore& core)
{
    std::string text;
    if (snapshotWriter()(core, text))
        return nullptr;
    return VelbrookUndoCommandZlib::packText(std::move(text));
}

Result restoreLocked(VelbrookCore& core, const Packed& state)
{
    const auto lock = midiMngrLockState();
    return restorePacked(core, state);
}

void refreshStyleVolumes(VelbrookCore& core, PlayerController* player)
{
    if (!player)
        return;
    for (int part = 8; part <= 15; ++part)
        player->setStyleVolume(part, core.getStylePartVolume(static_cast<uint8_t>(part)), true);
}

void DetailUndoCommand::apply(bool after)
{
    stopPlayers();
    {
        // The lock ends with this block, so refresh runs without it.
        const auto lock = midiMngrLockState();
        restore(*m_core, after);
    }
    refresh();
}

} // namespace tess::DetailEdit
