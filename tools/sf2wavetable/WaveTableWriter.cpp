#include "WaveTableWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <tuple>

#include "synth/CKvsynIF.h"
#include "synth/SvtgTimeTables.h"
#include "synth/control/ControlTables.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/ElementDrivers.h"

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
    bool loop;
    std::uint32_t rate;
    int root, fine;
    // A stereo sample mixed into one wave: the right half's words from here,
    // word for word alongside the left half's (kNoMix: the left half alone).
    std::uint32_t mixStart = kNoMix;
    static constexpr std::uint32_t kNoMix = 0xFFFFFFFF;
    bool operator<(const WaveKey& o) const
    {
        return std::tie(start, end, loopStart, loopEnd, loop, rate, root, fine, mixStart) <
               std::tie(o.start, o.end, o.loopStart, o.loopEnd, o.loop, o.rate, o.root, o.fine, o.mixStart);
    }
    std::uint32_t last() const { return loop ? loopEnd : end; }
};

// The wave's word i (counted from the SoundFont's sample data), the two
// halves' mean for a mixed stereo sample.
std::int16_t waveWord(const Sf2File& sf, const WaveKey& w, std::uint32_t i)
{
    if (w.mixStart == WaveKey::kNoMix)
        return sf.sample(i);
    return static_cast<std::int16_t>((sf.sample(i) + sf.sample(w.mixStart + (i - w.start))) / 2);
}

// Mean square of the words the wave plays (to its loop end or end).
double waveEnergy(const Sf2File& sf, const WaveKey& w)
{
    double sum = 0.0;
    for (std::uint32_t i = w.start; i < w.last(); ++i) {
        const double x = waveWord(sf, w, i);
        sum += x * x;
    }
    return sum / std::max<double>(1.0, w.last() - w.start);
}

struct WaveEntry {
    std::uint16_t wave = 0;
    int pairWave = -1; // the right half of a stereo sample, -1 none
    int keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
    std::uint8_t level = 0, pan = 64, exclusive = 0, keyFollow = 0, centre = 60;
    std::int8_t coarse = 0, fine = 0;
    std::uint16_t startDelay = 0; // 1/100 s
    // Amplitude section: rates and the levels after the attack (attenuation steps).
    std::uint8_t attack = 127, decay1 = 127, decay2 = 127, release = 100, level2 = 0, level3 = 0;
    // Filter section: type byte, base cutoff (renderer cents), resonance, the
    // velocity curve's depth nibble (0: no curve).
    std::uint8_t filterType = 8, resonance = 16, cutoffVelocityDepth = 0;
    std::uint16_t cutoff = 19200;
    // The modulation envelope as the pitch and filter envelopes: delay (1/100 s),
    // rates (attack, decay 1, decay 2, release) and depths (initial, levels 1 to 3) in cents.
    std::uint16_t modDelay = 0;
    std::uint8_t pitchRates[4] = {127, 127, 127, 127}, filterRates[4] = {127, 127, 127, 127};
    std::int16_t pitchDepths[4] = {}, filterDepths[4] = {};
    // LFO section: the vibrato.
    std::uint8_t lfoSpeed = 86, lfoPitch = 0;
    std::uint16_t lfoDelay = 0;
};

// Levels are attenuation steps of 1/16 octave (3.763 cB each).
constexpr double kCentibelsPerStep = 3.763;
// Every element is this many steps quieter than the SoundFont's level, so a
// dense song at General MIDI's default volumes keeps clear of the output
// stage's clamp; drum elements are as much louder as the drum setup's default
// level (64) takes away, which is how the SoundFont balances drums and melody.
constexpr int kHeadroomSteps = 44;
int drumDefaultLevelSteps() { return kvsyn::pelmar::levelAttenuation(2 * 64); }

// Curves of the image: the velocity laws of the SoundFont's default modulators.
constexpr std::uint16_t kVelocityLevelCurve = 0, kVelocityCutoffCurve = 1, kCurveCount = 2;
constexpr std::uint16_t kNoCurve = 0xFFFF;

