#pragma once

// Builds small SoundFont 2 files in memory: one sample (a sine), one
// instrument and presets in a melodic bank (0 unless told) and bank 128.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace tess::tooltest {

struct Sf2Builder {
    // A stereo instrument: a left sample (pan -500) linked to a right one at
    // half its amplitude (pan +500), as two zones.
    bool stereo = false;
    // The right half's amplitude (negative: opposite phase) and how many
    // samples shorter than the left half it ends.
    double rightAmplitude = 6000.0;
    int rightShorter = 0;
    // Generators and modulators added to every instrument zone (before its
    // sample generator); a modulator is source, destination, amount, amount
    // source and transform.
    std::vector<std::pair<std::uint16_t, std::int16_t>> zoneGens = {};
    std::vector<std::array<std::uint16_t, 5>> zoneMods = {};
    std::uint16_t loopMode = 1; // sample modes: 0 once, 1 loop, 3 loop until released
    // The instrument's global zone (first, no sample) when not empty.
    std::vector<std::pair<std::uint16_t, std::int16_t>> instrumentGlobalGens = {};
    // Generators of every preset zone (before its instrument generator) and of
    // a preset global zone (first, no instrument) when not empty.
    std::vector<std::pair<std::uint16_t, std::int16_t>> presetGens = {};
    std::vector<std::pair<std::uint16_t, std::int16_t>> presetGlobalGens = {};
    std::uint16_t melodicBank = 0;    // the "Sine" preset's bank
    std::uint32_t sampleRate = 44100; // as the sample headers state it
    std::uint8_t originalKey = 69;    // the samples' recorded pitch (255: none)

