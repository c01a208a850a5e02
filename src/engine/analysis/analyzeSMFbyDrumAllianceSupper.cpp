/*
 * Turns the step grid of drum and SFX-kit channels into one record per channel and note, with a
 * bit mask per bar. A table reset for each channel maps notes to records, so a record is created
 * at the note's first sounding cell and extended after that.
 */
#include "engine/analysis/analyzeSMFbyDrumAllianceSupper.h"

#include "engine/analysis/DistributeScan.h"

#include <array>

namespace tess {

void analyzeSMFbyDrumAllianceSupper::collectNoteCells(std::vector<tDrumNoteCells>& cells) const
{
    const CInfoSmf& info = *smfInfo;
    const int32_t channels = info.getTrkInfoCount();
    // The cap of 256 keeps t within a record's uint8_t trk.
    for (int32_t t = 0; t < channels && t < 256; ++t) {
        if (!info.isTrkDrumOrSfxVoice(t))
            continue;
        const CDistributeInfo& d = info.trkInfo[static_cast<std::size_t>(t)].distribute;
        const int32_t bars = d.getBarCount();
        // Holds indexes rather than pointers, because push_back may move the records.
        std::array<int32_t, 128> slot;
        slot.fill(-1);
        for (int32_t b = 0; b < bars; ++b) {
            const int32_t steps = d.getStepCount(b);
            for (int32_t s = 0; s < steps; ++s) {
                const CDistributeInfo::tStepRow& row = d.bars[static_cast<std::size_t>(b)][static_cast<std::size_t>(s)];
                if (distscan::rowEmpty(row))
                    continue;
                for (int32_t n = 0; n < 128; ++n) {
                    if (!countsAsSounding(row[static_cast<std::size_t>(n)]))
                        continue;
                    int32_t& k = slot[static_cast<std::size_t>(n)];
                    if (k < 0) {
                        k = static_cast<int32_t>(cells.size());
                        cells.push_back({static_cast<uint8_t>(t), static_cast<uint8_t>(n), {}});
                    }
                    auto& masks = cells[static_cast<std::size_t>(k)].masks;
                    // Silent bars in between become 0; maskAt supplies 0 beyond the end.
                    if (masks.size() <= static_cast<std::size_t>(b))
                        masks.resize(static_cast<std::size_t>(b) + 1, 0u);
                    // The modulo keeps the shift below 32: step 35 shares bit 3 with step 3.
                    masks[static_cast<std::size_t>(b)] |= 1u << (s % 32);
                }
            }
        }
    }
}

} // namespace tess
