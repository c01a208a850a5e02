// Fuzzes the wave-table image checks: the input is taken as a whole image,
// prepared and, when accepted, played.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "synth/CKvsynIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    if (size > (1u << 22))
        return 0;
    // Exactly sized, so a read past the end shows under AddressSanitizer.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(buffer.get(), data, size);
    kvsyn::WaveTableInfo info;
    if (!kvsyn::prepareWaveTable(buffer.get(), static_cast<std::uint32_t>(size), &info))
        return 0;
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    if (!tg)
        return 0;
    static float left[128], right[128];
    float* out[2] = {left, right};
    for (int note : {36, 60, 84}) {
        const std::uint8_t on[3] = {0x90, static_cast<std::uint8_t>(note), 100};
        const std::uint8_t drum[3] = {0x99, static_cast<std::uint8_t>(note), 100};
        (void)tg->sendMidi(on, 3);   // always 0
        (void)tg->sendMidi(drum, 3); // always 0
        (void)tg->render(out, 128);  // always 0
    }
    // Pedal, note-offs and pedal up reach the key managers' note-off paths.
    const std::uint8_t events[][3] = {{0xB0, 64, 127}, {0x80, 60, 64}, {0x90, 60, 0}, {0xB0, 66, 127},
                                      {0x80, 36, 10}, {0xB0, 64, 0}, {0xB0, 66, 0}, {0x80, 84, 127}};
    for (const auto& e : events) {
        (void)tg->sendMidi(e, 3);   // always 0
        (void)tg->render(out, 128); // always 0
    }
    return 0;
}
