#pragma once
// The plain sequencer functions through which the window layer drives the
// one song sequencer. GUI thread; the pointer must exist (midiMngrCreate)
// except for midiMngrCreate and midiMngrDestroy.
#include <cstdint>
#include <mutex>

#include "devices/midi/MidiInCallbacks.h"
#include "devices/sequencer/MidiMngr.h"
#include "model/ResultCode.h"

namespace tess {

class CSmf;
class mixerEditorForSmf;

// Makes the sequencer, then the device holder (nothing when one exists);
// answers the holder's code.
Result midiMngrCreate(const CSmf* song, const mixerEditorForSmf* mixer);
void midiMngrDestroy();
MidiMngr* midiMngrInstance();
bool midiMngrIsPlaying();
void midiMngrStart();
void midiMngrStop();
bool midiMngrSetPlayArea(int32_t a, int32_t b);
void midiMngrGetPlayArea(int32_t* start, int32_t* end);
bool midiMngrHasPlayArea();
void midiMngrSetEndTicks(int32_t ticks);
void midiMngrGetEndTicks(int32_t* ticks);
void midiMngrSetChannelEnabled(int32_t channel, bool enabled);
void midiMngrSendMixerValue(int32_t channel, int32_t kind, uint8_t a, uint8_t b, uint8_t c);
// The sequencer's state lock (see MidiMngr::lockState); an empty lock
// when there is no sequencer.
[[nodiscard]] std::unique_lock<std::mutex> midiMngrLockState();
void midiMngrInvalidateChase();
void midiMngrResendMixerSetup();
void midiMngrAddStopCallback(SequencerStopCallback callback);
void midiMngrSetPositionCallback(SequencerPositionCallback callback);
void midiMngrSetShortInputCallback(MidiInShortCallback callback);
void midiMngrSetLongInputCallback(MidiInLongCallback callback);

// The universal identity request F0 7E 7F 06 01 F7, sent to the output.
void sendIdentityRequest();
// The identity check's receiver of the instrument's replies (through the
// instrument port's input, Part of the logical ports).
using IdentityReplyHandler = void (*)(const uint8_t* data, uint32_t length);
void setIdentityReplyHandler(IdentityReplyHandler handler);

} // namespace tess
