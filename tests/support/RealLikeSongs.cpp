#include "support/RealLikeSongs.h"

#include "support/SongComposer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace tess::test {

namespace {

constexpr uint8_t kMelody = 0, kBass = 1, kChords = 2, kArpeggio = 3, kDrums = 9;
constexpr uint8_t kBankMsb = 0, kModulation = 1, kVolume = 7, kPan = 10, kExpression = 11, kBankLsb = 32,
                  kSustain = 64, kReverb = 91, kChorus = 93;
constexpr uint16_t kBendCentre = 0x2000;

// A channel that plays a band part again, as arrangers layer strings or pads.
struct Layer {
    uint8_t channel;
    uint8_t source;
    int transpose;
    int velocityPercent;
    uint32_t delay; // ticks, an echo
};

// The layers in the order songs add them (up to every free channel).
constexpr Layer kLayers[] = {
    {4, kChords, -12, 80, 0},    {5, kMelody, -12, 75, 0}, {6, kChords, 12, 60, 0},
    {7, kArpeggio, -12, 70, 0},  {8, kBass, 12, 70, 0},    {10, kMelody, 12, 65, 0},
    {11, kArpeggio, 0, 55, 60},  {12, kBass, 24, 50, 0},   {13, kMelody, -24, 60, 0},
    {14, kChords, 24, 45, 0},    {15, kMelody, 0, 50, 30},
};

// Bank, program and mixer of the setup measure, per channel.
struct Voice {
    uint8_t bankMsb, bankLsb, program, volume, pan, reverb, chorus;
};

constexpr Voice kVoices[16] = {
    {0, 0, 80, 100, 64, 40, 0},  {0, 0, 33, 105, 60, 20, 0},   {0, 112, 0, 84, 70, 50, 10},
    {0, 0, 25, 80, 40, 45, 20},  {0, 0, 48, 78, 84, 70, 30},   {0, 1, 61, 75, 50, 40, 0},
    {0, 0, 89, 60, 64, 90, 60},  {0, 0, 27, 72, 20, 40, 25},   {0, 0, 38, 80, 64, 10, 0},
    {127, 0, 0, 110, 64, 30, 0}, {0, 0, 73, 70, 90, 60, 10},   {0, 3, 11, 60, 100, 80, 40},
    {0, 0, 39, 55, 64, 20, 0},   {0, 0, 71, 62, 36, 50, 0},    {0, 0, 50, 50, 110, 100, 50},
    {0, 0, 53, 58, 76, 70, 20},
};

struct Recipe {
    int cycles = 1;          // Main A, Fill In AA, Main B, Fill In BB rounds
    int mainRepeats = 1;     // chart repeats in each Main section
    size_t layers = 0;       // how many of kLayers play
    bool arpeggio = true;
    int expressionSteps = 4; // expression messages per bar on the held parts
    bool swellAll = false;   // expression on every melodic channel, not only the held parts
    uint32_t vibratoEvery = 4; // bars between the melody's bent notes
    int releaseGap = 0;      // negative: held notes run into the next bar
    bool bankOnlyTrack = false;
    uint16_t division = 480;
    uint32_t restrike = 0;   // ticks: the chords and the bass struck again at this step
    bool setupAtZero = false; // every channel's setup at tick 0, as many sequencers save it
    bool startAtZero = false; // no setup measure and no intro: the setup, the key (F major) and Main A at tick 0
    bool defaultsFirst = false; // a default-looking 120 BPM, C major, bank 0 and program 0 first at tick 0
};

class Arranger {
public:
    explicit Arranger(const Recipe& recipe) : m_recipe(recipe), m_c(recipe.division)
    {
        SongComposer::Band band;
        if (!recipe.arpeggio) band.arpeggio = 255;
        m_c.band(band);
        if (recipe.releaseGap != 0) m_c.releaseGap(recipe.releaseGap);
    }

