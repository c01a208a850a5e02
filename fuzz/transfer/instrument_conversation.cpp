// The instrument's side of a whole transfer: the input is the stream of its
// replies (each ending at F7), handed out one per request. Connects, asks
// the model name and sends a small file, so every reader of a reply runs on
// whatever the stream holds; also the reply recogniser on the raw input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"

namespace {

std::vector<std::vector<uint8_t>> g_replies;
size_t g_next = 0;

void answer(const uint8_t*, unsigned)
{
    if (g_next < g_replies.size()) {
        const auto& reply = g_replies[g_next++];
        tess::FileTransfer_OnMidiIn(reply.data(), static_cast<uint32_t>(reply.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (tess::FileTransfer_SetSendFunction(&answer), true);
    (void)installed;
    const uint8_t request[] = {0xF0, tess::kMakerId, 0x50, 0x00, 0x05, 0x06, 0x00, 0x01, 0xF7};
    tess::ReplyValue value;
    const unsigned all = tess::kFormNormal | tess::kFormAcknowledgement | tess::kFormModeError |
                         tess::kFormTransferStatus;
    static_cast<void>(tess::recogniseReply(request, data, size, all, value));

    g_replies.clear();
    g_next = 0;
    size_t start = 0;
    for (size_t i = 0; i < size && g_replies.size() < 400; ++i) {
        if (data[i] == 0xF7) {
            g_replies.emplace_back(data + start, data + i + 1);
            start = i + 1;
        }
    }
    tess::resetTransferStateForTesting();
    tess::FileTransfer_SetDriveKind(0);
    // Whatever time-out the stream reports, a missing reply costs a few ms.
    tess::setRequestCeilingForTesting(5);
    if (tess::FileTransfer_Connect() != 0)
        return 0;
    // Replies run out: every further wait gives up within a millisecond.
    tess::setReplyTimeoutForTesting(0);
    char name[256];
    static_cast<void>(tess::FileTransfer_GetModelName(name));
    const uint8_t file[10] = {1, 2, 3, 0x80, 0xFF, 6, 7, 8, 9, 10};
    static_cast<void>(tess::FileTransfer_SendFile(file, sizeof file, "y.sty"));
    return 0;
}
