/*
 * Works out the key of one section of a song. The notes are gathered from the kept channels and
 * cut into areas at the attack times; areas that fit together are joined, and the major keys that
 * contain an area's pitch classes become its candidates. Chords then vote for these, weighted by
 * how long they last, and the totals decide between a major key and its relative minor. A separate
 * pitch-class profile, matched against scale templates, decides when the votes give no result.
 * State passes between the steps through their parameters alone.
 */
#include "ChordDetect/estimateKeyScale.h"

#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "document/CodeMaps.h"
#include "model/CEvnt.h"
#include "model/CSmf.h"
#include "model/CSmfUtil.h"
#include "model/CTrk.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace tess {

namespace KeyScale {

namespace {

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kMetaKeySignature = 0x59;
constexpr uint8_t kAtriDrum = 1;
constexpr uint8_t kAtriSfx = 2;
constexpr uint32_t kMinProfileTicks = 240; // fixed, whatever the division
constexpr double kAttackShare = 0.98;
constexpr double kMinorOverMajor = 1.8;

constexpr std::array<uint8_t, 12> kMajorScale = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};

// Stretch templates: only whether an entry is zero matters.
constexpr std::array<std::array<double, 12>, 5> kAreaTemplates = {{
    {0.378, 0, 0.378, 0, 0.378, 0.378, 0, 0.378, 0, 0.378, 0, 0.378},
    {0.447, 0, 0.447, 0.447, 0, 0, 0.447, 0, 0, 0.447, 0, 0},
    {0.378, 0, 0.378, 0.378, 0, 0.378, 0, 0.378, 0, 0.378, 0, 0.378},
    {0.354, 0, 0.354, 0.354, 0, 0.354, 0, 0.354, 0.354, 0, 0.354, 0.354},
    {0.378, 0, 0.378, 0.378, 0, 0.378, 0, 0.378, 0.378, 0, 0.378, 0},
}};

// Scale templates "MajorScale", "BluesScale", "HarmonicMinorScale",
// "MelodicMinorScale", "NaturalMinorScale" as weighted, not as textbook scales.
constexpr double kIn = 0.143;
// A negative weight makes time spent on pitches outside the scale count against a root instead of
// merely adding nothing.
constexpr double kOut = -0.2;
constexpr std::array<std::array<double, 12>, 5> kScaleTemplates = {{
    {kIn, kOut, kIn, kOut, kIn, kIn, kOut, kIn, kOut, kIn, kOut, kIn},
    {kIn, kOut, kIn, kIn, kOut, kIn, kIn, kIn, kOut, kOut, kOut, kIn},
    {kIn, kOut, kIn, kIn, kOut, kIn, kOut, kIn, kOut, kIn, kOut, kIn},
    {kIn, kOut, kIn, kIn, kOut, kIn, kOut, kIn, kOut, kOut, kIn, kIn},
    {kIn, kOut, kIn, kIn, kOut, kIn, kOut, kIn, kOut, kOut, kIn, kOut},
}};

// Votes one chord gives to a major key and to its relative minor. The fit pair applies when the
// chord fits the key's scale, the out pair when it does not.
struct ChordWeights {
    double fitMaj, fitMin, outMaj, outMin;
};

// By the interval from the key's tonic up to the chord's root.
constexpr std::array<ChordWeights, 12> kChordWeights = {{
    {5.0, 0.5, 0, 0},   // 0: tonic / diatonic
    {1.0, 0.9, 0, 0},   // 1
    {1.0, 1.5, 0, 0.2}, // 2: diatonic / subdominant
    {1.0, 0.9, 0, 0},   // 3
    {1.0, 2.5, 0, 0.3}, // 4: diatonic / dominant
    {2.0, 0.5, 0, 0},   // 5: subdominant / diatonic
    {1.0, 0.9, 0, 0},   // 6
    {3.0, 0.5, 0, 0},   // 7: dominant / diatonic
    {1.0, 0.9, 0, 0},   // 8
    {1.0, 4.0, 0, 0.4}, // 9: diatonic / tonic
    {1.0, 0.9, 0, 0},   // 10
    {1.0, 0.9, 0, 0},   // 11
}};

bool isKeptChannel(const std::vector<CTrkInfo>& trks, size_t channel)
{
    // A channel without a track entry counts as kept, so a short trks drops nothing in
    // collectKeyNotes. sumPitchClassDurations fails before it gets here with such an index.
    if (channel >= trks.size())
        return true;
    const uint8_t atri = trks[channel].asgn.atri;
    return atri != kAtriDrum && atri != kAtriSfx;
}

bool isNote(const CEvnt& e)
{
    return e.status() == kNoteOn || e.status() == kNoteOff;
}

// Subset test on pitch-class sets; an empty inner set lies within any outer one.
bool within(AreaSet inner, AreaSet outer)
{
    return (inner & ~outer) == 0;
}

// Tries each template on all 12 roots and stops at the first that has a non-zero entry for each
// pitch class of the set. An empty set fits at once.
bool fitsAreaTemplate(AreaSet set)
{
    for (const auto& templ : kAreaTemplates)
        for (int r = 0; r < 12; ++r) {
            bool fits = true;
            for (int p = 0; p < 12 && fits; ++p)
                if ((set >> p & 1u) && templ[size_t((p - r + 12) % 12)] == 0.0)
                    fits = false;
            if (fits)
                return true;
        }
    return false;
}

} // namespace

