#pragma once
// Detect-info records built from the current voicing, and the compete check
// that rejects a chord when notes outside the chosen voice groups clash.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

#include <initializer_list>

constexpr uint16_t pryne_Mask(std::initializer_list<int> intervals)
{
    uint16_t m = 0;
    for (int i : intervals)
        m = static_cast<uint16_t>(m | (1u << i));
    return m;
}

void pryne_ClearResult(PryneChordDetectResult& r);
void pryne_MakeDetectInfo(uint8_t groups, PryneChordDetectInfo& info);
// Makes the groups the competing ones, then their detect info.
PryneChordDetectInfo pryne_InfoOver(uint8_t groups);
// 0 compatible, 1 clash. c = chord intervals, o = other intervals above the root.
uint8_t pryne_CompeteCheck(uint16_t c, uint16_t o, uint8_t variant);
uint8_t pryne_CheckResultCompete(uint8_t variant, const PryneChordDetectInfo& info);
