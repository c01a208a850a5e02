/*
 * Composes songs in two stages: the composing calls fill lists of notes, events and metas at
 * absolute ticks, and smf() or smf0() turns those lists into sorted tracks with delta times.
 * Sections parse their chords and pass them to playBar one bar at a time, with m_bar as the write
 * position and tickOfBar giving its tick. Meter, swing, release gap and melody shift act on bars
 * composed after they are set, whereas restMelody and restrike edit notes already written, so the
 * order of calls matters.
 */
#include "support/SongComposer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tess::test {

namespace {

// General MIDI drum notes the band uses.
constexpr uint8_t kKick = 36, kSnare = 38, kClosedHat = 42, kRide = 51, kTomLow = 45, kTomMid = 47,
                  kTomHigh = 50, kCrash = 49;

struct Timed {
    uint32_t tick;
    int order; // offs before ons before metas at one tick, so notes never overlap themselves
    Bytes message;
};

uint8_t clampNote(int n)
{
    return uint8_t(std::clamp(n, 0, 127));
}

} // namespace

ComposedChord parseChord(std::string_view name)
{
    // A letter's position in this string is its pitch class, with spaces standing for the black
    // keys: C is 0, E is 4, F is 5 and B is 11. A space therefore has to be refused as a chord
    // name's first character below.
    static constexpr std::string_view kLetters = "C D EF G A B";
    if (name.empty() || kLetters.find(name[0]) == std::string_view::npos || name[0] == ' ')
        throw std::invalid_argument("chord name must start with a note letter");
    ComposedChord c;
    c.name = std::string(name);
    int root = int(kLetters.find(name[0]));
    size_t i = 1;
    if (i < name.size() && name[i] == '#') { ++root; ++i; }
    else if (i < name.size() && name[i] == 'b') { --root; ++i; }
    // Adding 12 first keeps the remainder from going negative: Cb is -1 and becomes 11, while B#
    // is 12 and becomes 0.
    c.root = uint8_t((root + 12) % 12);
    const std::string_view kind = name.substr(i);
    if (kind.empty()) c.intervals = {0, 4, 7};
    else if (kind == "m") c.intervals = {0, 3, 7};
    else if (kind == "7") c.intervals = {0, 4, 7, 10};
    else if (kind == "maj7" || kind == "M7") c.intervals = {0, 4, 7, 11};
    else if (kind == "m7") c.intervals = {0, 3, 7, 10};
    else if (kind == "dim") c.intervals = {0, 3, 6};
    else if (kind == "aug") c.intervals = {0, 4, 8};
    else if (kind == "sus4") c.intervals = {0, 5, 7};
    else if (kind == "6") c.intervals = {0, 4, 7, 9};
    else throw std::invalid_argument("unknown chord kind");
    return c;
}

SongComposer::SongComposer(uint16_t division) : m_division(division) {}

// Bars already composed keep their old channels, but channelTrack chooses programs, and restMelody
// its channel, from the band set when they run.
SongComposer& SongComposer::band(const Band& band)
{
    m_band = band;
    return *this;
}

SongComposer& SongComposer::tempo(double bpm)
{
    const auto micros = uint32_t(std::lround(60'000'000.0 / bpm));
    m_meta.push_back({tickOfBar(m_bar), 0x51,
                      {uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)}});
    return *this;
}

SongComposer& SongComposer::tempoChange(double bpm)
{
    return tempo(bpm);
}

SongComposer& SongComposer::timeSignature(uint8_t numerator, uint8_t denominator)
{
    // Bars before this one keep the length of the meter they were played in.
    const uint32_t tick = tickOfBar(m_bar);
    // This has to come before the new numerator and denominator are stored, because barTicks()
    // must still give the old meter's bar length here.
    m_meterStarts.push_back({m_bar, tick, barTicks()});
    m_numerator = numerator;
    m_denominator = denominator;
    uint8_t power = 0;
    // The meta event holds the denominator as a power of two, so 8 is written as 3. A value that
    // is not a power of two is rounded up to the next one.
    while ((1u << power) < denominator)
        ++power;
    m_meta.push_back({tick, 0x58, {numerator, power, 24, 8}});
    return *this;
}

