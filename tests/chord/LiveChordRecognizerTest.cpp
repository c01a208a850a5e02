// The live fingered-chord recogniser: readings of held notes, the held-note
// list and the chord tables.
#include "ChordDetect/ChordRecognizer.h"

#include <gtest/gtest.h>

#include <bitset>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Chord {
    int root, type, bass, bassType;
    bool operator==(const Chord&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Chord& c)
{
    return os << "root " << c.root << " type " << c.type << " bass " << c.bass << " bassType " << c.bassType;
}

// Reads four separate globals, so the caller must hold the recogniser's mutex or it could mix two
// chords.
Chord current()
{
    return {ChordRecognizer_chordRoot(), ChordRecognizer_chordType(), ChordRecognizer_bassRoot(),
            ChordRecognizer_bassType()};
}

// Writing only enters the note; processing then works out the chord. The mutex is left to the
// caller, since play() already holds it and locking twice would hang.
void key(int note, int velocity)
{
    ChordRecognizer_writeInput(kChordRecognizerLiveList, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
    ChordRecognizer_processInput();
}

// Fresh state, then the notes pressed in order.
Chord play(const std::vector<int>& notes)
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_clearState();
    ChordRecognizer_prepare(kChordRecognizerFingeredMode);
    for (int n : notes)
        key(n, 100);
    return current();
}

// The recogniser's numeric type codes. 30 has two uses in the readings: a chord of octaves only,
// and the bass type when the bass is not the chord's root.
constexpr int kMaj = 0, kMaj6 = 1, kMin = 8, kMin7 = 10, kMin11 = 14, kSeven = 19, kOctave = 30, kFifth = 31,
              kCc = 34;

struct ReadingCase {
    const char* what;
    std::vector<int> notes;
    Chord expected;
};

// The notes go in one at a time and are processed after each, so a reading is the state after the
// last key and not a single look at the whole set.
TEST(LiveChordRecognizer, WorkedReadings)
{
    // A C E G and C E G A hold the same four pitch classes, and the lowest note decides between A
    // min7 and C Maj6. With 60 61 62 63 the upper three form the cluster on 61, so the root is 1
    // while the bass stays C.
    const ReadingCase cases[] = {
        {"C E G", {60, 64, 67}, {0, kMaj, 0, kMaj}},
        {"E C G: C over E", {52, 60, 67}, {0, kMaj, 4, kOctave}},
        {"A C E G: A min7", {57, 60, 64, 67}, {9, kMin7, 9, kMin7}},
        {"C E G A: C Maj6", {60, 64, 67, 69}, {0, kMaj6, 0, kMaj6}},
        {"C C# D: cc", {60, 61, 62}, {0, kCc, 0, kCc}},
        {"C G: 1+5", {60, 67}, {0, kFifth, 0, kFifth}},
        {"C C: 1+8", {48, 60}, {0, kOctave, 0, kOctave}},
        {"C D: D over C", {60, 62}, {2, kMaj, 0, kOctave}},
        {"C D F#: D 7 over C", {60, 62, 66}, {2, kSeven, 0, kOctave}},
        {"C C# D Eb: the top three decide", {60, 61, 62, 63}, {1, kCc, 0, kOctave}},
        {"D Eb C C# C#: too few classes on top", {50, 51, 60, 61, 73}, {0, kMaj, 2, kOctave}},
        {"seven notes: A min11 over C", {60, 64, 67, 71, 74, 76, 81}, {9, kMin11, 0, kOctave}},
        {"octaves of C", {36, 48, 60, 72}, {0, kOctave, 0, kOctave}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(play(c.notes), c.expected) << c.what;
}

TEST(LiveChordRecognizer, SingleKeysAndReleasesKeepTheChord)
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_clearState();
    ChordRecognizer_prepare(kChordRecognizerFingeredMode);
    key(62, 100); // one key: the start chord stays
    // The bass type here is 0, not 30: a single key does not even move the bass to D.
    EXPECT_EQ(current(), (Chord{0, kMaj, 0, 0}));
    key(62, 0);
    for (int n : {57, 60, 64})
        key(n, 100);
    const Chord amin = current();
    EXPECT_EQ(amin, (Chord{9, kMin, 9, kMin}));
    key(57, 0);
    key(60, 0);
    // Only E is still held, yet A minor stays, so lifting the fingers one by one cannot produce
    // stray chords.
    EXPECT_EQ(current(), amin) << "releasing never changes the chord";
    uint8_t count = 0;
    const auto held = ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(held[0], 64);
}

// The list runs from the highest note at index 0 to the lowest, without gaps or duplicates. Notes
// 40 to 55 fill its sixteen places exactly.
TEST(LiveChordRecognizer, HeldListKeepsTheSixteenHighest)
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_clearState();
    for (int n = 40; n < 56; ++n)
        ChordRecognizer_insertNote(kChordRecognizerLiveList, static_cast<uint8_t>(n));
    // If a duplicate took a place of its own, 40 would be pushed out and the check on the last
    // slot would fail.
    ChordRecognizer_insertNote(kChordRecognizerLiveList, 45); // already held
    uint8_t count = 0;
    auto held = ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(held[0], 55);
    EXPECT_EQ(held[15], 40);

    ChordRecognizer_insertNote(kChordRecognizerLiveList, 30); // lower than all sixteen
    EXPECT_FALSE(ChordRecognizer_hasNote(kChordRecognizerLiveList, 30));
    // 70 goes to the front and 40 drops off the end, which leaves 41 as the lowest.
    ChordRecognizer_insertNote(kChordRecognizerLiveList, 70); // pushes the lowest out
    held = ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(held[0], 70);
    EXPECT_EQ(held[15], 41);
    EXPECT_FALSE(ChordRecognizer_hasNote(kChordRecognizerLiveList, 40));

    ChordRecognizer_removeNote(kChordRecognizerLiveList, 50);
    ChordRecognizer_removeNote(kChordRecognizerLiveList, 99); // not held: nothing
    held = ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    EXPECT_EQ(count, 15);
    // After a removal the lower notes move up, and the freed last slot is marked as holding no
    // note.
    EXPECT_EQ(held[15], kChordRecognizerNoNote);
    for (uint8_t i = 1; i < count; ++i)
        EXPECT_GT(held[i - 1], held[i]);
}

