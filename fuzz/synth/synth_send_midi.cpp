// Fuzzes the tone generator's MIDI entry: the input is cut into messages by a
// leading length byte each and sent through sendMidi, with blocks rendered in
// between, on a tone generator built on the tests' tiny image.
#include <cstdint>
#include <memory>

#include "../../tests/synth/TinyImage.h"
#include "synth/CKvsynIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    static std::vector<std::uint8_t> image = synthtest::buildTinyImage();
    static std::unique_ptr<kvsyn::CKvsynIF> tg = [] {
        kvsyn::WaveTableInfo info;
        if (!kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info))
            return std::unique_ptr<kvsyn::CKvsynIF>();
        return std::unique_ptr<kvsyn::CKvsynIF>(kvsyn::createToneGenerator(&info));
    }();
    if (!tg)
        return 0;
    static float left[256], right[256];
    float* out[2] = {left, right};
    size_t pos = 0;
    while (pos < size) {
        const size_t n = data[pos++];
        const size_t len = n < size - pos ? n : size - pos;
        (void)tg->sendMidi(data + pos, static_cast<int>(len)); // always 0
        pos += len;
        if (n & 1)
            (void)tg->render(out, 64 + static_cast<int>(n % 100)); // always 0
    }
    (void)tg->reset(); // always 0
    return 0;
}