SongComposer& SongComposer::keySignature(int8_t sharpsOrFlats, bool minor)
{
    // A negative count of flats is stored as a two's complement byte, so one flat (-1) becomes FF.
    m_meta.push_back({tickOfBar(m_bar), 0x59, {uint8_t(sharpsOrFlats), uint8_t(minor ? 1 : 0)}});
    return *this;
}

SongComposer& SongComposer::markers(bool on)
{
    m_markers = on;
    return *this;
}

// Read only when the tracks are written, so the last value set applies to the whole file,
// including notes composed earlier.
SongComposer& SongComposer::zeroVelocityNoteOffs(bool on)
{
    m_zeroVelocityOffs = on;
    return *this;
}

SongComposer& SongComposer::melodyTranspose(int semitones)
{
    m_melodyShift = semitones;
    return *this;
}

uint32_t SongComposer::barTicks() const
{
    // At division 480 a 4/4 bar is 1920 ticks and a 6/8 bar is 6 * 480 * 4 / 8 = 1440. The lower
    // limit of 1 avoids a division by zero.
    return uint32_t(m_numerator) * m_division * 4u / std::max<uint8_t>(m_denominator, 1);
}

// Walks the meter changes in bar order and counts on from the last one at or before `bar`. With
// four 4/4 bars and then 3/4 at division 480, the change is stored as bar 4, tick 7680, previous
// length 1920. Bar 2 stops at that entry and gives 2 * 1920 = 3840; bar 5 passes it and gives 7680
// + 1440 = 9120.
uint32_t SongComposer::tickOfBar(uint32_t bar) const
{
    uint32_t fromBar = 0, fromTick = 0, length = barTicks();
    for (const MeterStart& m : m_meterStarts) {
        if (bar < m.bar) {
            length = m.previousBarTicks;
            break;
        }
        fromBar = m.bar;
        fromTick = m.tick;
    }
    return fromTick + (bar - fromBar) * length;
}

SongComposer& SongComposer::section(std::string_view name, const std::vector<std::string>& chart,
                                    Groove groove)
{
    return repeat(name, chart, 1, groove);
}

SongComposer& SongComposer::repeat(std::string_view name, const std::vector<std::string>& chart,
                                   int times, Groove groove)
{
    ComposedSection s;
    s.name = std::string(name);
    s.firstBar = m_bar;
    s.startTick = tickOfBar(m_bar);
    if (m_markers && !name.empty())
        m_meta.push_back({s.startTick, 0x06, Bytes(name.begin(), name.end())});
    // Runs on through the repeats instead of restarting with the chart, because playBar uses its
    // parity to decide where the melody may play eighths.
    uint32_t inSection = 0;
    for (int t = 0; t < times; ++t) {
        for (const std::string& c : chart) {
            s.chords.push_back(parseChord(c));
            playBar(tickOfBar(m_bar), s.chords.back(), groove, inSection++);
            ++m_bar;
        }
    }
    s.bars = m_bar - s.firstBar;
    s.endTick = tickOfBar(m_bar);
    m_sections.push_back(std::move(s));
    return *this;
}

// The note is stored as given, without the clamping, swing or channel check that add() applies.
// Its channel must be 0 to 15, since channelTrack uses it as an index into tables of 16.
SongComposer& SongComposer::note(const ComposedNote& n)
{
    m_notes.push_back(n);
    return *this;
}

