// Held notes and beat position to voicing flags, detect mode and chord, one
// row per case of the one- to four-voice analyses, through the recogniser's
// own entry points. Each row plays a short prelude of whole eighth notes
// (Just, Delay, Pre) from reset, then one Just step, and reads the voice
// pattern, the stored voicing and the chord.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_KEYUTIL.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include "ChordFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Chord-type codes.
constexpr int kMaj = 0, kAug = 7, kMin = 8, kMin7 = 10, k1p8 = 30, k1p5 = 31, k1p3b = 43, k1p3 = 44, k1p5p7 = 58;
constexpr int kNone = 88;

// One grid point: releases, then strikes, at a beat and half-beat.
struct Point {
    int beat, up;
    std::vector<int> off, on;
};

// Preludes: where the bass, the previous voicing and the previous chord come from.
// A: C3 alone at the bar start, held (bass C3, voicing bass only, chord C "1+8").
const std::vector<Point> kBassC = {{0, 0, {}, {48}}};
// C: then G3 on beat 1 with C3 released (voicing bass C3 + chord voice G3, C "1+5").
const std::vector<Point> kBassAndFifth = {{0, 0, {}, {48}}, {1, 0, {48}, {55}}};
// B: C3 and G3 struck together at the bar start (the same voicing, through two voices).
const std::vector<Point> kFifthAtBarStart = {{0, 0, {}, {48, 55}}};
// M: then E4 alone on beat 1 (bass C3 with a melody note, detect mode low bits 1, C "1+3").
const std::vector<Point> kBassAndMelody = {{0, 0, {}, {48}}, {1, 0, {48}, {64}}};
const std::vector<Point> kFromReset = {};

struct Row {
    const char* what;
    const std::vector<Point>* prelude;
    Point step;
    int pattern;   // voice-pattern code of the lowest note
    int mode;      // recognition mode after the step
    int flags;     // voicing flags: 1 bass, 2 lower chord voice, 4 upper chord voice, 8 melody
    int detect;    // detect mode
    const char* g0;
    const char* g1;
    const char* g2;
    const char* g3;
    int root, type, bass;
};

void put(const Point& p)
{
    for (int n : p.off)
        pryne_PutNote(static_cast<uint8_t>(n), 0);
    for (int n : p.on)
        pryne_PutNote(static_cast<uint8_t>(n), 1);
}

void play(const Row& r)
{
    pryne_Reset();
    for (const Point& p : *r.prelude) {
        put(p);
        pryne_Process(static_cast<uint8_t>(p.beat), static_cast<uint8_t>(p.up), 0);
        pryne_Process(static_cast<uint8_t>(p.beat), static_cast<uint8_t>(p.up), 1);
        pryne_Process(static_cast<uint8_t>(p.beat), 1, 2);
    }
    put(r.step);
    pryne_Process(static_cast<uint8_t>(r.step.beat), static_cast<uint8_t>(r.step.up), 0);
}

std::string notesOf(const PryneKeys& k)
{
    std::string s;
    for (int n = 0; n < 128; ++n)
        if (pryne_IsKeyOn(k, static_cast<uint8_t>(n))) {
            if (!s.empty())
                s += ' '; // not "" + ...: GCC 12 at -O3 reports a false overlap there
            s += std::to_string(n);
        }
    return s;
}

void check(const std::vector<Row>& rows)
{
    const PryneState& S = pryne_St;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        play(r);
        EXPECT_EQ(static_cast<int>(S.vcePat), r.pattern);
        EXPECT_EQ(static_cast<int>(S.mode), r.mode);
        EXPECT_EQ(static_cast<int>(S.voicing.flags), r.flags);
        EXPECT_EQ(static_cast<int>(S.detectMode), r.detect);
        EXPECT_EQ(notesOf(S.voicing.group[0].notes), r.g0);
        EXPECT_EQ(notesOf(S.voicing.group[1].notes), r.g1);
        EXPECT_EQ(notesOf(S.voicing.group[2].notes), r.g2);
        EXPECT_EQ(notesOf(S.voicing.group[3].notes), r.g3);
        uint8_t root = 0, type = 0, bass = 0;
        pryne_GetChord(&root, &type, &bass);
        EXPECT_EQ(tess::test::chordName(root, type), tess::test::chordName(static_cast<uint8_t>(r.root),
                                                                          static_cast<uint8_t>(r.type)));
        EXPECT_EQ(static_cast<int>(bass), r.bass);
    }
}

