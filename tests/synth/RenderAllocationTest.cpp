// Rendering and every renderer operation allocate nothing once the renderer is built.

#include <gtest/gtest.h>

#include <iterator>

#include "SynthTestSupport.h"
#include "support/CountingAllocator.h"

namespace tess::synthtest {
namespace {

// Everything that may allocate, the wave, the renderer and the record setup, comes before start(),
// so the count covers only key-ons, rendering, setters, retrigger, key-offs and the rate change.
TEST(RenderAllocationTest, RenderingAndSettersAllocateNothing)
{
    // setLoopingWave stores a bare pointer into this vector, so it is declared before the harness
    // and outlives it.
    const auto wave = packSamples(sineSamples(100, 4, 0.5), 2);
    RendererHarness h; // construction may allocate
    for (int r = 0; r < 32; ++r) {
        setLoopingWave(h.record(r), wave, 2, 400);
        // Codes 0 to 12 are spread over the 32 records: 0 to 5 come up three times, 6 to 12 twice.
        h.record(r).lfo[0].waveform = r % 13;
        h.record(r).lfo[0].rate = 500;
        h.record(r).lfo[0].pitchDepth = 50;
        h.record(r).lfo[0].pitchDepthMax = 2400;
        // Even records keep the type 8 that setLoopingWave gives them; odd ones change to type 0,
        // so both filter types run under the count.
        h.record(r).filter[0].type = r % 2 ? 0 : 8;
    }

    test::AllocationCount::start();
    for (int r = 0; r < 32; ++r)
        h.renderer->keyOn(&h.record(r), 0, 0);
    // One commit takes in all 32 key-ons, where RendererHarness::play() commits after a single
    // one.
    h.renderer->commitKeyOns();
    // The setters act on voices already playing, and the next block renders with the new values.
    // Over 50 blocks records 0 to 17 are touched twice and 18 to 31 once.
    for (int b = 0; b < 50; ++b) {
        h.renderBlock();
        h.renderer->setLevel(&h.record(b % 32), static_cast<std::uint16_t>(b));
        h.renderer->setFilterCutoff(&h.record(b % 32), 0, 9000);
        h.renderer->setLfoRate(&h.record(b % 32), 0, 900);
    }
    // Half the voices are retriggered and the other half keyed off; the 50 blocks after that
    // render both groups.
    for (int r = 0; r < 32; r += 2)
        h.renderer->retrigger(&h.record(r), 127, 0);
    for (int r = 1; r < 32; r += 2)
        h.renderer->keyOff(&h.record(r), 0, 0);
    for (int b = 0; b < 50; ++b)
        h.renderBlock();
    // The rate change falls inside the count, and a block follows it so that work put off until
    // rendering would be counted too.
    h.renderer->setSampleRate(48000.0f);
    h.renderBlock();
    // stop() is evaluated as the argument, before gtest could build a failure message that
    // allocates.
    EXPECT_EQ(test::AllocationCount::stop(), 0);
}

} // namespace
} // namespace tess::synthtest

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

TEST(RenderAllocationTest, MidiAndControlPathIntoRenderAllocateNothing)
{
    ToneGenerator g; // construction may allocate
    ASSERT_TRUE(g.tg);
    // 256 frames cover the longest render() call below. The vectors are never resized, so the
    // pointers in out stay valid.
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    test::AllocationCount::start();
    // The render lengths cycle through 64, 65 and 66 frames, so calls do not stay lined up with
    // the renderer's 64-frame blocks.
    for (int block = 0; block < 400; ++block) {
        const int ch = block % 16;
        const std::uint8_t on[3] = {static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(40 + block % 40), 100};
        // The low data byte stays 0 and the high one sweeps 0 to 127, a little over three times in
        // 400 blocks.
        const std::uint8_t bend[3] = {static_cast<std::uint8_t>(0xE0 | ch), 0, static_cast<std::uint8_t>(block % 128)};
        const std::uint8_t cc[3] = {static_cast<std::uint8_t>(0xB0 | ch), 1, static_cast<std::uint8_t>(block % 128)};
        const std::uint8_t off[3] = {static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(40 + (block + 20) % 40), 0};
        (void)g.tg->sendMidi(on, 3);   // always 0
        (void)g.tg->sendMidi(bend, 3); // always 0
        (void)g.tg->sendMidi(cc, 3);   // always 0
        (void)g.tg->sendMidi(off, 3);  // always 0
        (void)g.tg->render(out, 64 + block % 3); // always 0
    }
    // The byte before 0xF7 is the checksum over address and data: 0x40 + 0x00 + 0x7F + 0x00 is
    // 191, which leaves 63 modulo 128, and 128 - 63 is 65, or 0x41.
    const std::uint8_t gsReset[11] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    (void)g.tg->sendMidi(gsReset, 11); // always 0
    (void)g.tg->reset();               // always 0
    (void)g.tg->render(out, 256);      // always 0
    EXPECT_EQ(test::AllocationCount::stop(), 0);
}

} // namespace
} // namespace tess::synthtest

#include "KeyImage.h"

