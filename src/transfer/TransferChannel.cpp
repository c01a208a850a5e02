/*
 * Carries one request at a time over MIDI: the caller builds the bytes in the shared channel,
 * runRequest clears the queue, sends them and hands over to a wait, and awaitReply takes messages
 * until one settles the result or time runs out. FileTransfer_OnMidiIn feeds the same queue from
 * the input thread. FileTransfer_SetSendFunction has to come first; until then nothing is sent and
 * a wait ends at once with no reply.
 */
#include "transfer/TransferChannel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "transfer/CMidiRcvDtModule.h"

namespace tess {

namespace {

// The five slots through which the protocol reaches the MIDI output and the
// queue. Written by FileTransfer_SetSendFunction only, before any transfer.
struct Hooks {
    SysExSendFunction send = nullptr;
    std::function<int32_t(uint32_t, const uint8_t*&, uint32_t&)> wait;
    std::function<void()> clear;
    std::function<bool()> isCancelled;
    std::function<void()> clearCancel;
};

Hooks g_hooks;
// The queue the input thread feeds; swapped under the lock, used outside it.
std::mutex g_moduleMutex;
std::shared_ptr<CMidiRcvDtModule> g_module;
std::atomic<uint32_t> g_ceilingMs{kRequestCeilingMs};

int32_t awaitReply(TransferChannel& channel, unsigned forms)
{
    // Cleared first so that a value left by an earlier request cannot pass for this one's;
    // listFolder tells the end of a folder by this value.
    channel.value = 0;
    channel.payloadLength = 0;
    if (!g_hooks.wait)
        return protocol::kNoReply;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t ceiling = g_ceilingMs.load();
    int tries = 0;
    for (;;) {
        const auto elapsed = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (elapsed >= ceiling)
            return protocol::kNoReply;
        // Near the ceiling the wait shrinks to what is left: with 118000 of 120000 ms gone, a 5000
        // ms time-out becomes 2000.
        const auto budget = static_cast<uint32_t>(std::min<uint64_t>(channel.replyTimeoutMs, ceiling - elapsed));
        const uint8_t* message = nullptr;
        uint32_t length = 0;
        const int32_t status = g_hooks.wait(budget, message, length);
        channel.lastReply = message;
        channel.lastReplyLength = length;
        if (status == protocol::kCancelled)
            return protocol::kCancelled;
        if (status != protocol::kSuccess) {
            // The request is not sent again: the same reply gets one more wait.
            if (++tries == 2)
                return protocol::kNoReply;
            continue;
        }
        if (isKeepWaiting(message, length)) {
            // A notice shows that the instrument is still there, so both tries are granted again;
            // only the ceiling bounds a stream of notices.
            tries = 0;
            continue;
        }
        ReplyValue value;
        const int32_t result = recogniseReply(channel.message.data(), message, length, forms, value);
        channel.value = value.value;
        channel.payloadLength = value.payloadLength;
        // The recognised payload still points into the received message, so it is copied before
        // the next take. readValue has already held its length to the size of this array.
        if (value.payloadLength)
            std::memcpy(channel.payload.data(), value.payload, value.payloadLength);
        return result;
    }
}

} // namespace

TransferChannel& transferChannel()
{
    static TransferChannel channel;
    return channel;
}

// Each hook holds its own share of the queue, so the queue lives as long as a hook uses it, even
// after g_module is replaced.
void FileTransfer_SetSendFunction(SysExSendFunction send)
{
    auto module = std::make_shared<CMidiRcvDtModule>();
    g_hooks.send = send;
    g_hooks.wait = [module](uint32_t budget, const uint8_t*& message, uint32_t& length) {
        return waitForMessage(*module, budget, message, length);
    };
    g_hooks.clear = [module] { module->clear(); };
    g_hooks.isCancelled = [module] { return module->isCancelled(); };
    g_hooks.clearCancel = [module] { module->clearCancel(); };
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    g_module = std::move(module);
}

void FileTransfer_OnMidiIn(const uint8_t* data, uint32_t length)
{
    // A message too long for the queue's 16-bit lengths is dropped whole
    // rather than cut down to a wrong length.
    if (!data || length == 0 || length > 0xFFFF || data[length - 1] != 0xF7)
        return;
    // The copied pointer keeps the queue alive during the push if another thread swaps g_module
    // meanwhile, and the lock is not held while pushing.
    std::shared_ptr<CMidiRcvDtModule> module;
    {
        std::lock_guard<std::mutex> lock(g_moduleMutex);
        module = g_module;
    }
    if (module)
        module->push(data, length);
}

std::shared_ptr<CMidiRcvDtModule> currentReceiveModule()
{
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    return g_module;
}

bool transferCancelled()
{
    return g_hooks.isCancelled && g_hooks.isCancelled();
}

void transferClearCancel()
{
    if (g_hooks.clearCancel)
        g_hooks.clearCancel();
}

void transferRaiseCancel()
{
    // Goes through the locked pointer instead of g_hooks, which has no lock and belongs to the
    // transfer's thread.
    if (auto module = currentReceiveModule())
        module->raiseCancel();
}

int32_t awaitNormalReply(TransferChannel& channel)
{
    return awaitReply(channel, kFormNormal);
}

int32_t awaitModeReply(TransferChannel& channel)
{
    return awaitReply(channel, kFormModeError | kFormNormal);
}

int32_t awaitFileReply(TransferChannel& channel)
{
    return awaitReply(channel, kFormAcknowledgement | kFormNormal);
}

int32_t awaitAcknowledgement(TransferChannel& channel)
{
    return awaitReply(channel, kFormAcknowledgement);
}

int32_t awaitTransferStatus(TransferChannel& channel)
{
    return awaitReply(channel, kFormAcknowledgement | kFormTransferStatus);
}

void sendOnly(TransferChannel& channel, size_t length)
{
    channel.messageLength = length;
    if (g_hooks.send && length)
        g_hooks.send(channel.message.data(), static_cast<unsigned>(length));
}

int32_t runRequest(TransferChannel& channel, size_t length, ReplyWait wait, bool clearQueue)
{
    if (length == 0)
        return protocol::kMalformed;
    // Clearing must come before sending: it drops late replies to earlier requests, and done
    // afterwards it could drop the reply to this one.
    if (clearQueue && g_hooks.clear)
        g_hooks.clear();
    sendOnly(channel, length);
    const int32_t result = wait(channel);
    // A cancel outranks the reply, even a successful one.
    return transferCancelled() ? protocol::kCancelled : result;
}

void setRequestCeilingForTesting(uint32_t ms)
{
    g_ceilingMs.store(ms);
}

void setReplyTimeoutForTesting(uint32_t ms)
{
    transferChannel().replyTimeoutMs = ms;
}

} // namespace tess