// Takes the first two-byte key signature of track 0 and ignores later ones. When there is none,
// the result is still kOk and out keeps its defaults, tonic 0 and mode 0, so C major and "no key
// signature" look the same to the caller.
Result readKeySignature(const CSmf& image, tKeySigRecord& out)
{
    out = tKeySigRecord{};
    if (image.getTrackCount() == 0)
        return fail(1);
    const CTrk* track = image.getTrack(0);
    if (!track)
        return fail(2);
    for (const CEvnt* e : track->getEvents()) {
        if (!e)
            return fail(3);
        if (e->status() != kMetaStatus || e->metaType() != kMetaKeySignature || e->dataLength() != 2)
            continue;
        uint8_t data[2] = {0, 0};
        uint32_t length = 0;
        if (Result r = e->getData(data, &length))
            return nest(r, 4);
        if (length != 2)
            return fail(9);
        const uint8_t sf = data[0];
        // The byte is a signed count of sharps, flats being negative. Values 0 to 7 and 249 to 255
        // (-7 to -1) pass; the rest is refused.
        if (sf >= 8 && sf <= 248)
            return fail(10);
        const int sharps = static_cast<int8_t>(sf);
        // A sharp moves the tonic up a fifth (7 semitones), a flat up a fourth (5). Two sharps
        // give 14 % 12 = 2, D; three flats give 15 % 12 = 3, E flat. Negating first keeps the
        // remainder from going below zero.
        uint8_t tonic = static_cast<uint8_t>(sharps >= 0 ? (7 * sharps) % 12 : (5 * -sharps) % 12);
        const uint8_t mode = data[1];
        // The count names the major key, and the relative minor's tonic lies 9 semitones above it:
        // no sharps in minor gives 9, A.
        if (mode == 1)
            tonic = static_cast<uint8_t>((tonic + 9) % 12);
        out.tonic = tonic;
        out.mode = mode;
        return kOk;
    }
    return kOk;
}

// Joins the tracks whose mask bit is set into one new track and appends it to merged. Tracks from
// the 17th on are ignored, since the mask has 16 bits.
Result mergeChannelTracks(const CSmf& image, uint16_t channelMask, CSmf& merged)
{
    if (image.getTrackCount() == 0)
        return fail(1);
    std::vector<CTrk*> chosen;
    for (uint32_t i = 0; i < image.getTrackCount() && i < 16; ++i)
        if (channelMask >> i & 1u)
            chosen.push_back(image.getTrack(i));
    std::unique_ptr<CTrk> track(new (std::nothrow) CTrk);
    if (!track)
        return fail(2);
    track->mergeTracks(chosen);
    if (Result r = track->setEndOfTrack())
        return nest(r, 3);
    // Until here the unique_ptr frees the track on an early return; release() ends that ownership
    // as the track is passed on.
    if (Result r = merged.push(track.release()))
        return nest(r, 4);
    return kOk;
}

