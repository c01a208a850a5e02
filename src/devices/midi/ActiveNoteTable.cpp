/*
 * Keeps per-channel note counts from raw MIDI messages; update() writes them and the getters read
 * them under the same mutex.
 */
#include "devices/midi/ActiveNoteTable.h"

namespace tess {

ActiveNoteTable::ActiveNoteTable()
{
    (void)m_spare;
    clear();
}

void ActiveNoteTable::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& ch : m_counts)
        ch.fill(0);
    m_activity.fill(0);
}

void ActiveNoteTable::update(const uint8_t* message, size_t length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!message || length == 0)
        return;
    const uint8_t status = message[0];
    // Only note-off (80 to 8F) and note-on (90 to 9F) pass; the low four bits are the channel, so
    // 93 3C 64 raises key 60 on channel 3.
    if (status < 0x80 || status > 0x9F)
        return;
    if (length < 3)
        return;
    const size_t ch = status & 0x0F;
    const size_t key = message[1] & 0x7F;
    if ((status & 0xF0) == 0x90 && (message[2] & 0x7F) > 0) {
        ++m_counts[ch][key];
        m_activity[ch] = 3;
    } else {
        m_counts[ch][key] = 0;
    }
}

int32_t ActiveNoteTable::count(uint8_t channel, uint8_t key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The masks keep out-of-range arguments inside the arrays: channel 16 reads channel 0.
    return m_counts[channel & 0x0F][key & 0x7F];
}

int32_t ActiveNoteTable::activity(uint8_t channel) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_activity[channel & 0x0F];
}

} // namespace tess
