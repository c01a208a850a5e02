#pragma once
// The recogniser's records and its one file-scope state. There is exactly one
// recogniser per process: one thread at a time, reset before every use.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_KEYUTIL.h"

#include <cstdint>

// Copied as one 8-byte value.
struct PryneChordData {
    uint16_t intervals;   // above the root; 0 = no chord
    uint16_t root;        // one-bit pitch-class mask
    uint16_t bass;        // one-bit pitch-class mask
    uint16_t tension;     // interval bits added by the tension check
};

inline bool pryne_SameChord(const PryneChordData& a, const PryneChordData& b)
{
    return a.intervals == b.intervals && a.root == b.root && a.bass == b.bass;
}

struct PryneVoicingGroup {
    PryneKeys notes;
    uint8_t hi;        // 255 = none
    uint8_t lo;        // 255 = none
    uint16_t pcMask;
    uint8_t pcCount;
    uint16_t loBit;    // pitch-class bit of lo, 0 = none
};

// Group 0 bass, 1 lower chord voice, 2 upper chord voice, 3 melody.
struct PryneVoicingInfo {
    uint8_t flags;     // low four bits: the non-empty groups
    PryneVoicingGroup group[4];
};

struct PryneChordDetectResult {
    uint8_t kind;      // 0..7, see pryne_DetectAndApply
    PryneChordData chord;
};

struct PryneChordDetectInfo {
    uint8_t groups;
    uint16_t notes;       // pitch classes of the groups taken
    uint16_t intervals;   // notes above the bass
    uint16_t bass;        // pitch-class bit of their lowest note
    uint16_t others;      // other groups' notes above the bass
    PryneChordDetectResult result;
};

enum : uint8_t { kPryneJust = 0, kPryneDelay = 1, kPrynePre = 16 };
constexpr uint8_t kNoNote = 255;

// Voice groups, the index into PryneVoicingInfo::group and the working groups.
enum PryneGroup : int {
    kPryneBassGroup = 0,     // a low note played apart from the chord
    kPryneLowerGroup = 1,    // the lower chord voice
    kPryneUpperGroup = 2,    // the upper chord voice
    kPryneMelodyGroup = 3,   // a top note split off from the chord
};

// Group bits: bit g stands for group g, in the voicing flags (the non-empty
// groups) and in every group selection (detect infos, compete groups).
constexpr uint8_t kPryneBassBit = 1u << kPryneBassGroup;
constexpr uint8_t kPryneLowerBit = 1u << kPryneLowerGroup;
constexpr uint8_t kPryneUpperBit = 1u << kPryneUpperGroup;
constexpr uint8_t kPryneMelodyBit = 1u << kPryneMelodyGroup;
constexpr uint8_t kPryneAllGroups = 0x0F;

// Detect mode: the high nibble picks the detector the step runs; the low
// nibble says what the voicing held, and is what the next step's one-voice
// rules read back.
constexpr uint8_t kPryneDetectorMask = 0xF0;
constexpr uint8_t kPryneDetectMelody = 0x10;          // melody detector
constexpr uint8_t kPryneDetectBassChord = 0x20;       // bass-and-chord detector
constexpr uint8_t kPryneDetectMelodyChord = 0x30;     // melody-and-chord detector
constexpr uint8_t kPryneDetectBassTwoChords = 0x40;   // bass-and-chord, lower and upper voice
constexpr uint8_t kPryneVoicedMask = 0x0F;
constexpr uint8_t kPryneVoicedBass = 0x00;    // a bass alone, or nothing
constexpr uint8_t kPryneVoicedUpper = 0x01;   // voices above the bass, no lower chord voice
constexpr uint8_t kPryneVoicedChord = 0x0F;   // a lower chord voice
// The detect modes the voicings store.
constexpr uint8_t kPryneDmBass = kPryneDetectMelody | kPryneVoicedBass;                 // 0x10
constexpr uint8_t kPryneDmMelody = kPryneDetectMelody | kPryneVoicedUpper;              // 0x11
constexpr uint8_t kPryneDmBassChord = kPryneDetectBassChord | kPryneVoicedChord;        // 0x2F
constexpr uint8_t kPryneDmUpperChord = kPryneDetectMelodyChord | kPryneVoicedUpper;     // 0x31
constexpr uint8_t kPryneDmFullChord = kPryneDetectBassTwoChords | kPryneVoicedChord;    // 0x4F

inline uint8_t pryne_Detector(uint8_t detectMode)
{
    return detectMode & kPryneDetectorMask;
}
inline uint8_t pryne_Voiced(uint8_t detectMode)
{
    return detectMode & kPryneVoicedMask;
}

