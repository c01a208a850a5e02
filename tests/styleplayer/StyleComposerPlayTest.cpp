// End to end: a song from the test composer becomes a style through our
// writer, the loader reads it and the engine plays it for 16 bars over a
// chord sequence; every style note sounds at its time with the pitch its
// channel table gives for the chord of that moment.
#include "AccRecordingHost.h"
#include "engine/CasmBuildFixtures.h"
#include "engine/CasmCombiner.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccTranspose.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace tess {
namespace {

using namespace tess::test;

constexpr uint32_t kBar = 1920; // 4/4 at 480 per quarter

class NoteHost : public AccRecordingHost {
public:
    uint64_t now = 0;
    std::multiset<std::tuple<uint64_t, uint8_t, uint8_t>> ons; // time, MIDI channel, note
    void sendShortMessage(uint8_t st, uint8_t ch, uint8_t d1, uint8_t d2) override
    {
        if (st == 0x90 && d2 != 0)
            ons.insert({now, ch, d1});
    }
};

struct Built {
    Bytes style;
    std::vector<ComposedNote> notes; // of the style's one section, ticks from its start
};

Built buildStyle()
{
    SongComposer::Band band;
    band.melody = 255;
    band.arpeggio = 255;
    SongComposer song(480);
    song.band(band).markers(false).section("Main A", {"C", "C", "C", "C"});
    Built b;
    // Setup bar, then the section's four bars.
    TrackBuilder setup;
    setup.text(0, 0x06, "SFF2").text(0, 0x06, "SInt").text(kBar, 0x06, "Main A").endOfTrack(4 * kBar);
    struct Ev {
        uint32_t tick;
        uint8_t ch, note, vel;
    };
    std::vector<Ev> evs;
    for (const ComposedNote& n : song.notes()) {
        if (n.tick >= 4 * kBar)
            continue;
        b.notes.push_back(n);
        evs.push_back({kBar + n.tick, n.channel, n.note, n.velocity});
        evs.push_back({kBar + std::min(n.tick + n.length, 4 * kBar) - 1, n.channel, n.note, 0});
    }
    std::stable_sort(evs.begin(), evs.end(), [](const Ev& x, const Ev& y) {
        return x.tick < y.tick || (x.tick == y.tick && x.vel < y.vel);
    });
    TrackBuilder notes;
    uint32_t last = 0;
    for (const Ev& e : evs) {
        notes.noteOn(e.tick - last, e.ch, e.note, e.vel);
        last = e.tick;
    }
    notes.endOfTrack(5 * kBar - last);
    b.style = SmfBuilder().header(1, 2, 480).track(setup).track(notes).bytes();

    CFabricateSec sections;
    CSecInfo s = casmSection("Main A", 0);
    put(s, 1, assign(10, 0, 0));  // bass
    put(s, 2, assign(11, 2, 0));  // chords
    put(s, 9, assign(8, 6, 0));   // drums
    s.timeS = int32_t(kBar);
    s.timeE = int32_t(5 * kBar);
    sections.addSecInfo(s);
    auto combiner = CasmCombiner::create(2);
    EXPECT_TRUE(combiner->combine(sections, b.style)) << combiner->getMessage();
    return b;
}

TEST(StyleComposerPlay, SixteenBarsOverAChordSequenceGiveTheTablesNotes)
{
    const Built built = buildStyle();
    NoteHost host;
    acc_VInit();
    ASSERT_EQ(acc_LoadStyle(built.style.data(), uint32_t(built.style.size()), 0, 1, accCodeOfSection(0)), 0);
    ASSERT_EQ(g_acc.pCurStyle->dwSectPresent & 1u, 1u);
    ASSERT_EQ(g_acc.pCurStyle->abSectBars[0], 4);
    acc_ReserveSection(uint32_t(kAccKindAuto) << 16 | uint32_t(accCodeOfSection(0)) << 8 | 0x7F, 0);
    const std::pair<uint8_t, uint8_t> chords[4] = {{0, 0}, {5, 0}, {7, 19}, {9, 8}}; // C F G7 Am
    acc_VSetChord(0, 0, 0, 0);
    acc_PlayStart();
    for (uint32_t bar = 0; bar < 16; ++bar) {
        const auto [root, type] = chords[bar % 4];
        if (bar > 0)
            acc_VSetChord(root, type, root, type);
        while (host.now < uint64_t(bar + 1) * 7680) {
            const uint32_t n = acc_Process();
            ASSERT_TRUE(n != 0 || g_acc.state.bPlay);
            host.now += n;
        }
    }

    // What the bound tables imply for every note of the section, each pass.
    AccPlayState window;
    int checked = 0;
    for (uint32_t pass = 0; pass < 4; ++pass)
        for (const ComposedNote& n : built.notes) {
            const uint32_t tick = n.tick * 4; // engine ticks in the section
            const uint32_t bar = pass * 4 + tick / 7680;
            const auto [root, type] = chords[bar % 4];
            const AccPartChannel& live = g_acc.parts[n.channel];
            ASSERT_NE(live.pCtb2, nullptr) << int(n.channel);
            AccPartChannel part = live;
            part.pState = &window;
            part.bRoot = part.bBassRoot = root;
            part.bType = part.bBassType = type;
            // The chord-change window is open for 960 ticks after a root change.
            const bool rootChanged = bar > 0 && chords[bar % 4].first != chords[(bar + 3) % 4].first;
            window.lChordWindow = rootChanged && tick % 7680 < 960 ? -1 : 0;
            acc_EvalPartMute(part);
            if (part.bInactive)
                continue;
            uint8_t out = 255, out2 = 255;
            acc_ConvertNote(part, n.note, &out, &out2);
            if (out == 255)
                continue;
            const uint64_t at = uint64_t(pass) * 4 * 7680 + tick;
            const auto key = std::make_tuple(at, uint8_t(live.pOutCh->bMidiCh), out);
            EXPECT_GE(host.ons.count(key), 1u) << "bar " << bar << " tick " << tick << " ch " << int(n.channel)
                                               << " note " << int(n.note) << " -> " << int(out);
            ++checked;
        }
    EXPECT_GT(checked, 100);
}

} // namespace
} // namespace tess
