#pragma once
// Songs that look like the files users bring, composed by SongComposer: a
// setup measure (bank, program, volume, pan, reverb, chorus, a centred pitch
// bend) before the first note, tempos that are not whole BPM with changes in
// the middle, pitch bends with and without a significant LSB, sustain pedal,
// expression swells, and section markers ("Intro A", "Main A", "Fill In AA",
// "Main B", "Fill In BB", "Ending A") an analysis can build a style from.
//
//   const Bytes& song = realLikeSong(realLike::kTypicalSmall);
//   for (const RealLikeSong& s : realLikeSongs()) ...
//
// Deterministic: the same bytes in every run. Built once, on first use.
#include "support/SmfBuilder.h"

#include <string>
#include <string_view>
#include <vector>

namespace tess::test {

struct RealLikeSong {
    std::string name;
    Bytes smf;
    std::string traits; // what the song has beyond the common ones, for messages
};

// Every song, in a fixed order.
const std::vector<RealLikeSong>& realLikeSongs();
// One song by name; an unknown name throws std::out_of_range.
const Bytes& realLikeSong(std::string_view name);

namespace realLike {
// Format 1, eight channels, about 26 KB: the small typical song.
inline constexpr std::string_view kTypicalSmall = "typical-26k";
// Format 1, twelve channels, about 185 KB: the large typical song.
inline constexpr std::string_view kTypicalLarge = "typical-185k";
// Every channel 1-16 plays notes; drums on channel 10.
inline constexpr std::string_view kSixteenChannels = "sixteen-channels";
// A track with only a bank and program change, and channels with nothing.
inline constexpr std::string_view kEmptyChannels = "empty-channels";
// Same-pitch notes on one channel that start again before they end.
inline constexpr std::string_view kOverlappingNotes = "overlapping-notes";
// The small typical song's music on one track.
inline constexpr std::string_view kFormat0 = "format-0";
// 580-620 KB: long, busy, sixteen channels.
inline constexpr std::string_view kNear600k = "near-600k";
// About 26 KB and dense: division 256, five tracks (drums, bass, chords,
// melody), chords and bass in sixteenths, about 6,400 note-ons in running
// status, about 100 s.
inline constexpr std::string_view kDenseSmall = "dense-26k";
// 160-200 KB and dense: division 256, sixteen channels, every setup at
// tick 0, chords and bass and their layers in sixteenths.
inline constexpr std::string_view kDenseLarge = "dense-190k";
// No setup measure and no intro: Main A, every setup, the tempo and the key
// (F major) at tick 0.
inline constexpr std::string_view kStartAtZero = "start-at-zero";
// The same, with a default-looking 120 BPM, C major and bank 0 / program 0 on
// every channel at tick 0 before the song's own, as some sequencers save it.
inline constexpr std::string_view kStartAtZeroTwice = "start-at-zero-twice";

// The song's tempos: none is a whole BPM.
inline constexpr double kStartBpm = 97.3;
inline constexpr double kChorusBpm = 123.456;
inline constexpr double kEndingBpm = 88.8;
} // namespace realLike

} // namespace tess::test
