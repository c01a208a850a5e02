#pragma once
// What the section editor and its commands refresh after an edit, an undo or
// a redo: the section view-model, the section label lane, the screen
// arrangement, the area selector and the two detail windows. The main window
// hands the editor the set built over its own view-models; tests record.
namespace tess {

class SectionEditViews {
public:
    virtual ~SectionEditViews() = default;

    // Section view-model.
    virtual void selectSection(int kind) = 0;
    virtual void updateAndSelectSection(int kind) = 0;
    virtual void updateAndSelectFirstSection() = 0;
    virtual void updateTimeSignature() = 0;
    // Section label lane.
    virtual void updatePartAndTrackLists() = 0;
    virtual void resetHoverAndLists() = 0;
    // Screen arrangement: hide the section panel; show a selected range.
    virtual void hideSectionPanel() = 0;
    virtual void setSelectRange(int begTime, int endTime) = 0;
    // Area selector: times 0, the edit label hidden.
    virtual void resetAreaSelection() = 0;
    // Detail windows, skipped when they no longer exist.
    virtual void refreshDetailEditWindow() = 0;
    virtual void closeDetailParameterWindow() = 0;
};

} // namespace tess
