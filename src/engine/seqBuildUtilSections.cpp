// Steps of the per-section conversion and of laying sections end to end.
#include "engine/seqBuildUtil.h"

#include "ChordDetect/ChordDetect.h"
#include "ChordDetect/estimateKeyScale.h"
#include "engine/parts/estimateMelodyPart.h"
#include "engine/parts/quantize.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <new>
#include <span>

namespace tess {

// The zero-length notes are removed after quantizing, so that notes left without length by that
// step go too. A null track in the result is a failure.
Result seqBuildUtil::quantizeSectionImage(const CSmf& song, const CInfoSmf& info,
                                          const std::array<tQntWindow, 16>& windows, CSmf& out)
{
    const quantize q;
    if (Result r = q.quantizeSection(song, info, windows, out))
        return nest(r, 1);
    for (CTrk* track : out.getTracks()) {
        if (!track)
            return fail(0x12);
        if (failed(track->removeZeroLengthNotes()))
            return fail(0x22);
    }
    return kOk;
}

// Rewrites the song's chords as times from the section start and needs them in time order, since
// it stops at the first one past the end. With timeS 3840 and chords at 0 and 4800, the chord from
// 0 becomes a lead at 0 and the other lands at 960.
Result seqBuildUtil::copyGivenChords(const std::vector<tChordInfo>& songChords, CSecInfo& section)
{
    section.chord.clear();
    const auto timeS = uint32_t(section.timeS);
    const auto timeE = uint32_t(section.timeE);
    // These starting values are what the lead chord carries when the song has no chord before the
    // section.
    tChordInfo last;
    last.root = 0x31;
    last.type = last.bassRoot = last.bassType = 0x7F;
    for (const tChordInfo& c : songChords) {
        if (c.time >= timeE)
            break;
        if (c.time >= timeS) {
            // Only the first chord inside the section can need a lead. One exactly at timeS
            // becomes time 0 and covers the start by itself.
            if (section.chord.empty() && c.time > timeS) {
                tChordInfo lead = last;
                lead.time = 0;
                section.chord.push_back(lead);
            }
            tChordInfo rel = c;
            rel.time = c.time - timeS;
            section.chord.push_back(rel);
        }
        last = c;
    }
    return kOk;
}

// Drum and effect channels are kept out of the mask, which then serves both the step and the note
// collection. If only channel 9 is a drum part, the mask is 0xFDFF. A channel without a record
// counts as kAtriNone.
Result seqBuildUtil::detectSectionChords(const OrvathConfig& config, const CInfoSmf& info, const CSmf& image,
                                         CSecInfo& section)
{
    uint16_t mask = 0;
    for (uint32_t ch = 0; ch < 16; ++ch) {
        const uint8_t atri = ch < section.trkInfo.size() ? section.trkInfo[ch].asgn.atri : kAtriNone;
        if (atri != kAtriDrum && atri != kAtriSfx)
            mask = uint16_t(mask | (1u << ch));
    }
    const auto division = uint16_t(info.division);
    const uint32_t step = CSmfUtil::getQuantizeStep(section.trkInfo, mask, division, config.qntData);
    CSmf notes;
    std::vector<uint32_t> times;
    if (Result r = CSmfUtil::collectChordJudgeTimes(image, mask, uint16_t(step), division, info.TS, notes, times))
        return nest(r, 2);
    // The detector runs in its constructor and writes into this list, so old chords have to be
    // gone first.
    section.chord.clear();
    const ChordDetect detect(notes, times, division, info.TS, config.consolidateChordDetect, section.chord);
    // A failed detection is the section's failure, not a section without chords.
    if (Result r = detect.result())
        return nest(r, 4);
    return kOk;
}

// Takes the last key signature at or before the section start, or root 0 and mode 0 if there is
// none. This needs info.KS in time order.
Result seqBuildUtil::setSectionKey(const CInfoSmf& info, const CSmf& image, CSecInfo& section)
{
    uint8_t root = 0;
    uint8_t mode = 0;
    for (const tKeyInfo& k : info.KS) {
        if (k.time > section.timeS)
            break;
        root = k.key % 12;
        mode = k.mode ? 1 : 0;
    }
    section.keyRoot = root;
    section.keyMode = mode;
    // Codes 0 to 11 are the roots in mode 0 and 12 to 23 the same roots in mode 1: root 9 in mode
    // 1 gives 21.
    section.keySigSmf = uint8_t(root + (mode ? 12 : 0));
    const uint32_t den = section.tsDenominator ? section.tsDenominator : 4;
    // A zero in either part of the time signature counts as 4. At division 480, 6/8 gives 480 * 4
    // / 8 * 6 = 1440 ticks.
    const uint32_t bar = uint32_t(info.division) * 4 / den * (section.tsNumerator ? section.tsNumerator : 4);
    uint8_t key = section.keySigEst;
    if (Result r = estimateKeyScale(image, section.trkInfo, bar, section.timeS, section.timeE, section.chord, info, key))
        return nest(r, 1);
    section.keySigEst = key;
    // keySigMode 1 picks the estimate and 2 keySigMan; any other value stays with the song's
    // signature. The mode is then read back from the chosen code.
    uint8_t code = section.keySigSmf;
    if (section.keySigMode == 1)
        code = section.keySigEst;
    else if (section.keySigMode == 2)
        code = section.keySigMan;
    section.keyMode = code > 11 ? 1 : 0;
    return kOk;
}

Result seqBuildUtil::appendSequence(const CSmf& src, const chConv& conv, bool final, CSmf& dst)
{
    // A section with another track layout would silently drop out of the style.
    if (src.getTrackCount() != dst.getTrackCount())
        return fail(2);
    // One offset serves all tracks, so they stay aligned. If the tracks end at 3840 and 3600 it is
    // 3840, and a source event at 480 lands at 4320.
    uint32_t offset = 0;
    for (uint32_t n = 0; n < dst.getTrackCount(); ++n) {
        CTrk* track = dst.getTrack(n);
        if (!track)
            return fail(1);
        if (track->isEmpty())
            continue;
        // The last event is taken as the latest, and its time is read before it may be removed.
        // Each old end-of-track must go, or it would sit in the middle of the joined sequence.
        CEvnt* last = track->getEvents().back();
        offset = std::max(offset, last->time());
        if (last->status() == 0xFF && last->metaType() == 0x2F)
            if (Result r = track->removeEvent(last))
                return nest(r, 3);
    }
    for (uint32_t n = 0; n < src.getTrackCount(); ++n) {
        const CTrk* from = src.getTrack(n);
        CTrk* to = dst.getTrack(n);
        if (!from || !to)
            return fail(5);
        for (const CEvnt* e : from->getEvents()) {
            auto* copy = new (std::nothrow) CEvnt;
            if (!copy)
                return fail(6);
            if (failed(copy->copyFrom(*e))) {
                delete copy;
                return fail(6);
            }
            discard(copy->setTime(e->time() + offset), "infallible");
            // Only the final pass filters SysEx: the part remapping is tried first, then the
            // effect conversion, and an event that neither keeps is dropped.
            if (final && copy->status() == 0xF0) {
                uint8_t kept = 0;
                if (Result r = CSmfUtil::remapXgPartSysEx(conv, copy, kept)) {
                    delete copy;
                    return nest(r, 9);
                }
                if (!kept)
                    if (Result r = CSmfUtil::convertXgEffectSysEx(conv, copy, kept)) {
                        delete copy;
                        return nest(r, 0xA);
                    }
                if (!kept) {
                    delete copy;
                    continue;
                }
            }
            if (Result r = to->insertEvent(copy)) {
                delete copy;
                return nest(r, 0xB);
            }
        }
    }
    return kOk;
}

} // namespace tess
