#pragma once
// Composes whole songs for analysis tests: a band (melody, bass, chords,
// arpeggio, drums) plays a chord chart section by section, so that the
// sections, parts, chords and keys a test expects are known by construction.
//
//   auto bytes = SongComposer()
//       .tempo(120).keySignature(0, false)
//       .section("Intro A", {"C", "G"}, Groove::Sparse)
//       .section("Main A", {"C", "Am", "F", "G7"})
//       .section("Main A", {"C", "Am", "F", "G7"})
//       .section("Fill In AA", {"G7"}, Groove::Fill)
//       .smf();
//
// Everything is deterministic: the melody comes from the chord tones and a
// fixed seed, so the same calls always give the same bytes.
#include "support/SmfBuilder.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess::test {

// How busy a section plays: the drums and the accompaniment figure change.
enum class Groove : uint8_t {
    Normal, // kick 1+3, snare 2+4, closed hi-hat eighths; bass on beats 1 and 3
    Busy,   // sixteenth hi-hats, bass eighths, arpeggio in sixteenths
    Sparse, // ride on the beats, bass whole notes, no arpeggio
    Fill,   // tom and snare sixteenths; the accompaniment holds the chord
};

// A chord of the chart: root pitch class (0 = C) and its tones as intervals.
struct ComposedChord {
    uint8_t root = 0;
    std::vector<uint8_t> intervals{0, 4, 7};
    std::string name;
};

// "C", "Am", "G7", "Fmaj7", "Dm7", "Bdim", "Eaug", "Csus4", "F#m", "Bb".
ComposedChord parseChord(std::string_view name);

// One note as the composer wrote it (absolute ticks).
struct ComposedNote {
    uint32_t tick = 0;
    uint32_t length = 0;
    uint8_t channel = 0;
    uint8_t note = 60;
    uint8_t velocity = 100;
};

// A channel message other than a note, as the composer wrote it.
struct ComposedEvent {
    uint32_t tick = 0;
    Bytes message; // status with its channel, then one or two data bytes
};

// What the composer knows of a section it wrote.
struct ComposedSection {
    std::string name;
    uint32_t firstBar = 0;
    uint32_t bars = 0;
    uint32_t startTick = 0;
    uint32_t endTick = 0;
    std::vector<ComposedChord> chords; // one per bar
};

class SongComposer {
public:
    // The band's channels; 255 leaves an instrument out of the song.
    struct Band {
        uint8_t melody = 0;
        uint8_t bass = 1;
        uint8_t chords = 2;
        uint8_t arpeggio = 3;
        uint8_t drums = 9;
    };

    explicit SongComposer(uint16_t division = 480);

    SongComposer& band(const Band& band);
    SongComposer& tempo(double bpm);
    SongComposer& timeSignature(uint8_t numerator, uint8_t denominator);
    SongComposer& keySignature(int8_t sharpsOrFlats, bool minor);
    // Writes a marker meta event with the section's name at its start.
    SongComposer& markers(bool on);
    // Ends notes with note-on velocity 0 under running status (as most real
    // songs do) instead of note-off messages.
    SongComposer& zeroVelocityNoteOffs(bool on);
    // The melody moves up or down by this many semitones from now on.
    SongComposer& melodyTranspose(int semitones);

    // One bar per chord, in the chart order. An empty name writes no marker.
    SongComposer& section(std::string_view name, const std::vector<std::string>& chart,
                          Groove groove = Groove::Normal);
    // The same chart repeated `times` times as one section.
    SongComposer& repeat(std::string_view name, const std::vector<std::string>& chart, int times,
                         Groove groove = Groove::Normal);
    // A tempo change at the start of the next section.
    SongComposer& tempoChange(double bpm);
    // Any extra note, for cases the band does not play.
    SongComposer& note(const ComposedNote& note);

    // Format 1: a conductor track, then one track per channel in use.
    Bytes smf() const;
    // Format 0: everything on one track.
    Bytes smf0() const;

    uint16_t division() const { return m_division; }
    uint32_t barTicks() const;
    uint32_t bars() const { return m_bar; }
    // Where a bar starts: each bar is as long as the meter in force there.
    uint32_t tickOfBar(uint32_t bar) const;
    uint32_t endTick() const { return tickOfBar(m_bar); }
    const std::vector<ComposedSection>& sections() const { return m_sections; }
    const std::vector<ComposedNote>& notes() const { return m_notes; }

private:
    struct Meta {
        uint32_t tick;
        uint8_t type;
        Bytes data;
    };

    void playBar(uint32_t start, const ComposedChord& chord, Groove groove, uint32_t barInSection);
    void add(uint8_t channel, uint32_t tick, uint32_t length, int note, uint8_t velocity);
    TrackBuilder channelTrack(const std::vector<const ComposedNote*>& notes,
                              const std::vector<const ComposedEvent*>& extra, bool withMeta) const;
    std::vector<const ComposedNote*> notesOf(int channel) const;

    uint16_t m_division;
    Band m_band;
    uint8_t m_numerator = 4;
    uint8_t m_denominator = 4;
    bool m_markers = true;
    bool m_zeroVelocityOffs = true;
    int m_melodyShift = 0;
    uint32_t m_bar = 0;
    // Where each meter after the first began: bar, tick, bar length before it.
    struct MeterStart {
        uint32_t bar;
        uint32_t tick;
        uint32_t previousBarTicks;
    };
    std::vector<MeterStart> m_meterStarts;
    uint32_t m_seed = 12345;
    std::vector<Meta> m_meta;
    std::vector<ComposedNote> m_notes;
    std::vector<ComposedSection> m_sections;

public:
    // Triplet feel: hi-hats and arpeggio play eighth triplets, and every other
    // note that starts on the second eighth of a beat starts on its last
    // triplet instead (ending before the next beat).
    SongComposer& swing(bool on);

private:
    bool m_swing = false;

public:
    // The channels the band plays on, and the song's meter.
    const Band& bandChannels() const { return m_band; }
    uint8_t numerator() const { return m_numerator; }
    uint8_t denominator() const { return m_denominator; }
    // Removes the melody's notes that start in bars [firstBar, endBar): an
    // instrumental passage inside a section.
    SongComposer& restMelody(uint32_t firstBar, uint32_t endBar);
    // The channel's notes struck again every `step` ticks for as long as each
    // is held, as a pianist comps in sixteenths.
    SongComposer& restrike(uint8_t channel, uint32_t step);

public:
    // The held chords and the bass end this many ticks before their bar (or
    // half bar) ends, from the next section on; a negative gap makes them
    // overlap the next notes. Without it they end an eighth of a beat early.
    SongComposer& releaseGap(int ticks);

private:
    bool m_hasReleaseGap = false;
    int m_releaseGap = 0;

public:
    // Any channel message at an absolute tick: controllers, program and bank
    // changes, pitch bends, aftertouch. `status` carries the channel; `data2`
    // is left out for Cn and Dn. A channel with such messages gets its own
    // track even without notes; one given a program change here gets no
    // automatic one.
    SongComposer& event(uint32_t tick, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    // A 14-bit bend, 0x2000 the centre: LSB first, as the message has it.
    SongComposer& pitchBend(uint32_t tick, uint8_t channel, uint16_t value);
    // Bars where nobody plays, such as a setup measure before the first note.
    SongComposer& rest(uint32_t bars);

    const std::vector<ComposedEvent>& events() const { return m_events; }

private:
    std::vector<const ComposedEvent*> eventsOf(int channel) const;
    std::vector<ComposedEvent> m_events;
};

} // namespace tess::test
