/*
 * Passes a part's level, pan, dry level and sends on to whatever its connection register stands
 * for. TGR_CR and TGR_VAR turn them into routing entries of the effect unit, TGR_IR only records
 * the level, and TGR_MR hands them to the part's elements as change codes. connect stores the part
 * and triggers a full refresh; later the single change methods arrive one at a time and, in
 * TGR_CR, ignore a part other than the stored one. The routing object supplies the effect unit and
 * the next register downstream.
 */
#include "synth/control/TGR_AR.h"

#include "synth/control/ADP_C.h"
#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/control/PartRouting.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar {

namespace {
// The part's level for the effect unit, 0 (silent) to 255 (full): the A/D
// part's computed level, or a part's level from its controller state.
int levelOf(APART_C* part)
{
    // This test must come before the cast below, since only a part that is not the A/D part may be
    // treated as a PART_C.
    if (part->isAdPart())
        return part->getParameter(ADP_C::ComputedLevel);
    const std::int32_t attenuation = static_cast<PART_C*>(part)->modulation().query(254, 255);
    // Only the upper end is clamped: an attenuation of 40 gives level 215, and 300 counts as 255
    // and gives 0.
    return 255 - (attenuation > 255 ? 255 : attenuation);
}
} // namespace

void TGR_AR::init(int id, int number, int type, PartRouting* routing)
{
    m_id = id;
    m_number = number;
    m_type = type;
    m_routing = routing;
    m_part = nullptr;
    m_flags1 = m_flags2 = 0;
}

void TGR_AR::setVariationConnection(int value)
{
    // Packed like a four-byte event, with the kind in the top byte: value 1 gives 0x02015A01, the
    // same form ToneGeneratorControl::executeEffectEvent takes apart.
    m_routing->effectEvent(0x02u << 24 | 0x01u << 16 | 0x5Au << 8 | static_cast<std::uint8_t>(value));
}

void TGR_CR::send(int index, int attenuation)
{
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionSend(block(), m_number, index, attenuation);
}

void TGR_CR::applyPart(APART_C* part)
{
    panChanged(part, part->getParameter(3));
    levelChanged(part);
    // The part's own dry and variation amounts count only with connection 1. Otherwise the block
    // sits in the part's path, so the dry entry is fully open and the variation send is closed.
    if (m_routing->connection() == 1) {
        dryChanged(part, part->getParameter(4));
        variationChanged(part, part->getParameter(7));
    } else {
        dryChanged(part, 127);
        variationChanged(part, 0);
    }
    reverbChanged(part, part->getParameter(5));
    chorusChanged(part, part->getParameter(6));
}

void TGR_CR::connect(APART_C* part)
{
    if (part == m_part)
        return;
    TGR_AR* down = m_routing->downstreamOf(this);
    // The old part is announced downstream with a null upstream while m_part still names it, so
    // the next register can go back to treating it as directly connected.
    if (m_part && down)
        down->upstreamConnected(m_part, nullptr);
    // Must be stored before the refresh below, because each change method returns early for a part
    // that is not m_part.
    m_part = part;
    if (part) {
        upstreamConnected(part, nullptr);
        if (down)
            down->upstreamConnected(part, this);
    } else if (CSuefIF* fx = m_routing->effects()) {
        fx->setInsertionLevel(block(), m_number, 255); // the reset form: silent
    }
}

void TGR_CR::upstreamConnected(APART_C* part, TGR_AR* upstream)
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
        // Once set, this flag makes panChanged leave the pan entry alone; only init clears it.
        // Even numbers below 22 are fixed at pan 1 and odd ones at 127.
        m_flags2 |= 0x80;
        pan = (u & 1) ? 127 : 1;
    } else {
        const int c = u - 22;
        pan = c == 25 ? 127 : (c < 22 ? (c - 16) / 2 : c);
    }
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionPan(block(), m_number, pan);
    levelChanged(part);
}

void TGR_CR::levelChanged(APART_C* part)
{
    if (!part || part != m_part)
        return;
    // The effect unit takes an attenuation index (0 full, 255 silent).
    if (CSuefIF* fx = m_routing->effects())
        fx->setInsertionLevel(block(), m_number, 255 - levelOf(part));
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->levelChanged(part);
}

