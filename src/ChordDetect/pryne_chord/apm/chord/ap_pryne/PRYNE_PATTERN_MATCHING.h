#pragma once
// Interval-pattern tables and the matchers that name a chord from a detect
// info. A matcher writes the result's chord (and kind) and returns 1 on success.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

uint8_t pryne_DecideBassKind();

uint8_t pryne_MatchRootA(PryneChordDetectInfo& info);
uint8_t pryne_MatchAdd(PryneChordDetectInfo& info);
uint8_t pryne_MatchInversion(PryneChordDetectInfo& info);
uint8_t pryne_MatchTriadAdd(PryneChordDetectInfo& info);
uint8_t pryne_MatchUpper(PryneChordDetectInfo& info);
uint8_t pryne_MatchUpperAdd(PryneChordDetectInfo& info);
uint8_t pryne_MatchRootB(PryneChordDetectInfo& info);
uint8_t pryne_MatchInversionB(PryneChordDetectInfo& info, bool compete);
uint8_t pryne_MatchSus(PryneChordDetectInfo& info, bool compete);
uint8_t pryne_MatchRootC(PryneChordDetectInfo& info);
uint8_t pryne_MatchDyad(PryneChordDetectInfo& info);
uint8_t pryne_MatchDyadAddA(PryneChordDetectInfo& info);
uint8_t pryne_MatchDyadAddB(PryneChordDetectInfo& info);