// A curve byte holding the signed value t (-128..126).
std::uint8_t curveByte(int t) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(t, -128, 126))); }

// Velocity to level: 40 log10(v / 127) dB (the concave 96 dB law), read
// with depth 15 as twice the curve value in steps.
std::array<std::uint8_t, 128> velocityLevelCurve()
{
    std::array<std::uint8_t, 128> c{};
    for (int v = 1; v <= 128; ++v) {
        const double steps = 400.0 * std::log10(127.0 / std::min(v, 127)) / kCentibelsPerStep;
        c[static_cast<std::size_t>(v - 1)] = curveByte(-static_cast<int>(std::lround(steps / 2.0)));
    }
    return c;
}

// Velocity to cutoff: from velocity 64 on, -2400 cents times (127 - v) / 127
// (the default modulator's velocity switch leaves softer notes alone); with
// depth 15 a curve value counts 75 cents.
std::array<std::uint8_t, 128> velocityCutoffCurve()
{
    std::array<std::uint8_t, 128> c{};
    for (int v = 64; v <= 128; ++v)
        c[static_cast<std::size_t>(v - 1)] = curveByte(-static_cast<int>(std::lround(32.0 * (127 - std::min(v, 127)) / 127.0)));
    return c;
}

// The default velocity-to-cutoff modulator (-2400 cents) as a zone's own
// modulators of the same source, destination and amount source restate it.
int velocityCutoffAmount(const Sf2Zone* global, const Sf2Zone& zone)
{
    int amount = -2400;
    for (const Sf2Zone* z : {global, &zone})
        if (z)
            for (const Sf2Mod& m : z->mods)
                if (m.source == 0x0102 && m.dest == kFilterFc && m.amountSource == 0x0D02)
                    amount = m.amount;
    return amount;
}

// The renderer's cutoff (cents; 19200 is a sixth of the sample rate, where
// its state-variable filter's coefficient reaches 1) for a SoundFont cutoff
// in absolute cents: the coefficient is 2 sin(pi f / rate).
int rendererCutoff(int absoluteCents)
{
    const double f = 8.176 * std::pow(2.0, absoluteCents / 1200.0);
    const double x = std::sin(std::numbers::pi * std::min(f, 44100.0 / 4.0) / 44100.0) * 2.0;
    return static_cast<int>(std::lround(19200.0 + 1200.0 * std::log2(std::max(x, 1e-6))));
}

// Resonance byte (16..140, the renderer's damping halving every 32) for a
// SoundFont Q in centibels: the peak's gain q gives damping 1/q, and Q 0 is
// the flat response (q 3 dB below 1).
int resonanceByte(int centibels)
{
    const double q = std::pow(10.0, (std::clamp(centibels, 0, 960) / 10.0 - 3.01) / 20.0);
    return std::clamp(static_cast<int>(std::lround(-32.0 * std::log2(1.0 / q / 2.0))), 16, 140);
}

