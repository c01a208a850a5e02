// Chord adaptation: channel by channel, range by range, chord segment by
// chord segment.
#include "engine/parts/adaptChord.h"

#include "engine/parts/groupingNoteGtrNTT.h"
#include "model/CSmfUtil.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint8_t kRootC = 0x31;
constexpr uint8_t kConvStroke = 11;

// A chord without a root (127, "none") is converted as C major.
tChordInfo usable(tChordInfo c)
{
    // The low four bits of a root must be 1 to 7, so a root such as 0x30 is replaced just like
    // 127; the time is kept.
    if (c.root == 127 || (c.root & 0x0F) < 1 || (c.root & 0x0F) > 7)
        return tChordInfo{c.time, kRootC, 0, 127, 127};
    return c;
}

// Shift in semitones that brings pitch class `f` to C, downwards up to the cutoff and upwards
// above it: 5 gives -5, 7 gives +5. Cutoffs 5 and 6 differ at f = 6 alone, which gives +6 or -6.
int32_t keyOffset(uint8_t f, int cutoff)
{
    if (f == 0)
        return 0;
    return f <= cutoff ? -int32_t{f} : 12 - int32_t{f};
}

} // namespace

Result adaptChord::adapt(const CInfoSmf& master, CSecInfo& section, CSmf& image) const
{
    const uint8_t key = section.keySigMode == 1   ? section.keySigEst
                        : section.keySigMode == 2 ? section.keySigMan
                                                  : section.keySigSmf;
    // The record's chords count from the section start, while convertRange expects song times and
    // subtracts timeS again. For a section at 3840 a chord at 480 becomes 4320 here and 480 there.
    std::vector<tChordInfo> chords = section.chord;
    for (tChordInfo& c : chords)
        c.time += static_cast<uint32_t>(std::max(section.timeS, 0));
    for (uint32_t i = 0; i < image.getTrackCount(); ++i) {
        if (i >= section.trkInfo.size())
            return fail(1);
        CTrkInfo& trk = section.trkInfo[i];
        CTrk* track = image.getTrack(i);
        if (trk.asgn.part >= 16 || !track)
            continue;
        if (const Result e = adaptChannel(chords, key, section.timeS, section.timeE, trk, master, *track))
            return nest(e, 2);
    }
    return kOk;
}

