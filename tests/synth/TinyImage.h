#pragma once

// Builds small wave-table images in memory for the tone-generator tests:
// one melodic voice (bank 0/0, program 0: a looped sine whose root key plays
// 441 Hz) and one drum kit (bank 127/0, program 0: a one-shot sine on every
// note), in the layout the voice bank reads.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "synth/CKvsynIF.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::synthtest {

namespace lay = kvsyn::pelmar::layout;

inline void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct TinyImageOptions {
    int rootKey = 69;
    int period = 100; // samples per cycle at 44100 Hz: 441 Hz at the root key
    int drumPeriod = 50;
    int release = 100;
    // Element sections of the melodic voice (wave-entry bytes 48 to 111), its
    // voice kind, and the curves the sections name.
    std::vector<std::uint8_t> sections;
    int voiceKind = 0;
    std::vector<std::vector<std::uint8_t>> curves;
    // The melodic wave's filter: cutoff in cents (24000 open) and type (0 low-pass).
    int cutoff = 24000;
    int filterType = 8;
    // Pan and level data of the melodic voice: the entry's pan, the wave's and
    // the element's signed pan offsets, the entry's pan-by-key curve (number
    // + 1, 0 none; needs sections) and depth, the voice's level byte, its two
    // priority-weight curves (number + 1) and the entry's start delay.
    int entryPan = 64;
    int wavePan = 0;
    int elementPan = 0;
    int panKeyCurve = 0;
    int panKeyDepth = 0;
    int voiceLevel = 0;
    int weightVelocityCurve = 0;
    int weightKeyCurve = 0;
    int startDelay = 0;
    int entryFlags = 0; // the melodic entry's byte 6 (selection bits and tone flags)
    bool drumSections = false; // the drum kit's entry carries the same sections
    // The melodic entry's modulation envelopes (entry bytes 32 to 43); they
    // need an entry of 48 bytes or more, so some sections bytes too.
    std::vector<std::uint8_t> modEnvelopes;
    // The melodic wave's sample rate and flags byte (bit 0 fixed pitch), and
    // its entry's coarse (semitones) and fine (cents) tuning.
    std::uint32_t waveRate = 44100;
    int waveFlags = 0;
    int entryCoarse = 0;
    int entryFine = 0;
};

// Section bytes with the plain values: the melodic voice's fast envelope, no
// curves, no pitch envelope. Fields are set with the layout's offsets minus 48.
inline std::vector<std::uint8_t> plainSections()
{
    std::vector<std::uint8_t> s(static_cast<std::size_t>(lay::kWaveEntryWithSections - lay::kWaveEntryWithEnvelopes), 0);
    auto at = [](int offset) { return static_cast<std::size_t>(offset - lay::kWaveEntryWithEnvelopes); };
    const std::uint8_t rates[6] = {127, 127, 127, 0, 100, 100};
    for (int i = 0; i < 6; ++i)
        s[at(lay::kSAmpRates + i)] = rates[i];
    s[at(lay::kSAmpLevels)] = 255;
    for (int c = 0; c < 9; ++c)
        s[at(lay::kSAmpCurves + 2 * c)] = s[at(lay::kSAmpCurves + 2 * c) + 1] = 0xFF;
    s[at(lay::kSPegCentre)] = 60;
    s[at(lay::kSPegScale)] = 64;
    s[at(lay::kSPegVelocityCurve)] = s[at(lay::kSPegVelocityCurve) + 1] = 0xFF;
    s[at(lay::kSKeyPitchCurve)] = s[at(lay::kSKeyPitchCurve) + 1] = 0xFF;
    return s;
}
// Plain sections with the filter-envelope section after them (no envelope).
inline std::vector<std::uint8_t> plainFilterSections()
{
    std::vector<std::uint8_t> s = plainSections();
    s.resize(static_cast<std::size_t>(lay::kWaveEntryWithFilterSection - lay::kWaveEntryWithEnvelopes), 0);
    auto at = [](int offset) { return static_cast<std::size_t>(offset - lay::kWaveEntryWithEnvelopes); };
    s[at(lay::kSFegScale)] = 64;
    const std::uint8_t rates[5] = {127, 127, 127, 127, 127};
    for (int i = 0; i < 5; ++i)
        s[at(lay::kSFegRates + i)] = rates[i];
    for (int c = 0; c < 5; ++c)
        s[at(lay::kSFegCurves + 2 * c)] = s[at(lay::kSFegCurves + 2 * c) + 1] = 0xFF;
    return s;
}
// Every section, the filter's too: a low-pass at 19200 cents, resonance 16.
inline std::vector<std::uint8_t> plainAllSections()
{
    std::vector<std::uint8_t> s = plainFilterSections();
    s.resize(static_cast<std::size_t>(lay::kWaveEntryWithFilter - lay::kWaveEntryWithEnvelopes), 0);
    auto at = [](int offset) { return static_cast<std::size_t>(offset - lay::kWaveEntryWithEnvelopes); };
    s[at(lay::kSFltKeyFollowCurve)] = s[at(lay::kSFltKeyFollowCurve) + 1] = 0xFF;
    s[at(lay::kSFltCutoff)] = 19200 & 0xFF;
    s[at(lay::kSFltCutoff) + 1] = 19200 >> 8;
    s[at(lay::kSFltResonance)] = 16;
    for (int c = 0; c < 4; ++c)
        s[at(lay::kSFltCurves + 2 * c)] = s[at(lay::kSFltCurves + 2 * c) + 1] = 0xFF;
    return s;
}
inline void setSection(std::vector<std::uint8_t>& s, int offset, int value)
{
    s[static_cast<std::size_t>(offset - lay::kWaveEntryWithEnvelopes)] = static_cast<std::uint8_t>(value);
}
inline void setSection16(std::vector<std::uint8_t>& s, int offset, int value)
{
    setSection(s, offset, value & 0xFF);
    setSection(s, offset + 1, (value >> 8) & 0xFF);
}

