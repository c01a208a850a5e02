// The receive queue: filter, capacity, ring wrap, and the input thread
// against the consumer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "transfer/CMidiRcvDtModule.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;
// Drives the receive queue with hand-made messages and compares what comes out by value. Except
// for one test that feeds FileTransfer_OnMidiIn and looks at the current module, the tests push
// into a queue of their own, so neither queued bytes nor a cancel flag passes from one test to
// another. The push and pop helpers turn the pointer-and-length calls into vectors, and pop gives
// an empty vector when the queue has nothing.
constexpr uint8_t ID = kMakerId;

// A message of `length` bytes from our instrument: F0 ID 50 <fill> F7.
Bytes message(size_t length, uint8_t fill = 0x11)
{
    // The length must be at least 4: with 3, the closing F7 would overwrite the 0x50, and shorter
    // vectors would be written past their end.
    Bytes m(length, fill);
    m[0] = 0xF0;
    m[1] = ID;
    m[2] = 0x50;
    m.back() = 0xF7;
    return m;
}

void push(CMidiRcvDtModule& q, const Bytes& m)
{
    q.push(m.data(), static_cast<uint32_t>(m.size()));
}

Bytes pop(CMidiRcvDtModule& q)
{
    uint32_t length = 0;
    const uint8_t* data = q.pop(length);
    // The bytes are copied out before the queue is touched again. Null becomes an empty vector,
    // which no queued message can be mistaken for.
    return data ? Bytes(data, data + length) : Bytes{};
}

TEST(ReceiveQueue, FilterTable)
{
    const struct {
        const char* what;
        Bytes bytes;
        bool queued;
        bool cancels;
    } cases[] = {
        {"ours", {0xF0, ID, 0x50, 0x00, 0x05, 0x7F, 0x01, 0x00, 0xF7}, true, false},
        {"ours, any 5n", {0xF0, ID, 0x5F, 0x00, 0xF7}, true, false},
        {"universal non-real-time", {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}, true, false},
        {"another maker", {0xF0, 0x43, 0x50, 0x00, 0xF7}, false, false},
        {"ours, not 5n", {0xF0, ID, 0x40, 0x00, 0xF7}, false, false},
        {"not exclusive", {0x90, ID, 0x50}, false, false},
        {"one byte", {0xF0}, false, false},
        {"ignored 04 00 05 7F", {0xF0, ID, 0x50, 0x04, 0x00, 0x05, 0x7F, 0xF7}, false, false},
        {"ignored 04 00 00 42", {0xF0, ID, 0x51, 0x04, 0x00, 0x00, 0x42, 0xF7}, false, false},
        {"ignored 00 00 03 02", {0xF0, ID, 0x50, 0x00, 0x00, 0x03, 0x02, 0xF7}, false, false},
        {"cancel notice", {0xF0, ID, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7}, false, true},
        {"another maker's cancel notice", {0xF0, 0x43, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7}, false, false},
        {"keep-waiting is queued", {0xF0, ID, 0x50, 0x00, 0x00, 0x05, 0x02, 0xF7}, true, false},
    };
    for (const auto& c : cases) {
        // A fresh queue for each row, since a cancel flag raised by one row would still stand in
        // the next.
        CMidiRcvDtModule q;
        push(q, c.bytes);
        EXPECT_EQ(q.count(), c.queued ? 1u : 0u) << c.what;
        EXPECT_EQ(q.isCancelled(), c.cancels) << c.what;
        if (c.queued) {
            EXPECT_EQ(pop(q), c.bytes) << c.what;
        }
    }
}

TEST(ReceiveQueue, OnlyCompleteMessagesOfAtMost65535BytesReachTheQueue)
{
    FileTransfer_SetSendFunction([](const uint8_t*, unsigned) {});
    auto q = currentReceiveModule();
    // The closing F7 is absent, so this is only the start of a message.
    const Bytes partial = {0xF0, ID, 0x50, 0x00, 0x05};
    FileTransfer_OnMidiIn(partial.data(), static_cast<uint32_t>(partial.size()));
    FileTransfer_OnMidiIn(partial.data(), 0);
    // 65536 + 9 bytes would be 9 bytes if its length were cut to 16 bits.
    const Bytes huge = message(65536 + 9);
    FileTransfer_OnMidiIn(huge.data(), static_cast<uint32_t>(huge.size()));
    // One check covers all three refusals: the partial message, the zero length and the oversized
    // one.
    EXPECT_EQ(q->count(), 0u);
    const Bytes full = message(65535);
    FileTransfer_OnMidiIn(full.data(), static_cast<uint32_t>(full.size()));
    EXPECT_EQ(q->count(), 1u);
}

