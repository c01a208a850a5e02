#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// Driver variants an element gets for a voice kind.
enum class DriverVariant : std::uint8_t { Plain, Ntrl, Gs };
struct DriverSet {
    DriverVariant amplitudeEnvelope, filterEnvelope, lfo, pitchEnvelope, pitch, mixer, amplitude;
};
DriverSet driversForVoiceKind(int voiceKind);

// What each element update index drives (0..27); false for the empty ones.
bool updateIndexActs(int index);

// Key follow of an element's pitch: mode 0 plays the note, 5 the centre note,
// 1, 2, 3, 4, 6, 7 scale the distance from the centre by 50, 20, 10, 5, 0, 0
// per cent; the result is a note and hundredths (the note on the lower side).
void keyFollowPitch(int mode, int centre, int note, int& outNote, int& hundredths);

// Sample-rate correction of a wave in cents: table rates, else the computed
// split into semitones and 128ths (plus the wave's own coarse and fine).
std::int32_t sampleRateCorrection(std::uint32_t rate, int coarse = 0, int fine = 0);
// Its two parts before the wave's corrections (tests).
void sampleRateParts(std::uint32_t rate, int& semitones, int& fine128);

// Pan law P[1..127] (attenuation steps) and the send attenuation table A.
std::uint8_t panLaw(int x);
std::uint8_t sendTable(int scaled);
// a(x): A at the scaled value of a 0..127 parameter.
std::uint8_t sendOf(int x);
// The shared random pan seed: seed = 17 - seed x 77 (8 bits); pan = low 7 bits, 1 for 0.
int nextRandomPan(std::uint8_t& seed);

} // namespace tess::kvsyn::pelmar