TEST(VoicingStepTable, OneVoice)
{
    const std::vector<Row> rows = {
        // No bass yet: above middle C a melody note, at or below it a bass.
        {"first note above middle C", &kFromReset, {0, 0, {}, {72}}, 0, 0, 8, 0x11, "", "", "", "72", 0, kNone, 0},
        {"first note at middle C", &kFromReset, {0, 0, {}, {60}}, 2, 1, 1, 0x10, "60", "", "", "", 0, k1p8, 0},
        // After a bass alone (detect mode low bits 0), on beat 1.
        {"fifth above the bass", &kBassC, {1, 0, {48}, {55}}, 1, 2, 3, 0x2F, "48", "55", "", "", 0, k1p5, 0},
        {"sixth above the bass", &kBassC, {1, 0, {48}, {57}}, 1, 2, 3, 0x2F, "48", "57", "", "", 0, k1p8, 0},
        {"far below the bass", &kBassC, {1, 0, {48}, {40}}, 5, 4, 3, 0x2F, "40", "48", "", "", 4, k1p8, 4},
        // A fourth below keeps the bass; G was played, so the tension check adds the fifth.
        {"fourth below the bass", &kBassC, {1, 0, {48}, {43}}, 2, 4, 1, 0x10, "48", "", "", "", 0, k1p5, 0},
        {"more than an octave above", &kBassC, {1, 0, {48}, {64}}, 3, 1, 9, 0x11, "48", "", "", "64", 0, k1p3, 0},
        // Strong beat: more than an octave above the bass is a melody note alone.
        {"strong beat, a tone above", &kBassC, {2, 0, {48}, {50}}, 2, 1, 1, 0x10, "50", "", "", "", 2, k1p8, 2},
        {"strong beat, octave and third up", &kBassC, {2, 0, {48}, {64}}, 0, 1, 8, 0x11, "", "", "", "64", 0, k1p8, 0},
        // Off the beat the melody detector keeps the chord.
        {"off the beat, the bass again", &kBassC, {0, 1, {}, {}}, 12, 1, 1, 0x10, "48", "", "", "", 0, k1p8, 0},
        {"off the beat, a fifth above", &kBassC, {0, 1, {48}, {55}}, 1, 2, 3, 0x2F, "48", "55", "", "", 0, k1p5, 0},
        {"off the beat, far above", &kBassC, {0, 1, {48}, {65}}, 3, 1, 9, 0x11, "48", "", "", "65", 0, k1p8, 0},
        {"off the beat, far below", &kBassC, {0, 1, {48}, {40}}, 5, 4, 3, 0x2F, "40", "48", "", "", 4, k1p8, 4},
        {"off the beat, a tone below", &kBassC, {0, 1, {48}, {46}}, 2, 1, 1, 0x10, "48", "", "", "", 0, k1p8, 0},
        // The next bar start: below middle C a new bass, above it a melody note.
        {"next bar, B flat", &kBassC, {0, 0, {48}, {58}}, 2, 1, 1, 0x10, "58", "", "", "", 10, k1p8, 10},
        {"next bar, D above middle C", &kBassC, {0, 0, {48}, {62}}, 0, 1, 8, 0x11, "", "", "", "62", 0, k1p8, 0},
        // After bass and chord voice (detect mode low bits F).
        {"the bass again, on beat", &kFifthAtBarStart, {1, 0, {48, 55}, {48}}, 11, 4, 3, 0x2F, "48", "55", "", "", 0,
         k1p5, 0},
        {"chord voice held from Pre", &kFifthAtBarStart, {1, 0, {48}, {}}, 6, 4, 3, 0x2F, "48", "55", "", "", 0, k1p5,
         0},
        {"new note far above the chord voice", &kFifthAtBarStart, {1, 0, {48, 55}, {76}}, 10, 4, 11, 0x2F, "48", "55",
         "", "76", 0, k1p5, 0},
        {"new note inside the chord voice", &kFifthAtBarStart, {1, 0, {48, 55}, {52}}, 8, 2, 3, 0x2F, "48", "52 55",
         "", "", 0, kMaj, 0},
        {"new note just above the chord voice", &kBassAndFifth, {3, 0, {55}, {57}}, 9, 2, 3, 0x2F, "48", "55 57", "",
         "", 0, k1p5, 0},
        {"octave above the chord voice", &kBassAndFifth, {3, 0, {55}, {67}}, 9, 2, 3, 0x2F, "48", "55 67", "", "", 0,
         k1p5, 0},
        {"far above the chord voice", &kBassAndFifth, {3, 0, {55}, {76}}, 10, 2, 11, 0x2F, "48", "55", "", "76", 0,
         k1p5, 0},
        {"off the beat, chord voice held", &kBassAndFifth, {1, 1, {}, {}}, 6, 2, 3, 0x2F, "48", "55", "", "", 0, k1p5,
         0},
        {"off the beat, a fifth below the bass", &kBassAndFifth, {1, 1, {55}, {41}}, 7, 2, 3, 0x2F, "41", "48 55", "",
         "", 5, k1p5, 5},
        {"off the beat, under the bass and chord voice", &kFifthAtBarStart, {0, 1, {48, 55}, {41}}, 7, 4, 3, 0x2F,
         "41", "48 55", "", "", 5, k1p5, 5},
        // Strong beat after bass and chord voice.
        {"strong beat, chord voice held", &kBassAndFifth, {2, 0, {}, {}}, 6, 2, 3, 0x2F, "48", "55", "", "", 0, k1p5,
         0},
        {"strong beat, third inside the chord", &kBassAndFifth, {2, 0, {55}, {52}}, 8, 2, 3, 0x2F, "48", "52 55", "",
         "", 0, kMaj, 0},
        {"strong beat, fourth above the chord voice", &kBassAndFifth, {2, 0, {55}, {60}}, 9, 2, 3, 0x2F, "48", "55 60",
         "", "", 0, k1p5, 0},
        // After a bass with a melody note (detect mode low bits 1).
        {"melody, a sixth above the bass", &kBassAndMelody, {3, 0, {64}, {57}}, 3, 1, 9, 0x11, "48", "", "", "57", 0,
         k1p3, 0},
        {"melody, far below the bass", &kBassAndMelody, {3, 0, {64}, {40}}, 5, 4, 3, 0x2F, "40", "48", "", "", 4, k1p8,
         4},
        {"melody, strong beat, a fifth up", &kBassAndMelody, {2, 0, {64}, {55}}, 2, 1, 1, 0x10, "55", "", "", "", 7,
         k1p8, 7},
        {"melody, strong beat, a sixth up", &kBassAndMelody, {2, 0, {64}, {57}}, 3, 1, 9, 0x11, "48", "", "", "57", 0,
         k1p3, 0},
        {"melody, off the beat, a tone up", &kBassAndMelody, {1, 1, {64}, {50}}, 2, 4, 1, 0x10, "50", "", "", "", 2,
         k1p8, 2},
        {"melody, off the beat, the bass again", &kBassAndMelody, {1, 1, {64}, {48}}, 12, 1, 1, 0x10, "48", "", "", "",
         0, k1p3, 0},
        {"melody, off the beat, far below", &kBassAndMelody, {1, 1, {64}, {40}}, 5, 4, 3, 0x2F, "40", "48", "", "", 0,
         k1p3, 0},
    };
    check(rows);
}