// Groups the channel's notes, converts up to three pitch ranges (low, main, high) with their own
// parameters, then resolves the groups once, when the results of all ranges are in.
Result adaptChord::adaptChannel(const std::vector<tChordInfo>& chords, uint8_t key, int32_t timeS, int32_t timeE,
                                CTrkInfo& trk, const CInfoSmf& master, CTrk& track) const
{
    uint8_t split = 0, upper = 127;
    trk.getSplitRange(split, upper);
    tPortamentoLinks links;
    makePortamentoLinks(track.getEvents(), links);
    tAdaptGroups groups;
    const int32_t length = timeE - timeS;
    if (trk.asgn.prmMain.conv == kConvStroke) {
        const tNoteIndex index(track.getEvents());
        if (const Result g = groupingNoteGtrNTT().groupStrokes(index, groups))
            return nest(nest(g, 1), 1);
        linkOverlaps(groups, true);
        groupingNoteGtrNTT().assignStrings(split, upper, groups);
    } else if (const Result e = groupNotes(track.getEvents(), 0, length, master, trk.asgn, groups, links)) {
        return nest(e, 2);
    }
    if (groups.empty())
        return kOk;

    // Working copy of the assignment block; the record keeps its own.
    tTrkAssign a = trk.asgn;
    bool lowNote = false;
    for (const tAdaptGroup& g : groups)
        for (const auto& n : g.notes)
            lowNote = lowNote || (!n->isRemoved() && n->org <= 48);
    trk.agregate.hasLowNote = lowNote ? 1 : 0;
    uint8_t lo = split;
    // Codes 14 and 15 are split into two plain ones, since convertSegment refuses them: 14 becomes
    // 3 for notes up to 48 and 1 above, 15 becomes 4 and 9. Code 15 without a note at or below 48
    // becomes 1 with `lo` at 0, so the low range is skipped altogether.
    if (!lowNote && a.prmMain.conv == 15) {
        a.prmMain.conv = 1;
        lo = 0;
    } else if (a.prmMain.conv == 14 || a.prmMain.conv == 15) {
        lo = 49;
        a.prmLo.conv = a.prmMain.conv == 14 ? 3 : 4;
        a.prmMain.conv = a.prmMain.conv == 14 ? 1 : 9;
    }

    const uint8_t f = key % 12;
    const bool forceKey = m_config->forceConvMode == 1 || m_config->forceConvMode == 3;
    auto stableKeyConv = [](uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 9; };
    int32_t mainOffset = 0;
    if (a.prmMain.ctab == 1 || a.prmMain.ctab == 4)
        mainOffset = keyOffset(f, 6);
    else if (forceKey && stableKeyConv(a.prmMain.conv))
        mainOffset = keyOffset(f, 5);
    Result r = convertRange(chords, timeS, timeE, groups, a.prmMain, lo, upper, mainOffset, 1);
    if (r != kOk)
        return nest(nest(nest(r, 1), 1), 3);
    if (lo != 0) {
        int32_t lowOffset = mainOffset;
        if (a.prmLo.ctab == 1 || a.prmLo.ctab == 4) {
            // At key pitch class 0 the offset is -12 instead of 0: a table index taken modulo 12
            // stays the same, but the offset stored in the notes differs.
            lowOffset = f == 0 ? -12 : keyOffset(f, 6);
        } else if (forceKey) {
            if (stableKeyConv(a.prmLo.conv) || a.prmLo.conv == 13)
                lowOffset = keyOffset(f, 5);
            else if (a.prmLo.conv == 14 || a.prmLo.conv == 15)
                return nest(nest(fail(5), 1), 3);
        }
        r = convertRange(chords, timeS, timeE, groups, a.prmLo, 0, static_cast<uint8_t>(lo - 1), lowOffset, 0);
        if (r != kOk)
            return nest(nest(nest(r, 2), 1), 3);
    }
    if (upper < 127) {
        r = convertRange(chords, timeS, timeE, groups, a.prmHi, static_cast<uint8_t>(upper + 1), 127, 0, 2);
        if (r != kOk)
            return nest(nest(nest(r, 3), 1), 3);
    }
    if (const Result e = resolve(groups, length, track.getEvents(), links))
        return nest(e, 4);
    return kOk;
}

Result adaptChord::convertRange(const std::vector<tChordInfo>& chords, int32_t timeS, int32_t timeE,
                                tAdaptGroups& groups, const tCTabPrm& prm, uint8_t lo, uint8_t hi, int32_t offset,
                                uint8_t rangeCode) const
{
    if (groups.empty())
        return fail(1);
    // One past the section length, because segments are half open: at length 3840 the end is 3841,
    // and a note starting at tick 3840 still falls inside.
    const int32_t end = timeE - timeS + 1;
    for (tAdaptGroup& g : groups) {
        std::vector<tAdaptNote*> notes;
        for (auto& n : g.notes)
            notes.push_back(n.get());
        if (g.kind == tGroupKind::chord || g.kind == tGroupKind::grace) {
            // A chord or grace group is converted as a whole by one chord, the last listed one
            // that starts no later than the group's last note. The unsigned difference turns a
            // chord before timeS into a huge number, so it is passed over; if none fits, the C
            // chord set here applies.
            tChordInfo chord{0, kRootC, 0, 127, 127};
            const int64_t onset = notes.empty() ? 0 : notes.back()->timeOn;
            for (const tChordInfo& c : chords)
                if (static_cast<uint32_t>(c.time - static_cast<uint32_t>(timeS)) <= onset)
                    chord = c;
            if (const Result e = convertSegment(usable(chord), prm, lo, hi, offset, rangeCode, 0, end, notes))
                return nest(e, 3);
            continue;
        }
        // Other groups are divided at the chord changes. With timeS 0, end 3841 and chords at 0
        // and 1920, the loop converts 0 to 1920 by the first chord, and the step after it converts
        // 1920 to 3841 by the second. A chord before timeS makes no division but becomes current,
        // so it governs the section's start.
        tChordInfo current{0, kRootC, 127, 127, 127};
        int32_t v = 0;
        for (const tChordInfo& c : chords) {
            if (c.time >= static_cast<uint32_t>(std::max(timeS, 0))) {
                const auto u = static_cast<int32_t>(c.time - static_cast<uint32_t>(timeS));
                if (u > v) {
                    if (const Result e = convertSegment(usable(current), prm, lo, hi, offset, rangeCode, v, u, notes))
                        return nest(e, 4);
                    v = u;
                    if (u >= end)
                        break;
                }
            }
            current = c;
        }
        if (v <= end) {
            if (const Result e = convertSegment(usable(current), prm, lo, hi, offset, rangeCode, v, end, notes))
                return nest(e, 5);
        }
    }
    return kOk;
}

