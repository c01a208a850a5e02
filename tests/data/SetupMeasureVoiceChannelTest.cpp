// Voice selection and per-channel setup messages of a setup measure and of a
// section change: what is written, when, and what the output setup records.
#include "model/CSmfUtil.h"
#include "FakeMixer.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

Ev cc(uint32_t t, uint8_t ch, uint8_t c, uint8_t v)
{
    return {t, 0xB0, ch, c, v, {}};
}

struct Writer {
    FakeMixer mixer;
    CSetupData base{true};
    CSetupData target{true};
    CSetupData out{true};
    CTrk track;
    uint32_t cursor = 100;

    Result voice(uint8_t ch, uint32_t step, uint8_t part = 16, bool useOverride = true, uint32_t kind = 20)
    {
        return CSmfUtil::addVoiceSelectEvents(useOverride, kind, base, target, ch, step, part, mixer, &track, out,
                                              cursor);
    }
    Result channel(uint8_t ch, uint32_t step, uint8_t part = 16, uint32_t kind = 20, uint32_t prev = 20)
    {
        return CSmfUtil::addChannelSetupEvents(true, kind, base, target, ch, step, part, prev, mixer, &track, out,
                                               cursor);
    }
};

TEST(SetupMeasureVoice, WrittenOnlyWhenItDiffers)
{
    Writer w;
    EXPECT_EQ(w.voice(3, 2), kOk);
    EXPECT_TRUE(w.track.isEmpty());
    EXPECT_EQ(w.cursor, 100u);

    w.target.setVoice(3, 0, 8, 25);
    EXPECT_EQ(w.voice(3, 2), kOk);
    EXPECT_EQ(dump(w.track), (std::vector<Ev>{cc(100, 3, 0, 0), cc(102, 3, 32, 8), {104, 0xC0, 3, 25, 0, {}}}));
    EXPECT_EQ(w.cursor, 106u);
    EXPECT_EQ(w.out.getVoice(3), (tVoice{0, 8, 25}));
}

TEST(SetupMeasureVoice, UnsetOrDamagedVoiceIsNeverSent)
{
    for (uint8_t bad : {uint8_t(255), uint8_t(0x80)}) {
        Writer w;
        CSetupData received(false); // no defaults behind unset bytes
        received.setVoice(1, 0, bad, 5);
        EXPECT_EQ(CSmfUtil::addVoiceSelectEvents(true, 20, w.base, received, 1, 1, 16, w.mixer, &w.track, w.out,
                                                 w.cursor),
                  kOk);
        EXPECT_TRUE(w.track.isEmpty()) << int(bad);
        EXPECT_EQ(w.cursor, 100u);
    }
}

TEST(SetupMeasureVoice, MixerOverrides)
{
    // Kind 1 drops the voice even though it differs from the base.
    Writer drop;
    drop.target.setVoice(2, 0, 0, 40);
    drop.mixer.overrides[{1, 10, 0xC0, 0}] = {1, 0};
    EXPECT_EQ(drop.voice(2, 0, 10, true, 1), kOk);
    EXPECT_TRUE(drop.track.isEmpty());

    // Kind 2 replaces it, even when the song voice equals the base; the output
    // setup keeps the song's voice.
    Writer repl;
    repl.mixer.overrides[{1, 10, 0xC0, 0}] = {2, (1u << 16) | (2u << 8) | 33u};
    EXPECT_EQ(repl.voice(2, 0, 10, true, 1), kOk);
    EXPECT_EQ(dump(repl.track), (std::vector<Ev>{cc(100, 2, 0, 1), cc(100, 2, 32, 2), {100, 0xC0, 2, 33, 0, {}}}));
    EXPECT_EQ(repl.out.getVoice(2), repl.target.getVoice(2));

    // Kind 3, no part, or overrides switched off: the song voice as usual.
    for (auto [kind, part, on] : {std::tuple{uint8_t(3), uint8_t(10), true}, std::tuple{uint8_t(2), uint8_t(16), true},
                                  std::tuple{uint8_t(2), uint8_t(10), false}}) {
        Writer w;
        w.mixer.overrides[{1, 10, 0xC0, 0}] = {kind, 0x010203};
        EXPECT_EQ(w.voice(2, 0, part, on, 1), kOk);
        EXPECT_TRUE(w.track.isEmpty());
    }
}

TEST(SetupMeasureChannel, DefaultsWriteNothing)
{
    Writer w;
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_EQ(w.channel(ch, 5), kOk);
    EXPECT_TRUE(w.track.isEmpty());
    EXPECT_EQ(w.cursor, 100u);
}