// Lists the notes of the kept channels in order of onset. The channels are merged first, so one
// pitch sounding on several of them overlaps itself and comes out as a single note.
Result collectKeyNotes(const CSmf& image, const std::vector<CTrkInfo>& trks, int32_t division,
                       std::vector<tKeyNote>& notes)
{
    notes.clear();
    uint16_t mask = 0xFFFF;
    for (size_t ch = 0; ch < 16; ++ch)
        if (!isKeptChannel(trks, ch))
            mask = static_cast<uint16_t>(mask & ~(1u << ch));
    CSmf merged;
    if (Result r = mergeChannelTracks(image, mask, merged))
        return nest(r, 2);
    const CTrk* track = merged.getTrack(0);
    if (!track)
        return fail(3);

    // A note must be longer than this to count: with a division of 480 the limit is 60 ticks, and
    // a note of exactly 60 is dropped.
    const int64_t minLength = division / 8;
    std::array<uint32_t, kMaxKeyNote> held{};
    std::array<uint32_t, kMaxKeyNote> onset{};
    for (const CEvnt* e : track->getEvents()) {
        if (!e || !isNote(*e) || e->data1() >= kMaxKeyNote)
            continue;
        const uint8_t n = e->data1();
        // held counts the note-ons still open for a pitch, and the onset is kept from the first.
        // Ons at 0 and 100 with offs at 200 and 300 give one note from 0 with length 300. A
        // note-on with velocity 0 falls through to the note-off part.
        if (e->status() == kNoteOn && e->data2() > 0) {
            if (held[n] == 0)
                onset[n] = e->time();
            ++held[n];
            continue;
        }
        if (held[n] == 1) {
            const int64_t length = int64_t(e->time()) - int64_t(onset[n]);
            if (length > minLength)
                notes.push_back({n, onset[n], static_cast<uint32_t>(length)});
        }
        // With two or more still open the onset must stay, as the final note-off measures from it.
        // A note-off with nothing open adds no note and leaves the count at zero, so it cannot
        // wrap round.
        if (held[n] <= 1)
            onset[n] = 0;
        if (held[n] > 0)
            --held[n];
    }
    // Notes were added in the order of their release, but findAttackTimes needs equal onsets next
    // to each other.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const tKeyNote& a, const tKeyNote& b) { return a.onset < b.onset; });
    return kOk;
}

// Adds up sounding time per pitch class, track by track, so a pitch doubled on two channels counts
// twice, unlike in collectKeyNotes. Each track needs an entry in trks.
Result sumPitchClassDurations(const CSmf& image, const std::vector<CTrkInfo>& trks, uint32_t sectionLength,
                              Profile& totals)
{
    totals.fill(0.0);
    for (uint32_t i = 0; i < image.getTrackCount(); ++i) {
        if (i >= trks.size())
            return fail(4);
        if (!isKeptChannel(trks, i))
            continue;
        const CTrk* track = image.getTrack(i);
        if (!track)
            return fail(5);
        // A note-off never clears its onset: a stray second note-off counts
        // again from the same onset.
        std::array<uint32_t, 128> onset{};
        for (const CEvnt* e : track->getEvents()) {
            // Skipping events past the section's end also drops a note that starts inside it but
            // is released later.
            if (!e || !isNote(*e) || e->data1() >= kMaxKeyNote || e->time() > sectionLength)
                continue;
            const uint8_t n = e->data1();
            if (e->status() == kNoteOn && e->data2() > 0) {
                onset[n] = e->time();
                continue;
            }
            const int64_t length = int64_t(e->time()) - int64_t(onset[n]);
            if (length >= kMinProfileTicks)
                totals[n % 12] += double(length);
        }
    }
    return kOk;
}

