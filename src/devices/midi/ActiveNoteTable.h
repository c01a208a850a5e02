#pragma once
// Counts of sounding notes per channel and key, as the main window tracks
// what it has sent. Any thread; every operation takes the lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tess {

class ActiveNoteTable {
public:
    ActiveNoteTable();
    void clear();
    // A note-on with velocity adds one; a note-off (or velocity 0) sets the
    // count to 0. Other messages, and note messages under 3 bytes, do nothing.
    void update(const uint8_t* message, size_t length);

    int32_t count(uint8_t channel, uint8_t key) const;
    int32_t activity(uint8_t channel) const;

private:
    mutable std::mutex m_lock;
    std::array<std::array<int32_t, 128>, 16> m_counts{};
    std::array<int32_t, 16> m_activity{};
    uint32_t m_spare = 0xFFFFFFFFu; // kept with the table; no operation reads it
};

} // namespace tess
