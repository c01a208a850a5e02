// Reading a song into the engine's images: when a song is opened and when a
// project is reopened.
#include "engine/parseSMF.h"

#include "engine/VelbrookCore.h"
#include "engine/orvath.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/quantize.h"
#include "engine/seqBuildUtil.h"
#include "model/CSmfWrapper.h"

#include <memory>
#include <utility>

namespace tess {

namespace {

constexpr int kJudgeImageMode = 1; // analyse the image

} // namespace

Result parseSMF::parseSongBytes(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, uint32_t clampStep)
{
    if (const Result e = srcImage.clear())
        return nest(e, 1);
    // A song, not a style: the plain song reader.
    if (const Result e = srcImage.CSmf::readFromBytes(songBytes))
        return nest(e, 1);
    // Every later stage counts in ticks of 48..1920 per quarter; a division
    // of 0 or in time-code form has no ticks per quarter and fails here.
    if (const Result e = CSmfWrapper(&srcImage).clampDivision())
        return nest(e, clampStep);
    return kOk;
}

Result parseSMF::readSmf(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt,
                         CInfoSmf& info, mixerMngr& mixer)
{
    return readSong(songBytes, srcImage, smf, smfQnt, info, mixer, false);
}

Result parseSMF::remakeFromProject(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf,
                                   CSmf& smfQnt, CInfoSmf& info, mixerMngr& mixer)
{
    // The division is clamped here too: the stored sections count in ticks of
    // the clamped division, and reopening at the file's own division would
    // cut every section in the wrong place.
    return readSong(songBytes, srcImage, smf, smfQnt, info, mixer, true);
}

Result parseSMF::readSong(const std::vector<uint8_t>& songBytes, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt,
                          CInfoSmf& info, mixerMngr& mixer, bool freshSetupForMelody)
{
    mixer.getSetup().reset();
    if (const Result e = parseSongBytes(songBytes, srcImage, 6))
        return e;
    info.resetMaster();
    info.division = srcImage.getHead().getDivision();
    if (const Result e = prepareSongImage(true, srcImage, info, mixer.getSetup()))
        return nest(e, 3);
    if (const Result e = quantizeImages(info, srcImage, smf, smfQnt))
        return nest(e, 4);
    const CSetupData melodySetup = freshSetupForMelody ? CSetupData(true) : CSetupData(mixer.getSetup());
    if (const Result e = estimateMelody(srcImage, melodySetup, info))
        return nest(e, 5);
    mixer.calcStyleMixerOrg();
    return kOk;
}

Result parseSMF::remakeFromXmlProject(const std::vector<uint8_t>& songBytes, CInfoSmf& info,
                                      CSetupData& setup, CSmfStyle& srcImage, CSmf& smf, CSmf& smfQnt)
{
    // The clamp keeps the images in the ticks the stored sections count in.
    if (const Result e = parseSongBytes(songBytes, srcImage, 4))
        return e;
    // The scan runs on copies: the project's own song information and setup stay.
    CInfoSmf master(info);
    master.resetMaster();
    master.division = srcImage.getHead().getDivision();
    CSetupData localSetup(setup);
    if (const Result e = prepareSongImage(true, srcImage, master, localSetup))
        return nest(e, 2);
    if (const Result e = quantizeImages(master, srcImage, smf, smfQnt))
        return nest(e, 3);
    // The style's setup waits count in the tempo's whole beats, truncated:
    // 95.08 beats stored as 95 would come back as 94.99.. and shift them.
    orvath::takeBackUnstored(setup, localSetup);
    info.takeBackExactTempos(master.tempo);
    return kOk;
}

Result parseSMF::quantizeImages(const CInfoSmf& info, const CSmf& srcImage, CSmf& smf, CSmf& smfQnt)
{
    if (!m_config)
        return fail(1);
    VelbrookCore::reportProgress();
    const quantize q(&VelbrookCore::reportProgress);
    tQntData& setting = m_config->qntData;
    uint8_t offset = 1;
    setting.qntLen = q.chooseGrid(srcImage, info, setting, offset);
    setting.qntOffsetRatio = offset;
    VelbrookCore::reportProgress();
    // Both copies start from one merge of the song: the second one copies
    // the merged track, which is in time order already.
    std::unique_ptr<CTrk> merged, mergedForForced;
    if (const Result e = quantize::mergeSong(srcImage, merged))
        return nest(e, 1);
    if (const Result e = quantize::copyMerged(*merged, mergedForForced))
        return nest(e, 2);
    if (const Result e = q.quantizeMerged(srcImage, std::move(merged), smf, info, setting))
        return nest(e, 1);
    tQntData forced = setting;
    forced.qntEnable = 1;
    if (const Result e = q.quantizeMerged(srcImage, std::move(mergedForForced), smfQnt, info, forced))
        return nest(e, 2);
    VelbrookCore::reportProgress();
    if (const Result e = seqBuildUtil::removeZeroLengthNotesAll(smf))
        return nest(e, 5);
    if (const Result e = seqBuildUtil::removeZeroLengthNotesAll(smfQnt))
        return nest(e, 6);
    VelbrookCore::reportProgress();
    return kOk;
}

Result parseSMF::estimateMelody(const CSmf& image, const CSetupData& setup, CInfoSmf& info) const
{
    if (!m_config)
        return fail(2);
    const estimateMelodyPart estimator(m_config);
    return estimator.judgeImage(image, kJudgeImageMode, setup, info, 0, estimateMelodyPart::kAnalyze, info.trkInfo);
}

} // namespace tess
