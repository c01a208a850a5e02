// Laying the converted sections out as the style's track.
#include "engine/parseSMF.h"

#include "engine/CMixerSetupMeasure.h"
#include "engine/VelbrookCore.h"
#include "engine/seqBuildUtil.h"
#include "model/CTrk.h"

#include <memory>
#include <new>

namespace tess {

// The style is put together in two images: `style` receives the setup measure first, while
// `sectionsImage` collects the sections in sequence order and is appended behind it at the end.
// The output is cleared at the start, so a failure before the final write leaves it empty.
Result parseSMF::buildStyle(uint8_t styleMode, uint8_t forceSff1, const CSmf& song, mixerMngr& mixer,
                            std::vector<uint8_t>& outBytes, CFabricateSec& sections, const CInfoSmf& info,
                            tTempoPrm& tempoPrm, tStyleBuildPrm& buildPrm)
{
    outBytes.clear();
    CSmf sectionsImage;
    CSmf style;
    buildPrm.setup.copyFrom(mixer.getSetup());
    if (sections.sections.empty())
        return fail(1);
    {
        const CMixerSetupMeasure setupMixer(mixer);
        if (Result r = writeSetupMeasure(styleMode != 0, forceSff1 != 0, buildPrm, info, tempoPrm.editTempo,
                                         setupMixer, &style))
            return nest(r, 2);
    }
    if (Result r = sectionsImage.setHead(song.getHead()))
        return nest(r, 3);
    for (uint32_t n = 0; n < song.getTrackCount(); ++n) {
        if (!song.getTrack(n))
            continue;
        // One new track for each track the song has, null ones skipped. push() takes ownership on
        // success; on failure the track is still held here and has to be deleted.
        auto* track = new (std::nothrow) CTrk;
        if (!track)
            return fail(3);
        if (Result r = sectionsImage.push(track)) {
            delete track;
            return nest(r, 3);
        }
    }
    auto images = std::unique_ptr<CSmf[]>(new (std::nothrow) CSmf[20]);
    if (!images)
        return fail(3);
    const std::span<CSmf> list(images.get(), 20);
    // The format is given as 1, so convertSection's refusal of format 0 can't stop a build.
    if (Result r = analyzeSections(styleMode, song, 1, info, kStyleBuildOptions, list, mixer, sections, buildPrm,
                                   tempoPrm))
        return nest(r, 4);
    // A fill that cannot be treated (its Main missing) would reach the style
    // with the wrong accompaniment: the build fails instead.
    const bool smallFill = m_env && m_env->FillAcmp == 1;
    // With FillAcmp 1 the records are updated by inheritFillFromMain after the images have been
    // treated, in export and normal builds alike. Without it and without export the images go on
    // as they are.
    if (smallFill && buildPrm.exportMode) {
        if (Result r = seqBuildUtil::stripSectionTracks(true, sections, list))
            return nest(r, 0xA);
        sections.inheritFillFromMain();
    } else if (smallFill) {
        if (Result r = seqBuildUtil::fillAccompanimentFromMain(sections, list))
            return nest(r, 0xA);
        sections.inheritFillFromMain();
    } else if (buildPrm.exportMode) {
        if (Result r = seqBuildUtil::stripSectionTracks(false, sections, list))
            return nest(r, 0xA);
    }
    VelbrookCore::reportProgress();
    for (size_t p = 0; p < 20; ++p) {
        const int32_t kind = secGridToKind(secOrderToGrid(uint8_t(p)));
        if (p >= list.size())
            return fail(8);
        if (kind < 0)
            continue;
        // Images are indexed by place, so the output follows the sequence order whatever the order
        // of the section list; a place whose kind the list lacks adds nothing.
        for (const CSecInfo& sec : sections.sections)
            if (sec.getSecKind() == uint32_t(kind))
                if (Result r = seqBuildUtil::appendSequence(list[p], mixer.getChConv(), false, sectionsImage))
                    return nest(r, 9);
    }
    if (Result r = sectionsImage.mergeTracks())
        return nest(r, 5);
    if (Result r = seqBuildUtil::appendSequence(sectionsImage, mixer.getChConv(), true, style))
        return nest(r, 6);
    if (Result r = style.writeToBytes(outBytes))
        return nest(r, 7);
    return kOk;
}

} // namespace tess