// Recognition mode: one bit, kept from step to step, for how the notes have
// lately been played; the voice rules read it to place the next ones.
constexpr uint8_t kPryneModeBass = 0x01;        // a bass note on its own
constexpr uint8_t kPryneModeBassVoice = 0x02;   // a bass with a chord voice moving above it
constexpr uint8_t kPryneModeChange = 0x04;      // a new chord or bass being struck
constexpr uint8_t kPryneModeClose = 0x08;       // the notes held together as one chord

// Voice-pattern codes: what the one-voice analysis makes of the lowest held
// note (B is the bass carried from the previous step).
enum PryneVcePat : uint8_t {
    kPatMelody = 0,           // the note alone, as melody
    kPatBassLower = 1,        // B kept, the note as lower chord voice
    kPatBass = 2,             // the note is the bass (or B, with the bass-note flag)
    kPatBassMelody = 3,       // B kept, the note as melody
    kPatUnused4 = 4,          // never set; the multi-voice rules treat it as 3
    kPatBassBelow = 5,        // the note is a new bass under B, B becomes chord voice
    kPatHeldChord = 6,        // B kept with the previous chord voice
    kPatBassBelowChord = 7,   // a new bass under B and the previous chord voice
    kPatChordCarry = 8,       // B kept, the note joins the previous chord voice (carry set)
    kPatUpperCarry = 9,       // the same, the note above the previous chord voice
    kPatMelodyOverChord = 10, // B kept, the note as melody over the previous chord voice
    kPatRepeatBass = 11,      // the note repeats B under a chord voice, not at a bar start
    kPatRepeatBassOff = 12,   // the note repeats B off the beat after a bass or a melody
    kPatUpperVoice = 13,      // the note as upper chord voice; never set by the rules
    kPatNone = 255,
};

// A set code no table knows: nothing is assigned.
constexpr uint8_t kPryneNoSet = 255;

struct PryneState {
    // Input ring: bit 7 = note on, bits 0-6 = note.
    uint8_t midiIn[64];
    uint8_t wr, rd;
    uint8_t allOffReq;

    // Held notes and copies taken at earlier steps.
    PryneKeys keyOn;
    uint8_t keyOnNum;
    PryneKeys prevStepKeys;
    PryneKeys preKeys;
    uint8_t preKeyNum;
    PryneKeys delayKeys, delayKeysOld;
    uint8_t slot[5];   // lowest, 2nd, 3rd lowest, highest, 2nd highest (255 = none)
    PryneKeys allNotes, upperNotes;

    // Step context.
    uint8_t beat, upBeat, timing, preFlag, strong, strongDiv;

    PryneChordData chord;       // ioChordData
    PryneChordData lastChord;   // decided at the previous eighth note

    uint8_t root, type, bassRoot, partial, decided;

    PryneVoicingInfo voicing, pre, last8, last8Backup;

    // Working voicing filled by the voice analyses.
    PryneKeys wg[4];
    uint8_t wFlags, wDetectMode, wBass;
    uint8_t vB;   // the bass note B as the running analysis sees it

    uint8_t detectMode;
    uint8_t bassNote, bassNote1, bassNote2;   // now, previous eighth, the one before
    uint8_t mode, prevMode;
    uint8_t newChordMark;
    PryneKeys newChordKeys;
    uint8_t repeatFlag, holdOff, silentBar, partialHist;
    uint8_t vflagsHist1, vflagsHist2;

    uint16_t hist[3][12];
    uint8_t histRow;

    // Saved by Just for a Delay redo.
    struct {
        uint8_t vflags, detectMode, bassNote, legatoState, legatoFlag, mode, prevMode;
        uint8_t vflagsHist1, vflagsHist2;
        PryneChordData lastChord;
    } saved;

    // Per-step scratch of the analyses (the letters are the rule texts' names).
    uint8_t vcePat, bassNoteFlag, appendFlag, splitTop;
    PryneKeys carry;          // C: the previous chord voice plus the low note
    PryneKeys chordVoice;     // D: the two-voice chord set
    PryneKeys lowerPart;      // E: split of upper notes, the lower chord part
    PryneKeys melodyPart;     // F: split of upper notes, the melody part
    PryneKeys upperPart;      // G: split of upper notes, the upper chord part
    PryneKeys topSet;         // H: notes above the low cluster
    PryneKeys lowCluster;     // I: low cluster of all held notes
    PryneKeys upperCluster;   // J: low cluster of the held notes but the lowest

    // Legato handling.
    uint8_t legatoCand, legatoState, legatoNote, prevLegatoNote, legatoFlag;
    uint8_t preLow, preLow2;
    PryneKeys legatoWin;

    uint8_t competeGroups;
};

extern PryneState pryne_St;

// The voicing the assigners settle on: group flags, bass note, detect mode.
inline void pryne_SetVoicing(uint8_t flags, uint8_t bass, uint8_t detect)
{
    pryne_St.wFlags = flags;
    pryne_St.wBass = bass;
    pryne_St.wDetectMode = detect;
}
