#pragma once
// Two- and three-voice analysis: from the one-voice pattern of the lowest
// note and the gaps between the held notes, a set code for the set tables.
void pryne_TwoVoices();
void pryne_ThreeVoices();
