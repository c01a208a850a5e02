/*
 * Works from material that is already divided into sections, using the preparing and cutting steps
 * of parseSMF. Marker names are matched to the section list to give the sections their tick
 * ranges. A style file is parsed twice, as a style and as a plain song, and both images feed one
 * info block and one mixer setup. Sections can also be cut in sequence order for their effect on
 * the build parameters; their ranges must be set before that.
 */
#include "engine/parseSty.h"

#include "document/CodeMaps.h"
#include "engine/parts/estimateMelodyPart.h"
#include "model/NameTables.h"
#include "engine/seqBuildUtil.h"

#include <string>

namespace tess {

namespace {
constexpr int kJudgeImageMode = 1; // analyse the image
} // namespace

Result parseSty::matchSequenceSections(const CInfoSmf& master, CFabricateSec& sections)
{
    m_styMessage.clear();
    // One flag per section of the list, however long the list is.
    std::vector<bool> matched(sections.sections.size(), false);
    const CSectionMarkerList& markers = master.sectionMarkers;
    // Markers are used in list order without sorting, so they must come in time order. With
    // markers at 0 and 3840 and a last bar line at 11520 the sections get 0 to 3840 and 3840 to
    // 11520. If a name occurs twice, the later marker overwrites the range.
    for (std::size_t m = 0; m < markers.size(); ++m) {
        const CSectionMarker& marker = markers[m];
        int32_t pos = -1;
        for (std::size_t i = 0; i < sections.sections.size(); ++i) {
            if (sections.sections[i].name == marker.text) {
                pos = static_cast<int32_t>(i);
                break;
            }
        }
        if (pos < 0) {
            m_styMessage = "no match section was found!";
            return fail(2);
        }
        CSecInfo& sec = sections.sections[static_cast<std::size_t>(pos)];
        sec.timeS = static_cast<int32_t>(marker.time);
        if (m + 1 < markers.size()) {
            sec.timeE = static_cast<int32_t>(markers[m + 1].time);
        } else {
            if (master.BarLine.empty() || marker.time >= master.BarLine.back()) {
                m_styMessage = "no section length!";
                return fail(1);
            }
            sec.timeE = static_cast<int32_t>(master.BarLine.back());
        }
        matched[static_cast<std::size_t>(pos)] = true;
    }
    for (std::size_t i = 0; i < sections.sections.size(); ++i) {
        if (!matched[i]) {
            m_styMessage = "no sequence for" + sections.sections[i].name;
            return fail(3);
        }
    }
    return kOk;
}

Result parseSty::readStyle(const std::vector<uint8_t>& styleBytes, CSmfStyle& styleImage, CSmf& songImage,
                           CInfoSmf& info, mixerMngr& mixer)
{
    // Reset before anything can fail, so an unreadable file still leaves the mixer with a cleared
    // setup.
    mixer.getSetup().reset();
    if (const Result e = styleImage.clear())
        return nest(e, 2);
    if (const Result e = styleImage.readFromBytes(styleBytes))
        return nest(e, 2);
    if (const Result e = songImage.clear())
        return nest(e, 3);
    if (const Result e = songImage.readFromBytes(styleBytes))
        return nest(e, 3);
    info.resetMaster();
    info.division = styleImage.getHead().getDivision();
    if (const Result e = prepareSongImage(false, songImage, info, mixer.getSetup()))
        return nest(e, 4);
    if (const Result e = prepareSongImage(true, styleImage, info, mixer.getSetup()))
        return nest(e, 5);
    if (const Result e = seqBuildUtil::removeZeroLengthNotesAll(songImage))
        return nest(e, 6);
    if (const Result e = seqBuildUtil::removeZeroLengthNotesAll(styleImage))
        return nest(e, 7);
    // A missing configuration is reported with the same number 8 as a failed judgement, at a point
    // where both images and `info` have already been filled.
    if (const OrvathConfig* config = getConfig()) {
        const estimateMelodyPart estimator(config);
        const CSetupData fresh(true);
        if (const Result e = estimator.judgeImage(styleImage, kJudgeImageMode, fresh, info, 0,
                                                  estimateMelodyPart::kAnalyze, info.trkInfo))
            return nest(e, 8);
    } else {
        return fail(8);
    }
    mixer.calcStyleMixerOrg();
    return kOk;
}

Result parseSty::buildFromStyleSections(uint8_t styleMode, const CSmf& source, const CInfoSmf& info,
                                        const mixerMngr& mixer, const CFabricateSec& sections,
                                        tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm)
{
    for (uint8_t place = 0; place < kSecKindNames.size(); ++place) {
        const int32_t kind = secGridToKind(secOrderToGrid(place));
        if (kind < 0)
            continue;
        for (const CSecInfo& sec : sections.sections) {
            // Sections are found by exact name, so a renamed one is passed over without an error.
            if (sec.name != kSecKindNames[static_cast<std::size_t>(kind)])
                continue;
            // Each cut gets a new scratch image and new chase data; what one cut hands on to the
            // next travels in `buildPrm` and `tempoPrm`, which is why the sequence order matters.
            CSmf scratch;
            CSetupData chase(true);
            if (const Result e = cutSection(styleMode, sec, source, info, mixer, scratch, chase, buildPrm, tempoPrm))
                return nest(e, 1);
        }
    }
    return kOk;
}

} // namespace tess
