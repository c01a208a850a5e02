/*
 * Takes messages from an input device, stamps and filters them, then hands them to the
 * process-wide callbacks and to Qt signals. The settings slots and getters share one mutex with
 * this path, so a setting never changes in the middle of a message. That mutex is not recursive
 * and stays held during callbacks and emits, so code they run directly must not call back into
 * this object.
 */
#include "devices/midi/DeviceCallback.h"

#include "devices/DeviceClock.h"
#include "devices/midi/MidiDevice.h"
#include "devices/midi/MidiInCallbacks.h"
#include "model/CEvntAccessor.h"

namespace tess {

namespace {
constexpr uint8_t kTimingClock = 0xF8;
constexpr uint8_t kActiveSensing = 0xFE;
} // namespace

DeviceCallback::DeviceCallback(std::weak_ptr<MidiDevice> holder, int32_t port)
    : m_holder(std::move(holder)), m_port(port)
{
}

bool DeviceCallback::onShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Time 0 means that the driver gave none; a nonzero time is kept.
    if (time == 0 && m_stampEnabled)
        time = getCurrentMicroseconds();
    // Dropped messages still return true, as handled.
    if (status == kTimingClock || status == kActiveSensing)
        return true;
    if (m_holder.lock())
        invokeMidiInShortCallback(static_cast<uint8_t>(m_port), status, data1, data2, time);
    emit signalShortMessage(status, data1, data2, time);
    return true;
}

bool DeviceCallback::onLongMessage(const uint8_t* data, uint32_t length, uint64_t time)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (time == 0 && m_stampEnabled)
        time = getCurrentMicroseconds();
    if (m_holder.lock())
        invokeMidiInLongCallback(static_cast<uint8_t>(m_port), data, length, time);
    const auto size = static_cast<qsizetype>(length);
    // QByteArray copies the bytes, so a queued receiver does not depend on the driver's buffer.
    // Null data gives an empty array.
    emit signalLongMessage(QByteArray(reinterpret_cast<const char*>(data), data ? size : 0), time);
    return true;
}

bool DeviceCallback::onLoopTimer()
{
    std::lock_guard<std::mutex> lock(m_lock);
    (void)getCurrentMicroseconds();
    (void)m_holder.lock();
    return true;
}

bool DeviceCallback::isTimeStampEnabled() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stampEnabled;
}

size_t DeviceCallback::clockStampCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_clockStamps.size();
}

double DeviceCallback::clockRatio() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_clockRatio;
}

void DeviceCallback::setMidiTimeStamp(bool bEnabled)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stampEnabled = bEnabled;
}

void DeviceCallback::setSectionType(int iType)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sectionType = iType;
}

void DeviceCallback::setMidiClockNum(int iBufferSize)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A size of 0 or less keeps the old settings and avoids dividing by zero below.
    if (iBufferSize <= 0)
        return;
    m_clockStamps.assign(static_cast<size_t>(iBufferSize), 0);
    // 24 stamps give a ratio of 1.0, 48 give 0.5.
    m_clockRatio = 24.0 / iBufferSize;
    m_clockIndex = 0;
}

void DeviceCallback::setThresholdBPM(int iThresholdBPM)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_thresholdBpm = iThresholdBPM;
}

void DeviceCallback::resetTempo()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_tempo = 0;
}

void DeviceCallback::sendSectionVolume(int iSection, int iVolume)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Section and volume are masked to 7 bits, as MIDI data bytes require; section 2 is sent as 8.
    // The message goes only to the process-wide callbacks, with time 0 and no signal.
    const uint8_t message[10] = {0xF0, CEvntAccessor::kMakerManufacturerId, 0x10, 0x47, 0x01, 0x7D, 0x01,
                                 static_cast<uint8_t>((iSection + 6) & 0x7F), static_cast<uint8_t>(iVolume & 0x7F),
                                 0xF7};
    if (m_holder.lock())
        invokeMidiInLongCallback(static_cast<uint8_t>(m_port), message, sizeof message, 0);
}

} // namespace tess