namespace tess::synthtest {
namespace {

TEST(RenderAllocationTest, PianoKeysPedalAndNoteOffLayersAllocateNothing)
{
    // The options are complete before the generator is built from them, so building the image
    // stays outside the count.
    KeyImageOptions o;
    o.voiceKind = 2;
    KeyElement noise;
    noise.keyOffLayer = true;
    noise.waves = {KeyWave{0x0201, 0}, KeyWave{0x0101, 0}};
    o.elements.push_back(noise);
    o.piano = plainPianoRecord();
    KeyToneGenerator g(o); // construction may allocate
    ASSERT_TRUE(g.tg);
    // The render lengths below are 441 to 443 frames, then 256, so 512 is enough.
    std::vector<float> l(512), r(512);
    float* out[2] = {l.data(), r.data()};
    g.part().event(7, 99, 0, 64);
    g.part().event(7, 99, 1, 64);
    g.part().event(7, 99, 2, 64);
    test::AllocationCount::start();
    for (int block = 0; block < 400; ++block) {
        const std::uint8_t on[3] = {0x90, static_cast<std::uint8_t>(40 + block % 40), 100};
        // Names the key started three blocks earlier: block 3 starts key 43 and releases key 40
        // from block 0. In blocks 0 to 2 it names keys 77 to 79, which have not been played yet.
        const std::uint8_t off[3] = {0x80, static_cast<std::uint8_t>(40 + (block + 37) % 40), 64};
        // Up for 25 blocks, then 25 blocks of changing depth from 0 to 120: block 26 sends 100,
        // and block 28 sends 0, so the pedal also lifts briefly within that half.
        const std::uint8_t pedal[3] = {0xB0, 64, static_cast<std::uint8_t>(block % 50 < 25 ? 0 : (block % 7) * 20)};
        // Its 90-block cycle against the pedal's 50 repeats only after 450 blocks, so the two
        // pedals keep meeting in new combinations during the run.
        const std::uint8_t sostenuto[3] = {0xB0, 66, static_cast<std::uint8_t>(block % 90 < 45 ? 0 : 127)};
        (void)g.tg->sendMidi(on, 3);        // always 0
        (void)g.tg->sendMidi(off, 3);       // always 0
        (void)g.tg->sendMidi(pedal, 3);     // always 0
        (void)g.tg->sendMidi(sostenuto, 3); // always 0
        (void)g.tg->render(out, 441 + block % 3); // always 0
    }
    // Read before reset(), so that the reset cannot change the number.
    const int noises = g.part().piano().pedalNoiseCount();
    (void)g.tg->reset();          // always 0
    (void)g.tg->render(out, 256); // always 0
    EXPECT_EQ(test::AllocationCount::stop(), 0);
    // Shows that pedal noises really were started, so that a count of zero allocations includes
    // them.
    EXPECT_GT(noises, 0);
}

} // namespace
} // namespace tess::synthtest

#include "synth/effects/CSuef.h"
#include "synth/effects/CUpCalc.h"

namespace tess::synthtest {
namespace {

TEST(RenderAllocationTest, EffectMessagesAndEffectBlocksAllocateNothing)
{
    ToneGenerator g; // construction may allocate
    ASSERT_TRUE(g.tg);
    // block() and setSampleRate() are called on the concrete class; the assertion after the cast
    // ends the test if the unit is of another class.
    auto* fx = dynamic_cast<kvsyn::pelmar::suef::CSuef*>(g.control().effects());
    ASSERT_TRUE(fx);
    std::vector<float> l(256), r(256), il(64), ir(64), ol(64), orr(64);
    float* out[2] = {l.data(), r.data()};
    static constexpr std::uint8_t kVariationTypes[][2] = {{5, 0},  {6, 0},  {7, 0},  {8, 0},  {65, 0}, {66, 0},
                                                          {67, 0}, {1, 0},  {77, 0}, {73, 0}, {69, 2}, {70, 0},
                                                          {9, 0},  {9, 1},  {10, 0}, {11, 0}, {20, 0}, {68, 0},
                                                          {69, 0}, {71, 0}, {72, 8}, {75, 0}, {76, 0}, {78, 0}};
    constexpr int kTypeCount = static_cast<int>(std::size(kVariationTypes));
    test::AllocationCount::start();
    for (int step = 0; step < 48; ++step) {
        // 48 steps go through the 24 table entries twice, so types are also switched back to after
        // others have run.
        const auto* t = kVariationTypes[step % kTypeCount];
        const std::uint8_t varType[10] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, t[0], t[1], 0xF7};
        const std::uint8_t revType[10] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, static_cast<std::uint8_t>(1 + step % 4), 0, 0xF7};
        // The modulo keeps the data byte below 0x80, as SysEx requires: step 26 gives 130, sent as
        // 2.
        const std::uint8_t choParam[9] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x22, static_cast<std::uint8_t>(step * 5 % 128), 0xF7};
        const std::uint8_t connection[9] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, static_cast<std::uint8_t>(step % 2), 0xF7};
        const std::uint8_t gm2[13] = {0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x02, 0x00, static_cast<std::uint8_t>(step % 6), 0xF7};
        const std::uint8_t mw[3] = {0xB0, 1, static_cast<std::uint8_t>(step * 2)};
        (void)g.tg->sendMidi(varType, 10);   // always 0
        (void)g.tg->sendMidi(revType, 10);   // always 0
        (void)g.tg->sendMidi(choParam, 9);   // always 0
        (void)g.tg->sendMidi(connection, 9); // always 0
        (void)g.tg->sendMidi(gm2, 13);       // always 0
        (void)g.tg->sendMidi(mw, 3);         // always 0
        (void)g.tg->render(out, 256);        // always 0
        // The blocks' own networks, which the unit's step does not run.
        for (int b = 0; b < 3; ++b) {
            // The input is never cleared, so one more left sample becomes 0.5 at each step, while
            // the right input stays silent.
            il[static_cast<std::size_t>(step % 64)] = 0.5f;
            // Twelve calls of 64 frames push 768 frames through the block per step.
            for (int k = 0; k < 12; ++k)
                (void)fx->block(b)->process({il.data(), ir.data()}, {ol.data(), orr.data()}, 64); // always 0
        }
    }
    fx->setSampleRate(48000.0f);
    EXPECT_EQ(test::AllocationCount::stop(), 0);
}

} // namespace
} // namespace tess::synthtest
