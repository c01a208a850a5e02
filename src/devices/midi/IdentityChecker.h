#pragma once
// The instrument identity check's MIDI side: sends the universal identity
// request and hands identity replies that arrive on the instrument's input
// port to the one installed handler. Process-wide.
//
// Threads: the handler runs on the MIDI driver's thread, under the checker's
// lock; installing or removing a handler takes that lock, so once
// setReplyHandler returns no call of the previous handler is running and its
// owner may go.
#include <cstdint>
#include <functional>
#include <mutex>

namespace tess {

class IdentityChecker {
public:
    using ReplyHandler = std::function<void(const uint8_t* bytes, uint32_t length)>;

    static IdentityChecker& instance();

    // F0 7E 7F 06 01 F7 through the device holder, time 0; nothing without one.
    void sendRequest();
    // Installs the handler, or removes it with an empty one. The handler
    // must not call back into the checker.
    void setReplyHandler(ReplyHandler handler);
    // Every system-exclusive message of the instrument's input port: a
    // reply F0 7E 7F 06 02 <maker> ... goes to the handler.
    void onSysEx(const uint8_t* bytes, uint32_t length);
    static bool isIdentityReply(const uint8_t* bytes, uint32_t length);

private:
    IdentityChecker() = default;

    std::mutex m_lock;
    ReplyHandler m_handler; // under m_lock
};

} // namespace tess
