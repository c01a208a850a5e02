#pragma once
// Live chord detection for a note stream: direct note calls change the held
// notes at once (a note-on also reports the chord), and a time-stamped queue
// is applied later, window by window, by playAction.
//
// Thread safety: every entry takes the facade's lock, so two MIDI input
// devices feeding one facade from two callback threads are serialised. A
// report is read as one piece under that lock, and the callback runs after it
// is released (the chord palette may call back in, from any thread); reports
// of two threads at once may thus arrive in either order.
#include "ChordDetect/CchdCallbackIF.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ChordDetectExport {

struct tChordReport {
    char root = 0, type = 0, bassRoot = 0, bassType = 0;
};

struct tNoteQueueEntry {
    int32_t time = 0;
    char note = 0;
    char velocity = 0; // 0 = note off
};

class CchdFacade {
public:
    static constexpr size_t kQueueReserve = 32;

    explicit CchdFacade(CchdCallbackIF* callback);
    CchdFacade(const CchdFacade& other);
    CchdFacade& operator=(const CchdFacade& other);
    virtual ~CchdFacade();

    // Applies the queued notes stamped inside [from, to) (see setNoteFromQueue)
    // and reports the chord when a note went down.
    virtual void playAction(int32_t from, int32_t to);
    // The three clearing actions: all notes off, queue emptied.
    virtual void stopAction(int32_t time);
    virtual void positAction(int32_t time);
    virtual void swapAction(int32_t from, int32_t to);
    virtual void startAction(int32_t time);
    // Applies the note and reports the chord, changed or not. Time unused.
    virtual void receiveNoteOn(int32_t time, char note, char velocity);
    virtual void receiveNoteOnQueue(int32_t time, char note, char velocity);
    // Applies the release; never reports. Time unused.
    virtual void receiveNoteOff(int32_t time, char note);
    virtual void receiveNoteOffQueue(int32_t time, char note);

    // The queued entries, in queue order (for inspection).
    std::vector<tNoteQueueEntry> queued() const;

    // Is `time` inside the window from..to (signed, wrapping when from > to)?
    static bool isInWindow(int32_t time, int32_t from, int32_t to) noexcept;

protected:
    virtual void clear_() = 0;
    virtual void setNoteOn_(char note, char velocity) = 0;
    virtual void setNoteOff_(char note) = 0;
    virtual char getChordRoot_() const = 0;
    virtual char getChordType_() const = 0;
    virtual char getBassRoot_() const = 0;
    virtual char getBassType_() const = 0;
    // The four values as one reading; a facade over shared state reads them
    // under one lock of its own.
    virtual tChordReport readChord_() const;

    // True when at least one queued note-on was applied.
    bool setNoteFromQueue(int32_t from, int32_t to);
    bool setNoteOn(char note, char velocity);
    bool setNoteOff(char note);
    // Reports the chord when `changed`; call it without holding the lock.
    void update(bool changed);
    void clear();

private:
    void deliver(const tChordReport& report) const;

    mutable std::recursive_mutex m_mutex; // guards the queue and orders reports
    std::vector<tNoteQueueEntry> m_queue;
    CchdCallbackIF* m_callback = nullptr; // not owned
};

} // namespace ChordDetectExport
