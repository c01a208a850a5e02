#pragma once
// Press counts of the 128 keys of one channel, so the song output can switch
// off whatever is still held when it ends.
#include <array>
#include <cstdint>

namespace tess {

class HeldKeyCounter {
public:
    void press(uint8_t key)
    {
        uint8_t& c = m_counts[key & 0x7F];
        if (c < 255)
            ++c;
    }
    void release(uint8_t key)
    {
        uint8_t& c = m_counts[key & 0x7F];
        if (c > 0)
            --c;
    }
    bool isHeld(uint8_t key) const { return m_counts[key & 0x7F] != 0; }
    void reset() { m_counts.fill(0); }

private:
    std::array<uint8_t, 128> m_counts{};
};

} // namespace tess
