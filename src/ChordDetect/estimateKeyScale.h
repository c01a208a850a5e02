#pragma once
// Key of one section: the section is cut where the music is struck afresh,
// neighbouring stretches that fit one key are joined, the major keys that
// hold each stretch become candidates and the section's chords vote for
// them. Only when no candidate gets a vote do scale templates decide, on the
// section's pitch-class profile. All state is local to one call; GUI thread.
//
// Key byte: 0..11 the major key with that tonic pitch class, 12..23 the
// minor key whose tonic is the byte minus 12.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

class CInfoSmf;
class CSmf;
class CTrkInfo;

// `image` holds the section with times from its start, one track per
// channel; only the channel attributes of `trks` and the division of `info`
// are read. On success `key` is set; on failure it is left as it was, so
// the caller keeps the section's previous key.
[[nodiscard]] Result estimateKeyScale(const CSmf& image, const std::vector<CTrkInfo>& trks, uint32_t ticksPerBar,
                                      int32_t timeS, int32_t timeE, const std::vector<tChordInfo>& chords,
                                      const CInfoSmf& info, uint8_t& key);

namespace KeyScale {

// Tonic pitch class and mode (0 major, 1 minor: the tonic is the minor's).
struct tKeySigRecord {
    uint32_t time = 0;
    uint8_t tonic = 0;
    uint8_t mode = 0;
};

struct tKeyNote {
    uint8_t pitch = 0; // 0..95
    uint32_t onset = 0;
    uint32_t duration = 0;
};

struct tKeyCandidate {
    uint32_t key = 0; // tonic of a major key
    double scoreMaj = 0.0;
    double scoreMin = 0.0;
};

using Profile = std::array<double, 12>;
using AreaSet = uint16_t; // bit p = pitch class p

inline constexpr uint32_t kMaxKeyNote = 96; // drum-map notes above are left out

// Step codes of estimateKeyScale's own failures (nested).
inline constexpr uint32_t kStepFallback = 1;
inline constexpr uint32_t kStepVotes = 2;
inline constexpr uint32_t kStepKeySignature = 3;
inline constexpr uint32_t kStepNotes = 4;
inline constexpr uint32_t kStepProfile = 5;
inline constexpr uint32_t kStepAreas = 6;

[[nodiscard]] Result readKeySignature(const CSmf& image, tKeySigRecord& out);
[[nodiscard]] Result mergeChannelTracks(const CSmf& image, uint16_t channelMask, CSmf& merged);
[[nodiscard]] Result collectKeyNotes(const CSmf& image, const std::vector<CTrkInfo>& trks, int32_t division,
                                     std::vector<tKeyNote>& notes);
[[nodiscard]] Result sumPitchClassDurations(const CSmf& image, const std::vector<CTrkInfo>& trks,
                                            uint32_t sectionLength, Profile& totals);
[[nodiscard]] Result pitchClassProfile(const CSmf& image, const std::vector<CTrkInfo>& trks, uint32_t sectionLength,
                                       Profile& profile);
void findAttackTimes(const std::vector<tKeyNote>& notes, std::vector<uint32_t>& attacks);
[[nodiscard]] Result mergeKeySigAreas(const std::vector<uint32_t>& listed, std::vector<AreaSet>& areas,
                                      std::vector<uint32_t>& boundaries);
// Areas from the attack times; `boundaries` gets the attack times that
// remain between them (always one fewer than areas).
[[nodiscard]] Result buildKeySigAreas(const std::vector<tKeyNote>& notes, const std::vector<uint32_t>& attacks,
                                      const std::vector<tChordInfo>& chords, int32_t division,
                                      std::vector<uint32_t>& boundaries, std::vector<AreaSet>& areas);
void findAreaKeyCandidates(const std::vector<AreaSet>& areas, std::vector<std::vector<tKeyCandidate>>& candidates);
// (s_maj, s_min) of one chord in the major key `key` and its relative minor.
void scoreChordInKey(uint32_t key, const tChordInfo& chord, double& sMaj, double& sMin);
[[nodiscard]] Result scoreKeyCandidates(const std::vector<uint32_t>& boundaries, uint32_t sectionLength,
                                        const std::vector<tChordInfo>& chords,
                                        std::vector<std::vector<tKeyCandidate>>& candidates);
// False when no candidate has a score: nothing is decided.
bool decideKeyFromCandidates(const std::vector<std::vector<tKeyCandidate>>& candidates, uint8_t& key);
// Best root and score of one scale template over the profile.
void matchScaleTemplate(uint32_t templ, const Profile& profile, const tKeySigRecord& keySig, uint32_t& root,
                        double& score);
[[nodiscard]] Result decideKeyByScaleTemplates(const Profile& profile, const tKeySigRecord& keySig, uint8_t& key);

} // namespace KeyScale

} // namespace tess
