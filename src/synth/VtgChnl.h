#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class CSvtgIF;

// Oscillator part of a channel record. The wave fields come from the wave
// table, which is a file: the oscillator checks them against waveBytes before
// it reads anything.
struct VtgOscBlock {
    std::int32_t formatCode = 0;      // 1 8-bit, 3 16-bit, 4 24-bit, 5 32-bit; else silent
    std::uint8_t oscDisabled = 0;     // non-zero = silent
    std::int32_t loopMode = 0;        // 0 loop, 1 one-shot, else silent
    const std::uint8_t* waveBase = nullptr; // start of the readable sample area
    std::uint32_t waveBytes = 0;      // bytes readable from waveBase; nothing outside is read
    std::uint32_t waveOffset = 0;     // bytes from waveBase to the loop start point
    std::uint32_t attackLength = 0;   // samples before the loop start point
    std::uint32_t loopLength = 0;     // samples in the loop (one-shot: playable length)
    std::int8_t loopTune = 0;         // 1/2048 octave, applied once the loop is reached
    std::int32_t waveInvalid = 0;     // non-zero = silent
};

// Pitch or filter envelope. Levels in cents, delay in 1/100 s, rates 0 to 127.
struct VtgEgBlock {
    std::uint8_t enabled = 0;
    std::int16_t delay = 0;
    std::int16_t rate1 = 0, rate2 = 0, rate3 = 0, releaseRate = 0;
    std::int16_t level0 = 0;
    std::int16_t level1 = 0, level2 = 0, level3 = 0, releaseLevel = 0;
};

struct VtgFilterBlock {
    std::int32_t type = 0;          // 0 low-pass, 8 one-pole low-pass; 1-7 and 9 silent
    std::int16_t cutoff = 0;        // cents, 0 to 24000; negative pins the lowest cutoff
    std::int16_t cutoffRate = 0;    // 0 to 127 (decay table)
    std::int16_t resonance = 32;    // 32 none, down to -223
    std::int8_t gainStep = 0;       // octaves, -4 to 3
    std::int16_t level = 0;         // 1/16 octave, up to 48; below -206 silent
    std::uint8_t addEnvelope = 0;
    std::uint8_t addLfo = 0;
};

struct VtgLfoBlock {
    std::int32_t waveform = 0;      // 0 to 12
    std::uint32_t rate = 0;         // 1/100 Hz, at most 200000
    std::uint8_t syncPhase = 0;     // index into the phase table, 0 to 35
    std::uint8_t phaseRestart = 0;
    std::uint8_t pitchPolarity = 0, ampPolarity = 0, filterPolarity = 0;
    std::int16_t pitchOffset = 0;   // cents, +-2400
    std::int16_t ampOffset = 0;     // level steps, +-255
    std::int16_t filterOffset = 0;  // cents, +-19200
    std::int16_t ampOffsetRate = 0; // 0 to 127 (decay table)
    std::uint8_t fadePitch = 0, fadeAmp = 0, fadeFilter = 0;
    std::int16_t pitchDepth = 0;    // cents, 0 to 2400
    std::int16_t ampDepth = 0;      // steps, 0 to 255
    std::int16_t filterDepth = 0;   // cents, 0 to 19200
    std::int16_t pitchDepthMax = 0, ampDepthMax = 0, filterDepthMax = 0;
};

struct VtgEqBand {
    std::uint8_t bytes[8] = {};
    std::uint16_t value = 0;
};

// One channel record: the element drivers write it, the bound voice reads it
// at start and when a setter says so. Control and render run on the audio
// thread one after the other, so no field needs a lock.
struct _VTG_CHNL {
    std::uint16_t recordIndex = 0;  // 0 to 31, set by the renderer
    std::int16_t startDelay = 0;    // 1/100 s, 0 to 2000
    VtgOscBlock osc;
    std::int16_t pitchOffset = 0;   // cents, +-9600
    VtgEgBlock peg;
    std::uint8_t glideEnabled = 0;
    std::int16_t glideStart = 0;    // cents, +-13200
    std::int16_t glideTarget = 0;   // cents
    std::int16_t glideRate = 0;     // 0 to 127
    std::int32_t filterWideRange = 0;
    std::int32_t filterSpare = 0;
    VtgFilterBlock filter[2];
    VtgEgBlock feg;
    std::int16_t lfoDelay = 0;      // 1/100 s
    std::int16_t lfoFade = 0;       // 1/100 s
    VtgLfoBlock lfo[2];
    std::uint8_t aegSustainFlag = 0;
    std::int32_t aegMode = 0;
    std::int16_t aegAttackRate = 0, aegDecay1Rate = 0, aegDecay2Rate = 0, aegSustainRate = 0, aegReleaseRate = 0;
    std::int16_t aegInitialLevel = 0, aegAttackLevel = 0, aegLevel1 = 0, aegLevel2 = 0; // steps 0 to 255
    VtgEqBand eqBand[3];
    std::int16_t level = 0;          // steps 0 to 255
    std::int16_t levelRampRate = 0;  // 0 to 127
    std::int16_t panLeft = 0, panRight = 0;
    std::int16_t send0 = 0, send1 = 0, send2 = 0, send3 = 0; // dry, reverb, chorus, variation
    std::int16_t spare0 = 0, spare1 = 0;
    std::int32_t routingMode = 0;    // 0 all pairs, 1 pairs 0-2, 2 pair 3 only, else none
    std::uint8_t routingFlag = 0;
    CSvtgIF* owner = nullptr;
};

} // namespace tess::kvsyn::pelmar
