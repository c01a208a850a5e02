/*
 * Answers the player's position and section queries from the view-models, giving 0 for a slot that
 * is not present and -1 when there is no play state object or property.
 */
#include "viewmodels/PlayerViewModels.h"

#include <QVariant>

#include <algorithm>
#include <climits>

#include "viewmodels/PositionConverter.h"
#include "viewmodels/SectionViewModel.h"

namespace tess {

QString PlayerViewModels::timeToBarBeatText(uint32_t tick) const
{
    // The cap keeps a tick above INT_MAX from turning negative in the cast.
    return m_converter->timeToBarBeatText(static_cast<int>(std::min<uint32_t>(tick, INT_MAX)));
}

int PlayerViewModels::sectionStartTime(int kind) const
{
    const SectionViewModel::Slot* slot = m_sections->slot(kind);
    return slot && slot->present ? slot->start : 0;
}

int PlayerViewModels::playSectionNo() const
{
    const QVariant v = m_playInfo ? m_playInfo->property("playSectionNo") : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

} // namespace tess
