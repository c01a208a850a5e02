#pragma once
// One-voice analysis: reads the lowest held note against the carried bass,
// the previous eighth note's voicing and the previous chord, and sets the
// voice-pattern code pryne_St.vcePat (0..13) and the recognition mode.
void pryne_OneVoice();
