#pragma once
// What the setup measure takes of the mixer: its setups, the unique part of a
// channel, and the writers that turn its voices, effect blocks and channel
// setups into events (they look up the mixer's edits). CMixerSetupMeasure
// implements it over the mixer manager; tests also use a recording fake.
#include "model/CSetupData.h"
#include "model/ResultCode.h"

#include <cstdint>

namespace tess {

class CTrk;

class CSetupMeasureMixerIF {
public:
    enum class EffectBlock : uint8_t { Variation, Insertion, Reverb, Chorus, MultiPart, DrumSetup };

    virtual ~CSetupMeasureMixerIF() = default;

    // The base setup with the song-mixer edits applied, into `out`.
    virtual Result buildSmfSetup(CSetupData& out) const = 0;
    // The mixer's own setup state: the target of the channel writers.
    virtual const CSetupData& getSetup() const = 0;
    // True and the part when the channel carries exactly one part of its own.
    virtual bool getUniquePartAssgn(uint8_t ch, uint8_t* part) const = 0;

    // Each writer inserts its events at *cursor into `track`, advancing the
    // cursor by `step` after each event and applying it to `written`.
    virtual Result addVoiceSelectEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                        const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                        CTrk* track, CSetupData* written, uint32_t* cursor) const = 0;
    virtual Result addEffectParams(EffectBlock block, uint32_t step, CTrk* track, CSetupData* written,
                                   uint32_t* cursor) const = 0;
    virtual Result addChannelSetupEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                         const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                         uint8_t mixerSectionKind, CTrk* track, CSetupData* written,
                                         uint32_t* cursor) const = 0;
};

} // namespace tess
