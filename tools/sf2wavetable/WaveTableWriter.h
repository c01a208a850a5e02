#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Sf2Reader.h"

namespace tess::tools {

struct ConversionReport {
    int voices = 0;
    int drumKits = 0;
    int waves = 0;
    int skippedZones = 0; // zones whose sample, loop or generator values were out of range
};

struct ConversionOptions {
    // A stereo sample as an element pair (both halves, two of the 32 elements
    // a note); otherwise its left half alone, midway between the pair's pans.
    bool stereoPairs = false;
};

// Builds our wave-table image (header, sample area, voice-data bank) from a
// read SoundFont. Melodic banks b become bank MSB 0, 119 and 121 with LSB b
// (bank 0 also MSB 8); bank 128 kits become MSB 127, 126, 120 and 118 with
// LSB 0. ROM samples are left out; stereo samples as the options say.
bool buildWaveTable(const Sf2File& sf, std::vector<std::uint8_t>& image, ConversionReport& report, std::string& error,
                    const ConversionOptions& options = {});

// Renderer rate index (0..127) whose attack / decay / release time is nearest
// to the given seconds.
int attackRateForSeconds(double seconds);
int decayRateForSeconds(double seconds);
int releaseRateForSeconds(double seconds);

} // namespace tess::tools
