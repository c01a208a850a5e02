#pragma once
// Stateless handle on the chord-recognition library: the library keeps one
// recogniser per process in its own file-scope state.
#include <cstdint>

class PryneChordRecognizer {
public:
    void reset();
    void putNote(uint8_t note, uint8_t on);
    void process(uint8_t beat, uint8_t upBeat, uint8_t timing);
    void getChord(uint8_t& root, uint8_t& type, uint8_t& bassRoot);
};