    SongComposer& compose()
    {
        if (m_recipe.defaultsFirst) m_c.tempo(120).keySignature(0, false);
        m_c.tempo(realLike::kStartBpm).timeSignature(4, 4).keySignature(m_recipe.startAtZero ? -1 : 0, false);
        if (!m_recipe.startAtZero) m_c.rest(1); // the setup measure
        if (!m_recipe.startAtZero) m_c.section("Intro A", {"C", "G", "Am", "F"}, Groove::Sparse);
        for (int i = 0; i < m_recipe.cycles; ++i) {
            m_c.repeat("Main A", {"C", "Am", "F", "G7"}, m_recipe.mainRepeats);
            m_c.section("Fill In AA", {"G7"}, Groove::Fill);
            m_c.tempoChange(realLike::kChorusBpm);
            const uint32_t chorus = m_c.endTick();
            m_c.repeat("Main B", {"F", "G", "Em", "Am"}, m_recipe.mainRepeats, Groove::Busy);
            m_mainB.push_back({chorus, m_c.endTick()});
            m_c.section("Fill In BB", {"G7"}, Groove::Fill);
            m_c.tempoChange(realLike::kStartBpm);
        }
        m_c.tempoChange(realLike::kEndingBpm);
        m_c.section("Ending A", {"C", "G", "C", "C"}, Groove::Sparse);

        m_c.restrike(kChords, m_recipe.restrike).restrike(kBass, m_recipe.restrike);
        addLayers();
        setup();
        perform();
        return m_c;
    }

private:
    struct Span {
        uint32_t from, to;
    };

    void addLayers()
    {
        const std::vector<ComposedNote> band = m_c.notes();
        for (size_t i = 0; i < m_recipe.layers && i < std::size(kLayers); ++i) {
            const Layer& l = kLayers[i];
            for (const ComposedNote& n : band) {
                if (n.channel != l.source) continue;
                ComposedNote copy = n;
                copy.channel = l.channel;
                copy.tick += l.delay;
                copy.note = uint8_t(std::clamp(int(n.note) + l.transpose, 0, 127));
                copy.velocity = uint8_t(std::clamp(int(n.velocity) * l.velocityPercent / 100, 1, 127));
                m_c.note(copy);
            }
        }
    }

    std::vector<uint8_t> playing() const
    {
        bool used[16] = {};
        for (const ComposedNote& n : m_c.notes()) used[n.channel] = true;
        std::vector<uint8_t> out;
        for (uint8_t ch = 0; ch < 16; ++ch)
            if (used[ch]) out.push_back(ch);
        return out;
    }

    void cc(uint32_t tick, uint8_t ch, uint8_t controller, int value)
    {
        m_c.event(tick, uint8_t(0xB0 | ch), controller, uint8_t(std::clamp(value, 0, 127)));
    }

    // Each channel's setup in the measure before the first note, spread as
    // sequencers write it; the pitch bend is centred before anything plays.
    void setup()
    {
        std::vector<uint8_t> channels = playing();
        if (m_recipe.bankOnlyTrack) channels.push_back(5);
        for (uint8_t ch : channels) {
            const Voice& v = kVoices[ch];
            const uint32_t t = m_recipe.setupAtZero || m_recipe.startAtZero ? 0 : 60 + ch * 96u;
            const uint32_t step = m_recipe.startAtZero ? 0 : 4; // before the first note
            if (m_recipe.defaultsFirst) {
                cc(t, ch, kBankMsb, 0);
                cc(t, ch, kBankLsb, 0);
                m_c.event(t, uint8_t(0xC0 | ch), 0);
            }
            cc(t, ch, kBankMsb, v.bankMsb);
            cc(t + step, ch, kBankLsb, v.bankLsb);
            m_c.event(t + 2 * step, uint8_t(0xC0 | ch), v.program);
            if (m_recipe.bankOnlyTrack && ch == 5) continue; // a track that only chooses a voice
            cc(t + 3 * step, ch, kVolume, v.volume);
            cc(t + 4 * step, ch, kPan, v.pan);
            cc(t + 5 * step, ch, kReverb, v.reverb);
            cc(t + 6 * step, ch, kChorus, v.chorus);
            cc(t + 7 * step, ch, kExpression, 127);
            m_c.pitchBend(t + 8 * step, ch, kBendCentre);
        }
    }

    bool inChorus(uint32_t tick) const
    {
        for (const Span& s : m_mainB)
            if (tick >= s.from && tick < s.to) return true;
        return false;
    }