TEST(VoicingStepTable, TwoVoices)
{
    const std::vector<Row> rows = {
        {"fifth at the bar start", &kFromReset, {0, 0, {}, {48, 55}}, 2, 4, 3, 0x2F, "48", "55", "", "", 0, k1p5, 0},
        {"tenth at the bar start", &kFromReset, {0, 0, {}, {48, 64}}, 2, 1, 9, 0x11, "48", "", "", "64", 0, k1p3, 0},
        {"third above middle C", &kFromReset, {0, 0, {}, {72, 76}}, 0, 0, 4, 0x31, "", "", "72 76", "", 0, k1p3, 0},
        {"octave above middle C", &kFromReset, {0, 0, {}, {72, 84}}, 0, 0, 9, 0x11, "72", "", "", "84", 0, kNone, 0},
        // A fourth below the bass with no third or fifth: the bass stays.
        {"fourth below, bass held too", &kBassC, {1, 0, {}, {43}}, 2, 1, 1, 0x10, "48", "", "", "", 0, k1p5, 0},
        {"fourth below, note above", &kBassC, {1, 0, {48}, {43, 64}}, 2, 1, 9, 0x11, "48", "", "", "64", 0, kMaj, 0},
        {"fourth below, note in the chord voice", &kBassAndFifth, {3, 0, {55}, {43, 52}}, 2, 4, 3, 0x2F, "48", "52",
         "", "", 0, kMaj, 0},
        {"bass, fifth and seventh", &kBassC, {1, 0, {48}, {55, 59}}, 1, 8, 3, 0x2F, "48", "55 59", "", "", 0, k1p5p7,
         0},
        {"bass, fifth and a sixth above", &kBassC, {1, 0, {48}, {55, 64}}, 1, 2, 11, 0x2F, "48", "55", "", "64", 0,
         kMaj, 0},
        {"melody pair a sixth apart", &kBassC, {1, 0, {48}, {64, 72}}, 3, 1, 9, 0x11, "48", "", "", "64 72", 0, k1p8,
         0},
        {"melody pair on the strong beat", &kBassC, {2, 0, {48}, {64, 72}}, 0, 1, 8, 0x11, "", "", "", "64 72", 0, k1p8,
         0},
        {"melody, a fifth split into upper voice and melody", &kBassAndMelody, {3, 0, {64}, {67, 74}}, 3, 1, 13, 0x31,
         "48", "", "67", "74", 0, k1p5, 0},
        {"high third over the chord voice", &kFifthAtBarStart, {1, 0, {48, 55}, {62, 66}}, 10, 4, 7, 0x4F, "48", "55",
         "62 66", "", 0, k1p5, 0},
        {"octave far above the chord voice", &kFifthAtBarStart, {1, 0, {48, 55}, {60, 72}}, 10, 4, 11, 0x2F, "48",
         "55", "", "60 72", 0, k1p5, 0},
        {"melody, lower voice and a new melody", &kBassAndMelody, {3, 0, {64}, {55, 67}}, 1, 2, 11, 0x2F, "48", "55",
         "", "67", 0, k1p5, 0},
    };
    check(rows);
}

