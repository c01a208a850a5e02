// The bar-flag stage of the section analysis: tempo, IrrMeter, Count, DBC.
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/DistributeScan.h"
#include "engine/analysis/analyzeTempoDistribute.h"
#include "model/CSmfUtilTimePos.h"

#include <algorithm>
#include <utility>

namespace tess {

// Each kind of flag is cleared before it is set, so a second run does not keep tempo or DBC flags
// from the first. DBC bars are merged over the track records: one track naming a bar is enough to
// flag it.
void analyzeSMF::markSongBarFlags()
{
    CBarFlags& flags = anadInfo->barFlags;
    std::vector<int32_t> tempoBars;
    analyzeTempoDistribute(*smfInfo, tempoBars);
    flags.clearTempo();
    for (int32_t b : tempoBars)
        (void)flags.setTempo(b); // an out-of-range bar is simply not flagged

    markIrrMeterBars();
    markCountBars();

    flags.clearDbc();
    for (const CTrkInfo& t : smfInfo->trkInfo)
        for (const tNoteBar& e : t.agregate.DBC)
            (void)flags.setDbc(e.bar); // bars of a broken document are dropped
}

// A bar is irregular when its time signature lasts exactly one bar and the same meter stands on
// both sides. With 4/4 at bar 0, 2/4 at bar 7 and 4/4 at bar 8, bars holds 0, 7, 8; at i = 1, 7 +
// 1 equals 8 and the outer meters agree, so bar 7 is flagged. A change to a third meter is not.
void analyzeSMF::markIrrMeterBars()
{
    const auto& sigs = smfInfo->TS;
    std::vector<std::size_t> bars;
    bars.reserve(sigs.size());
    for (const tTimeSig& s : sigs)
        bars.push_back(CSmfUtilTimePos::getBarIndex(s.time, smfInfo->BarLine));
    auto meter = [&](std::size_t i) { return std::make_pair(sigs[i].numerator, sigs[i].denominator); };

    CBarFlags& flags = anadInfo->barFlags;
    flags.clearIrrMeter();
    // The first and last signatures lack a neighbour and are never tested. Writing the bound as i
    // + 1 < size keeps an empty list from wrapping the unsigned size.
    for (std::size_t i = 1; i + 1 < sigs.size(); ++i) {
        if (bars[i] + 1 == bars[i + 1] && meter(i - 1) != meter(i) && meter(i) != meter(i + 1) &&
            meter(i - 1) == meter(i + 1))
            (void)flags.setIrrMeter(static_cast<int32_t>(bars[i])); // capped bars stay unflagged
    }
}

// Flags the bars in which drums play alone before the other tracks enter. The first pass finds the
// earliest bar with a note for drum and non-drum tracks, the second narrows that range by
// comparing the drum tracks with each other.
void analyzeSMF::markCountBars()
{
    const CInfoSmf& info = *smfInfo;
    const int32_t channels = info.getTrkInfoCount();
    constexpr int32_t kNone = -1;

    auto barHasCell = [&](int32_t t, int32_t b) {
        const CDistributeInfo& d = info.trkInfo[static_cast<std::size_t>(t)].distribute;
        return distscan::hasCellIn(d, b, d.getStepCount(b));
    };

    // Both values are minima over their group of tracks: a later track is searched only below the
    // bar already found, so a hit there can only lower it.
    int32_t firstDrumBar = kNone, firstOtherBar = kNone;
    for (int32_t t = 0; t < channels; ++t) {
        const bool drum = info.isTrkDrumVoice(t);
        int32_t& first = drum ? firstDrumBar : firstOtherBar;
        const int32_t bars = info.getTrkDistributeBarCount(t);
        for (int32_t b = 0; b < bars; ++b) {
            // Nothing below both known firsts can change them any more.
            if (firstDrumBar != kNone && firstOtherBar != kNone && b >= firstDrumBar && b >= firstOtherBar)
                break;
            if (first != kNone && b >= first)
                break;
            if (barHasCell(t, b)) {
                first = b;
                break;
            }
        }
    }
    if (firstDrumBar == kNone || firstOtherBar == kNone)
        return;

    // With drums from bar 0 and other tracks from bar 2, the range starts as bars 0 to 1. If the
    // drums do not enter first, start lies beyond last and the final loop flags nothing.
    int32_t last = firstOtherBar - 1, start = firstDrumBar;
    int32_t refTrk = kNone, refNote = kNone;
    for (int32_t t = 0; t < channels; ++t) {
        if (!info.isTrkDrumVoice(t))
            continue;
        const int32_t bars = info.getTrkDistributeBarCount(t);
        for (int32_t b = firstDrumBar; b < bars && b < firstOtherBar; ++b) {
            const CDistributeInfo& d = info.trkInfo[static_cast<std::size_t>(t)].distribute;
            const int32_t steps = d.getStepCount(b);
            for (int32_t s = 0; s < steps; ++s) {
                const CDistributeInfo::tStepRow& row = d.bars[static_cast<std::size_t>(b)][static_cast<std::size_t>(s)];
                if (distscan::rowEmpty(row))
                    continue;
                for (int32_t n = 0; n < 128; ++n) {
                    if (row[static_cast<std::size_t>(n)] == 0)
                        continue;
                    // The first hit in scan order, by track, bar, step and note, becomes the
                    // reference and sets start. Later hits matter only when both track and note
                    // differ from it; each of those sets last anew to the bar before it.
                    if (refTrk == kNone) {
                        refTrk = t;
                        refNote = n;
                        start = b;
                    } else if (t != refTrk && n != refNote) {
                        last = b - 1;
                        break; // on with the next step
                    }
                }
            }
        }
    }

    CBarFlags& flags = anadInfo->barFlags;
    flags.clearCount();
    for (int32_t b = start; b <= last; ++b)
        (void)flags.setCount(b); // capped bars stay unflagged
}

} // namespace tess
