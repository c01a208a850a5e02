#pragma once
// The song's time signature (held by the song's setup state) together with
// the sections' own. Built on the caller's stack for one use; owns nothing.
#include "document/CFabricateSec.h"
#include "model/CSetupData.h"
#include "model/SongTypes.h"

#include <cstdint>

namespace tess {

class timeSigMngr {
public:
    timeSigMngr(CFabricateSec* sections, CSetupData* setup) : m_sections(sections), m_setup(setup) {}

    tTimeSig getSongTimeSignature() const;
    void setSongTimeSignature(const tTimeSig& ts);
    // The song's and every section's.
    void setAllTimeSignature(const tTimeSig& ts);
    // Time 0 with the section's signature; the song's when the kind has no section.
    tTimeSig getSecTimeSignature(uint32_t kind) const;
    // 0, or 1 when the kind has no section.
    int32_t setSecTimeSignature(const tTimeSig& ts, uint32_t kind);
    // Every section present agrees with the song.
    bool isUniform() const;

private:
    CFabricateSec* m_sections;
    CSetupData* m_setup;
};

} // namespace tess
