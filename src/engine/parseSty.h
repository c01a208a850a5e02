#pragma once
// The builder that works from a style or an edited sequence instead of a
// song: matches an imported sequence's section markers to the sections, and
// reads a style file as a song.
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/mixerMngr.h"
#include "engine/CSmfStyle.h"
#include "engine/parseSMF.h"
#include "engine/tStyleBuildPrm.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <vector>

namespace tess {

class parseSty : public parseSMF {
public:
    parseSty(OrvathConfig* config, const StyleEnvPrm* env) : parseSMF(config, env) {}
    ~parseSty() override = default;

    // Gives every section the range its marker in `master` marks: from its
    // marker to the next one, the last to the last bar line. Every marker
    // must name a section of the list and every section must have a marker.
    // Times written before a failure stay; the message says what failed.
    Result matchSequenceSections(const CInfoSmf& master, CFabricateSec& sections);

    // Reads a style file into `styleImage` (with its sections) and, as a
    // plain song, into `songImage`; fills the master block and the channels'
    // melody roles of `info` and the mixer's setup.
    Result readStyle(const std::vector<uint8_t>& styleBytes, CSmfStyle& styleImage, CSmf& songImage, CInfoSmf& info,
                     mixerMngr& mixer);

    // Cuts every section of the list out of `source` in the sequence order
    // (into scratch images that are dropped); what remains are the changes
    // the cuts make to `buildPrm` (style setup, last kinds) and `tempoPrm`.
    Result buildFromStyleSections(uint8_t styleMode, const CSmf& source, const CInfoSmf& info, const mixerMngr& mixer,
                                  const CFabricateSec& sections, tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm);

    const std::string& getStyMessage() const noexcept { return m_styMessage; }

private:
    std::string m_styMessage;
};

} // namespace tess
