/*
 * Filters SysEx messages on the MIDI input thread and hands the wanted ones to the thread that
 * waits for replies. Each message enters through push, which drops known notices, turns a cancel
 * notice into a flag and copies what else it accepts into the ring. On the other side
 * waitForMessage sleeps until there is a message or a cancel, tests the flag first and only then
 * pops.
 */
#include "transfer/CMidiRcvDtModule.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "transfer/TransferMessages.h"

namespace tess {

namespace {

constexpr uint8_t kUniversalNonRealTime = 0x7E;

// Bytes 3-6 of the notices dropped on arrival, and of the cancel notice.
constexpr uint8_t kIgnored[][4] = {{0x04, 0x00, 0x05, 0x7F}, {0x04, 0x00, 0x00, 0x42}, {0x00, 0x00, 0x03, 0x02}};
constexpr uint8_t kCancelNotice[4] = {0x00, 0x00, 0x04, 0x02};

// Only the high nibble of the third byte is compared, so 0x50 to 0x5F all pass.
bool isOurs(const uint8_t* data)
{
    return data[1] == kMakerId && (data[2] >> 4) == 0x5;
}

} // namespace

// True means the message is used up and must not be queued. A cancel notice acts right here on the
// input thread, so it overtakes whatever is still waiting in the ring.
bool CMidiRcvDtModule::isIgnoredOrCancel(const uint8_t* data, uint32_t length)
{
    // The comparisons below read bytes 3 to 6, hence the minimum of seven.
    if (length < 7 || !isOurs(data))
        return false;
    for (const auto& ignored : kIgnored)
        if (std::equal(ignored, ignored + 4, data + 3))
            return true;
    if (std::equal(kCancelNotice, kCancelNotice + 4, data + 3)) {
        raiseCancel();
        return true;
    }
    return false;
}

void CMidiRcvDtModule::push(const uint8_t* data, uint32_t length)
{
    if (!data || length < 2 || data[0] != 0xF0)
        return;
    if (isIgnoredOrCancel(data, length))
        return;
    if (!isOurs(data) && data[1] != kUniversalNonRealTime)
        return;
    // The consumer only ever lowers these, so the room seen here stays free.
    if (m_count.load(std::memory_order_acquire) + 1 >= kSlots ||
        m_bytes.load(std::memory_order_acquire) + uint64_t{length} >= kRingSize)
        return;
    const uint32_t pos = m_writePos.load(std::memory_order_relaxed);
    // A message may run over the end of the ring: at pos 65530 a length of 10 puts 6 bytes at the
    // end and 4 at the start. Without a wrap the second copy has length 0.
    const uint32_t first = std::min(length, kRingSize - pos);
    std::memcpy(m_ring.data() + pos, data, first);
    std::memcpy(m_ring.data(), data + first, length - first);
    m_slots[m_writeSlot] = Slot{pos, length};
    m_writeSlot = (m_writeSlot + 1) % kSlots;
    m_writePos.store((pos + length) % kRingSize, std::memory_order_relaxed);
    // Ring bytes and slot first, then the counters that publish them.
    m_bytes.fetch_add(length, std::memory_order_release);
    m_count.fetch_add(1, std::memory_order_release);
    wakeConsumer();
}

void CMidiRcvDtModule::raiseCancel()
{
    m_cancelled.store(true, std::memory_order_release);
    wakeConsumer();
}

void CMidiRcvDtModule::wakeConsumer()
{
    // Taking the lock orders the change before a waiter's predicate check.
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
    }
    m_wake.notify_all();
}

const uint8_t* CMidiRcvDtModule::pop(uint32_t& length)
{
    length = 0;
    // The acquire pairs with the release in push, so a non-zero count guarantees that the slot and
    // its bytes are visible here.
    if (m_count.load(std::memory_order_acquire) == 0)
        return nullptr;
    const Slot slot = m_slots[m_readSlot];
    m_readSlot = (m_readSlot + 1) % kSlots;
    const uint32_t first = std::min(slot.length, kRingSize - slot.start);
    std::memcpy(m_output.data(), m_ring.data() + slot.start, first);
    std::memcpy(m_output.data() + first, m_ring.data(), slot.length - first);
    // Copied out: now the producer may reuse the room.
    m_bytes.fetch_sub(slot.length, std::memory_order_release);
    m_count.fetch_sub(1, std::memory_order_release);
    length = slot.length;
    return m_output.data();
}

void CMidiRcvDtModule::clear()
{
    // The count is read once, so a message arriving during the loop stays queued.
    for (uint32_t n = m_count.load(std::memory_order_acquire); n > 0; --n) {
        const Slot slot = m_slots[m_readSlot];
        m_readSlot = (m_readSlot + 1) % kSlots;
        m_bytes.fetch_sub(slot.length, std::memory_order_release);
        m_count.fetch_sub(1, std::memory_order_release);
    }
}

bool CMidiRcvDtModule::waitUntilQueued(uint32_t budgetMs)
{
    // Time-out once the elapsed whole milliseconds exceed the budget.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uint64_t{budgetMs} + 1);
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // The predicate is tested before sleeping and after every wake-up, so a message queued earlier
    // returns at once and a spurious wake-up goes back to waiting.
    return m_wake.wait_until(lock, deadline, [this] { return hasMessage() || isCancelled(); });
}

int32_t waitForMessage(CMidiRcvDtModule& module, uint32_t budgetMs, const uint8_t*& message, uint32_t& length)
{
    message = nullptr;
    length = 0;
    const bool woken = module.waitUntilQueued(budgetMs);
    // Tested before the time-out, so a cancel that lands just as the budget ends is still reported
    // as a cancel.
    if (module.isCancelled())
        return protocol::kCancelled;
    if (!woken)
        return protocol::kNoReply;
    message = module.pop(length);
    return message ? protocol::kSuccess : protocol::kNoReply;
}

} // namespace tess