Result pitchClassProfile(const CSmf& image, const std::vector<CTrkInfo>& trks, uint32_t sectionLength,
                         Profile& profile)
{
    if (Result r = sumPitchClassDurations(image, trks, sectionLength, profile))
        return r;
    double sumSquares = 0.0;
    for (double v : profile)
        sumSquares += v * v;
    // Scales the profile to unit length, so that only the proportions matter: 300 and 400 ticks
    // become 0.6 and 0.8. A silent profile stays all zero, which avoids a division by zero and
    // which matchScaleTemplate recognises.
    if (sumSquares > 0.0) {
        const double norm = std::sqrt(sumSquares);
        for (double& v : profile)
            v /= norm;
    }
    return kOk;
}

// Finds the onsets at which the music starts afresh, that is where enough notes begin compared
// with those still sounding. The notes must be sorted by onset, because notes[i] to notes[j - 1]
// are taken as one group.
void findAttackTimes(const std::vector<tKeyNote>& notes, std::vector<uint32_t>& attacks)
{
    attacks.clear();
    std::array<uint32_t, kMaxKeyNote> end{};
    std::array<bool, kMaxKeyNote> endSet{};
    size_t i = 0;
    while (i < notes.size()) {
        const uint32_t o = notes[i].onset;
        size_t j = i;
        while (j < notes.size() && notes[j].onset == o)
            ++j;
        uint32_t sounding = 0;
        for (size_t n = 0; n < kMaxKeyNote; ++n) {
            if (!endSet[n])
                continue;
            // A note that ends exactly at this onset no longer counts as sounding.
            if (end[n] > o)
                ++sounding;
            else
                endSet[n] = false;
        }
        // Three new notes over three held ones pass (3 > 2.94), two over three do not. Onset 0 is
        // left out because the first area starts there anyway and needs no boundary.
        if (double(j - i) > kAttackShare * double(sounding) && o != 0)
            attacks.push_back(o);
        for (size_t k = i; k < j; ++k) {
            const uint8_t n = notes[k].pitch;
            if (n >= kMaxKeyNote)
                continue;
            end[n] = notes[k].onset + notes[k].duration;
            endSet[n] = true;
        }
        i = j;
    }
}

// Joins each listed area to the one before it. boundaries[i - 1] separates areas i - 1 and i, and
// it goes when area i is joined: of four areas with 2 and 3 listed, two remain, the second holding
// 1 to 3, and just boundaries[0] is kept. Both vectors are left as they were on failure.
Result mergeKeySigAreas(const std::vector<uint32_t>& listed, std::vector<AreaSet>& areas,
                        std::vector<uint32_t>& boundaries)
{
    if (areas.empty() || boundaries.size() + 1 != areas.size())
        return fail(1);
    std::vector<bool> isListed(areas.size(), false);
    // Index 0 has no area before it and is ignored, which also guarantees that newAreas has a last
    // element when a listed area is reached. Flags make duplicate indices harmless.
    for (uint32_t i : listed)
        if (i >= 1 && i < areas.size())
            isListed[i] = true;
    std::vector<AreaSet> newAreas;
    std::vector<uint32_t> newBoundaries;
    newAreas.reserve(areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        if (isListed[i]) {
            newAreas.back() = static_cast<AreaSet>(newAreas.back() | areas[i]);
            continue;
        }
        if (i >= 1)
            newBoundaries.push_back(boundaries[i - 1]);
        newAreas.push_back(areas[i]);
    }
    areas.swap(newAreas);
    boundaries.swap(newBoundaries);
    return kOk;
}

