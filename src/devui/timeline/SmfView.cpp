/*
 * Maps song ticks to widget pixels and back, with tick 0 at the margin. Both directions share the
 * time scale, margin and magnification, so a change to one of them shifts what the lanes place by
 * tick. Setting the scale or the magnification triggers no repaint, unlike setting the play
 * position.
 */
#include "devui/timeline/SmfView.h"

#include "engine/VelbrookCore.h"

#include <algorithm>

namespace tess {

SmfView::SmfView(QWidget* parent) : QWidget(parent) {}

void SmfView::setMagnification(int magnification)
{
    // xToTick divides by it.
    m_magnification = std::max(1, magnification);
}

void SmfView::setLocation(uint32_t tick)
{
    m_location = tick;
    update();
}

void SmfView::setTimeScale(uint32_t lengthTicks)
{
    const int64_t scale = lengthTicks == 0 ? 1 : int64_t{lengthTicks} / 480;
    // 480000 ticks give a scale of 1000, so tickToX divides by 998 and the song's end lands at x
    // 482.
    m_timeScale = static_cast<int>(std::max<int64_t>(scale, 2 * m_margin));
}

int SmfView::tickToX(uint32_t tick) const
{
    const int ticksPerPixel = m_timeScale - m_margin;
    if (ticksPerPixel <= 0)
        return 1;
    // Unsigned 32-bit arithmetic, as the lanes have always mapped.
    const uint32_t scaled = tick * static_cast<uint32_t>(m_magnification) / static_cast<uint32_t>(ticksPerPixel);
    return m_margin + static_cast<int>(scaled);
}

uint32_t SmfView::xToTick(int x) const
{
    if (x < m_margin)
        return 0;
    return static_cast<uint32_t>((m_timeScale - m_margin) * (x - m_margin) / m_magnification);
}

int SmfView::contentWidth() const
{
    if (!m_core)
        return tickToX(0);
    return tickToX(static_cast<uint32_t>(m_core->getSmfInfo()->SongLength));
}

void SmfView::refresh() {}

uint16_t SmfView::division() const
{
    if (!m_core)
        return 480;
    return static_cast<uint16_t>(std::clamp(m_core->getSmfInfo()->division, 0, 0xFFFF));
}

} // namespace tess
