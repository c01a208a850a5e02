#pragma once
// Channel-table parameter record: what a style file's channel table is built
// from for one range of a channel. The low- and high-range records differ from
// the main one only in their initial kind.
#include <cstdint>

namespace tess {

class tCTabPrm {
public:
    uint8_t ctab = 13;      // channel-table kind, 13 none
    uint8_t conv = 0;       // note-conversion rule 0..15
    int8_t convAdjust = 0;  // from the section's key
    uint8_t HiKey = 7;      // pitch class
    uint8_t LoLim = 0;      // note number
    uint8_t HiLim = 127;    // note number

    tCTabPrm() = default;
    tCTabPrm(const tCTabPrm&) = default;
    tCTabPrm& operator=(const tCTabPrm&) = default;
    virtual ~tCTabPrm();

    virtual void init();

    bool sameFields(const tCTabPrm& o) const
    {
        return ctab == o.ctab && conv == o.conv && convAdjust == o.convAdjust && HiKey == o.HiKey &&
               LoLim == o.LoLim && HiLim == o.HiLim;
    }
};

class tCTabPrmLo : public tCTabPrm {
public:
    tCTabPrmLo() { ctab = 0; }
    void init() override;
};

class tCTabPrmHi : public tCTabPrm {
public:
    tCTabPrmHi() { ctab = 0; }
    void init() override;
};

} // namespace tess