void TGR_CR::panChanged(APART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    // Pan value 0 has no position of its own here and is sent as the centre, 64. The value
    // forwarded downstream stays unchanged.
    if (!panFixed())
        if (CSuefIF* fx = m_routing->effects())
            fx->setInsertionPan(block(), m_number, value == 0 ? 64 : value);
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->panChanged(part, value);
}

void TGR_CR::dryChanged(APART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    // The dry entry gets 8 steps more attenuation than the other sends, capped at 255: 20 becomes
    // 28, and 250 becomes 255.
    const int a = sendAttenuation(value) + 8;
    send(0, a >= 255 ? 255 : a);
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->dryChanged(part, value);
}

void TGR_CR::reverbChanged(APART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    send(1, sendAttenuation(value));
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->reverbChanged(part, value);
}

void TGR_CR::chorusChanged(APART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    send(2, sendAttenuation(value));
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->chorusChanged(part, value);
}

void TGR_CR::variationChanged(APART_C* part, int value)
{
    if (!part || part != m_part)
        return;
    send(3, sendAttenuation(value));
    if (forwardsDownstream(part))
        if (TGR_AR* down = m_routing->downstreamOf(this))
            down->variationChanged(part, value);
}

void TGR_VAR::init(int id, int number, int type, PartRouting* routing)
{
    TGR_CR::init(id, number, type, routing);
    m_held = nullptr;
    m_holding = false;
    m_connection = 0;
}

bool TGR_VAR::forwardsDownstream(const APART_C* part) const
{
    if (part->isAdPart())
        return false;
    // The effect unit does not mix the variation's output back, so the part's
    // elements keep playing on the dry pair and must follow every change; a
    // drum part's elements follow them in any case.
    return !PartRouting::kVariationReturnMixed || static_cast<const PART_C*>(part)->get(PART_C::PartMode) >= 2;
}

void TGR_VAR::connect(APART_C* part)
{
    // While held, the newest part replaces the remembered one, and null is remembered too, so
    // release connects whatever was asked for last.
    if (m_holding) {
        m_held = part;
        return;
    }
    TGR_CR::connect(part);
}

void TGR_VAR::hold(int value)
{
    setVariationConnection(value);
    if (value == 1) {
        // A second hold must not get past here: m_part is already null, and the remembered part
        // would be overwritten with it.
        if (m_holding)
            return;
        m_held = m_part;
        TGR_CR::connect(nullptr);
        m_holding = true;
    } else if (m_holding) {
        // Cleared before the part is connected again, so that a connect arriving from then on
        // takes effect at once.
        m_holding = false;
        APART_C* held = m_held;
        m_held = nullptr;
        TGR_CR::connect(held);
    }
}

void TGR_IR::init(int id, int number, int type, PartRouting* routing)
{
    TGR_AR::init(id, number, type, routing);
    m_state = type == 0 ? 1 : 0;
    m_spare[0] = m_spare[1] = 255;
    m_mode = 0;
    m_level = 0;
    m_partMask = 0;
}

void TGR_IR::connect(APART_C* part)
{
    if (part == m_part)
        return;
    TGR_AR* down = m_routing->downstreamOf(this);
    if (m_part) {
        // The old part's bit is set here and the new part's bit cleared below. Moving from part 2
        // to part 5 sets bit 2 and clears bit 5.
        m_partMask |= 1u << m_part->number();
        if (down)
            down->upstreamConnected(m_part, nullptr);
    }
    m_part = part;
    if (part) {
        m_partMask &= ~(1u << part->number());
        levelChanged(part);
        if (down)
            down->upstreamConnected(part, this);
    }
}

void TGR_IR::levelChanged(APART_C* part)
{
    if (part && part == m_part && m_state != 3)
        m_level = levelOf(part);
}

bool TGR_MR::serves(const APART_C* part) const { return part && !part->isAdPart(); }

void TGR_MR::forward(APART_C* part, int code)
{
    // Works on the part passed in, not on m_part, as this register accepts every part except the
    // A/D part.
    if (part && !part->isAdPart())
        static_cast<PART_C*>(part)->updateElements(code);
}

} // namespace tess::kvsyn::pelmar
