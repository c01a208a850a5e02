#pragma once
// Songs the engine benchmarks share, all from the tests' composer: the band's
// verse/chorus round, a typical three-minute song of 16 channels, the largest
// song file the engine takes, and a song loaded into an engine ready for the
// analysis stages.
#include "document/CodeMaps.h"
#include "engine/orvath.h"
#include "support/SongComposer.h"

#include <cstdint>
#include <memory>

namespace bench {

using namespace tess;
using test::Groove;
using test::SongComposer;

// One verse/chorus round of the band: 22 bars.
inline void songRound(SongComposer& c)
{
    c.section("Intro A", {"C", "G", "Am", "F"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 4)
        .section("Fill In AA", {"G7"}, Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 4, Groove::Busy)
        .section("Fill In BB", {"G7"}, Groove::Fill);
}

// Eleven more instruments double the band's parts on channels 4-8 and 10-15.
inline void addDoublingChannels(SongComposer& c)
{
    const auto notes = c.notes();
    const uint8_t extra[] = {4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    for (const auto& n : notes) {
        if (n.channel == 9)
            continue;
        const uint8_t to = extra[(n.channel * 3 + n.note) % 11];
        c.note({n.tick, n.length, to, static_cast<uint8_t>(n.note < 116 ? n.note + 12 : n.note), n.velocity});
    }
}

// Four rounds and an ending at 200 beats per minute, on 16 channels.
inline SongComposer typicalSixteenChannelSong()
{
    SongComposer c(480);
    c.tempo(200);
    for (int r = 0; r < 4; ++r)
        songRound(c);
    c.section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);
    addDoublingChannels(c);
    return c;
}

// About three minutes at 120 beats per minute: 90 bars, on the band's
// channels.
inline SongComposer threeMinuteSong()
{
    SongComposer c(480);
    c.tempo(120);
    for (int r = 0; r < 2; ++r)
        songRound(c);
    c.repeat("Main A", {"C", "Am", "F", "G"}, 8).section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);
    return c;
}

// As many rounds as fit into the song file limit, the doubling channels
// added when `doubled`.
inline SongComposer largestSong(bool doubled)
{
    const auto compose = [doubled](int rounds) {
        SongComposer c(480);
        for (int r = 0; r < rounds; ++r)
            songRound(c);
        if (doubled)
            addDoublingChannels(c);
        return c;
    };
    int rounds = 1;
    while (compose(rounds + 1).smf().size() <= orvath::kMaxSmfBytes)
        ++rounds;
    return compose(rounds);
}

// A song loaded into its own engine, its melody channel marked, with the
// step and time signature the analysis stages take.
struct LoadedSong {
    std::unique_ptr<orvath> engine = std::make_unique<orvath>();
    int32_t stepTicks = 0;
    tTimeSig sig{};
    bool ok = false;

    explicit LoadedSong(const SongComposer& c)
    {
        orvath& e = *engine;
        ok = e.loadSmfBytes(c.smf(), u"bench") == kOk;
        for (int32_t ch = 0; ch < e.smfInfo.getTrkInfoCount(); ++ch)
            e.smfInfo.setTrkMelo(ch, ch == c.bandChannels().melody);
        stepTicks = int32_t(quantizeStepTicks(uint16_t(e.smfInfo.division), e.config.qntData.qntLen) / 2);
        sig = {0, c.numerator(), c.denominator()};
    }
};

} // namespace bench
