// Independent check from music theory: common chords in every key, root
// position and inversions, with and without a bass an octave below, held for
// a bar and fed as section chord detection feeds them.
#include "ChordFeed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using namespace tess::test;

struct ChordKind {
    const char* name;
    std::vector<int> intervals;
    uint8_t code;
    bool symmetric;   // any chord tone names the chord (aug, dim7)
};

const std::vector<ChordKind> kKinds = {
    {"Maj", {0, 4, 7}, 0, false},       {"min", {0, 3, 7}, 8, false},       {"dim", {0, 3, 6}, 17, false},
    {"aug", {0, 4, 8}, 7, true},        {"sus4", {0, 5, 7}, 32, false},     {"Maj6", {0, 4, 7, 9}, 1, false},
    {"min6", {0, 3, 7, 9}, 9, false},   {"Maj7", {0, 4, 7, 11}, 2, false},  {"min7", {0, 3, 7, 10}, 10, false},
    {"7", {0, 4, 7, 10}, 19, false},    {"min7b5", {0, 3, 6, 10}, 11, false}, {"dim7", {0, 3, 6, 9}, 18, true},
};

// Voicings the recogniser reads differently on purpose: a top note taken as
// melody, a sixth chord read as the relative seventh chord (same notes), the
// bass taken as the root. Root as semitones above the theory root.
struct DeliberateReading {
    const char* kind;
    size_t inversion;
    bool bass;
    int firstRoot;
    uint8_t firstCode;
    int lastRoot;
    uint8_t lastCode;
};

const std::vector<DeliberateReading> kDeliberateReadings = {
    {"dim", 1, true, 3, 43, 3, 43},       // "1+b3": the root is taken as melody over the bass
    {"sus4", 0, true, 0, 45, 0, 45},      // "1+4": the fifth on top is melody
    {"sus4", 1, false, 5, 31, 5, 31},     // "1+5" on the fourth (a sus2 shape)
    {"sus4", 1, true, 5, 31, 5, 31},
    {"sus4", 2, false, 7, 20, 7, 20},     // "7sus4" on the fifth
    {"sus4", 2, true, 7, 45, 7, 45},
    {"Maj6", 0, true, 9, 10, 9, 10},      // relative "min7"
    {"Maj6", 1, false, 9, 10, 9, 10},
    {"Maj6", 1, true, 9, 10, 9, 10},
    {"Maj6", 2, false, 9, 10, 9, 10},
    {"Maj6", 2, true, 9, 10, 9, 10},
    {"Maj6", 3, false, 9, 10, 9, 10},
    {"Maj6", 3, true, 9, 10, 9, 10},
    {"min6", 0, false, 0, 9, 0, 8},       // the sixth on top turns melody on the strong beat
    {"min6", 0, true, 9, 11, 9, 11},      // relative "min7b5"
    {"min6", 1, false, 9, 11, 9, 11},
    {"min6", 1, true, 9, 11, 9, 11},
    {"min6", 2, false, 9, 11, 9, 11},
    {"min6", 2, true, 9, 11, 9, 11},
    {"min6", 3, false, 9, 11, 9, 11},
    {"min6", 3, true, 9, 11, 9, 11},
    {"min7", 1, false, 3, 1, 3, 1},       // the bass as root: "Maj6"
    {"min7b5", 1, false, 3, 9, 3, 8},     // the bass as root: "min6", then "min"
};

const DeliberateReading* deliberateReading(const char* kind, size_t inv, bool bass)
{
    for (const auto& p : kDeliberateReadings)
        if (std::string(p.kind) == kind && p.inversion == inv && p.bass == bass)
            return &p;
    return nullptr;
}

// Close voicing from the given chord tone upwards, lowest note in 54..65.
std::vector<int> voicing(int root, const std::vector<int>& iv, size_t inversion, bool bass)
{
    std::vector<int> notes;
    int prev = -1;
    for (size_t k = 0; k < iv.size(); ++k) {
        const int pc = (root + iv[(inversion + k) % iv.size()]) % 12;
        const int from = prev < 0 ? 54 : prev + 1;
        notes.push_back(from + ((pc - from) % 12 + 12) % 12);
        prev = notes.back();
    }
    if (bass)
        notes.insert(notes.begin(), notes.front() - 12);
    return notes;
}

bool theoryAgrees(const ChordKind& k, int root, const Reading& r)
{
    if (r.type != k.code)
        return false;
    if (!k.symmetric)
        return r.root == root;
    for (int i : k.intervals)
        if ((root + i) % 12 == r.root)
            return true;
    return false;
}

// Pitch classes of a reading, for the chord codes this check can meet.
uint16_t readingPcs(const Reading& r)
{
    for (const auto& k : kKinds) {
        if (k.code != r.type)
            continue;
        uint16_t m = 0;
        for (int i : k.intervals)
            m = static_cast<uint16_t>(m | (1u << ((r.root + i) % 12)));
        return m;
    }
    return 0;
}

uint16_t chordPcs(int root, const std::vector<int>& iv)
{
    uint16_t m = 0;
    for (int i : iv)
        m = static_cast<uint16_t>(m | (1u << ((root + i) % 12)));
    return m;
}

TEST(IndependentCheck, CommonChordsInEveryKeyAndInversion)
{
    constexpr uint32_t kBar = 1920;
    int total = 0, agree = 0, sameNotes = 0;
    for (const auto& k : kKinds) {
        for (int root = 0; root < 12; ++root) {
            for (size_t inv = 0; inv < k.intervals.size(); ++inv) {
                for (bool bass : {false, true}) {
                    std::vector<NoteEvent> ev;
                    for (int n : voicing(root, k.intervals, inv, bass))
                        ev.push_back({0, static_cast<uint8_t>(n), true});
                    for (int n : voicing(root, k.intervals, inv, bass))
                        ev.push_back({kBar, static_cast<uint8_t>(n), false});
                    const auto readings = runSection(ev);
                    const Reading first = chordAt(readings, 40);
                    const Reading last = chordAt(readings, kBar - 1);
                    ++total;
                    const bool ok = theoryAgrees(k, root, first) && theoryAgrees(k, root, last);
                    const uint16_t pcs = chordPcs(root, k.intervals);
                    if (ok || (readingPcs(first) == pcs && readingPcs(last) == pcs))
                        ++sameNotes;
                    if (ok) {
                        ++agree;
                        continue;
                    }
                    const DeliberateReading* p = deliberateReading(k.name, inv, bass);
                    ASSERT_NE(p, nullptr) << chordName(static_cast<uint8_t>(root), k.code) << " inversion " << inv
                                          << (bass ? " with bass" : "") << " read as "
                                          << chordName(first.root, first.type) << " then "
                                          << chordName(last.root, last.type);
                    EXPECT_EQ(first.root, (root + p->firstRoot) % 12);
                    EXPECT_EQ(first.type, p->firstCode);
                    EXPECT_EQ(last.root, (root + p->lastRoot) % 12);
                    EXPECT_EQ(last.type, p->lastCode);
                }
            }
        }
    }
    std::printf("independent check: %d of %d voicings agree with music theory; %d of %d name the same notes\n",
                agree, total, sameNotes, total);
    EXPECT_EQ(total, 1032);
    EXPECT_GE(agree, 700);
}

}  // namespace
