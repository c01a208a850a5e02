#pragma once
// The adapter between the MIDI input thread and the GUI thread for live
// chord detection: it owns the chord-detection facade, is its callback, and
// keeps the chord the facade reported last under a mutex. One process-wide
// instance.
#include <QMutex>

#include <array>
#include <cstdint>
#include <memory>

#include "ChordDetect/CchdCallbackIF.h"

namespace ChordDetectExport {
class Ctv0chdFacade;
}

namespace tess {

// Root, type, bass root, bass type.
using ChordBytes = std::array<uint8_t, 4>;

// The four bytes the input thread writes and the GUI thread polls; the only
// data the two threads share.
class ChordDetectMemory {
public:
    virtual ~ChordDetectMemory() = default;
    bool set(const ChordBytes& chord);
    bool get(ChordBytes& chord) const;

private:
    mutable QMutex m_mutex; // held only for the four-byte copy
    ChordBytes m_chord{0, 0, 0, 0};
};

class ChordDetectUpdater2 : public ChordDetectExport::CchdCallbackIF {
public:
    ChordDetectUpdater2();
    ~ChordDetectUpdater2() override;
    ChordDetectUpdater2(const ChordDetectUpdater2&) = delete;
    ChordDetectUpdater2& operator=(const ChordDetectUpdater2&) = delete;

    static ChordDetectUpdater2& instance();

    // MIDI input threads (two devices may feed one port). One note and its
    // report at a time, so that the last report kept is the last chord
    // recognised.
    void receiveNoteOn(int32_t time, uint8_t note, uint8_t velocity);
    void receiveNoteOff(int32_t time, uint8_t note);
    // The facade's report after each note-on, on the same thread.
    bool notifyChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType);
    void onChord(char root, char type, char bassRoot, char bassType) override;

    // Any thread: the last report.
    bool getChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot, uint8_t* bassType) const;
    // GUI thread, before any input device is open.
    bool reset();

    // The report the GUI poll last acted on; GUI thread only, no lock.
    ChordBytes lastChord{0, 0, 0, 0};

private:
    std::shared_ptr<ChordDetectExport::Ctv0chdFacade> m_facade;
    ChordDetectMemory m_memory;
    QMutex m_inputMutex; // a note in the facade through to its report kept
};

} // namespace tess