// Pitch or filter envelope rate (decay table, per-block steps) that moves
// `cents` in about `seconds`.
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
                    for (int op : {kDelayVol, kAttackVol, kHoldVol, kDecayVol, kReleaseVol, kDelayMod, kAttackMod, kHoldMod,
                                   kDecayMod, kReleaseMod, kDelayVibLfo})
                        v.gen[op] = -12000;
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
                                  loop, smp.rate, root, smp.correction};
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
                WaveKey rightWave{};
                const bool hasRight =
                    partnerZone && waveOf(sf.samples[static_cast<std::size_t>(partnerSample)], partner, rightWave);
                // Without element pairs a stereo sample plays as one wave: both halves
                // mixed when they match word for word in length, loop, rate and tuning,
                // else the left half alone. Halves recorded apart are hardly correlated
                // (their mix is about 6 dB below both); only a mix that cancels more
                // than 9 dB of them gives way to the left half alone.
                // Level: the pair in the middle plays the energy of both halves; panned
                // hard, one side takes the other half at 3 dB down, which adds as much
                // as the halves are alike. One wave cannot follow the pan, so it takes
                // the mean in decibels of the two.
                int stereoGainCb = 0;
                WaveKey played = key;
                if (hasRight && !options.stereoPairs) {
                    const double leftEnergy = waveEnergy(sf, key);
                    const double both = leftEnergy + waveEnergy(sf, rightWave);
                    WaveKey mixed = key;
                    mixed.mixStart = rightWave.start;
                    const WaveKey& r = rightWave;
                    const bool sameShape = r.last() - r.start == key.last() - key.start && r.loop == key.loop &&
                                           r.loopStart - r.start == key.loopStart - key.start &&
                                           r.rate == key.rate && r.root == key.root && r.fine == key.fine &&
                                           partner.gen[kCoarseTune] == iv.gen[kCoarseTune] &&
                                           partner.gen[kFineTune] == iv.gen[kFineTune];
                    const double mixEnergy = sameShape ? waveEnergy(sf, mixed) : 0.0;
                    if (sameShape && 8.0 * mixEnergy >= both)
                        played = mixed;
                    // The halves' mean product: 4 x the mix's energy is both plus twice it.
                    const double alike = sameShape ? (4.0 * mixEnergy - both) / 2.0 : 0.0;
                    const double hardPan = std::max(0.25, (both + std::numbers::sqrt2 * alike) / both);
                    const double energy = played.mixStart == WaveKey::kNoMix ? leftEnergy : mixEnergy;
                    if (energy > 0.0)
                        stereoGainCb = std::clamp(static_cast<int>(std::lround(100.0 * std::log10(both / energy) +
                                                                               50.0 * std::log10(hardPan))),
                                                  0, 120);
                }
                const int waveNumber = indexOf(played);
                const int pairWave = hasRight && options.stereoPairs ? indexOf(rightWave) : -1;
                if (waveNumber < 0) {
                    ++report.skippedZones;
                    continue;
                }
                WaveEntry e;
                e.wave = static_cast<std::uint16_t>(waveNumber);
                e.pairWave = pairWave;
                e.keyLo = keyLo;
                e.keyHi = keyHi;
                e.velLo = velLo;
                e.velHi = velHi;
                const int centreKey = (keyLo + keyHi) / 2;
                // Envelope times in seconds; the hold and decay follow the key as the
                // zone's key-number generators say, taken at the zone's middle key.
                const auto keyed = [&](int timeOp, int keyOp) {
                    return secondsOf(g(timeOp) + g(keyOp) * (60 - centreKey));
                };
                e.attack = static_cast<std::uint8_t>(attackRateForSeconds(secondsOf(g(kAttackVol))));
                e.release = static_cast<std::uint8_t>(releaseRateForSeconds(secondsOf(g(kReleaseVol))));
                e.startDelay = static_cast<std::uint16_t>(std::lround(std::min(20.0, secondsOf(g(kDelayVol))) * 100.0));
                // Sustain in centibels below the peak (1000 and more: silence). The decay
                // time counts a change of 100 dB; the renderer's full range is 95.96 dB.
                const int sustainCb = std::max(0, g(kSustainVol));
                const int sustain = sustainCb >= 1000 ? 255 : std::min(254, static_cast<int>(std::lround(sustainCb / kCentibelsPerStep)));
                const int decay = decayRateForSeconds(keyed(kDecayVol, kKeynumToVolDecay) * 0.9596);
                const double holdSeconds = keyed(kHoldVol, kKeynumToVolHold);
                if (holdSeconds >= 0.002) {
                    // Decay 1 back to the attack's own level is a hold of the time half
                    // the code range takes at its rate; decay 2 then falls to the sustain.
                    e.decay1 = static_cast<std::uint8_t>(decayRateForSeconds(holdSeconds * 0xFF000 / 0x80000));
                    e.level2 = 0;
                    e.decay2 = static_cast<std::uint8_t>(decay);
                } else {
                    e.decay1 = static_cast<std::uint8_t>(decay);
                    e.level2 = static_cast<std::uint8_t>(sustain);
                    e.decay2 = 127;
                }
                e.level3 = static_cast<std::uint8_t>(sustain);
                // Attenuation in centibels takes the 0.4 factor SoundFont players apply.
                // A resonant filter's peak (Q above the flat 3 dB) adds loudness the
                // players take back from the pass band: half the peak's decibels.
                const double peakDb = std::max(0.0, std::clamp(g(kFilterQ), 0, 960) / 10.0 - 3.01);
                const int attenuation = static_cast<int>(
                    std::lround((0.4 * std::clamp(g(kAttenuation), 0, 1440) - stereoGainCb + 5.0 * peakDb) /
                                kCentibelsPerStep));
                e.level = static_cast<std::uint8_t>(
                    std::clamp(attenuation + kHeadroomSteps - (drum ? drumDefaultLevelSteps() : 0), 0, 254));
                int pan = g(kPan);
                if (stereoLeft) {
                    // A stereo pair sits midway between its two halves' pans (with no zone
                    // for the right half, the left one plays alone in the middle).
                    const int right = partnerZone ? partner.gen[kPan] : -iv.gen[kPan];
                    pan = (iv.gen[kPan] + right) / 2 + (pv.set[kPan] ? pv.gen[kPan] : 0);
                }
                e.pan = static_cast<std::uint8_t>(std::clamp(64 + std::clamp(pan, -500, 500) * 63 / 500, 1, 127));
                const int coarse = std::clamp(g(kCoarseTune), -120, 120);
                e.coarse = static_cast<std::int8_t>(coarse);
                e.fine = static_cast<std::int8_t>(std::clamp(g(kFineTune), -99, 99));
                e.exclusive = static_cast<std::uint8_t>(std::clamp(g(kExclusiveClass), 0, 127));
                // Scale tuning (cents per key) as the key-follow mode that scales the
                // distance from the root key: 100, 50, 20, 10, 5 or 0 per cent.
                static constexpr int kFollow[6] = {100, 50, 20, 10, 5, 0};
                const int tuning = g(kScaleTuning);
                int follow = 0;
                for (int m = 1; m < 6; ++m)
                    if (std::abs(kFollow[m] - tuning) < std::abs(kFollow[follow] - tuning))
                        follow = m;
                e.keyFollow = static_cast<std::uint8_t>(follow);
                e.centre = static_cast<std::uint8_t>(key.root);

                // The modulation envelope drives the pitch and filter envelopes: from 0
                // to its peak in the attack, down to the sustain share of the peak at the
                // rate that would cross the whole peak in the decay time, and back to 0
                // in the release time likewise.
                const int modFc = std::clamp(g(kModEnvToFilterFc), -9600, 9600);
                const int modPitch = std::clamp(g(kModEnvToPitch), -2400, 2400);
                const double modSustain = 1.0 - std::clamp(g(kSustainMod), 0, 1000) / 1000.0;
                const double ma = secondsOf(g(kAttackMod));
                const double md = keyed(kDecayMod, kKeynumToModDecay) + keyed(kHoldMod, kKeynumToModHold);
                const double mr = secondsOf(g(kReleaseMod));
                e.modDelay = static_cast<std::uint16_t>(std::lround(std::min(10.0, secondsOf(g(kDelayMod))) * 100.0));
                const auto modEnvelope = [&](int peak, std::uint8_t* rates, std::int16_t* depths) {
                    const int held = static_cast<int>(std::lround(peak * modSustain));
                    depths[1] = static_cast<std::int16_t>(peak);
                    depths[2] = depths[3] = static_cast<std::int16_t>(held);
                    rates[0] = modRate(ma, peak);
                    rates[1] = modRate(md, peak);
                    rates[2] = 127;
                    rates[3] = modRate(mr, peak);
                };
                if (modPitch != 0)
                    modEnvelope(modPitch, e.pitchRates, e.pitchDepths);

                // Filter: a cutoff at the top of the range leaves the signal as it is
                // (one-pole type, coefficient 1); below it the resonant low-pass, whose
                // cutoff falls with velocity as the SoundFont's default modulator says
                // (-2400 cents at velocity 0), scaled to the renderer's cents there.
                const int fc = std::clamp(g(kFilterFc), 1500, 13500);
                const int cutoff = std::clamp(rendererCutoff(fc), 9600, 19200);
                if (cutoff < 19200 || modFc < 0) {
                    e.filterType = modFc != 0 ? 0x40 : 0x00;
                    e.cutoff = static_cast<std::uint16_t>(cutoff);
                    e.resonance = static_cast<std::uint8_t>(resonanceByte(g(kFilterQ)));
                    const double slope = (rendererCutoff(fc) - rendererCutoff(fc - 1200)) / 1200.0;
                    const double share = velocityCutoffAmount(instGlobal, izone) / -2400.0;
                    e.cutoffVelocityDepth = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(16.0 * slope * share)), 0, 16));
                    if (modFc != 0)
                        modEnvelope(modFc, e.filterRates, e.filterDepths);
                }

                // The vibrato LFO: triangle, restarted by every note.
                const double vibHz = 8.176 * std::pow(2.0, std::clamp(g(kFreqVibLfo), -16000, 4500) / 1200.0);
                int speed = 2;
                for (int v = 2; v <= 93; ++v)
                    if (std::fabs(kvsyn::pelmar::lfoSpeedRate(v) - vibHz * 100.0) <
                        std::fabs(kvsyn::pelmar::lfoSpeedRate(speed) - vibHz * 100.0))
                        speed = v;
                e.lfoSpeed = static_cast<std::uint8_t>(speed);
                e.lfoPitch = static_cast<std::uint8_t>(std::clamp(std::abs(g(kVibLfoToPitch)), 0, 127));
                e.lfoDelay = static_cast<std::uint16_t>(std::lround(std::min(5.0, secondsOf(g(kDelayVibLfo))) * 100.0));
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
        const auto word = [&samples](std::int16_t v) {
            samples.push_back(static_cast<std::uint8_t>(v));
            samples.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        };
        for (std::uint32_t i = w.start; i < w.last(); ++i)
            word(waveWord(sf, w, i));
        word(w.loop ? waveWord(sf, w, w.loopStart) : 0);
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
    }
    const std::size_t curveArea = reserve(kCurveCount * 128);
    const auto levelCurve = velocityLevelCurve();
    const auto cutoffCurve = velocityCutoffCurve();
    std::memcpy(bank.data() + curveArea + 128 * kVelocityLevelCurve, levelCurve.data(), 128);
    std::memcpy(bank.data() + curveArea + 128 * kVelocityCutoffCurve, cutoffCurve.data(), 128);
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
            constexpr std::size_t kStride = lay::kWaveEntryWithFilter;
            const std::size_t at = reserve(lay::kGroupHeader + element.size() * kStride);
            bank[at + lay::kGCount] = static_cast<std::uint8_t>(element.size());
            bank[at + lay::kGFlags] = static_cast<std::uint8_t>((kStride / 16) << 4 | lay::kGWideStride);
            for (std::size_t k = 0; k < element.size(); ++k) {
                const WaveEntry& e = element[k];
                const std::size_t w = at + lay::kGroupHeader + k * kStride;
                put16(bank, w + lay::kWWave, e.wave);
                put16(bank, w + lay::kWPairWave, e.pairWave < 0 ? 0u : static_cast<std::uint32_t>(e.pairWave) + 1);
                bank[w + lay::kWVelHigh] = static_cast<std::uint8_t>(e.velHi);
                bank[w + lay::kWVelLow] = static_cast<std::uint8_t>(e.velLo);
                bank[w + lay::kWNoteHigh] = static_cast<std::uint8_t>(e.keyHi);
                bank[w + lay::kWNoteLow] = static_cast<std::uint8_t>(e.keyLo);
                bank[w + lay::kWLevel] = e.level;
                bank[w + lay::kWPan] = e.pan;
                bank[w + lay::kWCoarse] = static_cast<std::uint8_t>(e.coarse);
                bank[w + lay::kWFine] = static_cast<std::uint8_t>(e.fine);
                bank[w + lay::kWExclusive] = e.exclusive;
                bank[w + lay::kWKeyFollow] = e.keyFollow;
                bank[w + lay::kWCentre] = e.centre;
                put16(bank, w + lay::kWStartDelay, std::min<std::uint32_t>(e.startDelay, 2000));
                // Amplitude section: attack from silence to full level, decay 1 to
                // level 2, decay 2 to level 3; no rate 4; one release whatever the pedal.
                const std::uint8_t ampRates[6] = {e.attack, e.decay1, e.decay2, 0, e.release, e.release};
                std::memcpy(&bank[w + lay::kSAmpRates], ampRates, 6);
                const std::uint8_t ampLevels[4] = {255, 0, e.level2, e.level3};
                std::memcpy(&bank[w + lay::kSAmpLevels], ampLevels, 4);
                for (int c = 0; c < 9; ++c)
                    put16(bank, w + lay::kSAmpCurves + 2 * static_cast<std::size_t>(c),
                          c == kvsyn::pelmar::LevelByVelocity ? kVelocityLevelCurve : kNoCurve);
                bank[w + lay::kSAmpDepths + 1] = 0xF0; // level by velocity at full depth
                // Pitch section: the modulation envelope at depth scale 64 (cents as written).
                bank[w + lay::kSPegCentre] = 60;
                bank[w + lay::kSPegScale] = 64;
                put16(bank, w + lay::kSPegTime, e.modDelay);
                std::memcpy(&bank[w + lay::kSPegRates], e.pitchRates, 4);
                for (int d = 0; d < 4; ++d)
                    put16(bank, w + lay::kSPegDepths + 2 * static_cast<std::size_t>(d), static_cast<std::uint16_t>(e.pitchDepths[d]));
                put16(bank, w + lay::kSPegVelocityCurve, kNoCurve);
                put16(bank, w + lay::kSKeyPitchCurve, kNoCurve);
                // Filter-envelope section, alike.
                bank[w + lay::kSFegScale] = 64;
                put16(bank, w + lay::kSFegTime, e.modDelay);
                const std::uint8_t fegRates[5] = {e.filterRates[0], e.filterRates[1], e.filterRates[2], e.filterRates[3],
                                                  e.filterRates[3]};
                std::memcpy(&bank[w + lay::kSFegRates], fegRates, 5);
                for (int d = 0; d < 4; ++d)
                    put16(bank, w + lay::kSFegDepths + 2 * static_cast<std::size_t>(d), static_cast<std::uint16_t>(e.filterDepths[d]));
                for (int c = 0; c < 5; ++c)
                    put16(bank, w + lay::kSFegCurves + 2 * static_cast<std::size_t>(c), kNoCurve);
                // LFO section: triangle (wave 1) with key sync, pitch depth only.
                bank[w + lay::kSLfoWave] = 0x41;
                bank[w + lay::kSLfoSpeed] = e.lfoSpeed;
                bank[w + lay::kSLfoPitchDepth] = e.lfoPitch;
                put16(bank, w + lay::kSLfoDelay, e.lfoDelay);
                // Filter section.
                put16(bank, w + lay::kSFltKeyFollowCurve, kNoCurve);
                bank[w + lay::kSFltType] = e.filterType;
                put16(bank, w + lay::kSFltCutoff, e.cutoff);
                bank[w + lay::kSFltResonance] = e.resonance;
                bank[w + lay::kSFltGain] = 48;
                put16(bank, w + lay::kSFltCurves, kNoCurve);
                put16(bank, w + lay::kSFltCurves + 2, e.cutoffVelocityDepth ? kVelocityCutoffCurve : kNoCurve);
                put16(bank, w + lay::kSFltCurves + 4, kNoCurve);
                put16(bank, w + lay::kSFltCurves + 6, kNoCurve);
                bank[w + lay::kSFltDepths] = static_cast<std::uint8_t>(e.cutoffVelocityDepth ? e.cutoffVelocityDepth - 1 : 0);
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
    put32(bank, lay::kHCurveArea, static_cast<std::uint32_t>(curveArea));
    put32(bank, lay::kHCurveCount, kCurveCount);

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
