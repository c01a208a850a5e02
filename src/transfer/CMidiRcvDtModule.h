#pragma once
// The receive queue between the MIDI input thread (the one producer, `push`)
// and the thread running a transfer (the one consumer: `pop`, `clear`, the
// waits). Messages lie back to back in a fixed ring; a slot table keeps
// their order. Nothing on the input path allocates, and nothing on it locks
// except the brief wake-up of a waiting consumer.
//
// Only the producer writes the write slot and write position, only the
// consumer the read slot; the count and the bytes in use are atomics that
// the producer raises after the ring bytes and the slot are written, and the
// consumer lowers after it has copied the message out. `clear` therefore
// drops what is queued from the consumer's side instead of rewinding the
// producer's indices under it.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tess {

class CMidiRcvDtModule {
public:
    static constexpr uint32_t kRingSize = 65536;
    static constexpr uint32_t kSlots = 4096;

    // Input thread. Filters and queues one message (a dropped one leaves no trace).
    void push(const uint8_t* data, uint32_t length);

    // Consumer thread. The oldest message, copied into the output buffer,
    // valid until the next pop; nullptr when the queue is empty.
    const uint8_t* pop(uint32_t& length);
    bool hasMessage() const { return m_count.load(std::memory_order_acquire) != 0; }
    void clear();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    void clearCancel() { m_cancelled.store(false, std::memory_order_release); }
    // As a cancel notice would: the running request fails at once, its
    // wait woken.
    void raiseCancel();

    // Blocks until a message is queued, the cancel flag is set, or budgetMs
    // has passed (whole milliseconds beyond the budget). False on time-out.
    bool waitUntilQueued(uint32_t budgetMs);

    uint32_t count() const { return m_count.load(std::memory_order_acquire); }
    uint32_t bytesInUse() const { return m_bytes.load(std::memory_order_acquire); }
    uint32_t writePosition() const { return m_writePos.load(std::memory_order_acquire); }

private:
    struct Slot {
        uint32_t start = 0;
        uint32_t length = 0;
    };
    bool isIgnoredOrCancel(const uint8_t* data, uint32_t length);
    void wakeConsumer();

    std::array<uint8_t, kRingSize> m_ring{};
    std::array<Slot, kSlots> m_slots{};
    std::array<uint8_t, kRingSize> m_output{}; // consumer only
    uint32_t m_writeSlot = 0;                  // producer only
    std::atomic<uint32_t> m_writePos{0};       // written by the producer; read by tests
    uint32_t m_readSlot = 0;                   // consumer only
    std::atomic<uint32_t> m_count{0};
    std::atomic<uint32_t> m_bytes{0};
    std::atomic<bool> m_cancelled{false};
    // Wakes a consumer blocked in waitUntilQueued.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};

// The wait hook: 1 with the oldest message, 10001 as soon as the cancel flag
// is set (a queued message stays queued), 10002 when the budget runs out
// first.
[[nodiscard]] int32_t waitForMessage(CMidiRcvDtModule& module, uint32_t budgetMs, const uint8_t*& message,
                                     uint32_t& length);

} // namespace tess
