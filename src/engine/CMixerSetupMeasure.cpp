/*
 * Adapts the mixer manager to the interface used when writing a setup measure. Setup and part
 * queries go straight to the manager, while the event writers hand it to CSmfUtil with the
 * caller's arguments, so the work happens there. The interface passes written and cursor as
 * pointers and CSmfUtil takes references, so each writer refuses a null with fail(1) before
 * dereferencing. The track pointer is passed on unchecked, and the writers' results come back
 * unchanged.
 */
#include "engine/CMixerSetupMeasure.h"

#include "document/mixerMngr.h"
#include "model/CSmfUtil.h"

namespace tess {

// Binds a reference and copies nothing, so the view works on the manager itself.
CMixerSetupMeasure::CMixerSetupMeasure(const mixerMngr& mixer) : m_mixer(mixer) {}

Result CMixerSetupMeasure::buildSmfSetup(CSetupData& out) const
{
    m_mixer.buildSmfSetup(out);
    return kOk;
}

const CSetupData& CMixerSetupMeasure::getSetup() const
{
    return m_mixer.getSetup();
}

bool CMixerSetupMeasure::getUniquePartAssgn(uint8_t ch, uint8_t* part) const
{
    // Starts as kNoPart so that the caller gets a defined value even if the lookup leaves p alone.
    uint8_t p = chConv::kNoPart;
    const bool unique = m_mixer.getChConv().getUniquePartAssgn(ch, p);
    // Stored whether or not the part is unique, so the return value must be tested too; a null
    // part asks only for the yes or no.
    if (part)
        *part = p;
    return unique;
}

Result CMixerSetupMeasure::addVoiceSelectEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                                const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                                CTrk* track, CSetupData* written, uint32_t* cursor) const
{
    if (!written || !cursor)
        return fail(1);
    // The export flag decides whether the mixer's edits replace the song's voice.
    return CSmfUtil::addVoiceSelectEvents(exportFlag, sectionKind, defaults, target, ch, step, part, m_mixer, track,
                                          *written, *cursor);
}

Result CMixerSetupMeasure::addEffectParams(EffectBlock block, uint32_t step, CTrk* track, CSetupData* written,
                                           uint32_t* cursor) const
{
    // Checked ahead of the switch, since every case dereferences both pointers.
    if (!written || !cursor)
        return fail(1);
    // Reverb, chorus and drum setup carry no part numbers: written from the
    // song's setup as it is. The others go through the channel conversion.
    const CSetupData& song = m_mixer.getSetup();
    // Has no default case, so a new EffectBlock value needs its own line here or it ends in the
    // failure below.
    switch (block) {
    case EffectBlock::Variation: return CSmfUtil::addXgVariationParams(step, m_mixer, track, *written, *cursor);
    case EffectBlock::Insertion: return CSmfUtil::addXgInsertionParams(step, m_mixer, track, *written, *cursor);
    case EffectBlock::Reverb: return CSmfUtil::addXgReverbParams(song, step, track, *written, *cursor);
    case EffectBlock::Chorus: return CSmfUtil::addXgChorusParams(song, step, track, *written, *cursor);
    case EffectBlock::MultiPart: return CSmfUtil::addXgMultiPartParams(step, m_mixer, track, *written, *cursor);
    case EffectBlock::DrumSetup: return CSmfUtil::addXgDrumSetupParams(song, step, track, *written, *cursor);
    }
    // Reached only by a block value that matches no case; nothing has been written then.
    return fail(1);
}

Result CMixerSetupMeasure::addChannelSetupEvents(bool exportFlag, uint8_t sectionKind, const CSetupData& defaults,
                                                 const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                                 uint8_t mixerSectionKind, CTrk* track, CSetupData* written,
                                                 uint32_t* cursor) const
{
    if (!written || !cursor)
        return fail(1);
    // sectionKind and mixerSectionKind are separate arguments of the same type, so swapping them
    // would still compile; the second goes just before the mixer.
    return CSmfUtil::addChannelSetupEvents(exportFlag, sectionKind, defaults, target, ch, step, part,
                                           mixerSectionKind, m_mixer, track, *written, *cursor);
}

} // namespace tess
