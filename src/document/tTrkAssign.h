#pragma once
// The assignment block of a track record: the voice, attribute and style part
// of a channel and the channel-table records built from it. Copied whole
// between tracks and sections; each channel-table record keeps its class.
#include "document/tCTabPrm.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>

namespace tess {

struct tTrkAssign {
    std::array<uint8_t, 3> pro{0, 0, 0}; // bank MSB, bank LSB, program
    uint8_t atri = 0;                    // tAtri
    uint8_t part = 16;                   // tStylePart, 16 none
    tCTabPrm prmMain;
    tCTabPrmLo prmLo;
    tCTabPrmHi prmHi;
    uint8_t split = 0; // note between the low and high ranges
    tQntData qntData;
};

} // namespace tess
