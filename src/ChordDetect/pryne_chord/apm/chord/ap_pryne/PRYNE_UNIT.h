#pragma once
// One-voice group assignment and the bass rules of a decided chord.
#include <cstdint>

// Turns the voice-pattern code into the working voicing (one held note).
void pryne_AssignOneVoice();
// rule 1: the bass note (or the previous chord's bass); 3: the root;
// 4: the lowest voiced note.
void pryne_SetBass(uint8_t rule);
