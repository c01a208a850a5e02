#pragma once
// Base of the two drum analyses: collects, for every drum or SFX-kit channel
// and every note it plays, the bar-by-bar step masks of its sounding cells.
#include "document/CInfoSmf.h"

#include <cstdint>
#include <vector>

namespace tess {

// The sounding steps of one drum note of one channel, bar by bar: bit k set
// when step k (mod 32) of the bar holds a sounding cell. The list reaches the
// note's last sounding bar.
struct tDrumNoteCells {
    uint8_t trk = 0;
    uint8_t note = 0;
    std::vector<uint32_t> masks;

    uint32_t maskAt(std::size_t bar) const { return bar < masks.size() ? masks[bar] : 0u; }
};

class analyzeSMFbyDrumAllianceSupper {
public:
    explicit analyzeSMFbyDrumAllianceSupper(const CInfoSmf* songInfo) : smfInfo(songInfo) {}
    virtual ~analyzeSMFbyDrumAllianceSupper() = default;

    // Cells that count for the drum analyses: a struck or held note. A bare
    // release (5) and a release after a re-strike within one step (8) do not.
    static bool countsAsSounding(uint8_t code) { return CDistributeInfo::isAttack(code) || code == 9; }

protected:
    // Records ordered by channel, then by the first sounding cell (bar, step,
    // note). Only channels with a drum or SFX-kit voice take part.
    void collectNoteCells(std::vector<tDrumNoteCells>& cells) const;

    const CInfoSmf* smfInfo; // not owned
};

} // namespace tess