    void perform()
    {
        const uint32_t bar = m_c.barTicks();
        const uint32_t first = bar, end = m_c.endTick();
        const std::vector<uint8_t> channels = playing();
        auto plays = [&](uint8_t ch) {
            return std::find(channels.begin(), channels.end(), ch) != channels.end();
        };

        // The melody: a scoop up to pitch in whole steps of the bend's MSB,
        // then a vibrato whose values need the LSB, on the first note of a
        // bar now and then; centred again when the note ends.
        std::vector<ComposedNote> melody;
        for (const ComposedNote& n : m_c.notes())
            if (n.channel == kMelody) melody.push_back(n);
        uint32_t lastBar = UINT32_MAX;
        for (const ComposedNote& n : melody) {
            const uint32_t b = n.tick / bar;
            if (b == lastBar || b % m_recipe.vibratoEvery != m_recipe.vibratoEvery - 1 || n.length < 120) continue;
            lastBar = b;
            const uint32_t scoop = n.length / 8;
            for (uint32_t i = 0; i < 4; ++i)
                m_c.pitchBend(n.tick + i * scoop / 4, kMelody, uint16_t(0x1C00 + i * 0x100)); // LSB 0
            const uint32_t steps = 12;
            for (uint32_t i = 0; i < steps; ++i) {
                const double phase = 2.0 * 3.14159265358979 * i / 6.0;
                const auto value = uint16_t(kBendCentre + std::lround(0x155 * std::sin(phase)) + 3);
                m_c.pitchBend(n.tick + scoop + i * (n.length - scoop) / steps, kMelody, value);
            }
            m_c.pitchBend(n.tick + n.length, kMelody, kBendCentre);
        }

        for (uint32_t t = first; t < end; t += bar) {
            const bool chorus = inChorus(t);
            // Sustain pedal on the held chords, lifted just before the next bar.
            cc(t + 5, kChords, kSustain, 127);
            cc(t + bar - 10, kChords, kSustain, 0);
            // Expression swells on the held parts.
            for (uint8_t ch : channels) {
                const bool held = ch == kChords || ch == 4 || ch == 6 || ch == 14;
                if (ch == kDrums || !(held || m_recipe.swellAll)) continue;
                const int steps = m_recipe.expressionSteps;
                for (int i = 0; i < steps; ++i) {
                    const int rise = i < steps / 2 ? i : steps - i;
                    cc(t + uint32_t(i) * bar / uint32_t(steps), ch, kExpression, 90 + rise * 30 / std::max(1, steps / 2));
                }
            }
            // The chorus: more modulation on the melody.
            if (chorus) {
                cc(t + bar / 2, kMelody, kModulation, 40);
                cc(t + bar - 20, kMelody, kModulation, 0);
            }
        }
        // The melody changes voice for each chorus and back after it.
        for (const Span& s : m_mainB) {
            m_c.event(s.from, uint8_t(0xC0 | kMelody), 81);
            m_c.event(s.to, uint8_t(0xC0 | kMelody), kVoices[kMelody].program);
            if (plays(kArpeggio)) cc(s.from, kArpeggio, kPan, 90);
            if (plays(kArpeggio)) cc(s.to, kArpeggio, kPan, kVoices[kArpeggio].pan);
        }
    }