TEST(VoicingStepTable, ThreeVoices)
{
    const std::vector<Row> rows = {
        {"close triad", &kFromReset, {0, 0, {}, {48, 52, 55}}, 2, 4, 3, 0x2F, "48", "52 55", "", "", 0, kMaj, 0},
        {"first inversion", &kFromReset, {0, 0, {}, {52, 55, 60}}, 2, 4, 3, 0x2F, "52", "55 60", "", "", 0, kMaj, 0},
        {"bass an octave under a third", &kFromReset, {0, 0, {}, {36, 48, 52}}, 2, 1, 5, 0x2F, "36", "", "48 52", "",
         0, k1p8, 0},
        {"far bass under a sixth", &kFromReset, {0, 0, {}, {36, 60, 69}}, 2, 1, 9, 0x11, "36", "", "", "60 69", 0,
         kNone, 0},
        {"far bass under a third", &kFromReset, {0, 0, {}, {36, 60, 64}}, 2, 1, 9, 0x11, "36", "", "", "60 64", 0, k1p8,
         0},
        {"third and an octave above it", &kFromReset, {0, 0, {}, {48, 52, 64}}, 2, 4, 11, 0x2F, "48", "52", "", "64", 0,
         k1p3, 0},
        {"triad over the held bass", &kBassC, {1, 0, {}, {52, 55}}, 2, 8, 3, 0x2F, "48", "52 55", "", "", 0, kMaj, 0},
        {"lower voice and a melody third", &kBassC, {1, 0, {48}, {55, 64, 67}}, 1, 2, 11, 0x2F, "48", "55", "",
         "64 67", 0, kMaj, 0},
        {"close triad high on the strong beat", &kBassC, {2, 0, {48}, {64, 67, 72}}, 0, 1, 4, 0x31, "", "", "64 67 72",
         "", 0, kMaj, 0},
        {"third and a far top note", &kBassC, {2, 0, {48}, {64, 67, 76}}, 0, 1, 12, 0x31, "", "", "64 67", "76", 4,
         k1p3b, 4},
    };
    check(rows);
}

