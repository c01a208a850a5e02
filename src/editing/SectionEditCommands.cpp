/*
 * Undo steps for section, part, meter, key and style volume edits. A step holds the packed
 * document before and after the edit; undo and redo restore one of them and then call refresh(),
 * which each kind of step overrides to update just the views, volumes and windows it affects. The
 * restore has to come first, since refreshing reads from the core. Steps that also move the
 * selection override undo() and redo() as well.
 */
#include "editing/SectionEditCommands.h"

#include "editing/DetailEditProtocol.h"
#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess {

namespace {
constexpr int kFirstStylePart = 8;
constexpr int kLastStylePart = 15;
constexpr int kAllStyleParts = 16;
constexpr int kVolumeMergeBase = 128;
constexpr int kResetMergeBase = 160;
} // namespace

UpdateSectionCommand::UpdateSectionCommand(int sectionKind, Packed before, Packed after, SectionEditor* editor)
    : VelbrookUndoCommandZlib(std::move(before), std::move(after)), m_sectionKind(sectionKind), m_editor(editor)
{
}

// With stop set, the editor's beginEdit() runs before the document is replaced. Callers pass false
// when they have already called it or do not want it.
void UpdateSectionCommand::restoreState(bool after, bool stop)
{
    if (stop)
        m_editor->beginEdit(SectionEditor::kEditRemove, 0);
    restore(*m_editor->core(), after);
}

void UpdateSectionCommand::undo()
{
    restoreState(false);
    refresh();
}

void UpdateSectionCommand::redo()
{
    restoreState(true);
    refresh();
}

void UpdateSectionCommand::hidePanel()
{
    m_editor->views()->hideSectionPanel();
}

void UpdateSectionCommand::refreshVolumes()
{
    DetailEdit::refreshStyleVolumes(*m_editor->core(), m_editor->player());
}

void UpdateSectionCommand::refreshDetailWindows()
{
    m_editor->refreshDetailEditWindow();
    m_editor->closeDetailParameterWindow();
}

void UpdateSectionCommand::refreshPanelVolumesWindows()
{
    hidePanel();
    refreshVolumes();
    refreshDetailWindows();
}

// The lists are rebuilt before the section is selected, so the selection works on the restored
// parts.
void UpdateSectionCommand::refreshPartEdit()
{
    m_editor->views()->updatePartAndTrackLists();
    m_editor->views()->selectSection(m_sectionKind);
    refreshPanelVolumesWindows();
}

// Shared by the swap and remove steps, which differ only in the section to select afterwards.
void UpdateSectionCommand::restoreAndSelect(bool after, int select)
{
    restoreState(after);
    m_editor->views()->updateAndSelectSection(select);
    m_editor->views()->updatePartAndTrackLists();
    refresh();
}

void UpdateSectionAreaCommand::refresh()
{
    SectionEditViews* v = m_editor->views();
    uint32_t start = 0, end = 0;
    // The restored document may not contain the section, for example before it was first created.
    // Then the selection is cleared and the remaining updates are skipped.
    if (!m_editor->core()->getSectionRange(static_cast<uint32_t>(m_sectionKind), start, end)) {
        v->updateAndSelectSection(-1);
        return;
    }
    v->updateAndSelectSection(m_sectionKind);
    v->setSelectRange(static_cast<int>(start), static_cast<int>(end));
    refreshPanelVolumesWindows();
}

EditPartCommand::EditPartCommand(int sectionKind, int channel, Packed before, Packed after, SectionEditor* editor)
    : UpdateSectionCommand(sectionKind, std::move(before), std::move(after), editor), m_channel(channel)
{
}

void EditPartCommand::refresh()
{
    refreshPartEdit();
}

void SwapPartCommand::refresh()
{
    refreshPartEdit();
}

AssignSectionCommand::AssignSectionCommand(int sectionKind, int selectOnUndo, Packed before, Packed after,
                                           SectionEditor* editor)
    : UpdateSectionCommand(sectionKind, std::move(before), std::move(after), editor), m_selectOnUndo(selectOnUndo)
{
}