Result adaptChord::convertSegment(const tChordInfo& chord, const tCTabPrm& prm, uint8_t lo, uint8_t hi,
                                  int32_t offset, uint8_t rangeCode, int32_t from, int32_t to,
                                  const std::vector<tAdaptNote*>& notes) const
{
    const uint8_t conv = prm.conv;
    if (conv == 14 || conv == 15)
        return fail(8);
    const uint8_t group = CSmfUtil::getConvGroup(conv);
    // Code 13 follows the bass, and forced mode 4 the root, of the current chord, so the key
    // offset passed in is replaced segment by segment. Pitch class 7 gives +5, 5 gives -5.
    if (conv == 13) {
        const uint8_t p = rootCodeToPitchClass(chord.bassRoot != 127 ? chord.bassRoot : chord.root);
        offset = p >= 6 ? 12 - p : -int32_t{p};
    } else if (m_config->forceConvMode == 4 && group != 0) {
        const uint8_t p = rootCodeToPitchClass(chord.root);
        offset = p >= 6 ? 12 - p : -int32_t{p};
    }
    if (m_config->notTranspose && prm.ctab == 2 && group == 1)
        offset = 0;

    const bool shapeMode = conv == 10 || conv == 12 ||
                           ((conv == 1 || conv == 2 || conv == 9) && m_config->forceConvMode >= 2);
    // Shape conversions get the whole list with the time and pitch limits, unlike the loop below,
    // which goes note by note. A code without a shape row leaves the notes as they are and still
    // returns kOk.
    if (shapeMode) {
        if (conv == 10) {
            if (const Result e = convertGuitarArpeggio(guitarTable(10), offset, from, to, lo, hi, prm.convAdjust, notes))
                return nest(e, 6);
            return kOk;
        }
        tShapeRow row{};
        if (shapeRow(conv, row))
            if (const Result e = convertByShape(row, offset, from, to, lo, hi, prm.convAdjust, notes))
                return nest(e, 5);
        return kOk;
    }
    for (tAdaptNote* n : notes) {
        if (!n || n->adapt == kAdaptRemoved || n->timeOn < from)
            continue;
        // Breaking off here relies on notes sorted by start time; in an unsorted list later
        // entries would be missed.
        if (n->timeOn >= to)
            break;
        // Tested on the original pitch, so a note already moved by one range isn't picked up by
        // the next.
        if (n->org < lo || n->org > hi)
            continue;
        if (conv >= 5 && conv <= 8) {
            if (const Result e = convertByPreset(conv, chord, n->org, lo, hi, prm.ctab, rangeCode, *n))
                return nest(e, 4);
        } else if (conv == kConvStroke) {
            if (const Result e = convertGuitarStroke(guitarTable(11), offset, from, to, lo, hi, notes))
                return nest(e, 6);
        } else {
            tNoteRow row{};
            if (!noteRow(conv, row))
                continue;
            // Pitch class after the offset: org 62 with offset -2 gives (-2 + 12 + 62) % 12 = 0.
            // The second modulo would keep the index within 0 to 11 even for a negative sum.
            const auto i = static_cast<size_t>(((offset + 12 + n->org) % 12 + 12) % 12);
            n->offset = offset;
            setCandidates(n->org, row.up[i], row.down[i], row.keep[i] == 1, lo, hi, *n);
        }
    }
    return kOk;
}

} // namespace tess
