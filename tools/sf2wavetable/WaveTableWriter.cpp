#include "WaveTableWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "synth/CKvsynIF.h"
#include "synth/SvtgTimeTables.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::tools {

namespace lay = kvsyn::pelmar::layout;

namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

template <typename F>
int nearestIndex(double samples, F timeOf)
{
    int best = 0;
    double bestErr = 1e300;
    for (int i = 0; i < 128; ++i) {
        const double err = std::fabs(std::log((timeOf(i) + 1.0) / (samples + 1.0)));
        if (err < bestErr) {
            bestErr = err;
            best = i;
        }
    }
    return best;
}

double secondsOf(int timecents) { return std::pow(2.0, std::clamp(timecents, -12000, 8000) / 1200.0); }

// Generator values of one instrument zone after the instrument's global zone
// and the preset zones' additive offsets.
struct ZoneValues {
    int gen[61] = {};
    bool set[61] = {};
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
};

void applyZone(const Sf2Zone& z, ZoneValues& v)
{
    for (const Sf2Gen& g : z.gens) {
        if (g.oper == kKeyRange) {
            v.keyLo = g.lo();
            v.keyHi = g.hi();
        } else if (g.oper == kVelRange) {
            v.velLo = g.lo();
            v.velHi = g.hi();
        } else if (g.oper < 61) {
            v.gen[g.oper] = g.amount;
            v.set[g.oper] = true;
        }
    }
}

bool hasGen(const Sf2Zone& z, std::uint16_t op)
{
    for (const Sf2Gen& g : z.gens)
        if (g.oper == op)
            return true;
    return false;
}

int genOf(const Sf2Zone& z, std::uint16_t op, int fallback)
{
    for (const Sf2Gen& g : z.gens)
        if (g.oper == op)
            return g.amount;
    return fallback;
}

struct WaveKey {
    std::uint32_t start, end, loopStart, loopEnd;
    bool loop, fixed;
    std::uint32_t rate;
    int root, fine;
    bool operator<(const WaveKey& o) const
    {
        return std::tie(start, end, loopStart, loopEnd, loop, fixed, rate, root, fine) <
               std::tie(o.start, o.end, o.loopStart, o.loopEnd, o.loop, o.fixed, o.rate, o.root, o.fine);
    }
};

struct WaveEntry {
    std::uint16_t wave = 0;
    int pairWave = -1; // the right half of a stereo sample, -1 none
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    std::uint8_t attack = 127, decay1 = 127, decay2 = 127, release = 100, level1 = 0, level2 = 0, level = 0, pan = 64;
    std::int16_t cutoff = 24000;
    std::int8_t resonance = 32, coarse = 0, fine = 0;
    std::uint8_t filterType = 8, exclusive = 0, vibrato = 0;
    std::uint8_t modFlags = 0, modSustain = 100;
    std::int16_t modFilter = 0, modPitch = 0;
    std::uint8_t filterRates[3] = {127, 127, 127}, pitchRates[3] = {127, 127, 127};
};

// Renderer modulation-envelope rate (decay table) that moves `cents` in about `seconds`.
std::uint8_t modRate(double seconds, int cents)
{
    if (cents == 0)
        return 127;
    const double code = std::abs(cents) * 65536.0 / 1200.0;
    const double fullRangeSamples = seconds * 44100.0 * static_cast<double>(0xFF000) / code;
    return static_cast<std::uint8_t>(decayRateForSeconds(fullRangeSamples / 44100.0));
}

struct Voice {
    bool drum = false;
    int kit = -1;
    std::vector<std::vector<WaveEntry>> elements; // one wave group each
};

} // namespace

int attackRateForSeconds(double s)
{
    return nearestIndex(s * 44100.0, [](int i) { return kvsyn::pelmar::svtg::attackTimeSamples(i); });
}
int decayRateForSeconds(double s)
{
    return std::max(1, nearestIndex(s * 44100.0, [](int i) { return kvsyn::pelmar::svtg::decayTimeSamples(i); }));
}
int releaseRateForSeconds(double s)
{
    return std::max(1, nearestIndex(s * 44100.0, [](int i) { return kvsyn::pelmar::svtg::releaseTimeSamples(i); }));
}

