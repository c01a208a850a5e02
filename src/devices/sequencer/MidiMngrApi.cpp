/*
 * Owns the one MidiMngr and forwards plain function calls to it. While there is no sequencer,
 * calls that need one do nothing or answer a neutral value such as false, 0 or an empty lock. The
 * callback setters and the identity functions go past the pointer to other modules, so they do not
 * depend on midiMngrCreate.
 */
#include "devices/sequencer/MidiMngrApi.h"

#include "devices/midi/IdentityChecker.h"

#include <memory>

#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess {

namespace {
std::unique_ptr<MidiMngr> g_mngr; // GUI thread
// Plain function that fits InstrumentInputSink; MidiPortMapper::onLong calls it on a MIDI driver
// thread.
void onIdentityReply(const uint8_t* data, uint32_t length)
{
    IdentityChecker::instance().onSysEx(data, length);
}
} // namespace

Result midiMngrCreate(const CSmf* song, const mixerEditorForSmf* mixer)
{
    // A second call keeps the existing sequencer and ignores the new song and mixer; the device
    // holder is still asked for.
    if (!g_mngr)
        g_mngr = std::make_unique<MidiMngr>(song, mixer);
    return MidiDevice::createInstance();
}

void midiMngrDestroy()
{
    // Pointers from midiMngrInstance dangle after this, and a lock from midiMngrLockState must be
    // released first, because its mutex is a member of the sequencer.
    g_mngr.reset();
}

MidiMngr* midiMngrInstance()
{
    return g_mngr.get();
}

bool midiMngrIsPlaying()
{
    return g_mngr && g_mngr->isPlaying();
}

void midiMngrStart()
{
    if (g_mngr)
        g_mngr->startPlay();
}

void midiMngrStop()
{
    if (g_mngr)
        g_mngr->stopPlay(MidiMngr::kStopAsked);
}

bool midiMngrSetPlayArea(int32_t a, int32_t b)
{
    return g_mngr && g_mngr->setPlayArea(a, b);
}

void midiMngrGetPlayArea(int32_t* start, int32_t* end)
{
    int32_t s = 0;
    int32_t e = -1;
    if (g_mngr)
        g_mngr->getPlayArea(s, e);
    if (start)
        *start = s;
    if (end)
        *end = e;
}

bool midiMngrHasPlayArea()
{
    return g_mngr && g_mngr->hasPlayArea();
}

void midiMngrSetEndTicks(int32_t ticks)
{
    if (g_mngr)
        g_mngr->setSongEndTicks(ticks);
}

void midiMngrGetEndTicks(int32_t* ticks)
{
    if (ticks)
        *ticks = g_mngr ? g_mngr->songEndTicks() : 0;
}

void midiMngrSetChannelEnabled(int32_t channel, bool enabled)
{
    if (g_mngr)
        g_mngr->setChannelEnabled(channel, enabled);
}

void midiMngrSendMixerValue(int32_t channel, int32_t kind, uint8_t a, uint8_t b, uint8_t c)
{
    if (g_mngr)
        g_mngr->sendMixerValue(channel, kind, a, b, c);
}

std::unique_lock<std::mutex> midiMngrLockState()
{
    return g_mngr ? g_mngr->lockState() : std::unique_lock<std::mutex>();
}

void midiMngrInvalidateChase()
{
    if (g_mngr)
        g_mngr->invalidateChase();
}

void midiMngrResendMixerSetup()
{
    if (g_mngr)
        g_mngr->resendMixerSetup();
}

void midiMngrAddStopCallback(SequencerStopCallback callback)
{
    addSequencerStopCallback(callback);
}

void midiMngrSetPositionCallback(SequencerPositionCallback callback)
{
    setSequencerPositionCallback(callback);
}

void midiMngrSetShortInputCallback(MidiInShortCallback callback)
{
    setMidiInShortCallback(callback);
}

void midiMngrSetLongInputCallback(MidiInLongCallback callback)
{
    setMidiInLongCallback(callback);
}

void sendIdentityRequest()
{
    IdentityChecker::instance().sendRequest();
}

void setIdentityReplyHandler(IdentityReplyHandler handler)
{
    IdentityChecker::instance().setReplyHandler(handler ? IdentityChecker::ReplyHandler(handler)
                                                        : IdentityChecker::ReplyHandler());
    // The setter replaces both sinks at once, so the current transfer sink is read and handed
    // back; passing null there would cut off the file-transfer receiver. A null handler removes
    // the identity sink.
    setInstrumentInputSinks(MidiPortMapper::instance().transferSink.load(), handler ? &onIdentityReply : nullptr);
}

} // namespace tess