// The tables are indexed by a 12-bit pitch-class mask. A root entry holds the number of classes in
// its high four bits and the root in its low four, so 0x41 means four classes rooted on C sharp.
TEST(LiveChordRecognizer, TablesFollowTheDictionary)
{
    // Every set of three pitch classes names a chord; one and two classes
    // give only their size; the symmetric sets keep their lowest root.
    for (uint16_t m = 0; m < 0x1000; ++m) {
        const size_t size = std::bitset<12>(m).count();
        const uint8_t root = ChordRecognizer_rootEntry(m);
        const uint8_t type = ChordRecognizer_typeEntry(m);
        // The empty mask is a case of its own: its root entry is the marker, not a size of 0.
        if (size == 0) {
            EXPECT_EQ(root, kChordRecognizerNotRecognised);
            EXPECT_EQ(type, kChordRecognizerNotRecognised);
        } else if (size <= 2) {
            EXPECT_EQ(root, size << 4) << m;
            EXPECT_EQ(type, kChordRecognizerNotRecognised) << m;
        } else if (size == 3) {
            EXPECT_NE(type, kChordRecognizerNotRecognised) << std::bitset<12>(m);
        }
        // Sets of four or more classes may have no name, so the size is checked only where a type
        // was found.
        if (type != kChordRecognizerNotRecognised) {
            EXPECT_EQ(root >> 4, size);
        }
    }
    EXPECT_EQ(ChordRecognizer_typeEntry(0x111), 7); // C E G#: aug on C
    EXPECT_EQ(ChordRecognizer_rootEntry(0x111), 0x30);
    EXPECT_EQ(ChordRecognizer_typeEntry(0x249), 18); // dim7 on C
    // A dim7 repeats every 3 semitones, so any of its notes could be the root; the lowest, 1, is
    // chosen.
    EXPECT_EQ(ChordRecognizer_rootEntry(0x249 << 1), 0x41);
    EXPECT_EQ(ChordRecognizer_typeEntry(0x451), 21); // C E F# A#: 7b5 on C
    // 7b5 maps onto itself after 6 semitones, so C and F sharp are both possible and C wins.
    EXPECT_EQ(ChordRecognizer_rootEntry(0x451), 0x40);
    // Codes only the rules produce are never in the table.
    for (uint16_t m = 0; m < 0x1000; ++m)
        for (int ruleOnly : {9, 10, 30, 31, 33})
            EXPECT_NE(ChordRecognizer_typeEntry(m), ruleOnly);
}

} // namespace
