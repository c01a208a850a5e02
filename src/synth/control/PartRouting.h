#pragma once

#include <cstdint>

#include "synth/control/TGR_AR.h"

namespace tess::kvsyn::pelmar {

class APART_C;
class CSuefIF;
class PART_C;
class ToneGeneratorControl;

// The control object's routing of parts (and the A/D part) to the effect
// connection registers: which route serves a part for each lookup, the
// forwarders of a part's level, pan, dry level and sends, and the part's
// output mode for its elements' mixer. Audio thread only.
class PartRouting {
public:
    // The effect unit's block step returns only the dry pair; while it does,
    // a part on the variation keeps its elements on the dry path.
    static constexpr bool kVariationReturnMixed = false;

    enum Route { kInsertion = 0, kVariation = 1, kElements = 2, kEmpty = 3 };
    // Lookup kinds of routesOf.
    enum Lookup { kLookupInsertion = 0, kLookupSends = 1, kLookupOutput = 2, kLookupVariation = 3 };

    void init(ToneGeneratorControl* control, CSuefIF* effects);
    // The routes serving the part for one lookup kind, followed by a null
    // entry (out holds at least three); the count found (0 to 2).
    int routesOf(const APART_C* part, int kind, TGR_AR** out);
    // The part's output mode and flags for its elements' mixer.
    void outputOf(const PART_C* part, int& mode, int& flags) const;

    // Part parameter changes, to the routes serving the part.
    void levelChanged(APART_C* part);
    void panChanged(APART_C* part, int value);
    void dryChanged(APART_C* part, int value);
    void reverbChanged(APART_C* part, int value);
    void chorusChanged(APART_C* part, int value);
    void variationChanged(APART_C* part, int value);

    // The variation connection (0 insertion, 1 system; other values ignored).
    void setVariationMode(int value);
    // The variation's part by its address: a part, E0 the A/D part,
    // anything else none.
    void selectVariationPart(int value);
    // 1 holds the variation route, other values release it.
    void hold(int value) { m_variation.hold(value); }
    void reset();

    int connection() const { return m_variation.connection(); }
    // A variation send reaches the routes only while the connection is system.
    bool acceptsVariationSend() const { return connection() == 1; }
    TGR_AR* route(int i);
    TGR_VAR& variation() { return m_variation; }
    TGR_IR& insertion() { return m_insertion; }
    TGR_AR* downstreamOf(const TGR_AR* r) { return r == &m_variation || r == &m_insertion ? &m_elements : nullptr; }
    CSuefIF* effects() const { return m_effects; }
    // The effect unit's event entry.
    void effectEvent(std::uint32_t word);

private:
    // Whether a real part answers its own route check (drum parts do).
    static bool ownRouteCheck(const APART_C* part);
    void sendModeToPart(APART_C* part, int dry, int variation, bool on);

    ToneGeneratorControl* m_control = nullptr;
    CSuefIF* m_effects = nullptr;
    TGR_IR m_insertion;
    TGR_VAR m_variation;
    TGR_MR m_elements;
    TGR_AR m_empty;
};

} // namespace tess::kvsyn::pelmar
