#pragma once
// Shared checks of the voice analyses: register comparison against the
// previous eighth note's voicing, the previous chord with its tensions, and
// the small note tests the one-, two-, three- and four-voice rules read.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

// A note number with "none" (255) read as 0.
inline int pryne_X0(uint8_t v)
{
    return v == kNoNote ? 0 : v;
}
inline bool pryne_L8Has(int g)
{
    return (pryne_St.last8.flags >> g) & 1;
}
inline bool pryne_HeldAtPre(uint8_t n)
{
    return pryne_IsKeyOn(pryne_St.preKeys, n);
}
inline bool pryne_HeldAtDelay(uint8_t n)
{
    return pryne_IsKeyOn(pryne_St.delayKeys, n);
}
inline bool pryne_IsThirdGap(int d)
{
    return d == 3 || d == 4;
}
inline bool pryne_IsWideGap(int d)
{
    return d == 8 || d == 9 || d == 12;
}
// Notes of the analysis: low, second, third, top, subtop.
inline int pryne_Slot(int i)
{
    return pryne_St.slot[i];
}

// The register comparison's answers.
constexpr uint8_t kPryneRegUpper = 4;    // the note belongs with the upper voices
constexpr uint8_t kPryneRegLower = 12;   // with the lower ones

void pryne_SetMode(uint8_t m);   // never during a Pre step
uint8_t pryne_CompareRegister(int c, int d);
uint16_t pryne_LastChordPcs();
uint16_t pryne_LastChordWithTensions();
uint8_t pryne_NewAtInterval(int i);
bool pryne_HasAtInterval(int i);
uint16_t pryne_LowClusterPcs();
int pryne_Last8UpperLowest();
bool pryne_JustBelowBass();
bool pryne_FourthBelowBass();
// The previous chord voice top: L8.g1.hi, or L8.g0.hi when that is none, read as x0.
int pryne_Last8ChordTop();
