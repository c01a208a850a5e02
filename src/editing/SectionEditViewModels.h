#pragma once
// The section editor's refresh targets over the main window's own
// view-models: the section view-model, the section label lane, the screen
// arrangement and the area selector (written by property name, so any object
// with its properties serves). The two detail windows are reached through
// hooks that are skipped while unset (a window that no longer exists).
#include <QObject>
#include <QPointer>

#include <functional>

#include "editing/SectionEditViews.h"

namespace tess {

class ScreenArrangement;
class SectionLabelViewModel;
class SectionViewModel;

class SectionEditViewModels : public SectionEditViews {
public:
    SectionEditViewModels(SectionViewModel* sections, SectionLabelViewModel* labels, ScreenArrangement* arrangement,
                          QObject* areaSelector);

    void setDetailWindowHooks(std::function<void()> refreshDetailEdit, std::function<void()> closeDetailParameter);

    void selectSection(int kind) override;
    void updateAndSelectSection(int kind) override;
    void updateAndSelectFirstSection() override;
    void updateTimeSignature() override;
    void updatePartAndTrackLists() override;
    void resetHoverAndLists() override;
    void hideSectionPanel() override;
    void setSelectRange(int begTime, int endTime) override;
    void resetAreaSelection() override;
    void refreshDetailEditWindow() override;
    void closeDetailParameterWindow() override;

private:
    SectionViewModel* m_sections;
    SectionLabelViewModel* m_labels;
    ScreenArrangement* m_arrangement;
    QPointer<QObject> m_areaSelector;
    std::function<void()> m_refreshDetailEdit;
    std::function<void()> m_closeDetailParameter;
};

} // namespace tess
