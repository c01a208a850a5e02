/*
 * Sends the identity request through the device holder and passes matching replies, found by their
 * first six bytes, to the installed handler.
 */
#include "devices/midi/IdentityChecker.h"

#include "devices/midi/MidiDevice.h"
#include "model/CEvntAccessor.h"

namespace tess {

IdentityChecker& IdentityChecker::instance()
{
    static IdentityChecker checker;
    return checker;
}

void IdentityChecker::sendRequest()
{
    static const uint8_t request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    if (auto holder = MidiDevice::instance())
        holder->sendSysEx(request, sizeof request, 0);
}

void IdentityChecker::setReplyHandler(ReplyHandler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = std::move(handler);
}

bool IdentityChecker::isIdentityReply(const uint8_t* bytes, uint32_t length)
{
    // The length test comes before the indexing, so byte 5 exists when it is read.
    return bytes && length > 5 && bytes[0] == 0xF0 && bytes[1] == 0x7E && bytes[2] == 0x7F && bytes[3] == 0x06 &&
           bytes[4] == 0x02 && bytes[5] == CEvntAccessor::kMakerManufacturerId;
}

void IdentityChecker::onSysEx(const uint8_t* bytes, uint32_t length)
{
    // Checked before locking, so other system-exclusive traffic never waits for the mutex.
    if (!isIdentityReply(bytes, length))
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_handler)
        m_handler(bytes, length);
}

} // namespace tess
