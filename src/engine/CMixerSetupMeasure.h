#pragma once
// The setup measure's view of the mixer manager: its song setup, the channel
// conversion's unique parts, and the setup-measure writers run over the
// manager so that they see its edits and its conversion.
#include "engine/CSetupMeasureMixerIF.h"

namespace tess {

class mixerMngr;

class CMixerSetupMeasure : public CSetupMeasureMixerIF {
public:
    // `mixer` is not owned; it must outlive this view and not change while
    // a measure is written.
    explicit CMixerSetupMeasure(const mixerMngr& mixer);

    Result buildSmfSetup(CSetupData& out) const override;
    const CSetupData& getSetup() const override;
    bool getUniquePartAssgn(uint8_t ch, uint8_t* part) const override;

    Result addVoiceSelectEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part, CTrk* track,
                                CSetupData* written, uint32_t* cursor) const override;
    Result addEffectParams(EffectBlock block, uint32_t step, CTrk* track, CSetupData* written,
                           uint32_t* cursor) const override;
    Result addChannelSetupEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                 const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                 uint8_t mixerSectionKind, CTrk* track, CSetupData* written,
                                 uint32_t* cursor) const override;

private:
    const mixerMngr& m_mixer;
};

} // namespace tess
