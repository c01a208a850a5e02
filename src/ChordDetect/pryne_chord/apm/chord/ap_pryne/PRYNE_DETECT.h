#pragma once
// Decision procedures by the number of pitch classes; each returns 1 when it
// decided (the info's result is filled) and 0 when it did not.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

uint8_t pryne_Detect1(PryneChordDetectInfo& info);
uint8_t pryne_Detect2(PryneChordDetectInfo& info);
uint8_t pryne_Detect2Weak(PryneChordDetectInfo& info);
uint8_t pryne_Detect2Main(PryneChordDetectInfo& info, uint8_t legatoSwitch);
uint8_t pryne_Detect3(PryneChordDetectInfo& info);
uint8_t pryne_Detect3Upper(PryneChordDetectInfo& info);
uint8_t pryne_Detect3Split(PryneChordDetectInfo& info, uint8_t legatoSwitch);
// By the number of pitch classes: none clears the kind, one goes to
// pryne_Detect1, two to `two`, more set kind `hit` or `miss` by pryne_Detect3.
void pryne_DetectByCount(PryneChordDetectInfo& info, uint8_t (*two)(PryneChordDetectInfo&), uint8_t hit,
                         uint8_t miss);
