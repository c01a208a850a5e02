#include "synth/control/TGR_AR.h"

#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar {

void TGR_AR::init(int id, int number, int type, EffectRouting* routing)
{
    m_id = id;
    m_number = number;
    m_type = type;
    m_routing = routing;
    m_part = nullptr;
    m_flags1 = m_flags2 = 0;
}

void TGR_CR::send(int index, int attenuation)
{
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionSend(block(), m_number, index, attenuation);
}

void TGR_CR::applyPart(PART_C* part)
{
    panChanged(part, part->get(3));
    levelChanged(part);
    if (m_routing->connection() == 1) {
        dryChanged(part, part->get(4));
        variationChanged(part, part->get(7));
    } else {
        dryChanged(part, 127);
        variationChanged(part, 0);
    }
    reverbChanged(part, part->get(5));
    chorusChanged(part, part->get(6));
}

void TGR_CR::connect(PART_C* part)
{
    if (part == m_part)
        return;
    m_part = part;
    if (part) {
        upstreamConnected(part, nullptr);
    } else if (CSuefIF* fx = m_routing->effects()) {
        fx->setInsertionLevel(block(), m_number, 255);
    }
}

void TGR_CR::upstreamConnected(PART_C* part, TGR_AR* upstream)
{
    if (!part)
        return;
    if (!upstream) {
        applyPart(part);
        return;
    }
    if (upstream->type() != 7)
        return;
    const int u = upstream->number();
    int pan;
    if (u < 22) {
        m_flags2 |= 0x80;
        pan = (u & 1) ? 127 : 1;
    } else {
        pan = u - 22 == 25 ? 127 : (u < 22 ? (u - 16) / 2 : u - 22);
    }
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionPan(block(), m_number, pan);
    levelChanged(part);
}

void TGR_CR::levelChanged(PART_C* part)
{
    if (!part || part != m_part)
        return;
    std::int32_t level = 255 - part->modulation().baseLevel();
    level = level < 0 ? 0 : (level > 255 ? 255 : level);
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionLevel(block(), m_number, level);
}

void TGR_CR::panChanged(PART_C* part, int value)
{
    if (!part || part != m_part || panFixed())
        return;
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionPan(block(), m_number, value == 0 ? 64 : value);
}

void TGR_CR::dryChanged(PART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    const int a = sendAttenuation(value) + 8;
    send(0, a >= 255 ? 255 : a);
}

void TGR_CR::reverbChanged(PART_C* part, int value)
{
    if (part && part == m_part)
        send(1, sendAttenuation(value));
}

void TGR_CR::chorusChanged(PART_C* part, int value)
{
    if (part && part == m_part)
        send(2, sendAttenuation(value));
}

void TGR_CR::variationChanged(PART_C* part, int value)
{
    if (part && part == m_part)
        send(3, sendAttenuation(value));
}

void TGR_VAR::connect(PART_C* part)
{
    if (m_holding) {
        m_held = part;
        return;
    }
    TGR_CR::connect(part);
}

void TGR_VAR::hold(int value)
{
    if (value == 1) {
        m_held = m_part;
        m_holding = true;
        TGR_CR::connect(nullptr);
    } else if (m_holding) {
        m_holding = false;
        TGR_CR::connect(m_held);
        m_held = nullptr;
    }
}

void TGR_IR::levelChanged(PART_C* part)
{
    if (part)
        m_level = part->modulation().baseLevel();
}

void TGR_MR::levelChanged(PART_C* part)
{
    if (part)
        part->updateElements(0);
}
void TGR_MR::panChanged(PART_C* part, int)
{
    if (part)
        part->updateElements(1);
}
void TGR_MR::dryChanged(PART_C* part, int)
{
    if (part)
        part->updateElements(2);
}
void TGR_MR::reverbChanged(PART_C* part, int)
{
    if (part)
        part->updateElements(3);
}
void TGR_MR::chorusChanged(PART_C* part, int)
{
    if (part)
        part->updateElements(4);
}
void TGR_MR::variationChanged(PART_C* part, int)
{
    if (part)
        part->updateElements(5);
}
void TGR_MR::upstreamConnected(PART_C* part, TGR_AR*)
{
    if (part)
        part->updateElements(6);
}

void EffectRouting::init(CSuefIF* effects)
{
    m_effects = effects;
    m_connection = 0;
    m_insertion.init(0, 0, 1, this);
    m_variation.init(1, 0, 4, this);
    m_drums.init(2, 0, 6, this);
    m_empty.init(3, 0, 0, this);
}

void EffectRouting::partChanged(PART_C* part, int what, int value)
{
    TGR_AR& r = m_variation;
    if (r.part() != part)
        return;
    switch (what) {
    case 0: r.levelChanged(part); break;
    case 1: r.panChanged(part, value); break;
    case 2: r.dryChanged(part, m_connection == 0 ? 127 : value); break;
    case 3: r.reverbChanged(part, value); break;
    case 4: r.chorusChanged(part, value); break;
    case 5:
        if (m_connection == 1)
            r.variationChanged(part, value);
        break;
    default: break;
    }
}

void EffectRouting::reset()
{
    m_variation.connect(nullptr);
    m_connection = 0;
}

void EffectRouting::outputOf(const PART_C* part, int& mode, int& flags) const
{
    // A part on the insertion variation would feed the variation bus alone
    // (mode 2); the effect unit returns only the dry pair, so it keeps the
    // connection's mode until the variation's output is mixed back.
    if (part && part->get(188) != 0) {
        mode = 5;
        flags = 127;
        return;
    }
    mode = m_connection == 1 ? 0 : 1;
    flags = 0;
}

} // namespace tess::kvsyn::pelmar
