/*
 * Decides which of four routes carry a part's level, pan and send changes and passes each change
 * on to them. routesOf makes the choice from the kind of change and from which routes serve the
 * part; the *Changed methods walk the list it returns. setVariationMode, selectVariationPart and
 * reset alter the variation connection and then bring parts or sounding elements in line with it.
 */
#include "synth/control/PartRouting.h"

#include "synth/control/ADP_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

void PartRouting::init(ToneGeneratorControl* control, CSuefIF* effects)
{
    m_control = control;
    m_effects = effects;
    m_insertion.init(0, 0, 1, this);
    m_variation.init(1, 0, 4, this);
    m_elements.init(2, 0, 6, this);
    m_empty.init(3, 0, 0, this);
}

TGR_AR* PartRouting::route(int i)
{
    switch (i) {
    case kInsertion: return &m_insertion;
    case kVariation: return &m_variation;
    case kElements: return &m_elements;
    case kEmpty: return &m_empty;
    default: return nullptr;
    }
}

// The A/D test must come first, because the cast to PART_C is only valid for ordinary parts.
bool PartRouting::ownRouteCheck(const APART_C* part)
{
    return !part->isAdPart() && static_cast<const PART_C*>(part)->get(PART_C::PartMode) >= 2;
}

// Fills out with the routes for one kind of change, ends the list with nullptr and returns the
// count. At most two routes are found, so out needs room for three pointers. The elements route is
// the fallback and is listed only if it serves the part, so the list can be empty.
int PartRouting::routesOf(const APART_C* part, int kind, TGR_AR** out)
{
    int n = 0;
    const auto fallback = [&] {
        if (m_elements.serves(part))
            out[n++] = &m_elements;
    };
    switch (kind) {
    case kLookupInsertion:
        if (m_insertion.serves(part))
            out[n++] = &m_insertion;
        else
            fallback();
        break;
    case kLookupSends:
        // The variation wins over the insertion here, so a part served by both has its sends
        // handled by the variation alone.
        if (m_variation.serves(part))
            out[n++] = &m_variation;
        else if (m_insertion.serves(part))
            out[n++] = &m_insertion;
        else
            fallback();
        break;
    case kLookupOutput:
        if (m_variation.serves(part)) {
            out[n++] = &m_variation;
        } else if (m_insertion.serves(part)) {
            out[n++] = &m_insertion;
            // Parts with PartMode 2 or more also keep their elements route, so an output change
            // reaches both the insertion and the elements.
            if (part && !part->isAdPart() && ownRouteCheck(part))
                out[n++] = &m_elements;
        } else {
            fallback();
        }
        break;
    case kLookupVariation:
        if (m_variation.serves(part))
            out[n++] = &m_variation;
        break;
    default: break;
    }
    out[n] = nullptr;
    return n;
}

void PartRouting::outputOf(const PART_C* part, int& mode, int& flags) const
{
    // A part on the insertion variation would feed the variation bus alone
    // (mode 2); the effect unit returns only the dry pair, so it keeps the
    // connection's mode until the variation's output is mixed back.
    if (kVariationReturnMixed && m_variation.serves(part)) {
        mode = 2;
        flags = 0;
        return;
    }
    // A nonzero row 188 overrides the connection's mode.
    if (part && part->get(188) != 0) {
        mode = 5;
        flags = 127;
        return;
    }
    mode = connection() == 1 ? 0 : 1;
    flags = 0;
}

void PartRouting::levelChanged(APART_C* part)
{
    TGR_AR* r[3];
    routesOf(part, kLookupOutput, r);
    for (int i = 0; r[i]; ++i)
        r[i]->levelChanged(part);
}

void PartRouting::panChanged(APART_C* part, int value)
{
    TGR_AR* r[3];
    routesOf(part, kLookupOutput, r);
    for (int i = 0; r[i]; ++i)
        r[i]->panChanged(part, value);
}

