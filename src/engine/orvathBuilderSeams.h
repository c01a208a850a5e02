#pragma once
// Where the engine's operations call the style sequence builder's
// per-section conversion and style-track building.
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/mixerMngr.h"
#include "engine/CSmfStyle.h"
#include "engine/StyleEnvPrm.h"
#include "engine/analysis/CAnadInfo.h"
#include "engine/parseSMF.h"
#include "engine/tStyleBuildPrm.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/tSecCandidate.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

// The functions below call the real builder; tests of the whole road run.
inline constexpr bool kStyleBuilderPending = false;

// Per-section conversion of every section of `sections` into `images`.
Result builderAnalyzeSections(parseSMF& builder, CSmfStyle& song, CInfoSmf& info, uint32_t options,
                              std::array<CSmf, 20>& images, mixerMngr& mix, CFabricateSec& sections,
                              tStyleBuildPrm& build, tTempoPrm& tempo);
// The cut and part assignment of the one section of `sections`.
Result builderAssignSectionTracks(parseSMF& builder, CSmfStyle& song, CInfoSmf& info, uint32_t options,
                                  mixerMngr& mix, CFabricateSec& sections, CSmf& scratch, tStyleBuildPrm& build,
                                  tTempoPrm& tempo);
// The style track (styleMode 1) or the sequence (styleMode 0) into `out`.
Result builderBuildStyle(parseSMF& builder, uint8_t styleMode, uint8_t forceSff1, CSmfStyle& song, mixerMngr& mix,
                         std::vector<uint8_t>& out, CFabricateSec& sections, CInfoSmf& info, tStyleBuildPrm& build,
                         tTempoPrm& tempo);
} // namespace tess