    Recipe m_recipe;
    SongComposer m_c;
    std::vector<Span> m_mainB;
};

// A pianist's repeated note: the same pitch struck again before it is let go.
void restrike(SongComposer& c)
{
    for (const ComposedSection& s : c.sections()) {
        if (s.name != "Main A") continue;
        const uint32_t beat = c.division();
        const uint32_t t = s.startTick + 2 * beat;
        c.note({t, 2 * beat, kMelody, 79, 96});
        c.note({t + beat, 2 * beat, kMelody, 79, 88});
        c.note({t + beat / 2, beat * 3, kMelody, 79, 70});
    }
}

std::vector<RealLikeSong> build()
{
    std::vector<RealLikeSong> songs;
    {
        Recipe r;
        r.cycles = 3;
        r.mainRepeats = 2;
        r.layers = 3;
        r.expressionSteps = 8;
        Arranger a(r);
        songs.push_back({std::string(realLike::kTypicalSmall), a.compose().smf(), "format 1, 8 channels"});
    }
    {
        Recipe r;
        r.cycles = 4;
        r.mainRepeats = 4;
        r.layers = 7;
        r.expressionSteps = 18;
        r.swellAll = true;
        r.vibratoEvery = 1;
        Arranger a(r);
        songs.push_back({std::string(realLike::kTypicalLarge), a.compose().smf(), "format 1, 12 channels"});
    }
    {
        Recipe r;
        r.cycles = 1;
        r.mainRepeats = 2;
        r.layers = std::size(kLayers);
        Arranger a(r);
        songs.push_back({std::string(realLike::kSixteenChannels), a.compose().smf(),
                         "format 1, every channel plays, drums on channel 10"});
    }
    {
        Recipe r;
        r.cycles = 1;
        r.mainRepeats = 2;
        r.arpeggio = false;
        r.bankOnlyTrack = true;
        Arranger a(r);
        songs.push_back({std::string(realLike::kEmptyChannels), a.compose().smf(),
                         "format 1, channel 6 only chooses a voice, channels 4, 5, 7-9, 11-16 silent"});
    }
    {
        Recipe r;
        r.cycles = 1;
        r.mainRepeats = 2;
        r.layers = 1;
        r.releaseGap = -40;
        Arranger a(r);
        SongComposer& c = a.compose();
        restrike(c);
        songs.push_back({std::string(realLike::kOverlappingNotes), c.smf(),
                         "format 1, held chords run into the next bar, melody notes struck again while held"});
    }
    {
        Recipe r;
        r.cycles = 3;
        r.mainRepeats = 2;
        r.layers = 3;
        r.expressionSteps = 8;
        Arranger a(r);
        songs.push_back({std::string(realLike::kFormat0), a.compose().smf0(), "format 0, 8 channels"});
    }
    {
        Recipe r;
        r.cycles = 7;
        r.mainRepeats = 4;
        r.layers = std::size(kLayers);
        r.expressionSteps = 34;
        r.swellAll = true;
        r.vibratoEvery = 1;
        Arranger a(r);
        songs.push_back({std::string(realLike::kNear600k), a.compose().smf(), "format 1, 16 channels, long and busy"});
    }
    {
        Recipe r;
        r.division = 256;
        r.cycles = 1;
        r.mainRepeats = 4;
        r.arpeggio = false;
        r.restrike = 64;
        r.expressionSteps = 20;
        Arranger a(r);
        songs.push_back({std::string(realLike::kDenseSmall), a.compose().smf(),
                         "format 1, 5 tracks, division 256, chords and bass in sixteenths"});
    }
    {
        Recipe r;
        r.division = 256;
        r.cycles = 2;
        r.mainRepeats = 4;
        r.layers = std::size(kLayers);
        r.restrike = 64;
        r.setupAtZero = true;
        r.expressionSteps = 8;
        r.swellAll = true;
        r.vibratoEvery = 1;
        Arranger a(r);
        songs.push_back({std::string(realLike::kDenseLarge), a.compose().smf(),
                         "format 1, 16 channels, division 256, setup at tick 0, dense sixteenths"});
    }
    for (const bool twice : {false, true}) {
        Recipe r;
        r.cycles = 1;
        r.layers = 1;
        r.mainRepeats = 2;
        r.startAtZero = true;
        r.defaultsFirst = twice;
        Arranger a(r);
        songs.push_back({std::string(twice ? realLike::kStartAtZeroTwice : realLike::kStartAtZero), a.compose().smf(),
                         twice ? "format 1, Main A at tick 0 after a default-looking tempo, key and voices there"
                               : "format 1, Main A, the setup, tempo and key at tick 0"});
    }
    return songs;
}

} // namespace

const std::vector<RealLikeSong>& realLikeSongs()
{
    static const std::vector<RealLikeSong> songs = build();
    return songs;
}

const Bytes& realLikeSong(std::string_view name)
{
    for (const RealLikeSong& s : realLikeSongs())
        if (s.name == name) return s.smf;
    throw std::out_of_range("no real-like song named " + std::string(name));
}

} // namespace tess::test
