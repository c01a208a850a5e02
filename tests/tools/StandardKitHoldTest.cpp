// Every note of the converted standard kit (35..81) sounds, and a note whose
// SoundFont zone holds its volume envelope is still near its peak three
// quarters of the way through that hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Sf2Reader.h"
#include "synth/CKvsynIF.h"

namespace tess::tooltest {
namespace {

// A file that cannot be opened yields an empty vector rather than an error; the test takes that as
// its cue to skip.
std::vector<std::uint8_t> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first generator with the operator wins. A null zone gives the fallback, so a lookup in a
// global zone that may not exist can itself serve as the fallback of another lookup.
int genOf(const tools::Sf2Zone* z, std::uint16_t op, int fallback)
{
    if (z)
        for (const tools::Sf2Gen& g : z->gens)
            if (g.oper == op)
                return g.amount;
    return fallback;
}

// Both ends of the range are inclusive, and a zone without a key range covers every key.
bool covers(const tools::Sf2Zone& z, int key)
{
    for (const tools::Sf2Gen& g : z.gens)
        if (g.oper == tools::kKeyRange)
            return key >= g.lo() && key <= g.hi();
    return true;
}

// The hold (timecents) of the first zone of the kit that plays the key.
int holdOf(const tools::Sf2File& sf, const tools::Sf2Preset& kit, int key)
{
    const tools::Sf2Zone* presetGlobal = nullptr;
    for (const tools::Sf2Zone& pz : kit.zones) {
        const int inst = genOf(&pz, tools::kInstrument, -1);
        // A preset zone that names no instrument is taken as the global one; it serves only the
        // zones after it.
        if (inst < 0) {
            presetGlobal = &pz;
            continue;
        }
        if (!covers(pz, key) || inst >= static_cast<int>(sf.instruments.size()))
            continue;
        const auto& zones = sf.instruments[static_cast<std::size_t>(inst)].zones;
        const tools::Sf2Zone* instGlobal = nullptr;
        for (const tools::Sf2Zone& iz : zones) {
            if (genOf(&iz, tools::kSampleId, -1) < 0) {
                instGlobal = &iz;
                continue;
            }
            // The instrument zone's own hold replaces its global zone's, and the preset's is then
            // added as an offset: 0 from the instrument and 1200 from the preset make 1200
            // timecents, 2 s. If no zone here covers the key, the search goes on with the next
            // preset zone.
            if (covers(iz, key))
                return genOf(&iz, tools::kHoldVol, genOf(instGlobal, tools::kHoldVol, -12000)) +
                       genOf(&pz, tools::kHoldVol, genOf(presetGlobal, tools::kHoldVol, 0));
        }
    }
    // -12000 timecents is 2^-10 s, about 1 ms, so a key without a zone falls under the test's 40
    // ms limit.
    return -12000;
}

// The expected hold comes from the SoundFont and the sound from the converted image, so the two
// files must belong together.
TEST(StandardKitHoldTest, EveryNoteSoundsAndHolds)
{
    const auto sf2 = readFile(TESS_SOUNDFONT);
    auto image = readFile(TESS_WAVETABLE_IMAGE);
    if (sf2.empty() || image.empty())
        GTEST_SKIP() << "no SoundFont or no converted image (install fluid-soundfont-gm)";
    tools::Sf2File sf;
    std::string error;
    ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
    const auto kit = std::find_if(sf.presets.begin(), sf.presets.end(),
                                  [](const tools::Sf2Preset& p) { return p.bank == 128 && p.program == 0; });
    ASSERT_NE(kit, sf.presets.end());

    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    ASSERT_TRUE(tg);
    ASSERT_EQ(tg->setSampleRate(44100.0f), 0u);
    constexpr int kWindow = 220; // 5 ms
    constexpr int kFrames = 44100 * 3 / 2;
    std::vector<float> l(kFrames), r(kFrames);
    float* out[2] = {l.data(), r.data()};
    ASSERT_EQ(tg->render(out, 4416), 0u); // the master stage's fade-in
    int holding = 0;
    for (int note = 35; note <= 81; ++note) {
        const std::uint8_t on[3] = {0x99, static_cast<std::uint8_t>(note), 100};
        ASSERT_EQ(tg->sendMidi(on, 3), 0u);
        ASSERT_EQ(tg->render(out, kFrames), 0u);
        const std::uint8_t off[3] = {0xB9, 0x78, 0}; // all sound off before the next note
        ASSERT_EQ(tg->sendMidi(off, 3), 0u);
        std::vector<double> db;
        for (int w = 0; w + kWindow <= kFrames; w += kWindow) {
            double s = 0.0;
            for (int i = w; i < w + kWindow; ++i)
                s += static_cast<double>(l[static_cast<std::size_t>(i)]) * l[static_cast<std::size_t>(i)] +
                     static_cast<double>(r[static_cast<std::size_t>(i)]) * r[static_cast<std::size_t>(i)];
            // Mean square over both sides; the 1e-30 keeps the logarithm finite, putting digital
            // silence at -300 dB.
            db.push_back(10.0 * std::log10(s / (2 * kWindow) + 1e-30));
        }
        // Only the first 8 windows, about 40 ms, count as the peak, so a note that starts later
        // than that fails as silent.
        const double peak = *std::max_element(db.begin(), db.begin() + 8);
        EXPECT_GT(peak, -70.0) << "note " << note << " is silent";
        const double hold = std::pow(2.0, holdOf(sf, *kit, note) / 1200.0);
        // Three quarters into the hold, or 60 ms in (a short sample ends before
        // a long hold does).
        const auto at = static_cast<std::size_t>(std::min(0.75 * hold, 0.06) * 44100.0 / kWindow);
        if (hold < 0.04)
            continue;
        ++holding;
        EXPECT_GT(db[at], peak - 20.0) << "note " << note << " dies within its " << hold << " s hold";
        // This overwrites the buffers, which is harmless because db already holds the note's
        // levels.
        ASSERT_EQ(tg->render(out, 4410), 0u);
    }
    // Without this count the test would pass even if holdOf found no holds at all.
    EXPECT_GT(holding, 10); // the kit's toms, congas and the like hold
}

} // namespace
} // namespace tess::tooltest
