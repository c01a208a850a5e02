// Converting the named sections into section images.
#include "engine/parseSMF.h"

#include "engine/parts/adaptChord.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/partAssigner.h"
#include "engine/seqBuildUtil.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <string_view>

namespace tess {

namespace {

bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

// The section kind laid out at place `p` of the sequence order.
uint32_t kindAtPlace(size_t p)
{
    const int32_t kind = secGridToKind(secOrderToGrid(uint8_t(p)));
    return kind < 0 ? CSecInfo::kNoKind : uint32_t(kind);
}

Result emptyImage(const CSmf& song, CSmf& image)
{
    if (Result r = image.clear())
        return r;
    return image.setHead(song.getHead());
}

// The section's chords as meta events on the first track, later by the
// padding that moved its notes. A chord the document holds outside the
// section (an edit placed it before the start or at or after the end) has
// no place in the section: written, it would stretch the section or give
// it a length the player refuses.
Result addSectionChords(const CSecInfo& sec, uint32_t padding, CSmf& image)
{
    if (sec.chord.empty())
        return kOk;
    // Widened to 64 bits so the difference can't overflow and the unsigned chord time below
    // compares by value. With timeS 1920 and timeE 5760 the length is 3840: a chord at 3839 is
    // kept, one at 3840 is dropped.
    const int64_t length = int64_t{sec.timeE} - sec.timeS;
    std::vector<tChordInfo> chords;
    chords.reserve(sec.chord.size());
    for (const tChordInfo& c : sec.chord) {
        if (int64_t{c.time} >= length)
            continue; // also a negative time, read as unsigned
        chords.push_back(c);
        // Just the copy is moved; the record's own chords keep counting from the unpadded section
        // start. With a padding of 480 a chord at 0 is written at 480.
        chords.back().time += padding;
    }
    return CSmfUtil::addChordMetas(chords, image);
}

} // namespace

// Works on a copy of the record in a fixed order: quantise the song, cut the section out, judge
// the parts, take or detect chords, set the key. The copy goes back into the list as the last
// step, so a failure on the way doesn't store a half-filled record, though `image`, `buildPrm`,
// `tempoPrm` and the cache may have changed by then.
Result parseSMF::convertSection(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                uint32_t options, mixerMngr& mixer, int32_t secIndex, CFabricateSec& sections,
                                CSmf& image, tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm, tQuantCache* cache)
{
    m_message.clear();
    if (!m_config)
        return fail(1);
    const CSecInfo* record = sections.getSecInfo(secIndex);
    if (!record)
        return fail(1);
    // Sections may overlap (a fill may lie inside its own main): each is cut
    // from the song on its own.
    CSecInfo copy = *record;
    if (Result r = emptyImage(song, image))
        return nest(r, 1);

    std::array<tQntWindow, 16> windows{};
    calcQuantizeWindows(song.getHead().getDivision(), copy, m_config->qntData, windows);
    CSmf local;
    const CSmf* quantised = &local;
    // The windows are the whole key of the cache. It may therefore be shared only between calls
    // with the same song and the same `info`, as in analyzeSections, where it lives for one run.
    if (cache && cache->valid && cache->windows == windows) {
        quantised = &cache->image;
    } else {
        CSmf& target = cache ? cache->image : local;
        // Marked invalid before the image is overwritten: if quantising fails halfway, the next
        // call must not take the partial image for a finished one.
        if (cache)
            cache->valid = false;
        if (Result r = emptyImage(song, target))
            return nest(r, 2);
        if (Result r = seqBuildUtil::quantizeSectionImage(song, info, windows, target))
            return nest(r, 2);
        if (cache) {
            cache->windows = windows;
            cache->valid = true;
        }
        quantised = &target;
    }

    CSetupData chase(true);
    if (Result r = cutSection(styleMode, copy, *quantised, info, mixer, image, chase, buildPrm, tempoPrm, &sections))
        return nest(r, 3);
    if (options & kOptClearTrkInfo)
        copy.trkInfo.clear();
    if ((options & 0x23) && format == 0) {
        m_message = "ilegal : format 0!";
        return fail(4);
    }
    CSmf allQuantised;
    // A second image with quantising switched on for all 16 windows, made from the cut section and
    // used for the key alone. Changing `windows` here does no harm to the cache, which holds its
    // own copy of the values.
    if (options & 0x21) {
        for (tQntWindow& w : windows)
            w.qntEnable = 1;
        if (Result r = emptyImage(song, allQuantised))
            return nest(r, 5);
        if (Result r = seqBuildUtil::quantizeSectionImage(image, info, windows, allQuantised))
            return nest(r, 5);
    }
    if (options & 0xA3) {
        const estimateMelodyPart melody(m_config);
        if (Result r = melody.judgeSection(image, format, chase, info, uint32_t(copy.timeS), uint32_t(copy.timeE),
                                           uint8_t(options & ~kOptNotToMelody & 0xFF), info.trkInfo, copy.trkInfo))
            return nest(r, 6);
    }
    if ((options & 0x21) && (options & kOptChords)) {
        // Chords given with the song win; detection from the cut image is the fallback when there
        // are none.
        if (!info.chord.empty()) {
            if (Result r = seqBuildUtil::copyGivenChords(info.chord, copy))
                return nest(r, 7);
        } else if (Result r = seqBuildUtil::detectSectionChords(*m_config, info, image, copy)) {
            return nest(r, 8);
        }
    }
    if (options & 0x21)
        if (Result r = seqBuildUtil::setSectionKey(info, allQuantised, copy))
            return nest(r, 9);
    sections.setSecInfo(secIndex, copy);
    return kOk;
}

// The key step comes first because adapt() reads the key and the part assignments from the same
// record. Both callers here set the value 2 in `flags`, so for them adapt() runs whatever
// kOptChords contributes.
Result parseSMF::adaptSectionParts(const CInfoSmf& info, uint32_t flags, CSecInfo& secRecord, CSmf& image) const
{
    if (!m_config)
        return fail(1);
    const adaptChord adapter(m_config);
    if ((flags & 0x21) && m_config->keySigAffect) {
        // The assigner gets a default configuration with just the options copied over, so other
        // settings of m_config don't reach it. `fresh` has to outlive the assigner, which is
        // handed its address.
        OrvathConfig fresh;
        fresh.options() = m_config->options();
        const bool older = m_env && m_env->SffVersion == 0;
        const bool fill = m_env && m_env->FillAcmp == 1;
        const partAssigner assigner(&fresh, older, fill);
        if (Result r = assigner.applySectionKey(1, 0, secRecord))
            return nest(r, 2);
    }
    if (flags & 0x03)
        if (Result r = adapter.adapt(info, secRecord, image))
            return nest(r, 5);
    return kOk;
}

// Missing ticks go before the notes of an Intro, a Fill or a section at the song's start, so that
// its music still ends at the bar line; other sections are lengthened at the end. `frontPadding`
// is non-zero in the first case alone.
Result parseSMF::alignSectionToBars(const CSecInfo& secRecord, uint16_t division, CSmf& image,
                                    tStyleBuildPrm& buildPrm, uint32_t& frontPadding) const
{
    frontPadding = 0;
    const uint32_t missing = CSmfUtil::getTicksToWholeBars(division, secRecord.tsNumerator, secRecord.tsDenominator,
                                                           uint32_t(secRecord.timeS), uint32_t(secRecord.timeE));
    if (missing < 1)
        return kOk;
    if (secRecord.timeS == 0 || startsWith(secRecord.name, "Intro") || startsWith(secRecord.name, "Fill")) {
        if (Result r = CSmfUtil::shiftFromFirstNote(int32_t(missing), image))
            return nest(r, 1);
        frontPadding = missing;
        // Stored on a scale of 1920 ticks per quarter note whatever the song's division: 240
        // missing ticks at division 480 give 240 * 1920 / 480 = 960. The 64-bit product avoids
        // overflow, and the bounds test leaves out kinds the table has no entry for.
        const tSecKind kind = secRecord.getSecKind();
        if (kind < buildPrm.pickupTicks.size() && division > 0)
            buildPrm.pickupTicks[kind] = uint32_t(uint64_t(missing) * 1920 / division);
        return kOk;
    }
    CTrk* first = image.getTrack(0);
    if (!first)
        return fail(2);
    // Times in the image count from the section start. A section from 7680 to 14400 that lacks 960
    // ticks gets its end at 6720 + 960 = 7680, four bars of 1920.
    const uint32_t end = uint32_t(secRecord.timeE - secRecord.timeS) + missing;
    // One end-of-track per track: move the cut's own rather than add a second.
    const bool hasEnd = !first->isEmpty() && first->getEvents().back()->status() == 0xFF
        && first->getEvents().back()->metaType() == 0x2F;
    if (hasEnd) {
        if (Result r = CSmfUtil::moveEndOfTrack(end, first))
            return nest(r, 4);
    } else if (Result r = CSmfUtil::addEndOfTrackMeta(end, first, nullptr)) {
        return nest(r, 7);
    }
    return kOk;
}

// Two passes over the 20 places: the first converts the sections, the second adapts, aligns and
// adds chords. images[p] belongs to place p, not to a list index, so the caller must hand in 20
// images; a shorter span fails when its end is reached, even if the remaining places are empty.
Result parseSMF::analyzeSections(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                 uint32_t options, std::span<CSmf> images, mixerMngr& mixer, CFabricateSec& sections,
                                 tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm)
{
    // Sections that share their channel windows share one quantised song.
    tQuantCache cache;
    for (size_t p = 0; p < 20; ++p) {
        const uint32_t kind = kindAtPlace(p);
        if (p >= images.size())
            return fail(9);
        if (sections.sections.empty())
            continue;
        const int32_t index = sections.findSecIndex(kind);
        if (index < 0)
            continue;
        if (Result r = convertSection(styleMode, song, format, info, options, mixer, index, sections, images[p],
                                      buildPrm, tempoPrm, &cache))
            return nest(r, 1);
    }
    if (!(options & kOptKeepChConv))
        if (Result r = mixer.initChConv())
            return nest(r, 2);
    for (size_t p = 0; p < 20; ++p) {
        const uint32_t kind = kindAtPlace(p);
        if (p >= images.size())
            return fail(0xA);
        const int32_t index = sections.findSecIndex(kind);
        const CSecInfo* record = sections.getSecInfo(index);
        if (!record)
            continue;
        CSecInfo copy = *record;
        if (Result r = adaptSectionParts(info, (options & kOptChords) | 2, copy, images[p]))
            return nest(r, 5);
        uint32_t padding = 0;
        // Alignment has to come before the chords, which need the padding it finds.
        if (Result r = alignSectionToBars(copy, song.getHead().getDivision(), images[p], buildPrm, padding))
            return nest(r, 7);
        if (Result r = addSectionChords(copy, padding, images[p]))
            return nest(r, 6);
        sections.setSecInfo(index, copy);
    }
    return kOk;
}

Result parseSMF::assignSectionTracks(uint8_t styleMode, const CSmf& song, int format, const CInfoSmf& info,
                                     uint32_t options, mixerMngr& mixer, CFabricateSec& sections, CSmf& out,
                                     tStyleBuildPrm& buildPrm, tTempoPrm& tempoPrm)
{
    const bool older = m_env && m_env->SffVersion == 0;
    const bool fill = m_env && m_env->FillAcmp == 1;
    const partAssigner assigner(m_config, older, fill);
    if (sections.sections.empty())
        return fail(1);
    CSmf work;
    if (Result r = convertSection(styleMode, song, format, info, options, mixer, 0, sections, work, buildPrm,
                                  tempoPrm))
        return nest(r, 2);
    if (!(options & kOptSkipAssign))
        if (Result r = assigner.assignSectionParts(info, sections, mixer))
            return nest(r, 3);
    // Read again after the assignment: convertSection has stored a new record and the assigner was
    // handed the list, so an earlier copy written back at the end would undo their results.
    const CSecInfo* record = sections.getSecInfo(0);
    if (!record)
        return fail(2);
    CSecInfo copy = *record;
    if (Result r = adaptSectionParts(info, (options & kOptChords) | 2, copy, work))
        return nest(r, 4);
    // No padding, since this path doesn't align the section to bars.
    if (Result r = addSectionChords(copy, 0, work))
        return nest(r, 5);
    // A caller that wants the section's record only (a range edit) passes an
    // image without tracks.
    if (out.getTrackCount() != 0) {
        if (Result r = seqBuildUtil::appendSequence(work, mixer.getChConv(), false, out))
            return nest(r, 6);
    }
    sections.setSecInfo(0, copy);
    return kOk;
}

} // namespace tess