void PartRouting::dryChanged(APART_C* part, int value)
{
    TGR_AR* r[3];
    routesOf(part, kLookupSends, r);
    // Under connection 0 the part's own dry level has no effect and full level is sent instead;
    // the value counts only under the other connection.
    for (int i = 0; r[i]; ++i)
        r[i]->dryChanged(part, connection() == 0 ? 127 : value);
}

void PartRouting::reverbChanged(APART_C* part, int value)
{
    TGR_AR* r[3];
    routesOf(part, kLookupSends, r);
    for (int i = 0; r[i]; ++i)
        r[i]->reverbChanged(part, value);
}

void PartRouting::chorusChanged(APART_C* part, int value)
{
    TGR_AR* r[3];
    routesOf(part, kLookupSends, r);
    for (int i = 0; r[i]; ++i)
        r[i]->chorusChanged(part, value);
}

void PartRouting::variationChanged(APART_C* part, int value)
{
    if (!acceptsVariationSend())
        return;
    TGR_AR* r[3];
    routesOf(part, kLookupSends, r);
    for (int i = 0; r[i]; ++i)
        r[i]->variationChanged(part, value);
}

// Brings one part's sends in line with the connection. When off, the dry level is full and the
// variation send is 0, whatever the part has stored.
void PartRouting::sendModeToPart(APART_C* part, int dry, int variation, bool on)
{
    TGR_AR* r[3];
    routesOf(part, kLookupSends, r);
    for (int i = 0; r[i]; ++i) {
        // 6 is the value m_elements is initialised with: that route is told to reconnect instead
        // of being handed levels.
        if (r[i]->type() == 6) {
            r[i]->upstreamConnected(part, nullptr);
        } else {
            r[i]->dryChanged(part, on ? dry : 127);
            r[i]->variationChanged(part, on ? variation : 0);
        }
    }
}

void PartRouting::setVariationMode(int value)
{
    if (value < 0 || value > 1)
        return;
    // The new connection is set before the parts are walked, so a route that reads it while
    // handling a change finds the new value.
    m_variation.storeConnection(value);
    m_variation.setVariationConnection(value);
    const bool on = value == 1;
    for (int p = 0; p < ToneGeneratorControl::kParts; ++p) {
        PART_C& part = m_control->part(p);
        sendModeToPart(&part, part.get(4), part.get(7), on);
    }
    ADP_C& ad = m_control->adPart();
    sendModeToPart(&ad, ad.get(ADP_C::XgDryLevel), ad.get(ADP_C::XgVariationSend), on);
    // The variation part's elements play on the dry pair (see outputOf), so
    // they take the new connection's output mode too.
    if (!kVariationReturnMixed)
        if (APART_C* p = m_variation.part(); p && !p->isAdPart())
            m_elements.upstreamConnected(p, nullptr);
}

void PartRouting::selectVariationPart(int value)
{
    // 0xE0 stands for the A/D part, which is not among the numbered parts.
    APART_C* part = value == 0xE0 ? static_cast<APART_C*>(&m_control->adPart()) : m_control->partAt(value);
    m_variation.connect(part);
}

void PartRouting::reset()
{
    // Disconnecting comes first: if the A/D part was the variation part, the lookup below should
    // find the route it uses from now on.
    m_variation.connect(nullptr);
    // Kept before the connection is overwritten, since the loop at the end runs only if the mode
    // really changes.
    const int previous = m_variation.connection();
    m_variation.storeConnection(0);
    ADP_C& ad = m_control->adPart();
    TGR_AR* r[3];
    routesOf(&ad, kLookupSends, r);
    for (int i = 0; r[i]; ++i) {
        // The same levels that sendModeToPart uses for the off state.
        r[i]->dryChanged(&ad, 127);
        r[i]->variationChanged(&ad, 0);
    }
    // Sounding elements take the insertion connection's output mode.
    if (previous != 0)
        for (int p = 0; p < ToneGeneratorControl::kParts; ++p)
            m_elements.upstreamConnected(&m_control->part(p), nullptr);
}

void PartRouting::effectEvent(std::uint32_t word) { m_control->executeEffectEvent(word); }

} // namespace tess::kvsyn::pelmar
