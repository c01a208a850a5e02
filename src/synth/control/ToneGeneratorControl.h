#pragma once

#include <cstdint>

#include "synth/control/DrumSetup.h"
#include "synth/control/ElementPool.h"
#include "synth/control/KEY_C.h"
#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/PVD_C.h"
#include "synth/control/SystemRecord.h"
#include "synth/control/ADP_C.h"
#include "synth/control/PartRouting.h"
#include "synth/control/TickTimer.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

class CSuefIF;
class RenderLink;

// The synthesizer's control object: 17 parts in two groups, drum setups, the
// A/D part, 64 note keys, 32 elements and the voice bank; the one place where
// internal events are executed. Runs on the audio thread (events from
// sendMidi, ticks from render); nothing allocates after init.
class ToneGeneratorControl {
public:
    static constexpr std::uint32_t kMarker = 0xAAAA5555u;
    static constexpr int kParts = 17;
    static constexpr int kKeys = 64;
    static constexpr int kElements = 32;
    static constexpr std::uint8_t kHoldAll = 0x80;
    static constexpr std::uint8_t kHoldNoteOn = 0x40;

    // False when the voice bank fails its checks.
    bool init(const std::uint8_t* voiceData, std::uint32_t voiceLength, const std::uint8_t* samples,
              std::uint32_t sampleLength, CSuefIF* effects, RenderLink* link);

    void eventInput(const std::uint8_t* event, int count);
    std::uint8_t queryParameter(const std::uint8_t* query);
    void tick();
    // Elements whose sound ended since the last call go back to the pool.
    void collectFinished();

    PART_C* partAt(int address);
    PART_C& part(int i) { return m_parts[i]; }
    SystemRecord& system(int i) { return m_systems[i]; }
    const PVD_C& bank() const { return m_bank; }
    TickList& ticks() { return m_ticks; }
    ElementPool& pool() { return m_pool; }
    RenderLink* link() { return m_link; }
    CSuefIF* effects() { return m_effects; }
    std::uint8_t& panSeed() { return m_panSeed; }
    std::uint8_t receiveControl() const { return m_receiveControl; }
    std::uint8_t routingBits(int group) const { return m_routingBits[group]; }
    void setRoutingBit(int group, std::uint8_t bit) { m_routingBits[group] |= bit; }
    bool initialised() const { return m_marker == kMarker; }
    DrumSetup* drumSetupForPart(const PART_C& part);
    DrumSetup& drumSetup(int i) { return m_drumSetups[i]; }
    ElementDriverSet& element(int i) { return m_elements[i]; }
    PartRouting& routing() { return m_routing; }
    ADP_C& adPart() { return m_ad; }
    NKEY_C& key(int i) { return m_keys[i]; }
    CKEY_C& elementKey(int i) { return m_elementKeys[i]; }
    std::uint8_t adValue(int row) const { return static_cast<std::uint8_t>(m_ad.get(row)); }
    // The effect unit's event entry: every executed event, as kind << 24 |
    // data 1 << 16 | data 2 << 8 | address.
    void executeEffectEvent(std::uint32_t word);

    NKEY_C* acquireKey();
    // Obtains n free elements for the part, stealing when short; count got.
    int obtainElements(PART_C* part, ElementDriverSet** out, int n);
    void releaseElement(ElementDriverSet* element);
    int soundingKeys() const;

private:
    void dispatch(const std::uint8_t* e);
    void channelMessage(const std::uint8_t* e);
    void partEvent(int address, int row, int column, int value, int extra);
    void systemEvent(const std::uint8_t* e);
    void masterEvent(const std::uint8_t* e);
    void destinationEvent(const std::uint8_t* e);
    void keyDrumEvent(const std::uint8_t* e);
    // Write protocol of a drum row, then its update to the parts of the setup.
    void writeDrumRow(DrumSetup& setup, int note, int row, int value);
    void receiveControlEvent(const std::uint8_t* e);
    void drumSetupEvent(const std::uint8_t* e);
    void allPartsSoundOff();
    static void poolTick(void* user);
    // The effect unit's source of a part's controllers (MW, bend, CAT, AC1, AC2).
    static std::int32_t partControllerQuery(void* context, std::int32_t part, std::int16_t* out);

    std::uint32_t m_marker = 0;
    std::uint8_t m_receiveControl = 0;
    TickList m_ticks;
    RenderLink* m_link = nullptr;
    CSuefIF* m_effects = nullptr;
    PVD_C m_bank;
    SystemRecord m_systems[2];
    std::uint8_t m_routingBits[2] = {};
    PART_C m_parts[kParts];
    DrumSetup m_drumSetups[4];
    ADP_C m_ad;
    PartRouting m_routing;
    ElementPool m_pool;
    TickTimer m_poolTimer;
    NKOF_C m_keys[kKeys];
    ElementDriverSet m_elements[kElements];
    CKEY_C m_elementKeys[kElements];
    std::uint8_t m_panSeed = 0;
    std::uint8_t m_keyDrumPart = 255;
    std::uint8_t m_maskTable[16][16] = {};
};

} // namespace tess::kvsyn::pelmar
