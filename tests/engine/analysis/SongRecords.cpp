/*
 * Builds the song information the analysis tests start from, using plain note lists instead of a
 * loaded file. A SongSpec, written by hand or made from a composed song by specOf, goes to
 * fillRecords, which splits the notes into attack and release events per channel and sorts them.
 * fillChannel then sets the channel's role and plays the events in time order into its note
 * distribution. Bar lines must be in the spec before filling, because each event is placed against
 * them.
 */
#include "SongRecords.h"

#include "model/CNoteOnsetGroups.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tess::test {

std::vector<uint32_t> evenBarLines(uint32_t bars, uint32_t barTicks)
{
    std::vector<uint32_t> lines;
    for (uint32_t b = 0; b < bars + 2; ++b)
        lines.push_back(b * barTicks);
    return lines;
}

namespace {

struct Ev {
    uint32_t tick;
    bool on;
    uint8_t note;
};

// Returns void because the gtest ASSERT macros need it. A failed ASSERT leaves only this function,
// and fillRecords goes on with the next channel.
void fillChannel(const SongSpec& spec, uint8_t ch, const std::vector<Ev>& events, CTrkInfo& t)
{
    switch (spec.kinds[ch]) {
    case ChKind::melody:
        t.asgn.atri = 8;
        t.setMelo(true);
        t.asgn.pro = {0, 0, 80};
        break;
    case ChKind::drums:
        t.asgn.atri = 1;
        t.asgn.pro = {127, 0, 0};
        break;
    case ChKind::accomp:
        t.asgn.atri = 4;
        t.asgn.pro = {0, 0, 48};
        break;
    case ChKind::none:
        t.asgn.atri = 0;
        break;
    }
    // The role is already set here, so a melody channel without notes keeps its mark but not
    // existNote.
    if (events.empty())
        return;
    t.agregate.existNote = 1;
    CNoteOnsetGroups sounding;
    for (const Ev& e : events) {
        // The event is entered before sounding is updated, so the call sees the notes held up to
        // this event and not the event itself.
        ASSERT_EQ(t.addNoteToDistribute(e.tick, spec.barLines, e.on, e.note, sounding, spec.stepTicks), kOk);
        if (e.on)
            sounding.noteOn(e.note, e.tick);
        else
            sounding.noteOff(e.note, e.tick);
    }
    int32_t attacks = 0;
    // Held cells are filled only once every attack and release has been entered.
    ASSERT_EQ(t.fillHeldCells(spec.stepTicks, spec.barLines, attacks), kOk);
    ASSERT_EQ(t.updateAreaHalfFlags(), kOk);
}

} // namespace

void fillRecords(const SongSpec& spec, CInfoSmf& info)
{
    info.clear();
    info.division = spec.division;
    info.BarLine = spec.barLines;
    info.TS = spec.timeSigs.empty() ? std::vector<tTimeSig>{tTimeSig{}} : spec.timeSigs;
    info.tempo = spec.tempos;
    uint32_t end = 0;
    int lastCh = -1;
    std::vector<Ev> events[16];
    for (const ComposedNote& n : spec.notes) {
        // Skipping higher channels keeps the index inside the 16 event lists.
        if (n.channel > 15)
            continue;
        events[n.channel].push_back({n.tick, true, n.note});
        events[n.channel].push_back({n.tick + n.length, false, n.note});
        end = std::max(end, n.tick + n.length);
        lastCh = std::max(lastCh, int(n.channel));
    }
    info.SongLength = static_cast<int32_t>(end);
    // Without notes lastCh stays -1 and no track record is made.
    info.trkInfo.resize(static_cast<std::size_t>(std::max(lastCh + 1, 0)));
    for (int ch = 0; ch <= lastCh; ++ch) {
        auto& ev = events[ch];
        // Releases before attacks at one tick, as a sequencer sends them.
        std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) {
            // When a note ends at 480 and the same pitch starts at 480, the release must come
            // first, or it would end the new note.
            return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
        });
        fillChannel(spec, static_cast<uint8_t>(ch), ev, info.trkInfo[static_cast<std::size_t>(ch)]);
    }
}

SongSpec specOf(const SongComposer& song, double bpm)
{
    SongSpec spec;
    spec.division = song.division();
    spec.stepTicks = song.division() / 8u;
    spec.barLines = evenBarLines(song.bars(), song.barTicks());
    spec.timeSigs = {tTimeSig{0, song.numerator(), song.denominator()}};
    // Tempo is in microseconds per quarter note: 120 bpm gives 500000.
    spec.tempos = {tTempoInfo{0, static_cast<uint32_t>(60000000.0 / bpm)}};
    spec.notes = song.notes();
    // Clears the default roles, so channels outside the band stay unmarked.
    for (auto& k : spec.kinds)
        k = ChKind::none;
    const auto& band = song.bandChannels();
    if (band.melody < 16) spec.kinds[band.melody] = ChKind::melody;
    if (band.bass < 16) spec.kinds[band.bass] = ChKind::accomp;
    if (band.chords < 16) spec.kinds[band.chords] = ChKind::accomp;
    if (band.arpeggio < 16) spec.kinds[band.arpeggio] = ChKind::accomp;
    if (band.drums < 16) spec.kinds[band.drums] = ChKind::drums;
    return spec;
}

ComposedNote stepNote(uint8_t channel, uint32_t bar, uint32_t step, uint8_t note, uint32_t steps,
                      uint8_t velocity)
{
    // Bar 2, step 14 gives 2 * 1920 + 14 * 60 = tick 4680.
    return ComposedNote{bar * 1920 + step * 60, steps * 60, channel, note, velocity};
}

} // namespace tess::test
