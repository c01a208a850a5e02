// Waiting for a reply: time-outs, keep-waiting notices, cancel, the
// per-request ceiling.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "transfer/CMidiRcvDtModule.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr uint8_t ID = kMakerId;

const Bytes kKeepWaiting = {0xF0, ID, 0x50, 0x00, 0x00, 0x05, 0x02, 0xF7};
const Bytes kCancel = {0xF0, ID, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7};
const Bytes kStatusReply = {0xF0, ID, 0x50, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0xF7};

void in(const Bytes& m)
{
    FileTransfer_OnMidiIn(m.data(), static_cast<uint32_t>(m.size()));
}

class ReplyWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileTransfer_SetSendFunction([](const uint8_t*, unsigned) {});
        resetTransferStateForTesting();
    }
    void TearDown() override
    {
        if (m_instrument.joinable())
            m_instrument.join();
        setRequestCeilingForTesting(kRequestCeilingMs);
        resetTransferStateForTesting();
    }
    // Messages the "instrument" sends at the given times after the request.
    void later(std::vector<std::pair<int, Bytes>> script)
    {
        m_start = Clock::now();
        m_instrument = std::thread([script = std::move(script), start = m_start] {
            for (const auto& [at, m] : script) {
                std::this_thread::sleep_until(start + milliseconds(at));
                in(m);
            }
        });
    }
    // The status query as one request; its result and how long it took (ms,
    // from the start of the script when there is one).
    std::pair<int32_t, int64_t> request()
    {
        TransferChannel& channel = transferChannel();
        const auto start = m_instrument.joinable() ? m_start : Clock::now();
        const int32_t result =
            runRequest(channel, buildQuery(channel.buffer(), command::kStatus), &awaitNormalReply);
        return {result, std::chrono::duration_cast<milliseconds>(Clock::now() - start).count()};
    }

    std::thread m_instrument;
    Clock::time_point m_start;
};

TEST_F(ReplyWait, Table)
{
    const struct {
        const char* what;
        uint32_t timeoutMs;
        uint32_t ceilingMs;
        std::vector<std::pair<int, Bytes>> script;
        int32_t result;
        int64_t atLeastMs;
        int64_t belowMs;
    } cases[] = {
        {"silence: two waits", 100, kRequestCeilingMs, {}, 10002, 200, 400},
        {"reply in the second wait", 100, kRequestCeilingMs, {{150, kStatusReply}}, 1, 150, 300},
        // Without the notice the request would have failed at 200 ms.
        {"keep-waiting restarts the pair", 100, kRequestCeilingMs, {{150, kKeepWaiting}, {320, kStatusReply}}, 1,
         320, 450},
        {"keep-waiting, then silence", 100, kRequestCeilingMs, {{150, kKeepWaiting}}, 10002, 350, 550},
        {"time-out 0", 0, kRequestCeilingMs, {}, 10002, 0, 60},
        {"notices never end: the ceiling", 100, 400,
         {{50, kKeepWaiting}, {130, kKeepWaiting}, {210, kKeepWaiting}, {290, kKeepWaiting}, {370, kKeepWaiting},
          {450, kKeepWaiting}, {530, kKeepWaiting}},
         10002, 400, 520},
        {"a huge time-out: the ceiling", 0xFFFFFFFFu, 300, {}, 10002, 300, 450},
        {"a huge time-out and a notice: still the ceiling", 0xFFFFFFFFu, 300, {{200, kKeepWaiting}}, 10002, 300,
         450},
        {"a malformed reply", 100, kRequestCeilingMs, {{20, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}}}, 10003, 20, 150},
    };
    // Every time of the table stretched four times: a busy machine that
    // wakes the instrument or the wait a few hundred ms late must not move a
    // reply into another wait, and each bound still lies below the next
    // wait's end, where a wrong count of waits would show.
    constexpr uint32_t kStretch = 4;
    const auto stretched = [](uint32_t ms) { return ms == 0xFFFFFFFFu ? ms : ms * kStretch; };
    for (const auto& c : cases) {
        SetUp();
        setReplyTimeoutForTesting(stretched(c.timeoutMs));
        setRequestCeilingForTesting(stretched(c.ceilingMs));
        std::vector<std::pair<int, Bytes>> script;
        for (const auto& [at, message] : c.script)
            script.emplace_back(at * static_cast<int>(kStretch), message);
        later(std::move(script));
        const auto [result, ms] = request();
        TearDown();
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_GE(ms, c.atLeastMs * kStretch) << c.what;
        EXPECT_LT(ms, c.belowMs * kStretch) << c.what;
    }
}

TEST_F(ReplyWait, CancelLeavesTheMessageQueued)
{
    CMidiRcvDtModule& module = *currentReceiveModule();
    in(kCancel);
    in(kStatusReply);
    const uint8_t* message = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(waitForMessage(module, 2000, message, length), 10001);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(module.count(), 1u);
    // The flag stays: the next request is cancelled too.
    EXPECT_EQ(request().first, 10001);
}

// A cancel wakes the wait, from the instrument or from the program closing:
// no reply need follow (a wait sleeping on would take 4 s).
TEST_F(ReplyWait, CancelEndsTheWaitAtOnce)
{
    for (const bool fromInstrument : {true, false}) {
        SetUp();
        setReplyTimeoutForTesting(2000);
        std::thread closing;
        if (fromInstrument)
            later({{10, kCancel}});
        else
            closing = std::thread([] {
                std::this_thread::sleep_for(milliseconds(10));
                transferRaiseCancel();
            });
        const auto [result, ms] = request();
        if (closing.joinable())
            closing.join();
        TearDown();
        EXPECT_EQ(result, 10001) << fromInstrument;
        EXPECT_LT(ms, 1000) << fromInstrument;
    }
}

// The start time-out as it ships: a silent instrument fails a request after
// a little over ten seconds.
TEST_F(ReplyWait, StartTimeOutGivesUpAfterTwoWaits)
{
    ASSERT_EQ(transferChannel().replyTimeoutMs, 5000u);
    const auto [result, ms] = request();
    EXPECT_EQ(result, 10002);
    EXPECT_GE(ms, 10000);
    // A third wait would end at 15 s; a late wake-up on a busy machine is no fault.
    EXPECT_LT(ms, 14000);
}

} // namespace
} // namespace tess::test