TEST(VoicingStepTable, FourVoices)
{
    const std::vector<Row> rows = {
        {"close, octave on top", &kFromReset, {0, 0, {}, {48, 52, 55, 60}}, 2, 4, 11, 0x2F, "48", "52 55", "", "60", 0,
         kMaj, 0},
        {"far bass", &kFromReset, {0, 0, {}, {36, 52, 55, 60}}, 2, 1, 13, 0x31, "36", "", "52 55", "60", 0, kMaj, 0},
        {"far bass, wide top pair", &kFromReset, {0, 0, {}, {36, 52, 55, 64, 72}}, 2, 4, 11, 0x2F, "36", "52 55", "",
         "64 72", 0, kMaj, 0},
        {"bass a sixth below", &kFromReset, {0, 0, {}, {48, 57, 60, 64}}, 2, 1, 5, 0x31, "48", "", "57 60 64", "", 9,
         kMin, 0},
        {"one note far on top", &kFromReset, {0, 0, {}, {48, 52, 55, 67}}, 2, 4, 11, 0x2F, "48", "52 55", "", "67", 0,
         kMaj, 0},
        {"top pair a fourth apart", &kFromReset, {0, 0, {}, {48, 52, 55, 67, 72}}, 2, 4, 15, 0x4F, "48", "52 55", "67",
         "72", 0, kMaj, 0},
        {"top pair a sixth apart", &kFromReset, {0, 0, {}, {48, 52, 55, 64, 72}}, 2, 4, 11, 0x2F, "48", "52 55", "",
         "64 72", 0, kMaj, 0},
        // A bass a third under a major chord makes it a minor seventh on the bass.
        {"third below a major chord", &kFromReset, {0, 0, {}, {45, 60, 64, 67}}, 2, 1, 5, 0x31, "45", "", "60 64 67",
         "", 9, kMin7, 9},
        {"chord over the held bass", &kBassC, {1, 0, {}, {52, 55, 60}}, 2, 8, 11, 0x2F, "48", "52 55", "", "60", 0,
         kMaj, 0},
        {"lower voice an octave under a chord", &kBassC, {1, 0, {48}, {55, 72, 76, 79}}, 1, 2, 7, 0x4F, "48", "55",
         "72 76 79", "", 0, kMaj, 0},
        {"close chord and a top note", &kBassC, {1, 0, {48}, {52, 55, 60, 72}}, 1, 2, 11, 0x2F, "48", "52 55 60", "",
         "72", 0, kMaj, 0},
        {"spread pairs over a new bass", &kBassC, {1, 0, {48}, {52, 60, 72, 76}}, 1, 2, 7, 0x4F, "52", "60", "72 76",
         "", 4, k1p8, 4},
        {"spread chord far above the bass", &kBassC, {1, 0, {48}, {64, 72, 81, 84}}, 3, 1, 7, 0x4F, "48", "64 72",
         "81 84", "", 9, kMin, 0},
        {"far chord with a top note", &kBassC, {1, 0, {48}, {55, 72, 76, 79, 91}}, 1, 2, 15, 0x4F, "48", "55",
         "72 76 79", "91", 0, kMaj, 0},
        {"far chord with a wide top pair", &kBassC, {1, 0, {48}, {55, 72, 76, 79, 88, 96}}, 1, 2, 15, 0x4F, "48", "55",
         "72 76 79", "88 96", 0, kMaj, 0},
        {"far chord with a close top pair", &kBassC, {1, 0, {48}, {55, 72, 76, 79, 88, 91}}, 1, 2, 15, 0x4F, "48",
         "55", "72 76 79", "88 91", 0, kMaj, 0},
        {"close chord and a wide top pair", &kBassC, {1, 0, {48}, {52, 55, 60, 69, 77}}, 1, 2, 11, 0x2F, "48",
         "52 55 60", "", "69 77", 0, kMaj, 0},
        {"close chord and a close top pair", &kBassC, {1, 0, {48}, {52, 55, 60, 69, 72}}, 1, 2, 7, 0x4F, "48",
         "52 55 60", "69 72", "", 0, kMaj, 0},
        {"spread pair and a wide top pair", &kBassC, {1, 0, {48}, {52, 60, 72, 80}}, 1, 2, 11, 0x2F, "52", "60", "",
         "72 80", 4, kAug, 4},
        {"close chord high on the strong beat", &kBassC, {2, 0, {48}, {64, 67, 72, 76}}, 0, 4, 2, 0x2F, "",
         "64 67 72 76", "", "", 0, kMaj, 0},
        {"melody note under a close chord", &kBassC, {2, 0, {48}, {64, 72, 76, 79}}, 0, 4, 2, 0x2F, "", "64 72 76 79",
         "", "", 0, kMaj, 0},
        {"melody note under a far chord", &kBassC, {2, 0, {48}, {64, 79, 84, 88}}, 0, 1, 5, 0x31, "64", "", "79 84 88",
         "", 0, kMaj, 4},
    };
    check(rows);
}

}  // namespace
