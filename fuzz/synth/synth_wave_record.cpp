// Fuzzes the sample fetch with wave-record fields as a broken wave table could
// give them: the bytes after a small header are the whole sample area, so any
// read outside it is caught by AddressSanitizer.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "synth/CSvtgIF.h"

namespace {

template <typename T>
T take(const uint8_t*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess::kvsyn::pelmar;
    constexpr size_t kHeader = 23;
    static float buses[8 * 64];
    static std::unique_ptr<CSvtgIF> renderer(createVoiceRenderer(buses));
    if (!renderer || size < kHeader)
        return 0;
    renderer->setSampleRate(44100.0f); // frees every voice

    const uint8_t* p = data;
    _VTG_CHNL& r = *renderer->channelRecord(0);
    const uint8_t format = take<uint8_t>(p);
    const uint8_t mode = take<uint8_t>(p);
    r.osc.formatCode = format % 6;
    r.osc.loopMode = mode % 3;
    r.osc.waveOffset = take<uint32_t>(p);
    r.osc.attackLength = take<uint32_t>(p);
    r.osc.loopLength = take<uint32_t>(p);
    r.osc.loopTune = take<int8_t>(p);
    r.pitchOffset = take<int16_t>(p);
    r.filter[0].type = take<uint8_t>(p) % 10;
    r.filter[0].cutoff = take<int16_t>(p);
    r.filter[0].resonance = take<int8_t>(p);
    r.startDelay = take<uint8_t>(p) % 3;
    r.lfo[0].waveform = take<uint8_t>(p) % 14;
    r.lfo[0].rate = 900;
    r.lfo[0].pitchDepth = r.lfo[0].pitchDepthMax = 2400;
    r.aegReleaseRate = 100;
    r.send1 = r.send2 = r.send3 = 255;

    // Exactly sized copy of the sample area.
    std::vector<uint8_t> wave(p, data + size);
    r.osc.waveBase = wave.empty() ? nullptr : wave.data();
    r.osc.waveBytes = static_cast<uint32_t>(wave.size());

    renderer->keyOn(&r, 0, 0);
    renderer->commitKeyOns();
    for (int b = 0; b < 24; ++b) {
        std::memset(buses, 0, sizeof buses);
        renderer->render();
        if (b == 12)
            renderer->keyOff(&r, 0, 0);
    }
    return 0;
}
