/*
 * Passes the section editor's and player controller's requests on to the objects held in m.
 * Section calls go to the section view-model, list and hover calls to the labels, panel and range
 * calls to the screen arrangement. Time questions are answered by the converter and the core. The
 * detail windows are held weakly, and a request to one that is gone does nothing. The pointers in
 * m are used without a test, so their objects must outlive this one.
 */
#include "app/MainWindowViews.h"

#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterWindow.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionPlayInfo.h"
#include "viewmodels/SectionViewModel.h"

namespace tess {

void MainWindowViews::selectSection(int kind)
{
    m.sections->selectSection(kind);
}

void MainWindowViews::updateAndSelectSection(int kind)
{
    m.sections->updateAndSelectSection(kind);
}

void MainWindowViews::updateAndSelectFirstSection()
{
    m.sections->updateAndSelectFirstSection();
}

void MainWindowViews::updateTimeSignature()
{
    m.sections->updateTimeSignature();
}

void MainWindowViews::updatePartAndTrackLists()
{
    m.labels->updatePartAndTrackLists();
}

void MainWindowViews::resetHoverAndLists()
{
    m.labels->resetHoverAndLists();
}

void MainWindowViews::hideSectionPanel()
{
    m.arrangement->closeSectionPannel();
}

void MainWindowViews::setSelectRange(int begTime, int endTime)
{
    m.arrangement->setSelection(begTime, endTime);
}

void MainWindowViews::resetAreaSelection()
{
    AreaSelectorViewModel* area = m.areaSelector;
    // The five fields are cleared before the first signal, so a slot that reads them all on
    // begTimeChanged finds no mix of old and new values.
    area->begTime = 0;
    area->endTime = 0;
    area->orgBegTime = 0;
    area->orgEndTime = 0;
    area->sectionEditLabelVisible = false;
    emit area->begTimeChanged();
    emit area->endTimeChanged();
    emit area->orgBegTimeChanged();
    emit area->orgEndTimeChanged();
    emit area->sectionEditLabelVisibleChanged();
}

void MainWindowViews::refreshDetailEditWindow()
{
    if (const auto window = m_detailEdit.lock())
        window->updatePartModels();
}

void MainWindowViews::closeDetailParameterWindow()
{
    if (const auto window = m_detailParameter.lock())
        window->close();
}

QString MainWindowViews::timeToBarBeatText(uint32_t tick) const
{
    return m.converter->timeToBarBeatText(static_cast<int>(tick));
}

int MainWindowViews::sectionStartTime(int kind) const
{
    uint32_t start = 0;
    uint32_t end = 0;
    // The sign is tested before the cast, which would turn -1 into 4294967295. A result of 0 means
    // either no such section or one that starts at tick 0.
    if (kind < 0 || !m.core->getSectionRange(static_cast<uint32_t>(kind), start, end))
        return 0;
    return static_cast<int>(start);
}

int MainWindowViews::playSectionNo() const
{
    return m.playInfo->playSectionNo;
}

} // namespace tess
