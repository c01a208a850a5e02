#pragma once
// Where a live chord facade reports the chord it reads. Called on the thread
// that fed the note (the MIDI input callback), with the facade's lock held:
// an implementation copies the four bytes under its own lock and returns.
namespace ChordDetectExport {

class CchdCallbackIF {
public:
    virtual ~CchdCallbackIF() = default;
    // Root and bass root are pitch classes 0..11; the types are chord-type
    // codes (0 "Maj" .. 58).
    virtual void onChord(char root, char type, char bassRoot, char bassType) = 0;
};

} // namespace ChordDetectExport
