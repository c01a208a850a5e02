/*
 * Forwards three steps of style building to the parser object handed in and returns its result
 * unchanged, so callers depend on these free functions and not on its longer argument lists.
 */
#include "engine/orvathBuilderSeams.h"

#include <span>

namespace tess {

Result builderAnalyzeSections(parseSMF& builder, CSmfStyle& song, CInfoSmf& info, uint32_t options,
                              std::array<CSmf, 20>& images, mixerMngr& mix, CFabricateSec& sections,
                              tStyleBuildPrm& build, tTempoPrm& tempo)
{
    // The span views the caller's 20 images without copying them.
    return builder.analyzeSections(1, song, 1, info, options, std::span<CSmf>(images), mix, sections, build, tempo);
}

Result builderAssignSectionTracks(parseSMF& builder, CSmfStyle& song, CInfoSmf& info, uint32_t options,
                                  mixerMngr& mix, CFabricateSec& sections, CSmf& scratch, tStyleBuildPrm& build,
                                  tTempoPrm& tempo)
{
    return builder.assignSectionTracks(1, song, 1, info, options, mix, sections, scratch, build, tempo);
}

Result builderBuildStyle(parseSMF& builder, uint8_t styleMode, uint8_t forceSff1, CSmfStyle& song, mixerMngr& mix,
                         std::vector<uint8_t>& out, CFabricateSec& sections, CInfoSmf& info, tStyleBuildPrm& build,
                         tTempoPrm& tempo)
{
    // The builder takes tempo before build here, the reverse of this wrapper's own order and of
    // the two calls above.
    return builder.buildStyle(styleMode, forceSff1, song, mix, out, sections, info, tempo, build);
}

} // namespace tess
