#pragma once
// Song records for the section-analysis tests: the song information that
// loading would fill (bar lines, meters, tempos, per-channel note statistics
// and note distribution), built straight from notes so that each stage can be
// tested on its own. Composer songs and small hand-made songs both go through
// the same filler.
#include "document/CInfoSmf.h"
#include "support/SongComposer.h"

#include <cstdint>
#include <vector>

namespace tess::test {

// Channel roles as the filler marks them.
enum class ChKind : uint8_t { none, melody, accomp, drums };

struct SongSpec {
    uint16_t division = 480;
    uint32_t stepTicks = 60;         // 32 steps in a 4/4 bar at division 480
    std::vector<uint32_t> barLines;  // start tick of every bar
    std::vector<tTimeSig> timeSigs;  // empty: one 4/4 at tick 0
    std::vector<tTempoInfo> tempos;
    std::vector<ComposedNote> notes;
    ChKind kinds[16] = {ChKind::melody, ChKind::accomp, ChKind::accomp, ChKind::accomp,
                        ChKind::accomp, ChKind::accomp, ChKind::accomp, ChKind::accomp,
                        ChKind::accomp, ChKind::drums,  ChKind::accomp, ChKind::accomp,
                        ChKind::accomp, ChKind::accomp, ChKind::accomp, ChKind::accomp};
};

// `bars` bars of the given length from tick 0, plus the two bar lines past
// the end that the song information always has.
std::vector<uint32_t> evenBarLines(uint32_t bars, uint32_t barTicks = 1920);

// Fills `info` (cleared first) from `spec`: one track record per channel up
// to the highest channel with a note.
void fillRecords(const SongSpec& spec, CInfoSmf& info);

// The spec of a composed song: its notes, meter and tempo, the band's
// channels marked by what they play.
SongSpec specOf(const SongComposer& song, double bpm = 120.0);

// A note at bar/step of a 4/4 bar of 32 steps (division 480).
ComposedNote stepNote(uint8_t channel, uint32_t bar, uint32_t step, uint8_t note, uint32_t steps = 1,
                      uint8_t velocity = 100);

} // namespace tess::test