inline std::vector<std::uint8_t> buildTinyImage(const TinyImageOptions& o = {})
{
    // Samples: melodic loop (10 cycles + guard), drum one-shot (2000 samples + guard).
    std::vector<std::int16_t> samples;
    const int loopLen = 10 * o.period;
    for (int i = 0; i <= loopLen; ++i)
        samples.push_back(static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * i / o.period))));
    const std::size_t drumStart = samples.size();
    const int drumLen = 2000;
    for (int i = 0; i <= drumLen; ++i)
        samples.push_back(static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * i / o.drumPeriod))));
    const std::uint32_t sampleBytes = static_cast<std::uint32_t>(samples.size() * 2);

    // Voice-data bank.
    std::vector<std::uint8_t> bank(lay::kHeaderSize, 0);
    auto reserve = [&bank](std::size_t n) {
        const std::size_t at = bank.size();
        bank.resize(at + n, 0);
        return at;
    };
    const std::size_t index = reserve(128 * 128);
    std::memset(bank.data() + index, 255, 128 * 128);
    bank[index + 0 * 128 + 0] = 0;   // MSB 0, LSB 0 -> slot 0
    bank[index + 127 * 128 + 0] = 1; // MSB 127, LSB 0 -> slot 1
    const std::size_t programs = reserve(2 * 256);
    std::memset(bank.data() + programs, 0xFF, 2 * 256);
    put16(bank, programs + 0, 0);         // slot 0 program 0 -> voice 0
    put16(bank, programs + 256 + 0, 1);   // slot 1 program 0 -> voice 1
    const std::size_t voiceTable = reserve(2 * 4);
    const std::size_t waves = reserve(2 * lay::kWaveRecordSize);
    const std::size_t drumTable = reserve(4);
    const std::size_t groupTable = reserve(2 * 4);
    // Wave records.
    auto wave = [&](std::size_t at, std::uint32_t start, std::uint32_t length, std::uint32_t ls, std::uint32_t le,
                    int root, int loopMode) {
        put32(bank, at + lay::kRStart, start);
        put32(bank, at + lay::kRLength, length);
        put32(bank, at + lay::kRLoopStart, ls);
        put32(bank, at + lay::kRLoopEnd, le);
        put32(bank, at + lay::kRRate, 44100);
        bank[at + lay::kRFormat] = lay::kFormat16;
        bank[at + lay::kRRootKey] = static_cast<std::uint8_t>(root);
        bank[at + lay::kRLoopMode] = static_cast<std::uint8_t>(loopMode);
        if (at == waves) {
            bank[at + lay::kRPan] = static_cast<std::uint8_t>(static_cast<std::int8_t>(o.wavePan));
            bank[at + lay::kRFlags] = static_cast<std::uint8_t>(o.waveFlags);
            put32(bank, at + lay::kRRate, o.waveRate);
        }
    };
    wave(waves, 0, static_cast<std::uint32_t>(loopLen + 1), 0, static_cast<std::uint32_t>(loopLen), o.rootKey, 0);
    wave(waves + lay::kWaveRecordSize, static_cast<std::uint32_t>(drumStart * 2), drumLen + 1, 0, 0, 60, 1);
    // Groups: one wave each.
    auto group = [&](std::uint16_t waveIndex, int low, int high, int release) {
        const bool sections = (waveIndex == 0 || o.drumSections) && !o.sections.empty();
        const int entry = sections ? lay::kWaveEntryWithEnvelopes + static_cast<int>(o.sections.size())
                                   : lay::kWaveEntrySize;
        const std::size_t at = reserve(static_cast<std::size_t>(lay::kGroupHeader + entry));
        bank[at + lay::kGCount] = 1;
        bank[at + lay::kGFlags] = static_cast<std::uint8_t>(
            entry > 120 ? ((entry / 16) << 4 | lay::kGWideStride) : (entry / 8) << 4);
        if (sections)
            std::memcpy(bank.data() + at + lay::kGroupHeader + lay::kWaveEntryWithEnvelopes, o.sections.data(),
                        o.sections.size());
        const std::size_t w = at + lay::kGroupHeader;
        put16(bank, w + lay::kWWave, waveIndex);
        bank[w + lay::kWVelHigh] = 127;
        bank[w + lay::kWVelLow] = 0;
        bank[w + lay::kWNoteHigh] = static_cast<std::uint8_t>(high);
        bank[w + lay::kWNoteLow] = static_cast<std::uint8_t>(low);
        bank[w + lay::kWAttack] = 127;
        bank[w + lay::kWDecay1] = 127;
        bank[w + lay::kWDecay2] = 127;
        bank[w + lay::kWRelease] = static_cast<std::uint8_t>(release);
        bank[w + lay::kWPan] = static_cast<std::uint8_t>(waveIndex == 0 ? o.entryPan : 64);
        if (waveIndex == 0) {
            bank[w + lay::kWFlags] = static_cast<std::uint8_t>(o.entryFlags);
            bank[w + lay::kWCoarse] = static_cast<std::uint8_t>(static_cast<std::int8_t>(o.entryCoarse));
            bank[w + lay::kWFine] = static_cast<std::uint8_t>(static_cast<std::int8_t>(o.entryFine));
            put16(bank, w + lay::kWStartDelay, static_cast<std::uint32_t>(o.startDelay));
            if (sections) {
                put16(bank, w + lay::kWPanKeyCurve, static_cast<std::uint32_t>(o.panKeyCurve));
                bank[w + lay::kWPanKeyDepth] = static_cast<std::uint8_t>(o.panKeyDepth);
                if (!o.modEnvelopes.empty()) // an empty vector's data() may be null
                    std::memcpy(bank.data() + w + lay::kWModFlags, o.modEnvelopes.data(), o.modEnvelopes.size());
            }
        }
        put16(bank, w + lay::kWCutoff, static_cast<std::uint32_t>(waveIndex == 0 ? o.cutoff : 24000));
        bank[w + lay::kWResonance] = 32;
        bank[w + lay::kWFilterType] = static_cast<std::uint8_t>(waveIndex == 0 ? o.filterType : 8);
        return at;
    };
    put32(bank, groupTable, static_cast<std::uint32_t>(group(0, 0, 127, o.release)));
    put32(bank, groupTable + 4, static_cast<std::uint32_t>(group(1, 13, 91, o.release)));
    // Voices.
    auto voice = [&](int kind, bool drum, std::uint16_t groupIndex, std::uint16_t kit) {
        const std::size_t at = reserve(lay::kVoiceHeader + lay::kElementSize);
        bank[at + lay::kVKind] = static_cast<std::uint8_t>(kind);
        bank[at + lay::kVFlags] = drum ? 1 : 0;
        put16(bank, at + lay::kVDrumKit, kit);
        bank[at + lay::kVElementCount] = 1;
        if (!drum) {
            bank[at + lay::kVLevel] = static_cast<std::uint8_t>(o.voiceLevel);
            bank[at + lay::kVWeightVelocityCurve] = static_cast<std::uint8_t>(o.weightVelocityCurve);
            bank[at + lay::kVWeightKeyCurve] = static_cast<std::uint8_t>(o.weightKeyCurve);
        }
        const std::size_t e = at + lay::kVoiceHeader;
        if (!drum)
            bank[e + lay::kEPan] = static_cast<std::uint8_t>(o.elementPan & 0x7F);
        bank[e + lay::kEVelHigh] = 127;
        bank[e + lay::kENoteHigh] = 127;
        put16(bank, e + lay::kEGroup, groupIndex);
        return at;
    };
    put32(bank, voiceTable, static_cast<std::uint32_t>(voice(o.voiceKind, false, 0, 0xFFFF)));
    put32(bank, voiceTable + 4, static_cast<std::uint32_t>(voice(0, true, 1, 0)));
    // Drum kit block: the built-in defaults on every note.
    const std::size_t kit = reserve(lay::kDrumNotes * lay::kDrumRecord);
    static constexpr std::uint8_t kNote[24] = {64, 64, 100, 0, 64, 40, 0, 127, 0, 1, 1, 64,
                                               64, 64, 64, 64, 64, 64, 12, 54, 0, 64, 64, 64};
    for (int n = 0; n < lay::kDrumNotes; ++n)
        std::memcpy(bank.data() + kit + static_cast<std::size_t>(n) * 24, kNote, 24);
    put32(bank, drumTable, static_cast<std::uint32_t>(kit));

    const std::size_t curveArea = reserve(128 * o.curves.size());
    for (std::size_t c = 0; c < o.curves.size(); ++c)
        std::memcpy(bank.data() + curveArea + 128 * c, o.curves[c].data(), 128);
    put32(bank, lay::kHCurveArea, static_cast<std::uint32_t>(curveArea));
    put32(bank, lay::kHCurveCount, static_cast<std::uint32_t>(o.curves.size()));

    put32(bank, lay::kHMagic, lay::kBankMagic);
    put32(bank, lay::kHSize, static_cast<std::uint32_t>(bank.size()));
    put32(bank, lay::kHBankIndex, static_cast<std::uint32_t>(index));
    put32(bank, lay::kHProgramTable, static_cast<std::uint32_t>(programs));
    put32(bank, lay::kHSlotCount, 2);
    put32(bank, lay::kHVoiceTable, static_cast<std::uint32_t>(voiceTable));
    put32(bank, lay::kHWaveData, static_cast<std::uint32_t>(waves));
    put32(bank, lay::kHWaveCount, 2);
    put32(bank, lay::kHVoiceCount, 2);
    put32(bank, lay::kHDrumTable, static_cast<std::uint32_t>(drumTable));
    put32(bank, lay::kHDrumCount, 1);
    put32(bank, lay::kHGroupTable, static_cast<std::uint32_t>(groupTable));
    put32(bank, lay::kHGroupCount, 2);

    std::vector<std::uint8_t> image(kvsyn::kWaveTableHeaderLength, 0);
    std::memcpy(image.data(), kvsyn::kWaveTableMagic, 8);
    put32(image, 8, kvsyn::kWaveTableVersion);
    put32(image, kvsyn::kWaveTableLengthField, sampleBytes);
    put32(image, kvsyn::kWaveTableCountField, 2);
    const std::size_t s0 = image.size();
    image.resize(s0 + sampleBytes);
    std::memcpy(image.data() + s0, samples.data(), sampleBytes);
    image.insert(image.end(), bank.begin(), bank.end());
    return image;
}

} // namespace tess::synthtest
