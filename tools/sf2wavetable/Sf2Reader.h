#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tess::tools {

// One generator amount, signed or as a low/high byte range.
struct Sf2Gen {
    std::uint16_t oper = 0;
    std::int16_t amount = 0;
    std::uint8_t lo() const { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(amount) & 0xFF); }
    std::uint8_t hi() const { return static_cast<std::uint8_t>(static_cast<std::uint16_t>(amount) >> 8); }
};

// One modulator: source, destination generator, amount, amount source, transform.
struct Sf2Mod {
    std::uint16_t source = 0, dest = 0;
    std::int16_t amount = 0;
    std::uint16_t amountSource = 0, transform = 0;
};

struct Sf2Zone {
    std::vector<Sf2Gen> gens; // in file order; the terminal instrument / sample generator last
    std::vector<Sf2Mod> mods;
};

struct Sf2Preset {
    std::string name;
    std::uint16_t program = 0;
    std::uint16_t bank = 0;
    std::vector<Sf2Zone> zones; // the first may be the global zone
};

struct Sf2Instrument {
    std::string name;
    std::vector<Sf2Zone> zones;
};

struct Sf2Sample {
    std::string name;
    std::uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 0;
    std::uint8_t originalKey = 60;
    std::int8_t correction = 0;
    std::uint16_t link = 0;
    std::uint16_t type = 1; // 1 mono, 2 right, 4 left, 8 linked; bit 15 ROM
};

// A SoundFont 2 file, read from bytes with every chunk length, index and
// sample range checked. The sample words stay in the caller's buffer.
struct Sf2File {
    std::vector<Sf2Preset> presets;
    std::vector<Sf2Instrument> instruments;
    std::vector<Sf2Sample> samples;
    const std::uint8_t* sampleData = nullptr; // 16-bit little-endian words
    std::uint32_t sampleCount = 0;

    std::int16_t sample(std::uint32_t i) const
    {
        return static_cast<std::int16_t>(sampleData[2 * i] | sampleData[2 * i + 1] << 8);
    }
};

// Generator numbers we read.
enum Sf2Op : std::uint16_t {
    kStartOffset = 0, kEndOffset = 1, kLoopStartOffset = 2, kLoopEndOffset = 3, kStartCoarse = 4,
    kVibLfoToPitch = 6, kModEnvToPitch = 7, kFilterFc = 8, kFilterQ = 9, kModEnvToFilterFc = 11, kEndCoarse = 12,
    kPan = 17, kDelayVibLfo = 23, kFreqVibLfo = 24, kDelayMod = 25, kAttackMod = 26, kHoldMod = 27, kDecayMod = 28,
    kSustainMod = 29, kReleaseMod = 30, kKeynumToModHold = 31, kKeynumToModDecay = 32, kDelayVol = 33, kAttackVol = 34,
    kHoldVol = 35, kDecayVol = 36, kSustainVol = 37, kReleaseVol = 38, kKeynumToVolHold = 39, kKeynumToVolDecay = 40, kInstrument = 41, kKeyRange = 43,
    kVelRange = 44, kLoopStartCoarse = 45, kAttenuation = 48, kLoopEndCoarse = 50, kCoarseTune = 51,
    kFineTune = 52, kSampleId = 53, kSampleModes = 54, kScaleTuning = 56, kExclusiveClass = 57, kRootKey = 58,
};

// False with a message for a damaged file; never reads outside `bytes`.
bool readSf2(const std::uint8_t* bytes, std::size_t size, Sf2File& out, std::string& error);

} // namespace tess::tools
