#pragma once

// The tone generator that the full-path benchmarks drive: the GM image made at
// build time when it exists, else the tests' tiny image, at 44.1 kHz.

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "synth/CKvsynIF.h"
#include "synth/TinyImage.h"

namespace tess::synthbench {

inline std::vector<std::uint8_t> loadBenchImage()
{
    std::vector<std::uint8_t> image;
#ifdef TESS_WAVETABLE_IMAGE
    // One read: the image is 100 MB, and a stream iterator takes seconds
    // (minutes under a profiler) before the first block.
    std::ifstream in(TESS_WAVETABLE_IMAGE, std::ios::binary | std::ios::ate);
    if (in) {
        const std::streamoff size = in.tellg();
        if (size > 0) {
            image.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            if (!in.read(reinterpret_cast<char*>(image.data()), size))
                image.clear();
        }
    }
#endif
    if (image.empty())
        image = synthtest::buildTinyImage();
    return image;
}

// Names the image in the results: a figure from the tiny fallback image says
// little about the GM image.
inline const char* benchImageLabel(const std::vector<std::uint8_t>& image)
{
    return image.size() > (1u << 20) ? "GM image" : "tiny image";
}

struct BenchSynth {
    BenchSynth() : image(loadBenchImage())
    {
        kvsyn::WaveTableInfo info;
        if (kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info))
            tg.reset(kvsyn::createToneGenerator(&info));
        if (tg)
            (void)tg->setSampleRate(44100.0f); // always 0
    }
    void send(std::uint8_t a, std::uint8_t b, std::uint8_t c)
    {
        const std::uint8_t m[3] = {a, b, c};
        (void)tg->sendMidi(m, 3); // always 0
    }
    void send(const std::vector<std::uint8_t>& m)
    {
        (void)tg->sendMidi(m.data(), static_cast<int>(m.size())); // always 0
    }
    void block()
    {
        float* out[2] = {left, right};
        (void)tg->render(out, 64); // always 0
    }
    // 16 channels, programs spread over the GM set, notes held on each.
    void fill(int perChannel)
    {
        for (int ch = 0; ch < 16; ++ch) {
            if (ch != 9)
                send(static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(ch * 8), 0);
            for (int k = 0; k < perChannel; ++k)
                send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(48 + ch + 7 * k), 90);
        }
    }

    std::vector<std::uint8_t> image;
    std::unique_ptr<kvsyn::CKvsynIF> tg;
    float left[64] = {}, right[64] = {};
};

// One block of the full-path load: 16 pitch bends, 16 controllers and a note
// change, then 64 frames rendered. Kept out of line so a profiler can count
// it alone (valgrind --tool=callgrind --toggle-collect='*fullPathBlock*').
[[gnu::noinline]] inline void fullPathBlock(BenchSynth& s, int t)
{
    for (int ch = 0; ch < 16; ++ch) {
        s.send(static_cast<std::uint8_t>(0xE0 | ch), 0, static_cast<std::uint8_t>(48 + (t + ch) % 32));
        s.send(static_cast<std::uint8_t>(0xB0 | ch), 1, static_cast<std::uint8_t>((t * 3 + ch) % 128));
    }
    const auto ch = static_cast<std::uint8_t>(t % 16);
    s.send(static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(48 + ch + 7 * ((t / 16) % 4)), 0);
    s.send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(48 + ch + 7 * ((t / 16) % 4)), 90);
    s.block();
}

} // namespace tess::synthbench
