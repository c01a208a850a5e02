// Fuzzes the key managers through MIDI: the input is cut into messages by a
// leading length byte each and sent through sendMidi to a tone generator whose
// voice is a piano with resonance, pedal and key-off noise tables and note-off
// layers; blocks (and so control ticks) are rendered in between.
#include <cstdint>
#include <memory>

#include "../../tests/synth/KeyImage.h"
#include "synth/CKvsynIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tess;
    static std::vector<std::uint8_t> image = [] {
        synthtest::KeyImageOptions o;
        o.voiceKind = 2;
        synthtest::KeyElement noise;
        noise.keyOffLayer = true;
        noise.waves = {synthtest::KeyWave{0x0201, 0}, synthtest::KeyWave{0x0101, 0, 3},
                       synthtest::KeyWave{1, 0, 2, true}};
        o.elements.push_back(noise);
        o.elements.push_back(synthtest::KeyElement{false, {synthtest::KeyWave{0, 0, 0, true}}});
        o.piano = synthtest::plainPianoRecord();
        return synthtest::buildKeyImage(o).image;
    }();
    static std::unique_ptr<kvsyn::CKvsynIF> tg = [] {
        kvsyn::WaveTableInfo info;
        if (!kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info))
            return std::unique_ptr<kvsyn::CKvsynIF>();
        return std::unique_ptr<kvsyn::CKvsynIF>(kvsyn::createToneGenerator(&info));
    }();
    if (!tg)
        return 0;
    static float left[512], right[512];
    float* out[2] = {left, right};
    size_t pos = 0;
    while (pos < size) {
        const size_t n = data[pos++];
        const size_t len = n < size - pos ? n : size - pos;
        (void)tg->sendMidi(data + pos, static_cast<int>(len)); // always 0
        pos += len;
        if (n & 1)
            (void)tg->render(out, 64 + static_cast<int>(n % 3) * 200); // always 0
    }
    (void)tg->reset(); // always 0
    return 0;
}