TEST(ReceiveQueue, ByteCapacity)
{
    CMidiRcvDtModule q;
    const Bytes biggest = message(65535);
    push(q, message(8));
    push(q, biggest); // refused while any byte is in use
    EXPECT_EQ(q.count(), 1u);
    EXPECT_EQ(pop(q).size(), 8u);
    push(q, biggest);
    EXPECT_EQ(q.count(), 1u);
    EXPECT_EQ(q.bytesInUse(), 65535u);
    EXPECT_EQ(pop(q), biggest);
    EXPECT_EQ(q.bytesInUse(), 0u);

    // The exact limit: the bytes in use reach 65535, never 65536.
    push(q, message(8));
    // 8 + 65528 would make 65536 and is refused; the next push, 8 + 65527, makes exactly 65535 and
    // fits.
    push(q, message(65536 - 8));
    EXPECT_EQ(q.count(), 1u);
    push(q, message(65535 - 8));
    EXPECT_EQ(q.count(), 2u);
    EXPECT_EQ(q.bytesInUse(), 65535u);
}

TEST(ReceiveQueue, SlotCapacity)
{
    CMidiRcvDtModule q;
    // 4095 messages of 5 bytes take only 20475 bytes, so the slots run out here and not the ring.
    for (int i = 0; i < 4095; ++i)
        push(q, message(5, static_cast<uint8_t>(i & 0x7F)));
    EXPECT_EQ(q.count(), 4095u);
    push(q, message(5, 0x77)); // the 4096th
    EXPECT_EQ(q.count(), 4095u);
    EXPECT_EQ(pop(q)[3], 0u);
    push(q, message(5, 0x77));
    EXPECT_EQ(q.count(), 4095u);
    uint8_t last = 0;
    while (q.hasMessage())
        last = pop(q)[3];
    // The last message of the loop had fill 4094 & 0x7F = 0x7E, so 0x77 at the end is the message
    // pushed after the pop freed a slot.
    EXPECT_EQ(last, 0x77);
}

TEST(ReceiveQueue, MessageWrapsAroundTheRingEnd)
{
    CMidiRcvDtModule q;
    // Clearing drops the message but leaves the write position at 65500, 36 bytes before the end
    // of the ring.
    push(q, message(65500));
    q.clear();
    EXPECT_EQ(q.count(), 0u);
    EXPECT_EQ(q.bytesInUse(), 0u);
    Bytes m = message(100);
    // Every byte inside differs from its neighbours, so a wrong join at the ring end would show in
    // the comparison.
    for (size_t i = 3; i + 1 < m.size(); ++i)
        m[i] = static_cast<uint8_t>(i);
    push(q, m);
    EXPECT_EQ(q.writePosition(), 64u); // 36 bytes at the end, 64 at the start
    EXPECT_EQ(pop(q), m);
    EXPECT_FALSE(q.hasMessage());
    EXPECT_EQ(pop(q), Bytes{});
}

TEST(ReceiveQueue, ClearKeepsTheCancelFlag)
{
    CMidiRcvDtModule q;
    push(q, {0xF0, ID, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7});
    push(q, message(9));
    q.clear();
    EXPECT_TRUE(q.isCancelled());
    EXPECT_FALSE(q.hasMessage());
    q.clearCancel();
    EXPECT_FALSE(q.isCancelled());
}

// One input thread pushes numbered messages of varying length while the
// consumer pops and now and then clears. What the consumer sees is in order
// and intact; run under ThreadSanitizer this also checks the hand-over.
TEST(ReceiveQueue, InputThreadAgainstPopAndClear)
{
    auto q = std::make_unique<CMidiRcvDtModule>();
    constexpr uint32_t kMessages = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (uint32_t i = 0; i < kMessages; ++i) {
            // Lengths run from 8 to 3007. Eight is the least that leaves m[6] a fill byte in front
            // of the F7.
            Bytes m = message(8 + (i * 37) % 3000, static_cast<uint8_t>(i & 0x7F));
            m[3] = static_cast<uint8_t>(i >> 14 & 0x7F);
            m[4] = static_cast<uint8_t>(i >> 7 & 0x7F);
            // m[5] and m[6] are equal in each message, so none matches the notices that
            // FilterTable shows being dropped, whose last two bytes differ.
            m[5] = static_cast<uint8_t>(i & 0x7F);
            push(*q, m);
        }
        done = true;
    });
    int64_t lastSeen = -1;
    uint32_t taken = 0;
    // done is read before the queue: once it is true the last push has happened, so an empty queue
    // then stays empty.
    while (!done || q->hasMessage()) {
        if (taken % 1000 == 999)
            q->clear();
        const Bytes m = pop(*q);
        if (m.empty())
            continue;
        ++taken;
        const uint32_t i = static_cast<uint32_t>(m[3]) << 14 | static_cast<uint32_t>(m[4]) << 7 | m[5];
        // Greater, not next in line: clear and a full queue both drop messages, so gaps are
        // expected but a step back is not.
        ASSERT_GT(static_cast<int64_t>(i), lastSeen);
        lastSeen = i;
        ASSERT_EQ(m.size(), 8 + (i * 37) % 3000);
        ASSERT_EQ(m.back(), 0xF7);
        ASSERT_EQ(m[6], static_cast<uint8_t>(i & 0x7F));
    }
    producer.join();
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(q->count(), 0u);
    EXPECT_EQ(q->bytesInUse(), 0u);
}

} // namespace
} // namespace tess::test
