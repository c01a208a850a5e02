/*
 * Sends queued style records on a worker thread, spacing them by tick. run turns each tick gap
 * into microseconds with the current tempo and resolution, waits, and passes the record to send,
 * which may itself change the tempo for later gaps. start borrows the queue and its mutex, so both
 * must outlive the thread. stop does not discard records: the thread plays out the queue before it
 * ends.
 */
#include "devices/sequencer/CMidiProcessorThread.h"

#include <chrono>
#include <thread>

#include "devices/DeviceClock.h"
#include "devices/midi/MidiDevice.h"

namespace tess {

CMidiProcessorThread::~CMidiProcessorThread()
{
    m_running.store(0);
    if (!m_thread.isCurrent() && !m_thread.wait(std::chrono::milliseconds(3000)))
        m_thread.abandon(); // bounded: the program must be able to exit
}

// One load gives a matching tempo and resolution. 120 bpm at 480 ticks gives 60000000 / 57600,
// about 1041.67; the answer is 0 while either is unset, which means no waiting.
double CMidiProcessorThread::microsecondsPerTick() const
{
    const uint32_t pair = m_tempoResolution.load();
    const uint32_t t = pair >> 16, r = pair & 0xFFFFu;
    return t && r ? 60000000.0 / (static_cast<double>(r) * t) : 0.0;
}

// Replaces one 16-bit half and keeps the other even if another thread stores it meanwhile: a
// failed exchange reloads old and tries again. value must fit 16 bits, or at shift 0 it would
// spill into the tempo.
void CMidiProcessorThread::storeHalf(uint32_t value, uint32_t shift)
{
    const uint32_t mask = 0xFFFFu << shift;
    uint32_t old = m_tempoResolution.load();
    while (!m_tempoResolution.compare_exchange_weak(old, (old & ~mask) | value << shift)) {
    }
}

void CMidiProcessorThread::setTempo(uint16_t bpm)
{
    if (bpm != 0)
        storeHalf(bpm, 16);
}

void CMidiProcessorThread::setResolution(uint16_t ticksPerQuarter)
{
    if (ticksPerQuarter != 0)
        storeHalf(ticksPerQuarter, 0);
}

void CMidiProcessorThread::start(std::deque<StyleQueueEvent>* queue, std::mutex* queueMutex)
{
    if (m_thread.isRunning())
        stop();
    m_queue = queue;
    m_mutex = queueMutex;
    m_running.store(1);
    m_thread.start([this] { run(); });
}

void CMidiProcessorThread::stop()
{
    m_running.store(0);
    if (!m_thread.isCurrent())
        m_thread.wait();
}

void CMidiProcessorThread::send(const StyleQueueEvent& event)
{
    auto device = MidiDevice::instance();
    if (!device)
        return;
    const auto context = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event.user));
    switch (event.kind) {
    case StyleQueueEvent::Short:
        if (event.bytes.size() >= 3)
            device->sendShortMessage(event.bytes[0], event.bytes[1], event.bytes[2], context);
        break;
    case StyleQueueEvent::SysEx:
        if (!event.bytes.empty())
            device->sendSysEx(event.bytes.data(), static_cast<int32_t>(event.bytes.size()), context);
        break;
    case StyleQueueEvent::Tempo:
        // Low byte first: 0x78 0x00 sets 120 bpm.
        if (event.bytes.size() >= 2)
            setTempo(static_cast<uint16_t>(event.bytes[0] | event.bytes[1] << 8));
        break;
    default:
        break;
    }
}

void CMidiProcessorThread::sendNow(const StyleQueueEvent& event)
{
    send(event);
}

void CMidiProcessorThread::run()
{
    if (!MidiDevice::instance() || !m_queue || !m_mutex)
        return;
    m_lastTick = 0;
    const uint64_t start = getCurrentMicroseconds();
    uint64_t scheduled = 0;
    for (;;) {
        StyleQueueEvent record;
        bool have = false;
        {
            std::lock_guard<std::mutex> lock(*m_mutex);
            if (!m_queue->empty()) {
                record = std::move(m_queue->front());
                m_queue->pop_front();
                have = true;
            }
        }
        if (!have) {
            if (m_running.load() != 1)
                break; // the queue is empty: everything was sent
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // A tick lower than the last one is sent without waiting, and later gaps count from it:
        // after 1920, a record at 0 goes out at once.
        if (record.tick < m_lastTick)
            m_lastTick = record.tick;
        if (record.tick != m_lastTick) {
            // A running sum from the start: waits carry no error forward.
            const double step = static_cast<double>(record.tick - m_lastTick) * microsecondsPerTick() + 0.5;
            scheduled += static_cast<uint64_t>(step);
            m_lastTick = record.tick;
            const uint64_t elapsed = getCurrentMicroseconds() - start;
            // A late record is sent at once. The wait is cut to whole milliseconds: with 2700
            // microseconds left it asks for 2.
            if (elapsed < scheduled)
                std::this_thread::sleep_for(std::chrono::milliseconds((scheduled - elapsed) / 1000));
        }
        send(record);
    }
    m_lastTick = 0;
}

} // namespace tess
