#pragma once

// Helpers for the renderer tests: a renderer drawing into its own buses and
// synthetic waves built in memory.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "synth/CSvtgIF.h"
#include "synth/SvtgVoiceState.h"

namespace tess::synthtest {

using kvsyn::pelmar::_VTG_CHNL;
using kvsyn::pelmar::CSvtgIF;

// Little-endian sample words of the given width (1 to 4 bytes), exactly sized
// so that a read past the end shows up under AddressSanitizer.
inline std::vector<std::uint8_t> packSamples(const std::vector<double>& x, int bytesPerSample)
{
    std::vector<std::uint8_t> out(x.size() * bytesPerSample);
    const double full = std::ldexp(1.0, 8 * bytesPerSample - 1) - 1.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const auto v = static_cast<std::int64_t>(std::lround(x[i] * full));
        const auto u = static_cast<std::uint64_t>(v);
        for (int b = 0; b < bytesPerSample; ++b)
            out[i * bytesPerSample + b] = static_cast<std::uint8_t>(u >> (8 * b));
    }
    return out;
}

// `cycles` periods of a sine plus one guard sample (the loop start again).
inline std::vector<double> sineSamples(int period, int cycles, double amplitude)
{
    std::vector<double> x(static_cast<std::size_t>(period) * cycles + 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / period);
    return x;
}

inline int formatCodeOfWidth(int bytes) { return bytes == 1 ? 1 : bytes == 2 ? 3 : bytes == 3 ? 4 : 5; }

// A record that plays `wave` as a loop of loopLength samples at full level on
// bus pair 0 only, centred, with an envelope that stays at full level and a
// filter that passes the audio band.
inline void setLoopingWave(_VTG_CHNL& r, const std::vector<std::uint8_t>& wave, int bytesPerSample,
                           std::uint32_t loopLength)
{
    r.startDelay = 0;
    r.osc.formatCode = formatCodeOfWidth(bytesPerSample);
    r.osc.oscDisabled = 0;
    r.osc.loopMode = 0;
    r.osc.waveBase = wave.data();
    r.osc.waveBytes = static_cast<std::uint32_t>(wave.size());
    r.osc.waveOffset = 0;
    r.osc.attackLength = 0;
    r.osc.loopLength = loopLength;
    r.osc.loopTune = 0;
    r.osc.waveInvalid = 0;
    r.pitchOffset = 0;
    r.peg = {};
    r.feg = {};
    r.glideEnabled = 0;
    r.filterWideRange = 0;
    r.filter[0] = {};
    r.filter[0].type = 8;
    r.filter[0].cutoff = 24000;
    r.filter[0].resonance = 32;
    r.lfoDelay = 0;
    r.lfoFade = 0;
    r.lfo[0] = {};
    r.lfo[1] = {};
    r.aegSustainFlag = 0;
    r.aegMode = 0;
    r.aegAttackRate = 127;
    r.aegDecay1Rate = 127;
    r.aegDecay2Rate = 127;
    r.aegSustainRate = 0;
    r.aegReleaseRate = 127;
    r.aegInitialLevel = 0;
    r.aegAttackLevel = 0;
    r.aegLevel1 = 0;
    r.aegLevel2 = 0;
    r.level = 0;
    r.levelRampRate = 127;
    r.panLeft = 0;
    r.panRight = 0;
    r.send0 = 0;
    r.send1 = 255;
    r.send2 = 255;
    r.send3 = 255;
    r.routingMode = 0;
}

// Voice n of a busy group: LFO 0 moves pitch, filter 0 and level, the
// filter follows it, a quick attack, and the pan spread over 16 places.
inline void setModulatedVoice(_VTG_CHNL& r, int n, std::int32_t lfoWaveform)
{
    r.filter[0].addLfo = 1;
    r.lfo[0].waveform = lfoWaveform;
    r.lfo[0].rate = 550;
    r.lfo[0].pitchDepth = 30;
    r.lfo[0].pitchDepthMax = 2400;
    r.lfo[0].filterDepth = 1200;
    r.lfo[0].filterDepthMax = 19200;
    r.lfo[0].ampDepth = 8;
    r.lfo[0].ampDepthMax = 255;
    r.aegAttackRate = 100;
    r.panLeft = static_cast<std::int16_t>(n % 16);
    r.panRight = static_cast<std::int16_t>(15 - n % 16);
}

class RendererHarness {
public:
    RendererHarness() : renderer(kvsyn::pelmar::createVoiceRenderer(buses)) {}

    _VTG_CHNL& record(int i) { return *renderer->channelRecord(static_cast<std::uint16_t>(i)); }

    void play(int recordIndex)
    {
        renderer->keyOn(&record(recordIndex), 0, 0);
        renderer->commitKeyOns();
    }

    void renderBlock()
    {
        std::memset(buses, 0, sizeof buses);
        renderer->render();
    }

    // Renders `blocks` blocks and returns bus `bus` (0 to 7) end to end.
    std::vector<float> renderBus(int blocks, int bus = 0)
    {
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(blocks) * 64);
        for (int b = 0; b < blocks; ++b) {
            renderBlock();
            out.insert(out.end(), buses + 64 * bus, buses + 64 * bus + 64);
        }
        return out;
    }

    float blockPeak(int bus) const
    {
        float p = 0.0f;
        for (int i = 0; i < 64; ++i)
            p = std::max(p, std::fabs(buses[64 * bus + i]));
        return p;
    }

    float buses[8 * 64] = {};
    std::unique_ptr<CSvtgIF> renderer;
};

inline double rms(const std::vector<float>& x, std::size_t from = 0)
{
    double s = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        s += static_cast<double>(x[i]) * x[i];
    return x.size() > from ? std::sqrt(s / static_cast<double>(x.size() - from)) : 0.0;
}

// Frequency from the rising zero crossings (interpolated), in Hz.
inline double zeroCrossingFrequency(const std::vector<float>& x, double rate, std::size_t from = 0)
{
    double first = -1.0;
    double last = -1.0;
    int count = 0;
    for (std::size_t i = from + 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

// Amplitude of one frequency component (single-bin DFT).
inline double toneAmplitude(const std::vector<float>& x, double freq, double rate, std::size_t from = 0)
{
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) {
        const double ph = 2.0 * std::numbers::pi * freq * static_cast<double>(i) / rate;
        re += x[i] * std::cos(ph);
        im += x[i] * std::sin(ph);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size() - from);
}

} // namespace tess::synthtest