TEST(SetupMeasureChannel, ControllersRpnNrpnAndBend)
{
    Writer w;
    w.target.setControlChange(4, 7, 90);
    w.target.setControlChange(4, 91, 20);
    w.target.setControlChange(4, 101, 0); // RPN 0/0 = 5
    w.target.setControlChange(4, 100, 0);
    w.target.applyDataEntry(4, 5);
    w.target.setControlChange(4, 99, 1); // NRPN 1/8 = 70
    w.target.setControlChange(4, 98, 8);
    w.target.applyDataEntry(4, 70);
    w.target.setPitchBend(4, 10000);
    EXPECT_EQ(w.channel(4, 2), kOk);
    EXPECT_EQ(dump(w.track), (std::vector<Ev>{cc(100, 4, 7, 90), cc(102, 4, 91, 20), cc(104, 4, 101, 0),
                                              cc(104, 4, 100, 0), cc(104, 4, 6, 5), cc(106, 4, 99, 1),
                                              cc(106, 4, 98, 8), cc(106, 4, 6, 70),
                                              {108, 0xE0, 4, 10000 % 128, 10000 / 128, {}}}));
    EXPECT_EQ(w.cursor, 110u);
    EXPECT_EQ(w.out.getControlValue(4, 7), 90);
    EXPECT_EQ(w.out.getRpnValue(4, 0, 0), 5);
    EXPECT_EQ(w.out.getNrpnValue(4, 1, 8), 70);
    EXPECT_EQ(w.out.getPitchBend(4), 10000);
}

TEST(SetupMeasureChannel, UnsetControllersAreSkipped)
{
    Writer w;
    CSetupData bare(false); // nothing received
    bare.setControlChange(0, 10, 30);
    const Result r = CSmfUtil::addChannelSetupEvents(true, 20, w.base, bare, 0, 1, 16, 20, w.mixer, &w.track, w.out,
                                                     w.cursor);
    EXPECT_EQ(r, kOk);
    EXPECT_EQ(dump(w.track), (std::vector<Ev>{cc(100, 0, 10, 30)}));
}

TEST(SetupMeasureChannel, OverridesReplaceOrDropButOutputKeepsSong)
{
    Writer w;
    w.target.setControlChange(6, 7, 110);
    w.target.setControlChange(6, 10, 20);
    w.mixer.overrides[{20, 6, 0xB0, 7}] = {2, 40};   // song mixer, by channel
    w.mixer.overrides[{20, 6, 0xB0, 10}] = {1, 0};   // dropped
    w.mixer.overrides[{20, 6, 0xB0, 11}] = {3, 127}; // written although equal to nothing changed
    w.mixer.overrides[{20, 6, 0xB0, 1}] = {2, 255};  // no data byte: ignored
    EXPECT_EQ(w.channel(6, 1, 12), kOk);
    EXPECT_EQ(dump(w.track), (std::vector<Ev>{cc(100, 6, 7, 40), cc(101, 6, 11, 127)}));
    EXPECT_EQ(w.out.getControlValue(6, 7), 110);

    // In a section the event override is asked, by section kind and part.
    Writer s;
    s.target.setControlChange(6, 7, 110);
    s.mixer.overrides[{3, 12, 0xB0, 7}] = {2, 50};
    EXPECT_EQ(s.channel(6, 1, 12, 3, 20), kOk);
    EXPECT_EQ(dump(s.track), (std::vector<Ev>{cc(100, 6, 7, 50)}));
}

TEST(SetupMeasureChannel, ReferenceOfPreviousSection)
{
    // The song setup (previous kind 20) already holds volume 90: a section
    // target of 90 equal to it and to the base of 90 is not written again.
    Writer w;
    w.mixer.setup.setControlChange(0, 7, 90);
    w.base.setControlChange(0, 7, 90);
    w.target.setControlChange(0, 7, 90);
    EXPECT_EQ(w.channel(0, 1, 16, 1, 20), kOk);
    EXPECT_TRUE(w.track.isEmpty());
    // Against the defaults (kind 20) the same target is written because the
    // reference (defaults) holds 100.
    EXPECT_EQ(w.channel(0, 1, 16, 20, 20), kOk);
    EXPECT_EQ(dump(w.track), (std::vector<Ev>{cc(100, 0, 7, 90)}));
    // A previous section builds its setup from the output setup.
    Writer s;
    EXPECT_EQ(s.channel(0, 1, 16, 2, 5), kOk);
    EXPECT_EQ(s.mixer.sectionSetupCalls, 1);
}

} // namespace
} // namespace tess::test