void AssignSectionCommand::undo()
{
    m_editor->beginEdit(SectionEditor::kEditRemove, 0);
    // The restore below brings the whole document back; a failing removal
    // must not keep it from running.
    if (m_selectOnUndo == -1)
        discard(m_editor->core()->clearSection(static_cast<uint32_t>(m_sectionKind)), "restored");
    // beginEdit() already ran above, ahead of the removal, so it is not repeated here.
    restoreState(false, false);
    refresh();
    // Selects what the step was given for undo, where -1 leaves no section selected; redo selects
    // the assigned section instead.
    m_editor->views()->updateAndSelectSection(m_selectOnUndo);
}

void AssignSectionCommand::redo()
{
    restoreState(true);
    refresh();
    m_editor->views()->updateAndSelectSection(m_sectionKind);
}

void AssignSectionCommand::refresh()
{
    m_editor->views()->updatePartAndTrackLists();
    refreshPanelVolumesWindows();
}

SwapSectionCommand::SwapSectionCommand(int source, int destination, Packed before, Packed after,
                                       SectionEditor* editor)
    : UpdateSectionCommand(source, std::move(before), std::move(after), editor), m_source(source),
      m_destination(destination)
{
}

// Undo selects the destination and redo the source: for a swap of 0 and 2 with source 0, undo ends
// on 2 and redo on 0.
void SwapSectionCommand::undo()
{
    restoreAndSelect(false, m_destination);
}

void SwapSectionCommand::redo()
{
    restoreAndSelect(true, m_source);
}

void SwapSectionCommand::refresh()
{
    refreshPanelVolumesWindows();
}

void RemoveSectionCommand::undo()
{
    restoreAndSelect(false, m_sectionKind);
}

void RemoveSectionCommand::redo()
{
    // The section is gone after redo, so none is selected; undo brings it back and selects it.
    restoreAndSelect(true, -1);
}

void RemoveSectionCommand::refresh()
{
    refreshPanelVolumesWindows();
}

// Lighter than the other section steps: volumes and the detail edit window are left alone.
void EditSectionKeySigCommand::refresh()
{
    m_editor->views()->updateAndSelectSection(m_sectionKind);
    hidePanel();
    m_editor->closeDetailParameterWindow();
}

void EditSectionTimeSigCommand::refresh()
{
    SectionEditViews* v = m_editor->views();
    v->updateTimeSignature();
    v->resetHoverAndLists();
    // A negative kind names no single section, so the first one is selected.
    if (m_sectionKind < 0)
        v->updateAndSelectFirstSection();
    else
        v->updateAndSelectSection(m_sectionKind);
    // A range chosen earlier may not fit the bars of the restored meter, so both the selected area
    // and the play area are dropped.
    v->resetAreaSelection();
    appSeams().smfClearPlayArea();
    refreshPanelVolumesWindows();
}

// The base class gets kind 0 because the step is tied to a style part, not to a section.
EditStyleVolumeCommand::EditStyleVolumeCommand(Packed before, Packed after, int stylePart, SectionEditor* editor)
    : UpdateSectionCommand(0, std::move(before), std::move(after), editor), m_stylePart(stylePart)
{
    m_id = stylePart + kVolumeMergeBase;
}

void EditStyleVolumeCommand::undo()
{
    // Restores without beginEdit(), so stepping through volume changes does not go through the
    // stop that other steps make.
    restoreState(false, false);
    refresh();
}

void EditStyleVolumeCommand::redo()
{
    restoreState(true, false);
    refresh();
}

void EditStyleVolumeCommand::refresh()
{
    // Takes the volume from the core, which by now holds the restored document, and passes it to
    // the player.
    m_editor->player()->setStyleVolume(
        m_stylePart, m_editor->core()->getStylePartVolume(static_cast<uint8_t>(m_stylePart)), true);
}

ResetStyleVolumeCommand::ResetStyleVolumeCommand(Packed before, Packed after, int stylePart, SectionEditor* editor)
    : EditStyleVolumeCommand(std::move(before), std::move(after), stylePart, editor)
{
    // Replaces the id the base constructor has just set: for part 8, 136 becomes 168.
    m_id = stylePart + kResetMergeBase;
}

void ResetStyleVolumeCommand::refresh()
{
    PlayerController* player = m_editor->player();
    // Part 16 stands for all style parts and is spread over 8..15, one call for each.
    if (m_stylePart == kAllStyleParts) {
        for (int part = kFirstStylePart; part <= kLastStylePart; ++part)
            player->resetStyleVolume(m_sectionKind, part);
        return;
    }
    player->resetStyleVolume(m_sectionKind, m_stylePart);
}

} // namespace tess
