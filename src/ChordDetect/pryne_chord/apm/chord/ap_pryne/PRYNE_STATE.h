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

    // Per-step scratch of the analyses.
    uint8_t vcePat, bassNoteFlag, appendFlag, splitTop;
    PryneKeys C, D, E, F, G, H, I, J;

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
