/*
 * Joins the two interfaces SectionEditViews and PlayerViews in one object that owns none of the
 * objects it calls. The plain pointers arrive together at construction, while the detail windows
 * are handed over later through setDetailWindows; until then requests to them do nothing. The
 * classes are only forward-declared, so users of this header do not need their definitions.
 */
#pragma once
// What the section editor and the player controller refresh and read,
// answered by the main window's view-models.
#include <memory>

#include "editing/SectionEditViews.h"
#include "viewmodels/PlayerController.h"

namespace tess {

namespace DetailEdit {
class DetailEditWindow;
class DetailParameterWindow;
} // namespace DetailEdit
class AreaSelectorViewModel;
class PositionConverter;
class ScreenArrangement;
class SectionLabelViewModel;
class SectionPlayInfo;
class SectionViewModel;
class VelbrookCore;

class MainWindowViews : public SectionEditViews, public PlayerViews {
public:
    // An aggregate: a member left out of a brace list becomes null, so a new member must be filled
    // in where the object is built.
    struct Parts {
        VelbrookCore* core;
        PositionConverter* converter;
        SectionViewModel* sections;
        SectionLabelViewModel* labels;
        ScreenArrangement* arrangement;
        AreaSelectorViewModel* areaSelector;
        SectionPlayInfo* playInfo;
    };
    // Copies the pointers, not the objects behind them.
    explicit MainWindowViews(const Parts& parts) : m(parts) {}

    // SectionEditViews
    void selectSection(int kind) override;
    void updateAndSelectSection(int kind) override;
    void updateAndSelectFirstSection() override;
    void updateTimeSignature() override;
    void updatePartAndTrackLists() override;
    void resetHoverAndLists() override;
    void hideSectionPanel() override;
    void setSelectRange(int begTime, int endTime) override;
    void resetAreaSelection() override;
    // Skipped once the window no longer exists.
    void refreshDetailEditWindow() override;
    void closeDetailParameterWindow() override;
    void setDetailWindows(std::weak_ptr<DetailEdit::DetailEditWindow> detailEdit,
                          std::weak_ptr<DetailEdit::DetailParameterWindow> detailParameter)
    {
        // Replaces the pair held before.
        m_detailEdit = std::move(detailEdit);
        m_detailParameter = std::move(detailParameter);
    }

    // PlayerViews
    QString timeToBarBeatText(uint32_t tick) const override;
    int sectionStartTime(int kind) const override;
    int playSectionNo() const override;

private:
    Parts m;
    // Weak, so holding the windows here does not prolong their lives.
    std::weak_ptr<DetailEdit::DetailEditWindow> m_detailEdit;
    std::weak_ptr<DetailEdit::DetailParameterWindow> m_detailParameter;
};

} // namespace tess
