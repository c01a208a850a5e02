#include "engine/orvathBuilderSeams.h"

namespace tess {

namespace {
constexpr uint32_t kNotBuilt = 1;
} // namespace

Result builderAnalyzeSections(parseSMF&, CSmfStyle&, CInfoSmf&, uint32_t, std::array<CSmf, 20>&, mixerMngr&,
                              CFabricateSec&, tStyleBuildPrm&, tTempoPrm&)
{
    return fail(kNotBuilt);
}

Result builderAssignSectionTracks(parseSMF&, CSmfStyle&, CInfoSmf&, uint32_t, mixerMngr&, CFabricateSec&, CSmf&,
                                  tStyleBuildPrm&, tTempoPrm&)
{
    return fail(kNotBuilt);
}

Result builderBuildStyle(parseSMF&, uint8_t, uint8_t, CSmfStyle&, mixerMngr&, std::vector<uint8_t>& out,
                         CFabricateSec&, CInfoSmf&, tStyleBuildPrm&, tTempoPrm&)
{
    out.clear();
    return fail(kNotBuilt);
}

} // namespace tess