bool buildWaveTable(const Sf2File& sf, std::vector<std::uint8_t>& image, ConversionReport& report, std::string& error,
                    const ConversionOptions& options)
{
    report = ConversionReport{};
    std::map<WaveKey, std::uint16_t> waveIndex;
    std::vector<WaveKey> waves;
    std::vector<Voice> voices;
    std::vector<std::array<std::uint8_t, lay::kDrumNotes * lay::kDrumRecord>> kits;
    std::map<std::pair<int, int>, std::array<int, 128>> slots; // (msb, lsb) -> voice per program

    auto slot = [&slots](int msb, int lsb) -> std::array<int, 128>& {
        auto it = slots.find({msb, lsb});
        if (it == slots.end()) {
            std::array<int, 128> none;
            none.fill(-1);
            it = slots.emplace(std::make_pair(msb, lsb), none).first;
        }
        return it->second;
    };

    for (const Sf2Preset& preset : sf.presets) {
        if (preset.program > 127 || (preset.bank > 127 && preset.bank != 128))
            continue;
        const bool drum = preset.bank == 128;
        Voice voice;
        voice.drum = drum;
        std::array<std::uint8_t, lay::kDrumNotes * lay::kDrumRecord> kit{};
        static constexpr std::uint8_t kDefaultNote[24] = {64, 64, 64, 0, 64, 40, 0, 127, 0, 0, 1, 64,
                                                          64, 64, 64, 64, 64, 64, 12, 54, 0, 64, 64, 64};
        for (int n = 0; n < lay::kDrumNotes; ++n)
            std::memcpy(kit.data() + n * lay::kDrumRecord, kDefaultNote, 24);

        const Sf2Zone* presetGlobal = nullptr;
        for (std::size_t pz = 0; pz < preset.zones.size(); ++pz) {
            const Sf2Zone& zone = preset.zones[pz];
            if (!hasGen(zone, kInstrument)) {
                if (pz == 0)
                    presetGlobal = &zone;
                continue;
            }
            const int instIndex = static_cast<std::uint16_t>(genOf(zone, kInstrument, 0));
            if (instIndex >= static_cast<int>(sf.instruments.size())) {
                ++report.skippedZones;
                continue;
            }
            ZoneValues pv;
            if (presetGlobal)
                applyZone(*presetGlobal, pv);
            applyZone(zone, pv);
            const Sf2Instrument& inst = sf.instruments[static_cast<std::size_t>(instIndex)];
            const Sf2Zone* instGlobal = nullptr;
            for (std::size_t iz = 0; iz < inst.zones.size(); ++iz) {
                const Sf2Zone& izone = inst.zones[iz];
                if (!hasGen(izone, kSampleId)) {
                    if (iz == 0)
                        instGlobal = &izone;
                    continue;
                }
                const auto instrumentValues = [instGlobal](const Sf2Zone& z) {
                    ZoneValues v;
                    v.gen[kFilterFc] = 13500;
                    v.gen[kAttackVol] = v.gen[kDecayVol] = v.gen[kReleaseVol] = -12000;
                    v.gen[kScaleTuning] = 100;
                    v.gen[kRootKey] = -1;
                    if (instGlobal)
                        applyZone(*instGlobal, v);
                    applyZone(z, v);
                    return v;
                };
                const ZoneValues iv = instrumentValues(izone);
                const int keyLo = std::max(iv.keyLo, pv.keyLo), keyHi = std::min(iv.keyHi, pv.keyHi);
                const int velLo = std::max(iv.velLo, pv.velLo), velHi = std::min(iv.velHi, pv.velHi);
                const int sid = static_cast<std::uint16_t>(iv.gen[kSampleId]);
                if (keyLo > keyHi || velLo > velHi || keyHi > 127 || velHi > 127)
                    continue;
                if (sid >= static_cast<int>(sf.samples.size())) {
                    ++report.skippedZones;
                    continue;
                }
                const Sf2Sample& s = sf.samples[static_cast<std::size_t>(sid)];
                if ((s.type & 0x8000) || (s.type & 2))
                    continue; // ROM samples and right channels
                const auto g = [&](int op) { return iv.gen[op] + (op != kSampleId ? pv.gen[op] * (pv.set[op] ? 1 : 0) : 0); };
                // The wave a zone plays: its sample range and loop after the offsets; false
                // for a range outside the sample data.
                const auto waveOf = [&sf](const Sf2Sample& smp, const ZoneValues& v, WaveKey& out) {
                    const std::int64_t start = std::int64_t{smp.start} + v.gen[kStartOffset] + 32768LL * v.gen[kStartCoarse];
                    const std::int64_t end = std::int64_t{smp.end} + v.gen[kEndOffset] + 32768LL * v.gen[kEndCoarse];
                    const std::int64_t ls = std::int64_t{smp.loopStart} + v.gen[kLoopStartOffset] + 32768LL * v.gen[kLoopStartCoarse];
                    const std::int64_t le = std::int64_t{smp.loopEnd} + v.gen[kLoopEndOffset] + 32768LL * v.gen[kLoopEndCoarse];
                    if (start < 0 || end <= start + 1 || end > sf.sampleCount || end - start > (1 << 24) || smp.rate == 0 ||
                        smp.rate > 192000)
                        return false;
                    const int modes = v.gen[kSampleModes] & 3;
                    bool loop = modes == 1 || modes == 3;
                    if (loop && (ls < start || le > end || ls + 2 > le))
                        loop = false; // a broken loop plays once
                    const int root = v.gen[kRootKey] >= 0 && v.gen[kRootKey] <= 127 ? v.gen[kRootKey]
                                     : smp.originalKey <= 127 ? smp.originalKey : 60;
                    out = WaveKey{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(loop ? le : end),
                                  static_cast<std::uint32_t>(loop ? ls : start), static_cast<std::uint32_t>(loop ? le : end),
                                  loop, v.gen[kScaleTuning] == 0, smp.rate, root, smp.correction};
                    return true;
                };
                const auto indexOf = [&waveIndex, &waves](const WaveKey& key) -> int {
                    auto found = waveIndex.find(key);
                    if (found == waveIndex.end()) {
                        if (waves.size() >= 0xFFFF)
                            return -1;
                        found = waveIndex.emplace(key, static_cast<std::uint16_t>(waves.size())).first;
                        waves.push_back(key);
                    }
                    return found->second;
                };
                WaveKey key{};
                if (!waveOf(s, iv, key)) {
                    ++report.skippedZones;
                    continue;
                }
                const int waveNumber = indexOf(key);
                if (waveNumber < 0) {
                    ++report.skippedZones;
                    continue;
                }
                // The left half of a stereo sample plays as the first element of a pair
                // whose second plays the right half, from the zone over the same keys
                // and velocities that names a right sample (the linked one first:
                // some SoundFonts leave every link at 0).
                const bool stereoLeft = (s.type & 4) != 0;
                const Sf2Zone* partnerZone = nullptr;
                ZoneValues partner;
                int partnerSample = -1;
                if (stereoLeft) {
                    for (const Sf2Zone& other : inst.zones) {
                        if (&other == &izone || !hasGen(other, kSampleId))
                            continue;
                        const ZoneValues ov = instrumentValues(other);
                        const int rs = static_cast<std::uint16_t>(ov.gen[kSampleId]);
                        if (rs >= static_cast<int>(sf.samples.size()) ||
                            !(sf.samples[static_cast<std::size_t>(rs)].type & 2) ||
                            (sf.samples[static_cast<std::size_t>(rs)].type & 0x8000) || ov.keyLo != iv.keyLo ||
                            ov.keyHi != iv.keyHi || ov.velLo != iv.velLo || ov.velHi != iv.velHi)
                            continue;
                        if (!partnerZone || rs == s.link) {
                            partnerZone = &other;
                            partner = ov;
                            partnerSample = rs;
                        }
                        if (rs == s.link)
                            break;
                    }
                }
                int pairWave = -1;
                if (partnerZone && options.stereoPairs) {
                    WaveKey right{};
                    if (waveOf(sf.samples[static_cast<std::size_t>(partnerSample)], partner, right))
                        pairWave = indexOf(right);
                }
                WaveEntry e;
                e.wave = static_cast<std::uint16_t>(waveNumber);
                e.pairWave = pairWave;
                e.keyLo = keyLo;
                e.keyHi = keyHi;
                e.velLo = velLo;
                e.velHi = velHi;
                e.attack = static_cast<std::uint8_t>(attackRateForSeconds(secondsOf(g(kAttackVol))));
                e.decay1 = static_cast<std::uint8_t>(decayRateForSeconds(secondsOf(g(kDecayVol))));
                e.decay2 = 127;
                e.release = static_cast<std::uint8_t>(releaseRateForSeconds(secondsOf(g(kReleaseVol))));
                // Sustain and attenuation in centibels; 1/16 octave is 3.763 cB. Attenuation
                // takes the 0.4 factor other SoundFont players apply.
                const int sustain = std::clamp(g(kSustainVol), 0, 1440);
                e.level1 = e.level2 = static_cast<std::uint8_t>(std::min(254, static_cast<int>(sustain / 3.763)));
                e.level = static_cast<std::uint8_t>(std::clamp(static_cast<int>(0.4 * std::clamp(g(kAttenuation), 0, 1440) / 3.763), 0, 254));
                int pan = g(kPan);
                if (stereoLeft) {
                    // A stereo pair sits midway between its two halves' pans (with no zone
                    // for the right half, the left one plays alone in the middle).
                    const int right = partnerZone ? partner.gen[kPan] : -iv.gen[kPan];
                    pan = (iv.gen[kPan] + right) / 2 + (pv.set[kPan] ? pv.gen[kPan] : 0);
                }
                e.pan = static_cast<std::uint8_t>(std::clamp(64 + std::clamp(pan, -500, 500) * 63 / 500, 1, 127));
                const int fc = std::clamp(g(kFilterFc), 1500, 13500);
                e.cutoff = fc >= 13500 ? 24000 : static_cast<std::int16_t>(std::clamp(fc + 5524, 0, 24000));
                e.filterType = fc >= 13500 ? 8 : 0;
                e.resonance = static_cast<std::int8_t>(32 - std::clamp(g(kFilterQ), 0, 960) / 8);
                const int coarse = std::clamp(g(kCoarseTune), -120, 120);
                e.coarse = static_cast<std::int8_t>(coarse);
                e.fine = static_cast<std::int8_t>(std::clamp(g(kFineTune), -99, 99));
                e.exclusive = static_cast<std::uint8_t>(std::clamp(g(kExclusiveClass), 0, 127));
                e.vibrato = static_cast<std::uint8_t>(std::clamp(std::abs(g(kVibLfoToPitch)), 0, 255));
                // The modulation envelope's peak depth to the filter.
                const int modFc = std::clamp(g(kModEnvToFilterFc), -9600, 9600);
                e.modSustain = static_cast<std::uint8_t>(100 - std::clamp(g(kSustainMod), 0, 1000) / 10);
                const double a = secondsOf(g(kAttackMod)), d = secondsOf(g(kDecayMod)), rel = secondsOf(g(kReleaseMod));
                if (modFc != 0 && e.filterType == 0) {
                    e.modFlags |= 1;
                    e.modFilter = static_cast<std::int16_t>(modFc);
                    e.filterRates[0] = modRate(a, modFc);
                    e.filterRates[1] = modRate(d, modFc * (100 - e.modSustain) / 100);
                    e.filterRates[2] = modRate(rel, modFc * e.modSustain / 100);
                }
                // modEnvToPitch is not carried over: against the reference player it
                // made the pitch content worse, so its time scale is not matched yet.
                // Into the first element whose waves do not overlap this one.
                std::size_t el = 0;
                for (; el < voice.elements.size(); ++el) {
                    bool overlap = false;
                    for (const WaveEntry& w : voice.elements[el])
                        overlap = overlap || !(w.keyHi < keyLo || w.keyLo > keyHi || w.velHi < velLo || w.velLo > velHi);
                    if (!overlap && voice.elements[el].size() < 255)
                        break;
                }
                if (el == voice.elements.size()) {
                    if (voice.elements.size() >= 16) {
                        ++report.skippedZones;
                        continue;
                    }
                    voice.elements.emplace_back();
                }
                voice.elements[el].push_back(e);
                if (drum) {
                    for (int n = std::max(keyLo, lay::kDrumFirstNote); n <= std::min(keyHi, lay::kDrumFirstNote + lay::kDrumNotes - 1); ++n) {
                        std::uint8_t* rec = kit.data() + (n - lay::kDrumFirstNote) * lay::kDrumRecord;
                        rec[3] = e.exclusive;
                        rec[9] = key.loop ? 1 : rec[9];
                    }
                }
            }
        }
        if (voice.elements.empty())
            continue;
        if (voices.size() >= 0xFFFF) {
            error = "too many voices";
            return false;
        }
        const int number = static_cast<int>(voices.size());
        if (drum) {
            voice.kit = static_cast<int>(kits.size());
            kits.push_back(kit);
            for (int msb : {127, 126, 120, 118})
                slot(msb, 0)[preset.program] = number;
            ++report.drumKits;
        } else {
            for (int msb : {0, 119, 121})
                slot(msb, preset.bank)[preset.program] = number;
            if (preset.bank == 0)
                slot(8, 0)[preset.program] = number;
        }
        voices.push_back(std::move(voice));
    }
    if (voices.empty()) {
        error = "no playable preset";
        return false;
    }
    if (slots.size() > 254) {
        error = "too many banks";
        return false;
    }

    // Sample area: each wave's words to its loop end (or end), then one guard sample.
    std::vector<std::uint8_t> samples;
    std::vector<std::uint32_t> waveStart;
    for (const WaveKey& w : waves) {
        waveStart.push_back(static_cast<std::uint32_t>(samples.size()));
        const std::uint32_t last = w.loop ? w.loopEnd : w.end;
        for (std::uint32_t i = w.start; i < last; ++i) {
            samples.push_back(sf.sampleData[2 * i]);
            samples.push_back(sf.sampleData[2 * i + 1]);
        }
        const std::uint32_t guard = w.loop ? w.loopStart : last - 1;
        samples.push_back(w.loop ? sf.sampleData[2 * guard] : 0);
        samples.push_back(w.loop ? sf.sampleData[2 * guard + 1] : 0);
        if (samples.size() > 0xF0000000u) {
            error = "sample area too large";
            return false;
        }
    }

    // Voice-data bank.
    std::vector<std::uint8_t> bank(lay::kHeaderSize, 0);
    auto reserve = [&bank](std::size_t n) {
        const std::size_t at = bank.size();
        bank.resize(at + n, 0);
        return at;
    };
    const std::size_t bankIndex = reserve(128 * 128);
    std::memset(bank.data() + bankIndex, 255, 128 * 128);
    const std::size_t programTable = reserve(slots.size() * 256);
    int slotNumber = 0;
    for (const auto& [key, programs] : slots) {
        bank[bankIndex + static_cast<std::size_t>(key.first * 128 + key.second)] = static_cast<std::uint8_t>(slotNumber);
        for (int p = 0; p < 128; ++p)
            put16(bank, programTable + static_cast<std::size_t>(slotNumber) * 256 + static_cast<std::size_t>(p) * 2,
                  programs[static_cast<std::size_t>(p)] < 0 ? 0xFFFF : static_cast<std::uint32_t>(programs[static_cast<std::size_t>(p)]));
        ++slotNumber;
    }
    const std::size_t waveData = reserve(waves.size() * lay::kWaveRecordSize);
    for (std::size_t i = 0; i < waves.size(); ++i) {
        const WaveKey& w = waves[i];
        const std::size_t at = waveData + i * lay::kWaveRecordSize;
        const std::uint32_t last = w.loop ? w.loopEnd : w.end;
        put32(bank, at + lay::kRStart, waveStart[i]);
        put32(bank, at + lay::kRLength, last - w.start + 1);
        put32(bank, at + lay::kRLoopStart, w.loop ? w.loopStart - w.start : 0);
        put32(bank, at + lay::kRLoopEnd, w.loop ? w.loopEnd - w.start : 0);
        put32(bank, at + lay::kRRate, w.rate);
        bank[at + lay::kRFormat] = lay::kFormat16;
        bank[at + lay::kRRootKey] = static_cast<std::uint8_t>(w.root);
        bank[at + lay::kRFine] = static_cast<std::uint8_t>(static_cast<std::int8_t>(w.fine));
        bank[at + lay::kRLoopMode] = w.loop ? 0 : 1;
        bank[at + lay::kRFlags] = w.fixed ? 1 : 0;
    }
    std::vector<std::uint32_t> groupOffsets;
    std::vector<std::uint32_t> voiceOffsets;
    std::vector<std::uint32_t> kitOffsets;
    for (const auto& k : kits) {
        const std::size_t at = reserve(k.size());
        std::memcpy(bank.data() + at, k.data(), k.size());
        kitOffsets.push_back(static_cast<std::uint32_t>(at));
    }
    for (const Voice& v : voices) {
        std::vector<std::uint16_t> groups;
        for (const auto& element : v.elements) {
            constexpr std::size_t kStride = lay::kWaveEntryWithEnvelopes;
            const std::size_t at = reserve(lay::kGroupHeader + element.size() * kStride);
            bank[at + lay::kGCount] = static_cast<std::uint8_t>(element.size());
            bank[at + lay::kGFlags] = static_cast<std::uint8_t>((kStride / 8) << 4);
            for (std::size_t k = 0; k < element.size(); ++k) {
                const WaveEntry& e = element[k];
                const std::size_t w = at + lay::kGroupHeader + k * kStride;
                bank[w + lay::kWModFlags] = e.modFlags;
                put16(bank, w + lay::kWModFilterDepth, static_cast<std::uint16_t>(e.modFilter));
                put16(bank, w + lay::kWModPitchDepth, static_cast<std::uint16_t>(e.modPitch));
                bank[w + lay::kWModSustain] = e.modSustain;
                for (int r = 0; r < 3; ++r) {
                    bank[w + lay::kWModFilterRates + static_cast<std::size_t>(r)] = e.filterRates[r];
                    bank[w + lay::kWModPitchRates + static_cast<std::size_t>(r)] = e.pitchRates[r];
                }
                put16(bank, w + lay::kWWave, e.wave);
                put16(bank, w + lay::kWPairWave, e.pairWave < 0 ? 0u : static_cast<std::uint32_t>(e.pairWave) + 1);
                bank[w + lay::kWVelHigh] = static_cast<std::uint8_t>(e.velHi);
                bank[w + lay::kWVelLow] = static_cast<std::uint8_t>(e.velLo);
                bank[w + lay::kWNoteHigh] = static_cast<std::uint8_t>(e.keyHi);
                bank[w + lay::kWNoteLow] = static_cast<std::uint8_t>(e.keyLo);
                bank[w + lay::kWAttack] = e.attack;
                bank[w + lay::kWDecay1] = e.decay1;
                bank[w + lay::kWDecay2] = e.decay2;
                bank[w + lay::kWRelease] = e.release;
                bank[w + lay::kWLevel1] = e.level1;
                bank[w + lay::kWLevel2] = e.level2;
                bank[w + lay::kWLevel] = e.level;
                bank[w + lay::kWPan] = e.pan;
                put16(bank, w + lay::kWCutoff, static_cast<std::uint16_t>(e.cutoff));
                bank[w + lay::kWResonance] = static_cast<std::uint8_t>(e.resonance);
                bank[w + lay::kWCoarse] = static_cast<std::uint8_t>(e.coarse);
                bank[w + lay::kWFine] = static_cast<std::uint8_t>(e.fine);
                bank[w + lay::kWFilterType] = e.filterType;
                bank[w + lay::kWExclusive] = e.exclusive;
                bank[w + lay::kWVibrato] = e.vibrato;
            }
            groups.push_back(static_cast<std::uint16_t>(groupOffsets.size()));
            groupOffsets.push_back(static_cast<std::uint32_t>(at));
        }
        const std::size_t at = reserve(lay::kVoiceHeader + groups.size() * lay::kElementSize);
        bank[at + lay::kVKind] = 0;
        bank[at + lay::kVFlags] = v.drum ? 1 : 0;
        put16(bank, at + lay::kVDrumKit, v.kit < 0 ? 0xFFFF : static_cast<std::uint32_t>(v.kit));
        bank[at + lay::kVElementCount] = static_cast<std::uint8_t>(groups.size());
        for (std::size_t e = 0; e < groups.size(); ++e) {
            const std::size_t el = at + lay::kVoiceHeader + e * lay::kElementSize;
            bank[el + lay::kEVelHigh] = 127;
            bank[el + lay::kENoteHigh] = 127;
            put16(bank, el + lay::kEGroup, groups[e]);
        }
        voiceOffsets.push_back(static_cast<std::uint32_t>(at));
    }
    if (groupOffsets.size() > 0xFFFF) {
        error = "too many wave groups";
        return false;
    }
    const auto table = [&](const std::vector<std::uint32_t>& v) {
        const std::size_t at = reserve(v.size() * 4);
        for (std::size_t i = 0; i < v.size(); ++i)
            put32(bank, at + 4 * i, v[i]);
        return static_cast<std::uint32_t>(at);
    };
    const std::uint32_t voiceTable = table(voiceOffsets);
    const std::uint32_t groupTable = table(groupOffsets);
    const std::uint32_t kitTable = table(kitOffsets);
    put32(bank, lay::kHMagic, lay::kBankMagic);
    put32(bank, lay::kHSize, static_cast<std::uint32_t>(bank.size()));
    put32(bank, lay::kHBankIndex, static_cast<std::uint32_t>(bankIndex));
    put32(bank, lay::kHProgramTable, static_cast<std::uint32_t>(programTable));
    put32(bank, lay::kHSlotCount, static_cast<std::uint32_t>(slots.size()));
    put32(bank, lay::kHVoiceTable, voiceTable);
    put32(bank, lay::kHWaveData, static_cast<std::uint32_t>(waveData));
    put32(bank, lay::kHWaveCount, static_cast<std::uint32_t>(waves.size()));
    put32(bank, lay::kHVoiceCount, static_cast<std::uint32_t>(voices.size()));
    put32(bank, lay::kHDrumTable, kitTable);
    put32(bank, lay::kHDrumCount, static_cast<std::uint32_t>(kits.size()));
    put32(bank, lay::kHGroupTable, groupTable);
    put32(bank, lay::kHGroupCount, static_cast<std::uint32_t>(groupOffsets.size()));

    image.assign(kvsyn::kWaveTableHeaderLength, 0);
    std::memcpy(image.data(), kvsyn::kWaveTableMagic, 8);
    put32(image, 8, kvsyn::kWaveTableVersion);
    put32(image, kvsyn::kWaveTableLengthField, static_cast<std::uint32_t>(samples.size()));
    put32(image, kvsyn::kWaveTableCountField, static_cast<std::uint32_t>(waves.size()));
    image.insert(image.end(), samples.begin(), samples.end());
    image.insert(image.end(), bank.begin(), bank.end());
    report.voices = static_cast<int>(voices.size());
    report.waves = static_cast<int>(waves.size());
    return true;
}

} // namespace tess::tools
