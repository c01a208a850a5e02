#pragma once
// Test driver that feeds timed notes to the recogniser the way section chord
// detection does: sample points at G, G + D/12 and G + D/12 + 7D/24 of every
// eighth note G, notes queued up to each sample point.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tess::test {

struct NoteEvent {
    uint32_t time;
    uint8_t note;
    bool on;
};

struct Reading {
    uint32_t time;
    uint8_t timing;   // 0 Just, 1 Delay, 2 Pre
    uint8_t root, type, bass;
};

// Note-ons at `start`, note-offs at `end`, in the given order.
inline void addChord(std::vector<NoteEvent>& ev, uint32_t start, uint32_t end, std::initializer_list<int> notes)
{
    for (int n : notes)
        ev.push_back({start, static_cast<uint8_t>(n), true});
    for (int n : notes)
        ev.push_back({end, static_cast<uint8_t>(n), false});
}

// Runs one section from reset; events need not be sorted (stable by time).
std::vector<Reading> runSection(std::vector<NoteEvent> events, uint32_t division = 480);

// The chord decided for the eighth note: the reading after the last Delay step
// at or before `time`.
Reading chordAt(const std::vector<Reading>& readings, uint32_t time);

std::string chordName(uint8_t root, uint8_t type);

}  // namespace tess::test