void SongComposer::add(uint8_t channel, uint32_t tick, uint32_t length, int note, uint8_t velocity)
{
    if (channel > 15)
        return; // instrument left out of the band
    const uint32_t beat = m_division * 4u / std::max<uint8_t>(m_denominator, 1);
    // Swing moves a note from the middle of the beat to its last triplet. At a beat of 480, offset
    // 240 becomes 320 and the length is cut to at most 160 - 30 = 130, so the note ends at 450,
    // before the next beat.
    if (m_swing && beat >= 6 && tick % beat == beat / 2) {
        tick += beat * 2 / 3 - beat / 2;
        length = std::min(length, beat / 3 - beat / 16);
    }
    m_notes.push_back({tick, std::max<uint32_t>(length, 1), channel, clampNote(note), velocity});
}

// Adds one bar for the whole band, instrument by instrument. Parts whose channel is above 15 are
// worked out as usual and then dropped by add(), so leaving an instrument out does not shift the
// random sequence behind the melody.
void SongComposer::playBar(uint32_t start, const ComposedChord& chord, Groove groove,
                           uint32_t barInSection)
{
    const uint32_t bar = barTicks();
    const uint32_t beat = m_division * 4u / std::max<uint8_t>(m_denominator, 1);
    const uint32_t beats = m_numerator;
    const int root = chord.root;
    // Length of a held note that spans `span` ticks.
    auto held = [&](uint32_t span) {
        if (!m_hasReleaseGap)
            return span - beat / 8;
        // Signed 64-bit arithmetic lets a negative gap lengthen the note, and a gap longer than
        // the span still leaves one tick.
        return uint32_t(std::max<int64_t>(1, int64_t(span) - m_releaseGap));
    };

    // Drums.
    const uint8_t dr = m_band.drums;
    for (uint32_t b = 0; b < beats; ++b) {
        const uint32_t t = start + b * beat;
        switch (groove) {
        case Groove::Normal:
        case Groove::Busy: {
            // The second kick falls on the middle beat and needs at least four beats: 4/4 has
            // kicks on beats 1 and 3, 3/4 only on beat 1.
            if (b == 0 || (beats >= 4 && b == beats / 2)) add(dr, t, beat / 4, kKick, 110);
            if (b % 2 == 1) add(dr, t, beat / 4, kSnare, 100);
            const uint32_t hats = groove == Groove::Busy ? 4 : m_swing ? 3 : 2;
            for (uint32_t h = 0; h < hats; ++h)
                add(dr, t + h * beat / hats, beat / 8, kClosedHat, uint8_t(h == 0 ? 90 : 64));
            break;
        }
        case Groove::Sparse:
            if (b == 0) add(dr, t, beat / 4, kKick, 90);
            add(dr, t, beat / 4, kRide, 70);
            break;
        case Groove::Fill: {
            static constexpr uint8_t kToms[] = {kSnare, kTomHigh, kTomMid, kTomLow};
            // Spreads the four drums evenly over the bar, whatever its number of beats. In 4/4 the
            // 16 strokes give each drum four in a row; in 3/4 the 12 strokes give each three.
            for (uint32_t s = 0; s < 4; ++s)
                add(dr, t + s * beat / 4, beat / 8, kToms[(b * 4 + s) * 4 / (beats * 4) % 4],
                    uint8_t(80 + 10 * (s == 0)));
            if (b == 0) add(dr, t, beat / 2, kCrash, 100);
            break;
        }
        }
    }

    // Bass, in the second octave.
    const uint8_t bs = m_band.bass;
    const int low = 36 + root;
    // Takes the third chord tone, so dim and aug chords get their altered fifth (6 or 8 semitones)
    // in the bass.
    const int fifth = low + chord.intervals[std::min<size_t>(2, chord.intervals.size() - 1)];
    switch (groove) {
    case Groove::Normal:
        for (uint32_t b = 0; b < beats; b += 2)
            add(bs, start + b * beat, held(beat * 2), b % 4 == 0 ? low : fifth, 96);
        break;
    case Groove::Busy:
        for (uint32_t e = 0; e < beats * 2; ++e)
            add(bs, start + e * beat / 2, beat / 2 - beat / 16, e % 2 ? low + 12 : low, 96);
        break;
    case Groove::Sparse:
    case Groove::Fill:
        add(bs, start, held(bar), low, 90);
        break;
    }

    // Held chord in close position around middle C.
    std::vector<int> tones;
    for (uint8_t iv : chord.intervals) {
        // Tones above 72 drop an octave, which keeps the chord within 60 to 72. G major starts as
        // 67, 71, 74 and ends, once sorted, as 62, 67, 71.
        int n = 60 + root + iv;
        while (n > 72) n -= 12;
        tones.push_back(n);
    }
    std::sort(tones.begin(), tones.end());
    for (int n : tones)
        add(m_band.chords, start, held(bar), n, 72);

    // Arpeggio over the chord tones an octave up.
    if (groove == Groove::Normal || groove == Groove::Busy) {
        const uint32_t per = groove == Groove::Busy ? 4 : m_swing ? 3 : 2;
        for (uint32_t i = 0; i < beats * per; ++i) {
            // The index runs on across beats, so a three-note chord played in eighths starts each
            // beat on a different tone from the beat before.
            const int n = tones[i % tones.size()] + 12;
            add(m_band.arpeggio, start + i * beat / per, beat / per - beat / 16, n, 76);
        }
    }

    // Melody: chord tones near the last note, a quarter or two eighths per beat.
    int last = 72 + root;
    // Continues from the latest melody note in the list that starts before this bar. The shift is
    // taken off because the range and distance tests below work on untransposed notes; it is added
    // again when the note is written.
    for (const ComposedNote& n : m_notes)
        if (n.channel == m_band.melody && n.tick < start) last = n.note - m_melodyShift;
    // A fill has a single melody step that lasts the whole bar, or two halves of it when the step
    // is split.
    const uint32_t melodyBeats = groove == Groove::Fill ? 1 : beats;
    for (uint32_t b = 0; b < melodyBeats; ++b) {
        // A linear congruential step that wraps at 32 bits. The choices use the bits from 16 up,
        // because the low bits of such a generator repeat after short cycles. The seed is never
        // reset, so adding or removing an earlier bar changes the melody that follows.
        m_seed = m_seed * 1103515245u + 12345u;
        const bool eighths = (m_seed >> 16) % 3 == 0 && barInSection % 2 == 1;
        const uint32_t count = eighths ? 2 : 1;
        for (uint32_t k = 0; k < count; ++k) {
            m_seed = m_seed * 1103515245u + 12345u;
            std::vector<int> near;
            for (int octave = 60; octave <= 84; octave += 12)
                for (uint8_t iv : chord.intervals) {
                    const int n = octave + root + iv;
                    // Candidates lie from 64 to 84, at most seven semitones from the last note,
                    // and never repeat it. For a C chord after 72 they are 67, 76 and 79; 64 is
                    // eight away and drops out. If none remain, the last note is played again.
                    if (n >= 64 && n <= 84 && n != last && std::abs(n - last) <= 7)
                        near.push_back(n);
                }
            if (!near.empty()) last = near[(m_seed >> 16) % near.size()];
            const uint32_t len = (groove == Groove::Fill ? bar : beat) / count;
            add(m_band.melody, start + b * beat + k * len, len - len / 8, last + m_melodyShift,
                uint8_t(b == 0 && k == 0 ? 104 : 92));
        }
    }
}

