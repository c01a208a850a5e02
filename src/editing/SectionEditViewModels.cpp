/*
 * Passes the refresh calls made after an edit, undo or redo on to the main window's objects.
 * Section and label calls go straight to their view-models, the arrangement and area selector are
 * written through Qt properties, and the detail windows are reached through two stored callbacks.
 * It keeps no edit state of its own, so the calls may come in the order each command chooses.
 */
#include "editing/SectionEditViewModels.h"

#include <QVariant>

#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionViewModel.h"

namespace tess {

SectionEditViewModels::SectionEditViewModels(SectionViewModel* sections, SectionLabelViewModel* labels,
                                             ScreenArrangement* arrangement, QObject* areaSelector)
    : m_sections(sections), m_labels(labels), m_arrangement(arrangement), m_areaSelector(areaSelector)
{
}

void SectionEditViewModels::setDetailWindowHooks(std::function<void()> refreshDetailEdit,
                                                 std::function<void()> closeDetailParameter)
{
    // Each call replaces both hooks; passing an empty function switches that window's refresh off.
    m_refreshDetailEdit = std::move(refreshDetailEdit);
    m_closeDetailParameter = std::move(closeDetailParameter);
}

void SectionEditViewModels::selectSection(int kind)
{
    m_sections->selectSection(kind);
}

void SectionEditViewModels::updateAndSelectSection(int kind)
{
    m_sections->updateAndSelectSection(kind);
}

void SectionEditViewModels::updateAndSelectFirstSection()
{
    m_sections->updateAndSelectFirstSection();
}

void SectionEditViewModels::updateTimeSignature()
{
    m_sections->updateTimeSignature();
}

void SectionEditViewModels::updatePartAndTrackLists()
{
    m_labels->updatePartAndTrackLists();
}

void SectionEditViewModels::resetHoverAndLists()
{
    m_labels->resetHoverAndLists();
}

void SectionEditViewModels::hideSectionPanel()
{
    // Read before the write below, which would otherwise hide whether the panel had been showing.
    const bool wasVisible = m_arrangement->property("setctionSelectPanelVisible").toBool();
    m_arrangement->setProperty("setctionSelectPanelVisible", false);
    // The page listens for the signal even when the panel was already hidden.
    if (!wasVisible)
        emit m_arrangement->setctionSelectPanelVisibleChanged();
}

void SectionEditViewModels::setSelectRange(int begTime, int endTime)
{
    m_arrangement->setProperty("selectBegTime", begTime);
    m_arrangement->setProperty("selectEndTime", endTime);
}

void SectionEditViewModels::resetAreaSelection()
{
    // The QPointer turns null when the selector object is destroyed, so a later reset does
    // nothing.
    if (!m_areaSelector)
        return;
    // A name the object does not declare raises no error in Qt but becomes a dynamic property, so
    // these must match the selector's spelling exactly.
    for (const char* name : {"begTime", "endTime", "orgBegTime", "orgEndTime"})
        m_areaSelector->setProperty(name, 0);
    m_areaSelector->setProperty("sectionEditLabelVisible", false);
}

void SectionEditViewModels::refreshDetailEditWindow()
{
    // Calling an empty std::function would throw.
    if (m_refreshDetailEdit)
        m_refreshDetailEdit();
}

void SectionEditViewModels::closeDetailParameterWindow()
{
    if (m_closeDetailParameter)
        m_closeDetailParameter();
}

} // namespace tess
