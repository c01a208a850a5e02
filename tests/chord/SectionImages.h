#pragma once
// Song images for chord and key tests, built straight from what the test
// composer wrote: one track per channel (track index = channel), times from
// the section start, notes cut at the section end.
#include "model/CSmf.h"
#include "model/SongTypes.h"
#include "support/SongComposer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tess::test {

struct NoteSpec {
    uint32_t time;
    uint8_t note;
    uint8_t velocity; // 0 = note off (written as 80)
    uint8_t channel = 0;
};

// A one-track image of the given note events, in the given order.
std::unique_ptr<CSmf> oneTrackImage(const std::vector<NoteSpec>& events, uint16_t division = 480);

// Sixteen tracks holding the composer's notes in [start, end) of the song,
// moved to start at 0. A key-signature event (sharps or flats, mode) goes
// on track 0 when `keySig` is set.
std::unique_ptr<CSmf> sectionImage(const SongComposer& song, uint32_t start, uint32_t end,
                                   bool withKeySig = false, int8_t sharps = 0, uint8_t mode = 0);

// The chord-type code of a chart chord ("C", "Am", "G7", ...).
uint8_t chartType(const ComposedChord& chord);

// Runs chord detection over one composed section the way the section
// builder does (drums left out, judgement times collected first).
std::vector<tChordInfo> detectSection(const SongComposer& song, const ComposedSection& section,
                                      uint8_t consolidate = 1);

// Share of beats whose detected chord (root and type) is the chart's.
struct BeatScore {
    uint32_t right = 0;
    uint32_t total = 0;
};
BeatScore scoreBeats(const SongComposer& song, const ComposedSection& section, const std::vector<tChordInfo>& chords);

// A chord list as "time:root/type " for failure messages.
std::string showChords(const std::vector<tChordInfo>& list);

} // namespace tess::test
