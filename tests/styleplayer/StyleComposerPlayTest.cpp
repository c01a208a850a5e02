// End to end: a song from the test composer becomes a style through our
// writer, the loader reads it and the engine plays it for 8 bars over C, F,
// G7 and Am: the bass plays each chord's root on the downbeat and its tones
// elsewhere, the chords play its tones, every note starts on an onset of the
// style, and nothing sounds after stop.
#include "AccRecordingHost.h"
#include "engine/CasmBuildFixtures.h"
#include "engine/CasmCombiner.h"
#include "styleplayer/AccEngine.h"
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
    std::map<std::pair<uint8_t, uint8_t>, int> sounding;     // MIDI channel, note -> open note-ons
    void sendShortMessage(uint8_t st, uint8_t ch, uint8_t d1, uint8_t d2) override
    {
        if (st == 0x90 && d2 != 0) {
            ons.insert({now, ch, d1});
            ++sounding[{ch, d1}];
        } else if ((st == 0x80 || st == 0x90) && sounding[{ch, d1}] > 0) {
            --sounding[{ch, d1}];
        }
    }
    int soundingCount() const
    {
        int n = 0;
        for (const auto& [key, count] : sounding)
            n += count;
        return n;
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
    put(s, 1, assign(10, 0, 3));  // bass, root only
    put(s, 2, assign(11, 2, 1));  // chords, stable
    put(s, 9, assign(8, 6, 0));   // drums
    s.timeS = int32_t(kBar);
    s.timeE = int32_t(5 * kBar);
    sections.addSecInfo(s);
    auto combiner = CasmCombiner::create(2);
    EXPECT_TRUE(combiner->combine(sections, b.style)) << combiner->getMessage();
    return b;
}

TEST(StyleComposerPlay, EightBarsOverCFG7AmSoundLikeTheChords)
{
    const Built built = buildStyle();
    NoteHost host;
    acc_VInit();
    ASSERT_EQ(acc_LoadStyle(built.style.data(), uint32_t(built.style.size()), 0, 1, accCodeOfSection(0)), 0);
    ASSERT_EQ(g_acc.pCurStyle->dwSectPresent & 1u, 1u);
    ASSERT_EQ(g_acc.pCurStyle->abSectBars[0], 4);
    acc_ReserveSection(uint32_t(kAccKindAuto) << 16 | uint32_t(accCodeOfSection(0)) << 8 | 0x7F, 0);
    struct Chord {
        uint8_t root, type;
        std::set<int> tones; // pitch classes
    };
    const Chord chords[4] = {{0, 0, {0, 4, 7}}, {5, 0, {5, 9, 0}}, {7, 19, {7, 11, 2, 5}}, {9, 8, {9, 0, 4}}};
    acc_VSetChord(0, 0, 0, 0);
    acc_PlayStart();
    constexpr uint64_t kEngineBar = 7680;
    for (uint32_t bar = 0; bar < 8; ++bar) {
        const Chord& c = chords[bar % 4];
        if (bar > 0)
            acc_VSetChord(c.root, c.type, c.root, c.type);
        while (host.now < (bar + 1) * kEngineBar) {
            const uint32_t n = acc_Process();
            ASSERT_TRUE(n != 0 || g_acc.state.bPlay);
            host.now += n;
        }
    }
    const uint64_t stopAt = host.now;
    acc_VPlayStop(0);
    EXPECT_EQ(host.soundingCount(), 0) << "every note ends at stop";
    for (int k = 0; k < 100 && acc_Process() != 0; ++k) {
    }

    // The style's onsets (engine ticks within its 4-bar loop) per MIDI
    // channel the part plays on.
    std::map<uint8_t, std::set<uint64_t>> onsets;
    std::map<uint8_t, uint8_t> sourceOf; // output MIDI channel -> source channel
    for (const ComposedNote& n : built.notes) {
        const AccPartChannel& part = g_acc.parts[n.channel];
        ASSERT_NE(part.pOutCh, nullptr) << int(n.channel);
        onsets[part.pOutCh->bMidiCh].insert(uint64_t(n.tick) * 4);
        sourceOf[part.pOutCh->bMidiCh] = n.channel;
    }
    std::set<uint32_t> bassBars;
    int chordNotes = 0;
    for (const auto& [at, ch, note] : host.ons) {
        ASSERT_LT(at, stopAt) << "nothing sounds after stop";
        ASSERT_TRUE(onsets.count(ch)) << "channel " << int(ch);
        EXPECT_TRUE(onsets[ch].count(at % (4 * kEngineBar))) << "channel " << int(ch) << " at " << at;
        const uint32_t bar = uint32_t(at / kEngineBar);
        const Chord& c = chords[bar % 4];
        const uint8_t source = sourceOf[ch];
        if (source == 1) {
            // The root on the downbeat; the chord's tones elsewhere.
            if (at % kEngineBar == 0) {
                EXPECT_EQ(note % 12, c.root) << "bass in bar " << bar;
                bassBars.insert(bar);
            }
            EXPECT_TRUE(c.tones.count(note % 12)) << "bass note " << int(note) << " in bar " << bar;
        } else if (source == 2) {
            EXPECT_TRUE(c.tones.count(note % 12)) << "chord note " << int(note) << " in bar " << bar;
            ++chordNotes;
        }
    }
    EXPECT_EQ(bassBars.size(), 8u) << "the bass plays the root on every downbeat";
    EXPECT_GE(chordNotes, 8 * 3) << "the chord part plays its three tones in every bar";
}

} // namespace
} // namespace tess