// Puts each note's pitch class into the area its onset falls in, then joins neighbouring areas in
// four passes with ever looser conditions. A pass compares the areas as they stood at its start
// and merges afterwards, so a run of listed areas can end in a union that no single test looked
// at.
Result buildKeySigAreas(const std::vector<tKeyNote>& notes, const std::vector<uint32_t>& attacks,
                        const std::vector<tChordInfo>& chords, int32_t division, std::vector<uint32_t>& boundaries,
                        std::vector<AreaSet>& areas)
{
    boundaries = attacks;
    areas.assign(attacks.size() + 1, 0);
    for (const tKeyNote& n : notes) {
        // A note struck exactly on an attack belongs to the area that begins there: with attacks
        // at 480 and 960, onset 479 goes to area 0 and 480 to area 1.
        const auto index = size_t(std::upper_bound(attacks.begin(), attacks.end(), n.onset) - attacks.begin());
        areas[index] = static_cast<AreaSet>(areas[index] | (1u << (n.pitch % 12)));
    }
    const uint32_t range = division > 0 ? uint32_t(division / 4) : 0;
    // Reads boundaries by reference, so it sees those left by the earlier passes; index i - 1 is
    // the boundary in front of area i. Passes 3 and 4 do not join across a boundary for which it
    // answers true.
    auto rootChangesAt = [&](size_t i) { return CSmfUtil::hasKeyChangeNear(chords, boundaries[i - 1], range); };

    for (uint32_t pass = 1; pass <= 4; ++pass) {
        std::vector<uint32_t> listed;
        const size_t n = areas.size();
        for (size_t i = 1; i < n; ++i) {
            const AreaSet prev = areas[i - 1];
            const AreaSet cur = areas[i];
            bool list = false;
            switch (pass) {
            case 1:
                list = cur == prev;
                break;
            case 2:
                // A passing area between two equal ones that contain it: listing i and i + 1 joins
                // all three.
                if (i + 1 < n && prev == areas[i + 1] && within(cur, prev)) {
                    listed.push_back(uint32_t(i));
                    listed.push_back(uint32_t(i + 1));
                }
                break;
            case 3:
                list = (within(prev, cur) || within(cur, prev)) && !rootChangesAt(i);
                break;
            default:
                list = fitsAreaTemplate(static_cast<AreaSet>(prev | cur)) && !rootChangesAt(i);
                break;
            }
            if (list)
                listed.push_back(uint32_t(i));
        }
        if (Result r = mergeKeySigAreas(listed, areas, boundaries))
            return nest(r, pass);
    }
    return kOk;
}

// Gives an area each major key whose scale holds all its pitch classes. C, E and G (0, 4, 7) give
// keys 0, 5 and 7; an empty area gives all twelve, and a chromatic one may give none.
void findAreaKeyCandidates(const std::vector<AreaSet>& areas, std::vector<std::vector<tKeyCandidate>>& candidates)
{
    candidates.assign(areas.size(), {});
    for (size_t a = 0; a < areas.size(); ++a)
        for (uint32_t r = 0; r < 12; ++r) {
            bool fits = true;
            for (uint32_t p = 0; p < 12 && fits; ++p)
                if ((areas[a] >> p & 1u) && !kMajorScale[(p - r + 12) % 12])
                    fits = false;
            if (fits)
                candidates[a].push_back({r, 0.0, 0.0});
        }
}

void scoreChordInKey(uint32_t key, const tChordInfo& chord, double& sMaj, double& sMin)
{
    // Adding 12 keeps the unsigned difference from wrapping: root D (2) in key G (7) gives (2 + 12
    // - 7) % 12 = 7, the dominant row.
    const uint32_t interval = (rootCodeToPitchClass(chord.root) + 12u - key % 12) % 12;
    const bool fits = CSmfUtil::dumpScaleTable(kMajorScaleTable, static_cast<uint8_t>(key % 12), chord);
    const ChordWeights& w = kChordWeights[interval];
    sMaj = fits ? w.fitMaj : w.outMaj;
    sMin = fits ? w.fitMin : w.outMin;
}

