#pragma once
// Stateless handle on the chord-recognition library: the library keeps one
// recogniser per process in its own file-scope state. The methods are virtual
// so that a test can stand in for the library and record the calls.
#include <cstdint>

class PryneChordRecognizer {
public:
    virtual ~PryneChordRecognizer() = default;
    virtual void reset();
    virtual void putNote(uint8_t note, uint8_t on);
    virtual void process(uint8_t beat, uint8_t upBeat, uint8_t timing);
    virtual void getChord(uint8_t& root, uint8_t& type, uint8_t& bassRoot);
};
