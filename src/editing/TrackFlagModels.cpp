/*
 * Caches a flag per channel, read from the core through the flag() of the subclass.
 */
#include "editing/TrackFlagModels.h"

#include "editing/DetailColumns.h"
#include "engine/VelbrookCore.h"

namespace tess {

void TrackFlagModel::setValidities(const QList<bool>& v)
{
    // Changes this list alone: the core is not written, and the next update() replaces the values.
    m_validities = v;
    emit validitiesChanged();
}

void TrackFlagModel::load()
{
    m_validities.clear();
    for (int ch = 0; ch < DetailEdit::kRows; ++ch)
        m_validities.append(flag(ch));
}

void TrackFlagModel::update()
{
    load();
    emit validitiesChanged();
}

AssignPartModel::AssignPartModel(VelbrookCore* core) : TrackFlagModel(core)
{
    // Not in the base constructor, where this override of flag() is not yet reachable.
    load();
}

bool AssignPartModel::flag(int channel) const
{
    return m_core->isTrackEnabled(channel);
}

MelodyPartModel::MelodyPartModel(VelbrookCore* core) : TrackFlagModel(core)
{
    load();
}

bool MelodyPartModel::flag(int channel) const
{
    return m_core->isTrackMelody(channel);
}

} // namespace tess