Result scoreKeyCandidates(const std::vector<uint32_t>& boundaries, uint32_t sectionLength,
                          const std::vector<tChordInfo>& chords, std::vector<std::vector<tKeyCandidate>>& candidates)
{
    // When no area has a candidate, all areas get all twelve keys, and plus adds 1 to each vote so
    // that chords outside a scale still score. If just some areas are empty, they stay without a
    // vote.
    bool any = false;
    for (const auto& c : candidates)
        any = any || !c.empty();
    const double plus = any ? 1.0 : 0.0;
    if (!any)
        for (auto& c : candidates)
            for (uint32_t r = 0; r < 12; ++r)
                c.push_back({r, 0.0, 0.0});

    for (size_t a = 0; a < candidates.size(); ++a) {
        const uint32_t start = a == 0 ? 0 : (a - 1 < boundaries.size() ? boundaries[a - 1] : sectionLength);
        const uint32_t end = a < boundaries.size() ? boundaries[a] : sectionLength;
        for (size_t k = 0; k < chords.size(); ++k) {
            const tChordInfo& chord = chords[k];
            // A chord votes in the one area its start falls in, with its full length up to the
            // next chord, even where that passes the area's end: a chord from 0 to 1920 with a
            // boundary at 960 gives 1920 to the first area.
            if (chord.time < start || chord.time >= end)
                continue;
            const uint32_t next = k + 1 < chords.size() ? chords[k + 1].time : sectionLength;
            const double duration = double(int64_t(next) - int64_t(chord.time));
            for (tKeyCandidate& cand : candidates[a]) {
                double sMaj = 0.0;
                double sMin = 0.0;
                scoreChordInKey(cand.key, chord, sMaj, sMin);
                cand.scoreMaj += (sMaj + plus) * duration;
                cand.scoreMin += (sMin + plus) * duration;
            }
        }
    }
    return kOk;
}

// Sums the votes per key over all areas and ranks the keys by the better of their two scores. The
// stable sort leaves tied keys in the order in which they first appeared. On false, key is
// untouched.
bool decideKeyFromCandidates(const std::vector<std::vector<tKeyCandidate>>& candidates, uint8_t& key)
{
    std::vector<tKeyCandidate> totals;
    for (const auto& area : candidates)
        for (const tKeyCandidate& c : area) {
            auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const tKeyCandidate& t) { return t.key == c.key; });
            if (it == totals.end()) {
                totals.push_back(c);
            } else {
                it->scoreMaj += c.scoreMaj;
                it->scoreMin += c.scoreMin;
            }
        }
    if (totals.empty())
        return false;
    std::stable_sort(totals.begin(), totals.end(), [](const tKeyCandidate& a, const tKeyCandidate& b) {
        return std::max(a.scoreMaj, a.scoreMin) > std::max(b.scoreMaj, b.scoreMin);
    });
    const tKeyCandidate& best = totals.front();
    // The minor must clearly outweigh the major. For key 0 with 1000 major and 2000 minor, 2000 >
    // 1800 gives 9 + 12 = 21, A minor; with 1700 minor it stays 0, C major.
    if (best.scoreMin > kMinorOverMajor * best.scoreMaj) {
        key = static_cast<uint8_t>((best.key + 9) % 12 + 12);
        return true;
    }
    if (best.scoreMaj > 0.0) {
        key = static_cast<uint8_t>(best.key % 12);
        return true;
    }
    return false;
}

// Finds the root at which a template agrees best with the profile; equal scores keep the lower
// root. An unknown template or a silent profile gives root 0 and score 0.
void matchScaleTemplate(uint32_t templ, const Profile& profile, const tKeySigRecord& keySig, uint32_t& root,
                        double& score)
{
    root = 0;
    score = 0.0;
    if (templ >= kScaleTemplates.size())
        return;
    if (std::none_of(profile.begin(), profile.end(), [](double v) { return v > 0.0; }))
        return;
    const auto& weights = kScaleTemplates[templ];
    // The first root is taken whatever its score, as all scores can be negative and would then
    // lose to the initial 0.
    bool first = true;
    for (uint32_t r = 0; r < 12; ++r) {
        double s = 0.0;
        for (uint32_t p = 0; p < 12; ++p)
            s += profile[p] * weights[(p + 12 - r) % 12];
        // The song's own key signature tips the balance.
        if (templ <= 1 && keySig.mode == 0 && keySig.tonic == r)
            s *= r == 0 ? 1.1 : 1.4;
        else if (templ >= 2 && keySig.mode == 1 && keySig.tonic == r)
            s *= 1.4;
        if (first || s > score) {
            score = s;
            root = r;
            first = false;
        }
    }
}

