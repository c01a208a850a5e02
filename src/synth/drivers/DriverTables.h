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

// Wave format byte (0 to 13, 13 read as 6) to the oscillator's invalid flag,
// sample kind and packing ratio n / d (d 0: no packing term).
struct WaveFormat {
    std::uint8_t invalid, kind, d, n;
};
WaveFormat waveFormat(int format);

// Held-time curve: an element's start value (0 to 1999, clamped) to the index
// of the held-time level curve, rising from 0 on a log scale.
int heldTimeIndex(std::uint32_t startValue);
// Part detune v = row 19 x 16 + row 20 (0 to 255) in cents: -50 at 0, 0 at
// 126 to 130, 49 at 255.
int detuneCents(int v);
// Per-note scale of the GS detune ((v - 128) x S / 4096 cents): the lowering
// table for v below 128, the raising one otherwise.
int gsDetuneScale(bool raising, int note);
// Portamento rate of the constant-time mode: the table at the glide's distance
// in semitones (0 to 127) and part parameter 184.
int portamentoModeOneRate(int semitones, int column);
// GS LFO steps: the row of a program (0 to 2; row 0 for drum voices), the
// delay limit of a row, the two pitch-depth limits and the rate limit of a row.
int gsLfoRow(int program);
int gsLfoDelayLimit(int row, int p);
int gsLfoPitchLimitA(int p);
int gsLfoPitchLimitB(int p);
int gsLfoRateRowStart(int program);
int gsLfoRateLimit(int index); // index = row start + p, 0 to 383

} // namespace tess::kvsyn::pelmar
