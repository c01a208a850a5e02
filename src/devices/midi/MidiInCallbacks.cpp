/*
 * Holds the two installed MIDI-in callbacks and hands received messages to them; with none
 * installed a message is dropped.
 */
#include "devices/midi/MidiInCallbacks.h"

#include <atomic>

namespace tess {

namespace {
std::atomic<MidiInShortCallback> g_short{nullptr};
std::atomic<MidiInLongCallback> g_long{nullptr};
} // namespace

void setMidiInShortCallback(MidiInShortCallback callback)
{
    g_short.store(callback, std::memory_order_release);
}

void setMidiInLongCallback(MidiInLongCallback callback)
{
    g_long.store(callback, std::memory_order_release);
}

void invokeMidiInShortCallback(uint8_t port, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    // Loaded once into a local, so a callback cleared by another thread between the test and the
    // call cannot turn into a null call.
    if (MidiInShortCallback cb = g_short.load(std::memory_order_acquire))
        cb(port, status, data1, data2, time);
}

void invokeMidiInLongCallback(uint8_t port, const uint8_t* data, uint32_t length, uint64_t time)
{
    if (MidiInLongCallback cb = g_long.load(std::memory_order_acquire))
        cb(port, data, length, time);
}

} // namespace tess