    std::vector<std::uint8_t> riffChunk(const char* id, const std::vector<std::uint8_t>& body)
    {
        std::vector<std::uint8_t> c(id, id + 4);
        put32(c, static_cast<std::uint32_t>(body.size()));
        c.insert(c.end(), body.begin(), body.end());
        if (body.size() & 1)
            c.push_back(0);
        return c;
    }
    static void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static void put16(std::vector<std::uint8_t>& b, std::uint32_t v)
    {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    static void name(std::vector<std::uint8_t>& b, const char* n)
    {
        char buf[20] = {};
        std::strncpy(buf, n, 19);
        b.insert(b.end(), buf, buf + 20);
    }
    std::vector<std::uint8_t> list(const char* form, const std::vector<std::vector<std::uint8_t>>& chunks)
    {
        std::vector<std::uint8_t> body(form, form + 4);
        for (const auto& c : chunks)
            body.insert(body.end(), c.begin(), c.end());
        return riffChunk("LIST", body);
    }

    // period samples per cycle (at 44100 Hz unless told), root key 69, looped.
    std::vector<std::uint8_t> build(int period = 100, std::uint32_t loopEndOverride = 0)
    {
        const int cycles = 20;
        const std::uint32_t second = static_cast<std::uint32_t>(period * cycles + 46);
        std::vector<std::uint8_t> smpl;
        for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
            for (int i = 0; i < period * cycles + 46; ++i)
                put16(smpl, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                i < period * cycles ? std::lround((channel ? rightAmplitude : 12000.0) *
                                                                  std::sin(2.0 * std::numbers::pi * i / period))
                                                    : 0)));
        std::vector<std::uint8_t> phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
        const auto gens = [](std::vector<std::uint8_t>& b,
                             const std::vector<std::pair<std::uint16_t, std::int16_t>>& g) {
            for (const auto& [op, amount] : g) {
                put16(b, op);
                put16(b, static_cast<std::uint16_t>(amount));
            }
        };
        // Presets: 0 "Sine" bank melodicBank program 0; 1 "Kit" bank 128 program 0; terminal.
        const int presetZones = presetGlobalGens.empty() ? 1 : 2;
        for (int p = 0; p < 2; ++p) {
            name(phdr, p == 0 ? "Sine" : "Kit");
            put16(phdr, 0);
            put16(phdr, p == 0 ? melodicBank : 128u);
            put16(phdr, static_cast<std::uint32_t>(p * presetZones)); // bag index
            put32(phdr, 0);
            put32(phdr, 0);
            put32(phdr, 0);
        }
        name(phdr, "EOP");
        for (int i = 0; i < 3; ++i)
            put16(phdr, i == 2 ? static_cast<std::uint32_t>(2 * presetZones) : 0u);
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);
        std::uint32_t pgens = 0;
        for (int p = 0; p < 2; ++p) {
            if (!presetGlobalGens.empty()) {
                put16(pbag, pgens);
                put16(pbag, 0);
                gens(pgen, presetGlobalGens);
                pgens += static_cast<std::uint32_t>(presetGlobalGens.size());
            }
            put16(pbag, pgens);
            put16(pbag, 0);
            gens(pgen, presetGens);
            put16(pgen, 41);
            put16(pgen, 0); // instrument 0
            pgens += static_cast<std::uint32_t>(presetGens.size()) + 1;
        }
        put16(pbag, pgens);
        put16(pbag, 0);
        put32(pgen, 0);
        for (int i = 0; i < 10; ++i)
            pmod.push_back(0);
        const int zones = stereo ? 2 : 1;
        const int globalZones = instrumentGlobalGens.empty() ? 0 : 1;
        name(inst, "SineInst");
        put16(inst, 0);
        name(inst, "EOI");
        put16(inst, static_cast<std::uint32_t>(globalZones + zones));
        const int perZone = (stereo ? 3 : 2) + static_cast<int>(zoneGens.size());
        const int globalCount = static_cast<int>(instrumentGlobalGens.size());
        if (globalZones) {
            put16(ibag, 0);
            put16(ibag, 0);
            gens(igen, instrumentGlobalGens);
        }
        for (int z = 0; z <= zones; ++z) {
            put16(ibag, static_cast<std::uint32_t>(globalCount + z * perZone));
            put16(ibag, static_cast<std::uint32_t>(z * static_cast<int>(zoneMods.size())));
        }
        for (int z = 0; z < zones; ++z) {
            gens(igen, zoneGens);
            if (stereo) {
                put16(igen, 17);
                put16(igen, z == 0 ? static_cast<std::uint16_t>(-500) : 500u); // pan
            }
            put16(igen, 54);
            put16(igen, loopMode);
            put16(igen, 53);
            put16(igen, static_cast<std::uint32_t>(z)); // sample z
        }
        put32(igen, 0);
        for (int z = 0; z < zones; ++z)
            for (const auto& m : zoneMods)
                for (std::uint16_t v : m)
                    put16(imod, v);
        for (int i = 0; i < 10; ++i)
            imod.push_back(0);
        for (int channel = 0; channel < (stereo ? 2 : 1); ++channel) {
            const std::uint32_t at = channel ? second : 0;
            const auto length = static_cast<std::uint32_t>(period * cycles - (channel ? rightShorter : 0));
            name(shdr, channel ? "sineR" : "sine");
            put32(shdr, at);
            put32(shdr, at + length);
            put32(shdr, at);
            put32(shdr, at + (loopEndOverride ? loopEndOverride : length));
            put32(shdr, sampleRate);
            shdr.push_back(originalKey);
            shdr.push_back(0);
            put16(shdr, stereo ? static_cast<std::uint32_t>(1 - channel) : 0); // the other half
            put16(shdr, stereo ? (channel ? 2u : 4u) : 1u);                    // left 4, right 2
        }
        name(shdr, "EOS");
        for (int i = 0; i < 26; ++i)
            shdr.push_back(0);

        std::vector<std::uint8_t> body{'s', 'f', 'b', 'k'};
        const auto info = list("INFO", {riffChunk("ifil", {2, 0, 1, 0})});
        const auto sdta = list("sdta", {riffChunk("smpl", smpl)});
        const auto pdta =
            list("pdta", {riffChunk("phdr", phdr), riffChunk("pbag", pbag), riffChunk("pmod", pmod),
                          riffChunk("pgen", pgen), riffChunk("inst", inst), riffChunk("ibag", ibag),
                          riffChunk("imod", imod), riffChunk("igen", igen), riffChunk("shdr", shdr)});
        body.insert(body.end(), info.begin(), info.end());
        body.insert(body.end(), sdta.begin(), sdta.end());
        body.insert(body.end(), pdta.begin(), pdta.end());
        return riffChunk("RIFF", body);
    }
};

} // namespace tess::tooltest
