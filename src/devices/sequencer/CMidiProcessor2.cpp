/*
 * Plays queued song records at their due times on a worker thread and keeps track of the keys left
 * sounding. restart launches run, which polls sendDue; a due record leaves the queue and goes out
 * through sendRecord, and a short one then passes through track, which updates the keys and
 * notifies the player. Once m_running drops to 0, run clears the queue and sends note-offs for
 * held keys.
 */
#include "devices/sequencer/CMidiProcessor2.h"

#include <chrono>
#include <thread>

#include "devices/DeviceClock.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/PlayerCallbacks.h"
#include "model/ResultCode.h"

namespace tess {

CMidiProcessor2::CMidiProcessor2() : m_queue(std::make_shared<MidiEventQueueForSmf>()) {}

CMidiProcessor2::~CMidiProcessor2()
{
    m_running.store(0);
    if (!m_thread.wait(std::chrono::milliseconds(3000)))
        m_thread.abandon(); // bounded: the program must be able to exit
}

void CMidiProcessor2::restart()
{
    if (m_thread.isRunning()) {
        if (m_running.load() == 0)
            m_queue->clear();
        m_running.store(0);
        // The old thread must be gone before m_running becomes 1 again, or its loop would read 1
        // and carry on.
        m_thread.wait();
    }
    m_running.store(1);
    m_thread.start([this] { run(); }, WorkerThread::Priority::TimeCritical);
}

void CMidiProcessor2::stop()
{
    if (m_running.load() == 0)
        m_queue->clear();
    m_running.store(0);
    // On the worker thread itself, waiting would block forever; the loop ends by itself after the
    // current record.
    if (!m_thread.isCurrent())
        m_thread.wait();
}

void CMidiProcessor2::run()
{
    {
        std::lock_guard<std::mutex> lock(m_keysMutex);
        for (auto& k : m_keys)
            k.reset();
    }
    m_guardEngaged = false;
    m_guardMode = 0;
    while (m_running.load() == 1)
        if (sendDue())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_queue->clear();
    releaseHeldKeys();
}

// Compares now with due even when the 64-bit clock wraps. A gap of more than about half the range
// means one value has wrapped: now 5 against due 2^64-10 gives mode 1, due at once; now 2^64-10
// against due 5 gives mode 2, wait. When now then wraps to 6, it has dropped and due has not, so
// the mode returns to 0 and 6 >= 5 is due.
bool CMidiProcessor2::applyWrapGuard(uint64_t now, uint64_t due)
{
    constexpr uint64_t kHalf = (uint64_t{1} << 63) - 2;
    if (!m_guardEngaged) {
        m_guardNow = now;
        m_guardDue = due;
        const uint64_t diff = now > due ? now - due : due - now;
        if (diff > kHalf) {
            m_guardEngaged = true;
            m_guardMode = now < due ? 1 : 2;
        }
    } else {
        const bool nowLower = now < m_guardNow;
        const bool dueLower = due < m_guardDue;
        if (nowLower != dueLower) {
            if (m_guardMode != 0)
                m_guardMode = 0;
            else
                m_guardMode = dueLower ? 2 : 1;
        }
        m_guardNow = now;
        m_guardDue = due;
    }
    if (m_guardMode == 1)
        return true;
    return m_guardMode != 2 && now >= due;
}

bool CMidiProcessor2::sendDue()
{
    SmfQueueEvent record;
    {
        std::lock_guard<std::mutex> lock(m_queue->mutex);
        const uint64_t due = m_queue->events.empty() ? 0 : m_queue->events.front().due;
        const uint64_t now = getCurrentMicroseconds();
        const bool isDue = applyWrapGuard(now, due);
        // Only the front is examined, so records must be queued in order of due: a later one in
        // front holds back those behind it.
        if (m_queue->events.empty() || !isDue)
            return true;
        record = std::move(m_queue->events.front());
        m_queue->events.pop_front();
    }
    // Sent with the queue free: the player's callbacks may queue more.
    sendRecord(record);
    return false;
}

void CMidiProcessor2::sendRecord(const SmfQueueEvent& record)
{
    auto device = MidiDevice::instance();
    if (!device)
        return;
    if (record.kind == SmfQueueEvent::kShort && record.bytes.size() >= 3) {
        device->sendShortMessage(record.bytes[0], record.bytes[1], record.bytes[2], record.due);
        // Tracked even when no output is selected, so the player still follows the song.
        track(record.bytes.data(), record.bytes.size());
    } else if (record.kind == SmfQueueEvent::kSysEx && !record.bytes.empty()) {
        device->sendSysEx(record.bytes.data(), static_cast<int32_t>(record.bytes.size()), record.due);
    }
}

void CMidiProcessor2::track(const uint8_t* bytes, size_t length)
{
    if (length < 3)
        return;
    const uint8_t kind = bytes[0] & 0xF0;
    const uint8_t ch = bytes[0] & 0x0F;
    bool trackOn = false, sound = false;
    int32_t msb = 0, lsb = 0;
    {
        std::lock_guard<std::mutex> lock(m_keysMutex);
        // 0x93 60 100 presses key 60 on channel 3; 0x93 60 0 falls through to the release branch,
        // since a note-on with velocity 0 is a note-off.
        if (kind == 0x90 && bytes[2] > 0) {
            m_keys[ch].press(bytes[1]);
            trackOn = true;
        } else if (kind == 0x80 || kind == 0x90) {
            m_keys[ch].release(bytes[1]);
        } else if (kind == 0xB0 && bytes[1] == 0) {
            m_lastBankMsb = bytes[2];
        } else if (kind == 0xB0 && bytes[1] == 32) {
            m_lastBankLsb = bytes[2];
        } else if (kind == 0xC0) {
            sound = true;
            msb = m_lastBankMsb;
            lsb = m_lastBankLsb;
        }
    }
    // The player is told with no lock held: its callbacks may send or queue.
    if (trackOn)
        invokeTrackOn(ch);
    if (sound)
        invokeChangeSound(ch, msb, lsb, bytes[1]);
}

void CMidiProcessor2::sendNow(const uint8_t bytes[3])
{
    if (auto device = MidiDevice::instance())
        device->sendShortMessage(bytes[0], bytes[1], bytes[2], 0);
    track(bytes, 3);
}

void CMidiProcessor2::releaseHeldKeys()
{
    // One note-off per held key, whatever its count.
    for (uint8_t ch = 0; ch < 16; ++ch)
        for (uint8_t key = 0; key < 128; ++key) {
            bool held;
            {
                // Locked for the query alone: sendNow reaches track, which takes the same
                // non-recursive mutex.
                std::lock_guard<std::mutex> lock(m_keysMutex);
                held = m_keys[ch].isHeld(key);
            }
            if (held) {
                const uint8_t off[3] = {static_cast<uint8_t>(0x80 | ch), key, 0};
                sendNow(off);
            }
        }
}

} // namespace tess
