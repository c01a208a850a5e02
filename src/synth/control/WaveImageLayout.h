#pragma once

#include <cstdint>

// The layout of our wave-table image's voice-data bank. The converter under
// tools/ writes it, PVD_C reads it; all values little-endian. Offsets are
// bytes from the start of the voice-data area unless a field says otherwise.
namespace tess::kvsyn::pelmar::layout {

inline constexpr std::uint32_t kBankMagic = 0x31445650; // "PVD1"

// Bank header (64 bytes).
inline constexpr int kHeaderSize = 64;
inline constexpr int kHMagic = 0;
inline constexpr int kHSize = 4;            // bytes of the bank
inline constexpr int kHBankIndex = 8;       // 128 x 128 bytes: [MSB x 128 + LSB] = slot, 255 none
inline constexpr int kHProgramTable = 12;   // per slot 128 x u16 voice numbers, FFFF none
inline constexpr int kHSlotCount = 16;
inline constexpr int kHVoiceTable = 20;     // u32 offset per voice
inline constexpr int kHWaveData = 24;       // wave records (kWaveRecordSize each)
inline constexpr int kHWaveCount = 28;
inline constexpr int kHVoiceCount = 32;
inline constexpr int kHDrumTable = 36;      // u32 offset per drum kit block (79 x 24 bytes)
inline constexpr int kHDrumCount = 40;
inline constexpr int kHGroupTable = 44;     // u32 offset per wave group
inline constexpr int kHGroupCount = 48;
inline constexpr int kHCurveArea = 52;      // 128-byte tables
inline constexpr int kHCurveCount = 56;
inline constexpr int kHPianoDirectory = 60; // u32 offset of the piano directory; 0 none

// Voice record: 16 bytes, then the elements.
inline constexpr int kVoiceHeader = 16;
inline constexpr int kVKind = 0;
inline constexpr int kVFlags = 1;           // bit 0 drum voice
inline constexpr int kVVelocityCurve = 2;   // curve number + 1; 0 none
inline constexpr int kVPianoData = 3;       // piano record number + 1; 0 none
inline constexpr int kVLevel = 4;           // attenuation added to every element's level
inline constexpr int kVModeLevel = 5;       // i8, added in output modes 2 and 3
inline constexpr int kVWeightVelocityCurve = 6; // curve number + 1 (0 none): kind-2 priority weight by velocity
inline constexpr int kVWeightKeyCurve = 7;  // curve number + 1 (0 none): kind-2 priority weight by key
inline constexpr int kVDrumKit = 8;         // u16, FFFF none
inline constexpr int kVElementCount = 15;
inline constexpr int kElementSize = 12;
inline constexpr int kELevel = 0;           // attenuation added to the element's level
inline constexpr int kEPan = 1;             // 7-bit signed pan offset
inline constexpr int kEVelocityOffset = 2;  // 7-bit signed
inline constexpr int kEFlags = 5;
inline constexpr std::uint8_t kEKeyOffLayer = 0x80; // sounds only at note-off
inline constexpr int kEVelHigh = 6, kEVelLow = 7, kENoteHigh = 8, kENoteLow = 9;
inline constexpr int kEGroup = 10;          // u16 wave group

// Wave group: 8 bytes, then its wave entries; stride = (byte 5 >> 4) x 8,
// or x 16 when bit 3 of byte 5 is set (entries with every section).
inline constexpr int kGroupHeader = 8;
inline constexpr int kGCount = 4;
inline constexpr int kGFlags = 5;
inline constexpr std::uint8_t kGWideStride = 0x08;
inline constexpr int groupStride(std::uint8_t flags) { return (flags >> 4) * ((flags & kGWideStride) ? 16 : 8); }

// Wave entry: which wave plays for which keys and velocities, and its articulation.
inline constexpr int kWaveEntrySize = 32;
inline constexpr int kWWave = 0;            // u16 wave record
inline constexpr int kWVelHigh = 2, kWVelLow = 3, kWNoteHigh = 4, kWNoteLow = 5;
inline constexpr int kWFlags = 6;           // bit 0: element flag (timed release of a key-off layer)
inline constexpr int kWKeyFollow = 7;       // low 3 bits: pitch key-follow mode
inline constexpr int kWCentre = 8;          // key-follow centre note
inline constexpr int kWReleaseTick = 9;
inline constexpr int kWAttack = 10, kWDecay1 = 11, kWDecay2 = 12, kWRelease = 13; // renderer rates 0..127
inline constexpr int kWSelection = 14, kWMaskHigh = 15;
inline constexpr int kWLevel1 = 16, kWLevel2 = 17;   // envelope levels, 1/16-octave steps
inline constexpr int kWLevel = 18;          // element attenuation, steps
inline constexpr int kWPan = 19;            // 0..127, 64 centre
inline constexpr int kWCutoff = 20;         // i16 cents, 0..24000 (24000: open)
inline constexpr int kWResonance = 22;      // renderer resonance (32 none)
inline constexpr int kWCoarse = 23;         // i8 semitones
inline constexpr int kWFine = 24;           // i8 cents
inline constexpr int kWFilterType = 25;     // 0 low-pass, 8 one-pole
inline constexpr int kWExclusive = 26;      // exclusive class (0 none)
inline constexpr int kWVibrato = 27;        // LFO pitch depth, cents
inline constexpr int kWPairWave = 28;       // u16 second wave record + 1 (0 none): the layer is a pair
inline constexpr int kWStartDelay = 30;     // u16, low 11 bits: start delay, 1/100 s
// Modulation envelopes, present when the group's stride is at least 48 bytes.
inline constexpr int kWaveEntryWithEnvelopes = 48;
inline constexpr int kWModFlags = 32;       // bit 0 filter envelope, bit 1 pitch envelope
inline constexpr int kWModFilterDepth = 33; // i16 cents at the envelope's peak
inline constexpr int kWModPitchDepth = 35;  // i16 cents at the envelope's peak
inline constexpr int kWModSustain = 37;     // per cent of the peak held while the key is down
inline constexpr int kWModFilterRates = 38; // attack, decay, release (renderer rates 0..127)
inline constexpr int kWModPitchRates = 41;  // attack, decay, release
inline constexpr int kWPanKeyCurve = 44;    // u16 curve number + 1 (0 none): pan by key
inline constexpr int kWPanKeyDepth = 46;    // low nibble: its depth

// Voice sections, present when the group's stride is at least 112 bytes: the
// element's amplitude and pitch sections with curve numbers (u16, FFFF none).
inline constexpr int kWaveEntryWithSections = 112;
inline constexpr int kSAmpRates = 48;       // attack, decay 1, decay 2, rate 4, release up, release down
inline constexpr int kSAmpLevels = 54;      // initial, level 1, level 2, level 3
inline constexpr int kSAmpCurves = 58;      // 9 x u16, in AmpCurve order
inline constexpr int kSAmpDepths = 76;      // depth bytes A to E
inline constexpr int kSEnvelopeMode = 81;   // 1 hold, 2 hold with pedal, 3 pedal-switched release
inline constexpr int kSPegCentre = 82;      // low 7 bits
inline constexpr int kSPegScale = 83;       // depth scale c (64: x 2 / 256)
inline constexpr int kSPegTime = 84;        // u16, low 11 bits: initial time, 1/100 s
inline constexpr int kSPegRates = 86;       // attack, decay 1, decay 2, release
inline constexpr int kSPegDepths = 90;      // 5 x i16 cents: initial, levels 1 to 3, release
inline constexpr int kSPegVelocityCurve = 100; // u16
inline constexpr int kSPegDepthNibble = 102;
inline constexpr int kSPegKeyFactor = 103;  // 6-bit signed
inline constexpr int kSPegVelocityFactor = 104; // 6-bit signed
inline constexpr int kSPitchCoarse = 105;   // 7-bit signed semitones
inline constexpr int kSPitchFine = 106;     // 7-bit signed 128ths of a semitone
inline constexpr int kSKeyPitchCurve = 107; // u16, signed cents per key
inline constexpr int kSElementFine = 109;   // 7-bit signed 128ths of a semitone
inline constexpr int kSVoiceLevel = 110;    // added to the element's level (attenuation)
// Filter-envelope section, present when the stride is at least 160 bytes.
inline constexpr int kWaveEntryWithFilterSection = 160;
inline constexpr int kSFegScale = 112;      // depth scale c
inline constexpr int kSFegTime = 113;       // u16, low 11 bits: initial time, 1/100 s
inline constexpr int kSFegRates = 115;      // attack, decay 1, decay 2, release up, release down
inline constexpr int kSFegDepths = 120;     // 6 x i16 cents: initial, levels 1 to 3, release up, release down
inline constexpr int kSFegCurves = 132;     // 5 x u16: key scaling, depth velocity, time velocity, attack velocity, rate velocity
inline constexpr int kSFegDepthBytes = 142; // key scaling | depth velocity, time velocity | attack velocity, rate velocity | -
// LFO section (in the same entries).
inline constexpr int kSLfoWave = 145;       // low 4 bits wave, bit 6 key sync
inline constexpr int kSLfoSpeed = 146;
inline constexpr int kSLfoPhase = 147;
inline constexpr int kSLfoAmpDepth = 148;   // up to 128
inline constexpr int kSLfoPitchDepth = 149; // signed cents, up to 400
inline constexpr int kSLfoFilterDepth = 150; // u16 cents, up to 4800
inline constexpr int kSLfoDelay = 152;      // u16: low 11 bits 1/100 s, bits 13 to 15 fade flags
inline constexpr int kSLfoFade = 154;       // u16: low 11 bits
inline constexpr int kSLfoFlags = 156;      // bits 5 to 7: polarities
// Filter section, present when the stride is at least 192 bytes.
inline constexpr int kWaveEntryWithFilter = 192;
inline constexpr int kSFltSetup = 160;      // bit 0: the channel's filter set-up flag
inline constexpr int kSFltKeyFollowCurve = 161; // u16
inline constexpr int kSFltKeyFollowDepth = 163; // high nibble
inline constexpr int kSFltType = 164;       // low 4 bits type 0 to 11, bit 6 envelope, bit 7 LFO
inline constexpr int kSFltCutoff = 165;     // u16 cents, 9600 to 19200
inline constexpr int kSFltResonance = 167;  // 16 to 140
inline constexpr int kSFltGain = 168;
inline constexpr int kSFltSlope = 169;      // 3-bit signed
inline constexpr int kSFltShaping = 170;    // u16, 9-bit signed
inline constexpr int kSFltCurves = 172;     // 4 x u16: cutoff key, cutoff velocity, second velocity, resonance velocity
inline constexpr int kSFltDepths = 180;     // cutoff key | cutoff velocity, second velocity | resonance velocity

// Selection bits of the piano's noise waves (wave bytes 15 and 6 as one mask;
// byte 14 picks the mode: 1 normal, 2 short, 0 both).
inline constexpr std::uint16_t kSelectKeyOffNoise = 0x0100;
inline constexpr std::uint16_t kSelectPedalNoise = 0x0200;
inline constexpr std::uint16_t kSelectTimedLayer = 0x0001;

// Piano data. The directory: u32 count, then a u32 record offset per record.
// A record holds the string and pedal behaviour of one piano voice; every
// table is always present, byte 0 says which ones the voice uses.
inline constexpr int kPianoRecordSize = 1224;
inline constexpr int kPFlags = 0;           // bit 0 resonance, bit 1 pedal, bit 2 key-off tables
inline constexpr std::uint8_t kPHasResonance = 0x01, kPHasPedal = 0x02, kPHasKeyOff = 0x04;
inline constexpr int kPShortKeyLimit = 1;   // ticks: a shorter key is a short key
inline constexpr int kPReleaseLimit = 2;    // 0..127
inline constexpr int kPDampRateDown = 3;    // steps toward a lower damping level (0 counts as 1)
inline constexpr int kPDampRateUp = 4;      // steps toward a higher damping level
inline constexpr int kPReleaseVelocity = 8; // 128: release velocity -> key damper level 0..126
inline constexpr int kPPedalLevel = 136;    // 128: pedal value -> damping level (a quarter attenuates the key)
inline constexpr int kPPedalTime = 264;     // 128: time index since key on -> damping added
inline constexpr int kPPedalNoise = 392;    // 31 x (velocity, damping level) by press time in ticks
inline constexpr int kPedalNoiseSteps = 31;
inline constexpr int kPResonanceInterval = 456; // 127 x i8 note offset, interval -63..63 at index + 63
inline constexpr int kPResonanceLevel = 583;    // 127: level by interval
inline constexpr int kPResonanceVelocity = 710; // 128: taken away by the struck velocity
inline constexpr int kPResonanceNote = 838;     // 128: taken away by the struck note
inline constexpr int kPKeyOffLevel = 966;       // 128: reduction by the held-time curve
inline constexpr int kPKeyOffDamper = 1094;     // 128: reduction by the note's damper level

// Wave record: where the samples are and how they play.
inline constexpr int kWaveRecordSize = 32;
inline constexpr int kRStart = 0;           // u32 bytes from the sample area's start
inline constexpr int kRLength = 4;          // u32 samples, guard sample included
inline constexpr int kRLoopStart = 8;       // u32 samples
inline constexpr int kRLoopEnd = 12;        // u32 samples
inline constexpr int kRRate = 16;           // u32 Hz
inline constexpr int kRFormat = 20;         // 10: 16-bit words
inline constexpr int kRRootKey = 21;
inline constexpr int kRFine = 22;           // i8 cents
inline constexpr int kRLoopMode = 23;       // 0 loop, 1 one-shot
inline constexpr int kRFlags = 24;          // bit 0 fixed pitch
inline constexpr int kRPan = 25;            // i8 pan offset of the wave, 0 centre

inline constexpr std::uint8_t kFormat16 = 10;
inline constexpr int kDrumFirstNote = 13;
inline constexpr int kDrumNotes = 79;
inline constexpr int kDrumRecord = 24;

inline std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t u32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace tess::kvsyn::pelmar::layout
