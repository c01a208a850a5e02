/*
 * Assembles a voice bank in one growing byte vector, then joins a header, the samples and that
 * bank into an image a tone generator can load. Each KeyElement becomes one wave group and each
 * KeyWave one entry in it, and all entries share the same sine. Tables refer to each other by
 * offsets from the start of the bank, so a block must be reserved before its offset can be stored.
 * A piano record, such as the one plainPianoRecord makes, is copied in when the options carry one.
 * KeyToneGenerator builds the image from the options and lets a test step the control layer
 * without rendering.
 */
#pragma once

// Builds wave-table images for the key tests: one voice (bank 0/0, program 0)
// whose elements, waves, note-off layers, pairs and piano data the test
// chooses, on a looped sine that plays 441 Hz at note 69.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "TinyImage.h"
#include "ToneGeneratorTestSupport.h"
#include "synth/control/CSutg.h"

namespace tess::synthtest {

// The defaults give a wave that covers all notes, has an empty mask and no partner. Most values
// are stored as single bytes, so anything outside 0 to 255 is cut to its low eight bits.
struct KeyWave {
    std::uint16_t mask = 0;  // wave bytes 15 (high) and 6 (low)
    int selection = 0;
    int releaseTick = 0;
    bool pair = false;       // a second wave record plays with it
    int keyFollow = 0, centre = 60;
    int lowNote = 0, highNote = 127;
};
struct KeyElement {
    bool keyOffLayer = false;
    std::vector<KeyWave> waves{KeyWave{}};
};
// The defaults describe the simplest playable voice: one element with one wave and no piano data.
struct KeyImageOptions {
    int voiceKind = 0;
    std::vector<KeyElement> elements{KeyElement{}};
    std::vector<std::uint8_t> piano; // a piano record (layout size) or empty
    int release = 100;
};

// A piano record with every table present: release velocity v -> v / 2,
// no pedal damping by time, pedal noise velocity 40 + press ticks, identity
// resonance offsets, level 100 - velocity / 4, key-off reduction 0.
inline std::vector<std::uint8_t> plainPianoRecord()
{
    // Starting from zeros matters, because the tables and fields not written below, such as the
    // key-off reduction, rely on it.
    std::vector<std::uint8_t> p(static_cast<std::size_t>(lay::kPianoRecordSize), 0);
    auto at = [&p](int offset, int i) -> std::uint8_t& { return p[static_cast<std::size_t>(offset + i)]; };
    p[lay::kPFlags] = lay::kPHasResonance | lay::kPHasPedal | lay::kPHasKeyOff;
    p[lay::kPShortKeyLimit] = 10;
    p[lay::kPReleaseLimit] = 100;
    p[lay::kPDampRateDown] = 4;
    p[lay::kPDampRateUp] = 2;
    for (int i = 0; i < 128; ++i) {
        at(lay::kPReleaseVelocity, i) = static_cast<std::uint8_t>(i / 2);
        at(lay::kPPedalLevel, i) = static_cast<std::uint8_t>(i);
        at(lay::kPResonanceVelocity, i) = static_cast<std::uint8_t>(i / 4);
    }
    for (int t = 0; t < lay::kPedalNoiseSteps; ++t) {
        // Steps are stored as byte pairs, so step t occupies bytes 2t and 2t + 1: step 3 holds 43
        // and 103.
        at(lay::kPPedalNoise, 2 * t) = static_cast<std::uint8_t>(40 + t);
        at(lay::kPPedalNoise, 2 * t + 1) = static_cast<std::uint8_t>(100 + t);
    }
    for (int i = 0; i < 127; ++i) {
        // The offsets are signed and stored in two's complement, with zero in the middle: i = 0
        // gives -63 (byte 193), i = 63 gives 0 and i = 126 gives 63.
        at(lay::kPResonanceInterval, i) = static_cast<std::uint8_t>(static_cast<std::int8_t>(i - 63));
        at(lay::kPResonanceLevel, i) = 100;
    }
    return p;
}

// The voice-data bank alone (for the bank's own checks) and the whole image.
struct KeyImage {
    std::vector<std::uint8_t> bank;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> image;
};

// The blocks are laid down in dependency order, and the bank header is filled in last, when all
// offsets and the total size are known.
inline KeyImage buildKeyImage(const KeyImageOptions& o)
{
    KeyImage out;
    const int period = 100;
    const int loopLen = 10 * period;
    std::vector<std::int16_t> s;
    // The inclusive bound adds a sample 1000 that equals sample 0, so the wave is continuous where
    // the loop joins. That makes 1001 samples for a loop of 1000.
    for (int i = 0; i <= loopLen; ++i)
        s.push_back(static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * i / period))));
    out.samples.resize(s.size() * 2);
    std::memcpy(out.samples.data(), s.data(), out.samples.size());

    std::vector<std::uint8_t>& bank = out.bank;
    bank.assign(lay::kHeaderSize, 0);
    // Returns an offset and not a pointer, because a later resize may move the vector's storage.
    // New bytes are zero, so a field left unwritten below reads as 0.
    auto reserve = [&bank](std::size_t n) {
        const std::size_t at = bank.size();
        bank.resize(at + n, 0);
        return at;
    };
    // One byte for each pair of bank numbers. Only the first entry is 0, and the rest stay at 255,
    // so just bank 0/0 leads to the single slot.
    const std::size_t index = reserve(128 * 128);
    std::memset(bank.data() + index, 255, 128 * 128);
    bank[index] = 0;
    const std::size_t programs = reserve(256);
    // These are 128 entries of 16 bits, all 0xFFFF except program 0, which names voice 0.
    std::memset(bank.data() + programs, 0xFF, 256);
    put16(bank, programs, 0);
    const std::size_t voiceTable = reserve(4);
    const std::size_t waves = reserve(2 * lay::kWaveRecordSize); // the wave and its pair partner
    // Both records describe the same samples, so a paired wave sounds the same pitch and shape as
    // its partner.
    for (int w = 0; w < 2; ++w) {
        const std::size_t at = waves + static_cast<std::size_t>(w) * lay::kWaveRecordSize;
        put32(bank, at + lay::kRStart, 0);
        put32(bank, at + lay::kRLength, static_cast<std::uint32_t>(loopLen + 1));
        put32(bank, at + lay::kRLoopStart, 0);
        put32(bank, at + lay::kRLoopEnd, static_cast<std::uint32_t>(loopLen));
        put32(bank, at + lay::kRRate, 44100);
        bank[at + lay::kRFormat] = lay::kFormat16;
        bank[at + lay::kRRootKey] = 69;
    }
    const std::size_t groupTable = reserve(o.elements.size() * 4);
    for (std::size_t e = 0; e < o.elements.size(); ++e) {
        const auto& ws = o.elements[e].waves;
        const std::size_t at = reserve(static_cast<std::size_t>(lay::kGroupHeader) + ws.size() * lay::kWaveEntrySize);
        bank[at + lay::kGCount] = static_cast<std::uint8_t>(ws.size());
        // The high four bits hold the entry size in units of eight bytes: an entry of 32 bytes
        // would give 4, stored as 0x40. The size must therefore be a multiple of eight below 128.
        bank[at + lay::kGFlags] = static_cast<std::uint8_t>((lay::kWaveEntrySize / 8) << 4);
        for (std::size_t k = 0; k < ws.size(); ++k) {
            const KeyWave& kw = ws[k];
            const std::size_t w = at + lay::kGroupHeader + k * lay::kWaveEntrySize;
            put16(bank, w + lay::kWWave, 0);
            bank[w + lay::kWVelHigh] = 127;
            bank[w + lay::kWNoteHigh] = static_cast<std::uint8_t>(kw.highNote);
            bank[w + lay::kWNoteLow] = static_cast<std::uint8_t>(kw.lowNote);
            // The mask is split over two separate bytes: 0x1234 puts 0x34 here and 0x12 in the
            // high byte.
            bank[w + lay::kWFlags] = static_cast<std::uint8_t>(kw.mask & 0xFF);
            bank[w + lay::kWMaskHigh] = static_cast<std::uint8_t>(kw.mask >> 8);
            bank[w + lay::kWSelection] = static_cast<std::uint8_t>(kw.selection);
            bank[w + lay::kWReleaseTick] = static_cast<std::uint8_t>(kw.releaseTick);
            bank[w + lay::kWKeyFollow] = static_cast<std::uint8_t>(kw.keyFollow);
            bank[w + lay::kWCentre] = static_cast<std::uint8_t>(kw.centre);
            bank[w + lay::kWAttack] = 127;
            bank[w + lay::kWDecay1] = 127;
            bank[w + lay::kWDecay2] = 127;
            bank[w + lay::kWRelease] = static_cast<std::uint8_t>(o.release);
            bank[w + lay::kWPan] = 64;
            put16(bank, w + lay::kWCutoff, 24000);
            bank[w + lay::kWResonance] = 32;
            bank[w + lay::kWFilterType] = 8;
            // The field holds the record index plus one, so the zero left by reserve means no
            // partner.
            if (kw.pair)
                put16(bank, w + lay::kWPairWave, 2); // wave record 1
        }
        put32(bank, groupTable + 4 * e, static_cast<std::uint32_t>(at));
    }
    const std::size_t voice = reserve(lay::kVoiceHeader + o.elements.size() * lay::kElementSize);
    bank[voice + lay::kVKind] = static_cast<std::uint8_t>(o.voiceKind);
    put16(bank, voice + lay::kVDrumKit, 0xFFFF);
    bank[voice + lay::kVPianoData] = o.piano.empty() ? 0 : 1;
    bank[voice + lay::kVElementCount] = static_cast<std::uint8_t>(o.elements.size());
    for (std::size_t e = 0; e < o.elements.size(); ++e) {
        const std::size_t el = voice + lay::kVoiceHeader + e * lay::kElementSize;
        bank[el + lay::kEVelHigh] = 127;
        bank[el + lay::kENoteHigh] = 127;
        bank[el + lay::kEFlags] = o.elements[e].keyOffLayer ? lay::kEKeyOffLayer : 0;
        // Element e uses group e, which holds because the loop above built the groups in the same
        // order.
        put16(bank, el + lay::kEGroup, static_cast<std::uint32_t>(e));
    }
    put32(bank, voiceTable, static_cast<std::uint32_t>(voice));
    if (!o.piano.empty()) {
        // The directory is a count followed by one offset. It is reserved before the record, so
        // its second word can be written only once the record has its place.
        const std::size_t dir = reserve(8);
        const std::size_t rec = reserve(o.piano.size());
        std::memcpy(bank.data() + rec, o.piano.data(), o.piano.size());
        put32(bank, dir, 1);
        put32(bank, dir + 4, static_cast<std::uint32_t>(rec));
        put32(bank, lay::kHPianoDirectory, static_cast<std::uint32_t>(dir));
    }
    put32(bank, lay::kHMagic, lay::kBankMagic);
    // The size has to be taken after the last reserve, or the header would leave out the blocks
    // added later.
    put32(bank, lay::kHSize, static_cast<std::uint32_t>(bank.size()));
    put32(bank, lay::kHBankIndex, static_cast<std::uint32_t>(index));
    put32(bank, lay::kHProgramTable, static_cast<std::uint32_t>(programs));
    put32(bank, lay::kHSlotCount, 1);
    put32(bank, lay::kHVoiceTable, static_cast<std::uint32_t>(voiceTable));
    put32(bank, lay::kHWaveData, static_cast<std::uint32_t>(waves));
    put32(bank, lay::kHWaveCount, 2);
    put32(bank, lay::kHVoiceCount, 1);
    put32(bank, lay::kHGroupTable, static_cast<std::uint32_t>(groupTable));
    put32(bank, lay::kHGroupCount, static_cast<std::uint32_t>(o.elements.size()));

    // The order is fixed: header, sample bytes, then the bank.
    out.image.assign(kvsyn::kWaveTableHeaderLength, 0);
    std::memcpy(out.image.data(), kvsyn::kWaveTableMagic, 8);
    put32(out.image, 8, kvsyn::kWaveTableVersion);
    // This counts sample bytes only, 1001 samples of two bytes or 2002, and leaves out the header
    // and the bank.
    put32(out.image, kvsyn::kWaveTableLengthField, static_cast<std::uint32_t>(out.samples.size()));
    put32(out.image, kvsyn::kWaveTableCountField, 1);
    out.image.insert(out.image.end(), out.samples.begin(), out.samples.end());
    out.image.insert(out.image.end(), bank.begin(), bank.end());
    return out;
}

// A tone generator on such an image; ticks advance the control layer alone.
class KeyToneGenerator : public ToneGenerator {
public:
    explicit KeyToneGenerator(const KeyImageOptions& o) : ToneGenerator(buildKeyImage(o).image) {}
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            control().tick();
    }
    kvsyn::pelmar::PART_C& part() { return control().part(0); }
};

} // namespace tess::synthtest
