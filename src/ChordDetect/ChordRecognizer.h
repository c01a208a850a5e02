#pragma once
// Live chord recogniser: names the chord a player holds on a MIDI keyboard,
// the way an arranger keyboard reads the left hand. It keeps the held notes
// and, each time a key goes down, names root, chord type, bass and bass type
// from at most six of them. Releasing keys never changes the chord.
//
// Plain functions over one file-scope state per process. Callers hold
// ChordRecognizer_mutex() around every call (the live facade does), since
// two MIDI input devices may feed it from two callback threads.
//
// Chord types are codes of the chord-type name table (0 "Maj" .. 58);
// roots and basses are pitch classes 0..11.
#include <array>
#include <cstdint>
#include <mutex>

inline constexpr uint8_t kChordRecognizerListCount = 3;
inline constexpr uint8_t kChordRecognizerLiveList = 2; // the only list the program uses
inline constexpr uint8_t kChordRecognizerMaxHeld = 16;
inline constexpr uint8_t kChordRecognizerRingSize = 64;
inline constexpr uint8_t kChordRecognizerNoNote = 0xFF;
inline constexpr uint8_t kChordRecognizerFingeredMode = 6;
inline constexpr uint8_t kChordRecognizerNotRecognised = 0xF0;

// Serialises every entry into the recogniser's state.
std::mutex& ChordRecognizer_mutex();

// The state as at process start (all zero, result C "Maj" over C).
void ChordRecognizer_clearState();
// Empties the held-note lists and sets the fingering mode; the result bytes
// and the ring positions stay (the live facade's preparation).
void ChordRecognizer_prepare(uint8_t mode);

// One input entry (velocity 0 = note off); the write index wraps without a
// fullness check, so drain after every write.
void ChordRecognizer_writeInput(uint8_t list, uint8_t note, uint8_t velocity);
// Applies the queued entries and, when a key went down, makes a reading.
void ChordRecognizer_processInput();

void ChordRecognizer_insertNote(uint8_t list, uint8_t note);
void ChordRecognizer_removeNote(uint8_t list, uint8_t note);
bool ChordRecognizer_hasNote(uint8_t list, uint8_t note);
// Held notes of a list, highest first; unused places hold 0xFF.
std::array<uint8_t, kChordRecognizerMaxHeld> ChordRecognizer_heldNotes(uint8_t list, uint8_t& count);

// One reading over a held-note list.
void ChordRecognizer_recognize(uint8_t list);

// The chord tables, indexed by a 12-bit pitch-class mask. Root table: high
// nibble the number of pitch classes (15 unknown), low nibble the root; type
// table: chord-type code or 0xF0.
uint8_t ChordRecognizer_rootEntry(uint16_t mask);
uint8_t ChordRecognizer_typeEntry(uint16_t mask);

uint8_t ChordRecognizer_chordRoot();
uint8_t ChordRecognizer_chordType();
uint8_t ChordRecognizer_bassRoot();
uint8_t ChordRecognizer_bassType();
