/*
 * Gives tests a tone generator running on an in-memory wave image, driven by MIDI bytes and heard
 * through its left output. Construction prepares the image, creates the generator and sets 44100
 * Hz. If preparation fails, tg stays null, and send, render and control all dereference it, so a
 * test asserts tg first.
 */
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "SynthTestSupport.h"
#include "TinyImage.h"
#include "synth/control/CSutg.h"

namespace tess::synthtest {

// A tone generator on a tiny image, with helpers to send MIDI and render.
class ToneGenerator {
public:
    explicit ToneGenerator(const TinyImageOptions& o = {}) : ToneGenerator(buildTinyImage(o)) {}
    explicit ToneGenerator(std::vector<std::uint8_t> bytes) : image(std::move(bytes))
    {
        kvsyn::WaveTableInfo info;
        if (kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info))
            tg.reset(static_cast<kvsyn::pelmar::Sorrel032::CSutgModel*>(kvsyn::createToneGenerator(&info)));
        if (tg)
            (void)tg->setSampleRate(44100.0f); // always 0
    }
    void send(std::initializer_list<int> bytes)
    {
        std::vector<std::uint8_t> b;
        for (int x : bytes)
            b.push_back(static_cast<std::uint8_t>(x));
        (void)tg->sendMidi(b.data(), static_cast<int>(b.size())); // always 0
    }
    std::vector<float> render(int frames)
    {
        std::vector<float> l(static_cast<std::size_t>(frames));
        std::vector<float> r(static_cast<std::size_t>(frames));
        float* out[2] = {l.data(), r.data()};
        (void)tg->render(out, frames); // always 0
        return l;
    }
    kvsyn::pelmar::ToneGeneratorControl& control() { return *tg->control(); }

    // Declared before tg and so destroyed after it: the generator is created from a description of
    // these bytes.
    std::vector<std::uint8_t> image;
    std::unique_ptr<kvsyn::pelmar::Sorrel032::CSutgModel> tg;
};

} // namespace tess::synthtest
