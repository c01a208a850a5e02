/*
 * Resets the conversion engine, removes single sections from it and looks up section ranges. The
 * section list in anadInfo.fabriSec is the shared state: the mixer is built on its address, and
 * variConvertInfo is derived from it. A change to the list therefore has to be followed by a
 * refresh of both, as clearSection does.
 */
#include "engine/orvath.h"

namespace tess {

// parser and styParser are declared before StyleEnvPrm, so they receive the address of a member
// not yet constructed; their constructors must not read through it.
orvath::orvath() : parser(&config, &StyleEnvPrm), styParser(&config, &StyleEnvPrm), mixer(&anadInfo.fabriSec) {}

orvath::~orvath() = default;

void orvath::clear()
{
    FileName.clear();
    SmfBuf.clear();
    smfInfo.clear();
    anadInfo.clear();
    anadInfo.fabriSec.clear();
    prjBlock.clear();
    discard(mixer.reset(), "best-effort");
    fixTempo = false;
    editTempo = kDefaultTempo;
    tempoMainA = kDefaultTempo;
    // Clearing an image only frees memory; there is nothing to undo.
    discard(srcImage.clear(), "best-effort");
    discard(smf.clear(), "best-effort");
    discard(smfQnt.clear(), "best-effort");
    discard(SmfForPlay.clear(), "best-effort");
    secCandidates.clear();
    variConvertInfo.clear();
}

Result orvath::clearSection(uint32_t slot)
{
    anadInfo.fabriSec.removeSecByKind(slot);
    mixer.recalcStyleMixerKeepRatio();
    // The assignment table follows the sections left; the slot is gone either way.
    discard(mixer.updateChConvPartAssgn(), "best-effort");
    rebuildVariConvertInfo();
    return kOk;
}

void orvath::rebuildVariConvertInfo()
{
    CVariConvert convert;
    convert.collectFromSections(anadInfo.fabriSec);
    variConvertInfo.clear();
    convert.toPairs(variConvertInfo);
}

bool orvath::findSectionRange(const CFabricateSec& list, uint32_t slot, uint32_t& start, uint32_t& end)
{
    const CSecInfo* sec = list.findSecInfo(slot);
    if (!sec)
        return false;
    start = static_cast<uint32_t>(sec->timeS);
    end = static_cast<uint32_t>(sec->timeE);
    return start < end;
}

} // namespace tess
