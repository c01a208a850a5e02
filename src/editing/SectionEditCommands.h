#pragma once
// The undo commands of the section editor. Each keeps the section the edit
// concerned and the editor, through which it reaches the core and the views
// it refreshes and selects after a restore.
#include "editing/VelbrookUndoCommandZlib.h"

namespace tess {

class SectionEditor;

class UpdateSectionCommand : public VelbrookUndoCommandZlib {
public:
    UpdateSectionCommand(int sectionKind, Packed before, Packed after, SectionEditor* editor);
    void undo() override;
    void redo() override;
    int sectionKind() const { return m_sectionKind; }

protected:
    // Stops playback (unless the command keeps it) and restores one state.
    void restoreState(bool after, bool stop = true);
    // Refresh steps shared by the commands.
    void hidePanel();
    void refreshVolumes();
    void refreshDetailWindows();
    // P, V, D and C: panel hidden, volumes, detail windows.
    void refreshPanelVolumesWindows();
    // Labels' lists, the section selected, then P, V, D, C.
    void refreshPartEdit();
    // Stop, restore, select a section, the labels' lists, then refresh.
    void restoreAndSelect(bool after, int select);

    int32_t m_sectionKind;
    SectionEditor* m_editor;
};

class UpdateSectionAreaCommand : public UpdateSectionCommand {
public:
    using UpdateSectionCommand::UpdateSectionCommand;
    void refresh() override;
};

class EditPartCommand : public UpdateSectionCommand {
public:
    EditPartCommand(int sectionKind, int channel, Packed before, Packed after, SectionEditor* editor);
    void refresh() override;
    int channel() const { return m_channel; }

private:
    int32_t m_channel;
};

class SwapPartCommand : public UpdateSectionCommand {
public:
    using UpdateSectionCommand::UpdateSectionCommand;
    void refresh() override;
};

class AssignSectionCommand : public UpdateSectionCommand {
public:
    AssignSectionCommand(int sectionKind, int selectOnUndo, Packed before, Packed after, SectionEditor* editor);
    void undo() override;
    void redo() override;
    void refresh() override;

private:
    int32_t m_selectOnUndo; // the kind when it existed before the edit, else -1
};

class SwapSectionCommand : public UpdateSectionCommand {
public:
    SwapSectionCommand(int source, int destination, Packed before, Packed after, SectionEditor* editor);
    void undo() override;
    void redo() override;
    void refresh() override;

private:
    int32_t m_source;
    int32_t m_destination;
};

class RemoveSectionCommand : public UpdateSectionCommand {
public:
    using UpdateSectionCommand::UpdateSectionCommand;
    void undo() override;
    void redo() override;
    void refresh() override;
};

class EditSectionKeySigCommand : public UpdateSectionCommand {
public:
    using UpdateSectionCommand::UpdateSectionCommand;
    void refresh() override;
};

class EditSectionTimeSigCommand : public UpdateSectionCommand {
public:
    using UpdateSectionCommand::UpdateSectionCommand;
    void refresh() override;
};

// Volume commands keep the style playing; consecutive edits of one part
// merge into one step (id part + 128), a reset never merges with an edit
// (id part + 160).
class EditStyleVolumeCommand : public UpdateSectionCommand {
public:
    EditStyleVolumeCommand(Packed before, Packed after, int stylePart, SectionEditor* editor);
    void undo() override;
    void redo() override;
    void refresh() override;
    int stylePart() const { return m_stylePart; }

protected:
    int32_t m_stylePart;
};

class ResetStyleVolumeCommand : public EditStyleVolumeCommand {
public:
    ResetStyleVolumeCommand(Packed before, Packed after, int stylePart, SectionEditor* editor);
    void refresh() override;
};

} // namespace tess
