#pragma once
// Sending a request and waiting for its reply. The process has one channel
// (the request buffer, the reply time-out, the last reply, the value and
// payload of the last acknowledgement) and one receive queue, reached only
// through five hooks that FileTransfer_SetSendFunction fills.
//
// Threads: one transfer at a time uses the channel and the hooks (the
// transfer worker, the connection task, or the GUI thread for mode off);
// FileTransfer_OnMidiIn runs on the MIDI input thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "transfer/TransferMessages.h"

namespace tess {

class CMidiRcvDtModule;

// Reply time-out before the first connection replaces it (ms).
inline constexpr uint32_t kStartReplyTimeoutMs = 5000;
// However often the instrument asks us to keep waiting, and whatever time-out
// it reports, one request gives up with "no reply" after this long (ms).
inline constexpr uint32_t kRequestCeilingMs = 120000;

struct TransferChannel {
    std::array<uint8_t, kMessageBufferSize> message{}; // the request being sent
    size_t messageLength = 0;
    uint32_t replyTimeoutMs = kStartReplyTimeoutMs;
    const uint8_t* lastReply = nullptr; // in the queue's output buffer, until the next take
    uint32_t lastReplyLength = 0;
    uint64_t value = 0; // of the last acknowledgement / mode error with a non-zero code
    uint32_t payloadLength = 0;
    std::array<uint8_t, kMessageBufferSize> payload{};

    std::span<uint8_t> buffer() { return {message.data(), message.size()}; }
};

TransferChannel& transferChannel();

using SysExSendFunction = void (*)(const uint8_t* data, unsigned length);

// Makes a fresh receive queue (empty, cancel flag clear) and installs the
// send function and the queue's hooks. Called once before anything else.
void FileTransfer_SetSendFunction(SysExSendFunction send);
// MIDI input thread: each complete long message from the instrument's port.
void FileTransfer_OnMidiIn(const uint8_t* data, uint32_t length);
// The queue made by the last FileTransfer_SetSendFunction (tests, benchmarks).
std::shared_ptr<CMidiRcvDtModule> currentReceiveModule();

// The cancel hook: true when the instrument has asked to cancel.
bool transferCancelled();
void transferClearCancel();
// Any thread: makes the running transfer stop at its next cancel check, as
// the instrument's cancel notice does (the program is closing).
void transferRaiseCancel();

// The five reply waits: the reply forms each accepts, in recognition order.
[[nodiscard]] int32_t awaitNormalReply(TransferChannel& channel);
[[nodiscard]] int32_t awaitModeReply(TransferChannel& channel);
[[nodiscard]] int32_t awaitFileReply(TransferChannel& channel);
[[nodiscard]] int32_t awaitAcknowledgement(TransferChannel& channel);
[[nodiscard]] int32_t awaitTransferStatus(TransferChannel& channel);
using ReplyWait = int32_t (*)(TransferChannel&);

// One request whose bytes are already in the channel: clears the queue
// (unless told not to), sends, runs the wait, then asks the cancel hook.
// A request that did not fit the buffer (length 0) is malformed.
[[nodiscard]] int32_t runRequest(TransferChannel& channel, size_t length, ReplyWait wait, bool clearQueue = true);
// Sends the channel's message without clearing the queue or waiting.
void sendOnly(TransferChannel& channel, size_t length);

// Test seams: the per-request ceiling and the channel's time-out.
void setRequestCeilingForTesting(uint32_t ms);
void setReplyTimeoutForTesting(uint32_t ms);

} // namespace tess