// A negative channel selects all notes. The pointers lead into m_notes, so they hold only until
// that list is changed.
std::vector<const ComposedNote*> SongComposer::notesOf(int channel) const
{
    std::vector<const ComposedNote*> out;
    for (const ComposedNote& n : m_notes)
        if (channel < 0 || n.channel == channel) out.push_back(&n);
    return out;
}

// Gathers messages at absolute ticks, sorts them, then writes them with delta times. Only the
// track written with `withMeta` carries tempo, meter, key and markers.
TrackBuilder SongComposer::channelTrack(const std::vector<const ComposedNote*>& notes,
                                        const std::vector<const ComposedEvent*>& extra, bool withMeta) const
{
    std::vector<Timed> events;
    if (withMeta)
        for (const Meta& m : m_meta) {
            Bytes msg{0xFF, m.type};
            const Bytes len = vlq(uint32_t(m.data.size()));
            msg.insert(msg.end(), len.begin(), len.end());
            msg.insert(msg.end(), m.data.begin(), m.data.end());
            // Tempo, meter and key get -1, so they take effect before the notes at their tick;
            // markers get 2 and follow them.
            events.push_back({m.tick, m.type == 0x51 || m.type == 0x58 || m.type == 0x59 ? -1 : 2, msg});
        }
    static constexpr uint8_t kPrograms[16] = {80, 33, 48, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool programmed[16] = {};
    // Added messages go before the notes at their tick, so a setup at tick 0
    // comes before the first note.
    for (const ComposedEvent* e : extra) {
        if ((e->message[0] & 0xF0) == 0xC0)
            programmed[e->message[0] & 0x0F] = true;
        events.push_back({e->tick, 0, e->message});
    }
    for (const ComposedNote* n : notes) {
        // Channel 9 is the General MIDI drum channel and gets no automatic program. Other channels
        // get one at tick 0 on their first note, unless an added event has already set a program.
        if (!programmed[n->channel] && n->channel != 9) {
            programmed[n->channel] = true;
            const uint8_t program = n->channel == m_band.melody     ? 80
                                    : n->channel == m_band.bass     ? 33
                                    : n->channel == m_band.chords   ? 48
                                    : n->channel == m_band.arpeggio ? 25
                                                                    : kPrograms[n->channel];
            events.push_back({0, 0, {uint8_t(0xC0 | n->channel), program}});
        }
        events.push_back({n->tick, 1, {uint8_t(0x90 | n->channel), n->note, n->velocity}});
        if (m_zeroVelocityOffs)
            events.push_back({n->tick + n->length, 0, {uint8_t(0x90 | n->channel), n->note, 0}});
        else
            events.push_back({n->tick + n->length, 0, {uint8_t(0x80 | n->channel), n->note, 64}});
    }
    // The sort must be stable: added messages were pushed first, so a bank select at tick 0 stays
    // ahead of the automatic program change that shares its tick and order.
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    TrackBuilder track;
    uint32_t now = 0;
    uint8_t runningStatus = 0;
    for (const Timed& e : events) {
        const uint32_t delta = e.tick - now;
        now = e.tick;
        const uint8_t status = e.message[0];
        if (status == 0xFF) {
            track.raw(vlq(delta));
            track.raw(e.message);
            runningStatus = 0; // meta events end running status in our own files
        } else if (m_zeroVelocityOffs && status == runningStatus) {
            if (e.message.size() == 3)
                track.running(delta, {e.message[1], e.message[2]});
            else
                track.running(delta, {e.message[1]});
        } else {
            track.channel(delta, status, e.message[1], e.message.size() > 2 ? e.message[2] : 0);
            runningStatus = status;
        }
    }
    // The track lasts until the end of the last bar, even if that bar is silent. If a note or
    // event runs past that point, the track ends right after it, since the unsigned difference
    // would wrap.
    track.endOfTrack(endTick() > now ? endTick() - now : 0);
    return track;
}

Bytes SongComposer::smf() const
{
    std::vector<int> channels;
    for (const ComposedNote& n : m_notes)
        if (std::find(channels.begin(), channels.end(), n.channel) == channels.end())
            channels.push_back(n.channel);
    // Channels that have only events need a track too. The list must be complete before the header
    // is written, because the header's track count is its size plus one for the conductor track.
    for (const ComposedEvent& e : m_events)
        if (std::find(channels.begin(), channels.end(), e.message[0] & 0x0F) == channels.end())
            channels.push_back(e.message[0] & 0x0F);
    std::sort(channels.begin(), channels.end());
    SmfBuilder b;
    b.header(1, uint16_t(channels.size() + 1), m_division);
    b.track(channelTrack({}, {}, true));
    for (int ch : channels)
        b.track(channelTrack(notesOf(ch), eventsOf(ch), false));
    return b.bytes();
}

Bytes SongComposer::smf0() const
{
    SmfBuilder b;
    b.header(0, 1, m_division);
    b.track(channelTrack(notesOf(-1), eventsOf(-1), true));
    return b.bytes();
}

SongComposer& SongComposer::swing(bool on)
{
    m_swing = on;
    return *this;
}

// Notes are chosen by their start, so one that begins before `firstBar` and sounds into the range
// stays. Notes added by note() on the melody channel are removed as well.
SongComposer& SongComposer::restMelody(uint32_t firstBar, uint32_t endBar)
{
    const uint32_t from = tickOfBar(firstBar), to = tickOfBar(endBar);
    m_notes.erase(std::remove_if(m_notes.begin(), m_notes.end(),
                                 [&](const ComposedNote& n) {
                                     return n.channel == m_band.melody && n.tick >= from && n.tick < to;
                                 }),
                  m_notes.end());
    return *this;
}

SongComposer& SongComposer::restrike(uint8_t channel, uint32_t step)
{
    // A step of 0 would keep the loop below from ever advancing.
    if (step == 0)
        return *this;
    std::vector<ComposedNote> out;
    for (const ComposedNote& n : m_notes) {
        if (n.channel != channel || n.length <= step) {
            out.push_back(n);
            continue;
        }
        // A chord note of length 1860 with step 120 becomes 16 strikes. Each lasts 105 ticks,
        // except the last, which starts at 1800 and is cut to the 60 that remain.
        for (uint32_t t = 0; t < n.length; t += step) {
            ComposedNote again = n;
            again.tick = n.tick + t;
            again.length = std::max<uint32_t>(1, std::min(step - step / 8, n.length - t));
            // Every second strike is 12 softer, so 72 alternates with 60. The velocity stays at 1
            // or more because a note-on with 0 would end the note.
            again.velocity = uint8_t(std::max(1, int(n.velocity) - int(t / step % 2) * 12));
            out.push_back(again);
        }
    }
    m_notes = std::move(out);
    return *this;
}

SongComposer& SongComposer::event(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2)
{
    // Data bytes and system messages are refused because channelTrack, eventsOf and smf read the
    // channel from the low four bits of the status.
    if (status < 0x80 || status >= 0xF0)
        throw std::invalid_argument("not a channel message");
    const uint8_t type = status & 0xF0;
    if (type == 0xC0 || type == 0xD0)
        m_events.push_back({tick, {status, uint8_t(data1 & 0x7F)}});
    else
        m_events.push_back({tick, {status, uint8_t(data1 & 0x7F), uint8_t(data2 & 0x7F)}});
    return *this;
}

SongComposer& SongComposer::pitchBend(uint32_t tick, uint8_t channel, uint16_t value)
{
    // The centre 0x2000 splits into 00 and 40 in hex; bits above the 14th are dropped.
    return event(tick, uint8_t(0xE0 | (channel & 0x0F)), uint8_t(value & 0x7F), uint8_t((value >> 7) & 0x7F));
}

// Only the write position moves: no section is recorded, but endTick() grows and the next section
// starts later.
SongComposer& SongComposer::rest(uint32_t bars)
{
    m_bar += bars;
    return *this;
}

std::vector<const ComposedEvent*> SongComposer::eventsOf(int channel) const
{
    std::vector<const ComposedEvent*> out;
    for (const ComposedEvent& e : m_events)
        if (channel < 0 || (e.message[0] & 0x0F) == channel) out.push_back(&e);
    return out;
}

SongComposer& SongComposer::releaseGap(int ticks)
{
    // The flag tells a gap of 0, where notes last their full span, from no gap set, where they end
    // an eighth of a beat early.
    m_hasReleaseGap = true;
    m_releaseGap = ticks;
    return *this;
}

} // namespace tess::test