// Picks the template with the highest score, the lowest index winning a tie, then weighs its key
// against the relative one. A silent profile ends at key 0.
Result decideKeyByScaleTemplates(const Profile& profile, const tKeySigRecord& keySig, uint8_t& key)
{
    std::array<uint32_t, 5> roots{};
    std::array<double, 5> scores{};
    for (uint32_t t = 0; t < 5; ++t)
        matchScaleTemplate(t, profile, keySig, roots[t], scores[t]);
    auto beatsAllBelow = [&](uint32_t t) {
        for (uint32_t o = 0; o < t; ++o)
            if (!(scores[t] > scores[o]))
                return false;
        return true;
    };
    // Template 4 must beat all others, 3 those of 0 to 2, and so on.
    uint32_t winner = 0;
    if (beatsAllBelow(4))
        winner = 4;
    else if (beatsAllBelow(3))
        winner = 3;
    else if (beatsAllBelow(2))
        winner = 2;
    else if (beatsAllBelow(1))
        winner = 1;
    // Templates 0 and 1 give a major tonic, the others a minor one. The relative key takes over if
    // its tonic and fifth together sound longer: for C major, A plus E against C plus G decides
    // between 0 and 21. A tie stays with the template's own key.
    const uint32_t I = roots[winner];
    auto h = [&](uint32_t p) { return profile[p % 12]; };
    if (winner <= 1) {
        const uint32_t m = (I + 9) % 12;
        key = static_cast<uint8_t>(h(m + 7) + h(m) > h(I + 7) + h(I) ? m + 12 : I);
    } else {
        const uint32_t M = (I + 3) % 12;
        key = static_cast<uint8_t>(h(M + 7) + h(M) > h(I + 7) + h(I) ? M : I + 12);
    }
    return kOk;
}

} // namespace KeyScale

Result estimateKeyScale(const CSmf& image, const std::vector<CTrkInfo>& trks, uint32_t /*ticksPerBar: unused*/,
                        int32_t timeS, int32_t timeE, const std::vector<tChordInfo>& chords, const CInfoSmf& info,
                        uint8_t& key)
{
    using namespace KeyScale;
    // A section that ends at or before its start counts as length 0 instead of wrapping to a huge
    // number.
    const uint32_t length = timeE > timeS ? uint32_t(int64_t(timeE) - int64_t(timeS)) : 0;
    tKeySigRecord keySig;
    if (Result r = readKeySignature(image, keySig))
        return nest(r, kStepKeySignature);
    std::vector<tKeyNote> notes;
    if (Result r = collectKeyNotes(image, trks, info.division, notes))
        return nest(r, kStepNotes);
    Profile profile{};
    if (Result r = pitchClassProfile(image, trks, length, profile))
        return nest(r, kStepProfile);
    std::vector<uint32_t> attacks;
    findAttackTimes(notes, attacks);
    std::vector<uint32_t> boundaries;
    std::vector<AreaSet> areas;
    if (Result r = buildKeySigAreas(notes, attacks, chords, info.division, boundaries, areas))
        return nest(r, kStepAreas);
    std::vector<std::vector<tKeyCandidate>> candidates;
    findAreaKeyCandidates(areas, candidates);
    if (Result r = scoreKeyCandidates(boundaries, length, chords, candidates))
        return nest(r, kStepVotes);
    uint8_t decided = 0;
    // The templates are reached when no candidate has a positive score, for example when the
    // section has no chords.
    if (!decideKeyFromCandidates(candidates, decided)) {
        if (Result r = decideKeyByScaleTemplates(profile, keySig, decided))
            return nest(r, kStepFallback);
    }
    key = decided;
    return kOk;
}

} // namespace tess
