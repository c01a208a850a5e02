// An instrument that misleads or stalls the transfer: only "ready" lets a
// write go on, a folder that ends is listed whole and one that never ends
// is cut off, and a cancel ends a wait at once however long the
// instrument's time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/support/SimInstrument.h"

namespace tess::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Reply = std::optional<std::vector<Bytes>>;

constexpr char kPath[] = "1:\\STYLE\\x.sty";
// 20000 bytes pack into six blocks of at most 4080.
constexpr uint32_t kSize = 20000;

bool is(const Bytes& r, uint8_t group, uint8_t command)
{
    return r.size() > 5 && r[3] == 0x00 && r[4] == group && r[5] == command;
}

bool isBlock(const Bytes& r, int number)
{
    return r.size() > 8 && r[3] == 0x01 && r[8] == number;
}

struct Outcome {
    int32_t connect = -1;
    int32_t send = -1;
    int64_t ms = 0; // of the step that met the fault
};

class HostileInstrument : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_canceller.joinable())
            m_canceller.join();
        FileTransfer_SetDriveKind(0);
        resetTransferStateForTesting();
    }
    // Connects and sends kSize bytes to an instrument whose answers `script`
    // changes; the time of the connection when it fails, else of the send.
    Outcome run(SimInstrument::Script script, uint32_t replyTimeoutMs = 300)
    {
        sim->addFolder("1:\\STYLE");
        sim->addFile("1:\\STYLE\\old.sty", Bytes(10));
        sim->replyTimeoutMs = replyTimeoutMs;
        sim->script = std::move(script);
        sim->attach();
        resetTransferStateForTesting();
        setReplyTimeoutForTesting(replyTimeoutMs);
        Outcome out;
        auto start = Clock::now();
        out.connect = FileTransfer_Connect();
        if (out.connect == 0) {
            start = Clock::now();
            const Bytes file = styleBytes(kSize);
            out.send = FileTransfer_SendFileOverwrite(file.data(), kSize, name.c_str());
        }
        out.ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        sim->detach();
        return out;
    }
    // Raises the cancel from another thread once the wait has begun.
    void cancelSoon()
    {
        if (m_canceller.joinable())
            m_canceller.join();
        m_canceller = std::thread([] {
            std::this_thread::sleep_for(milliseconds(50));
            transferRaiseCancel();
        });
    }

    std::unique_ptr<SimInstrument> sim = std::make_unique<SimInstrument>();
    std::string name = "x.sty";
    std::thread m_canceller;
};

TEST_F(HostileInstrument, OnlyReadyLetsTheWriteGoOnAndOnlyCompleteEndsIt)
{
    const auto header = [](const Bytes& r) { return is(r, 0x06, 0x01); };
    const auto endOfData = [](const Bytes& r) { return is(r, 0x03, 0x02); };
    const struct {
        const char* what;
        std::function<bool(const Bytes&)> at;
        Bytes answer;
        int32_t send;       // 16 "send error", 0 success
        size_t endsOfData;  // end-of-data requests sent
    } cases[] = {
        {"the header acknowledged with 0", header, SimInstrument::acknowledgement(0), 16, 0},
        {"block 0 acknowledged with 0", [](const Bytes& r) { return isBlock(r, 0); }, SimInstrument::acknowledgement(0),
         16, 0},
        {"block 3 acknowledged with 0", [](const Bytes& r) { return isBlock(r, 3); }, SimInstrument::acknowledgement(0),
         16, 0},
        {"the last block acknowledged with 0", [](const Bytes& r) { return isBlock(r, 5); },
         SimInstrument::acknowledgement(0), 16, 0},
        {"the header answered 'complete'", header, SimInstrument::transferStatus(3), 16, 0},
        // The instrument has stored the file by then; only "complete" says so.
        {"end of data acknowledged with 0", endOfData, SimInstrument::acknowledgement(0), 16, 1},
        {"end of data answered 'ready'", endOfData, SimInstrument::transferStatus(0), 16, 1},
        {"end of data answered with state 2", endOfData, SimInstrument::transferStatus(2), 16, 1},
        {"end of data refused", endOfData, SimInstrument::acknowledgement(1, 0x07), 16, 1},
        {"end of data answered 'complete'", endOfData, SimInstrument::transferStatus(3), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim = std::make_unique<SimInstrument>();
        const Outcome out = run([&c](const Bytes& r, const std::vector<Bytes>&) -> Reply {
            if (c.at(r))
                return std::vector<Bytes>{c.answer};
            return std::nullopt;
        });
        EXPECT_EQ(out.connect, 0);
        EXPECT_EQ(out.send, c.send);
        EXPECT_EQ(sim->countRequests(0x03, 0x02), c.endsOfData);
        if (c.endsOfData == 0) {
            EXPECT_FALSE(sim->file(kPath).has_value());
        }
    }
}

// A folder that ends is listed whole, however many entries it holds up to
// the cap (".", ".." and the log folder do not count), and the file is
// written; one entry more is refused as a folder that holds too many. One
// that never ends: the same entry again ends the listing at once as a
// broken answer, new entries forever meet the entry or byte cap (too many),
// and silence or endless keep-waiting notices end the request by its
// time-outs; nothing is written, and no free space is asked. All along the
// sender is told the entries read so far, one more after each answer.
TEST_F(HostileInstrument, AFolderListingEndsAsTheFolderDoes)
{
    enum Answer { kEnd, kLastAgain, kEarlierAgain, kNewNames, kLongNewNames, kKeepWaiting, kSilence };
    const struct {
        const char* what;
        size_t files; // besides old.sty
        std::vector<std::string> names; // more files
        Answer answer; // instead of the folder's end
        int32_t send;  // 0, 9 "instrument path error", 21 too many entries
        size_t minFinds;
        size_t maxFinds;
        bool logFolder = false; // the instrument's "msdinfo.log" folder is there too
    } cases[] = {
        // A find next for each entry after the first, and one for the end.
        {"1000 files", 1000, {}, kEnd, 0, 1003, 1003},
        {"files up to the cap", kMaxFolderEntries - 1, {}, kEnd, 0, kMaxFolderEntries + 2, kMaxFolderEntries + 2},
        {"files up to the cap and the log folder", kMaxFolderEntries - 1, {}, kEnd, 0, kMaxFolderEntries + 3,
         kMaxFolderEntries + 3, true},
        // The 4097th file is the 4099th answer, after "." and "..".
        {"one file over the cap", kMaxFolderEntries, {}, kEnd, 21, kMaxFolderEntries + 2, kMaxFolderEntries + 2},
        {"names that differ in letter case only", 0, {"a.sty", "A.STY", "a.STY"}, kEnd, 0, 6, 6},
        // ".", "..", old.sty, then old.sty or ".." instead of the end.
        {"the last entry again and again", 0, {}, kLastAgain, 9, 3, 3},
        {"an earlier entry again", 0, {}, kEarlierAgain, 9, 3, 3},
        {"new names forever", 0, {}, kNewNames, 21, kMaxFolderEntries + 2, kMaxFolderEntries + 2},
        {"long new names forever", 0, {}, kLongNewNames, 21, 1000, kMaxFolderEntries / 3},
        {"keep-waiting notices every 100 ms", 0, {}, kKeepWaiting, 9, 3, 3},
        {"silence", 0, {}, kSilence, 9, 3, 3},
    };
    setRequestCeilingForTesting(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim = std::make_unique<SimInstrument>();
        for (size_t n = 0; n < c.files; ++n)
            sim->addFile("1:\\STYLE\\s" + std::to_string(n) + ".sty", Bytes(n % 7));
        for (const std::string& n : c.names)
            sim->addFile("1:\\STYLE\\" + n, Bytes(3));
        if (c.logFolder)
            sim->addFolder("1:\\STYLE\\msdinfo.log");
        std::vector<size_t> told;
        int ends = 0;
        FileTransfer_SetListingProgress([&told, &ends](size_t entries, bool done) {
            if (done)
                ++ends;
            else
                told.push_back(entries);
        });
        SimInstrument* instrument = sim.get();
        std::atomic<size_t> finds{0};
        std::atomic<bool> noticing{false};
        std::atomic<bool> stop{false};
        std::thread notices([&] {
            while (!stop) {
                if (noticing)
                    instrument->sendLater(milliseconds(0), SimInstrument::keepWaiting());
                std::this_thread::sleep_for(milliseconds(100));
            }
        });
        auto seen = std::make_shared<std::vector<Bytes>>();
        const Outcome out = run([&](const Bytes& r, const std::vector<Bytes>& usual) -> Reply {
            if (!is(r, 0x05, 0x05))
                return std::nullopt;
            const size_t n = ++finds;
            if (usual.at(0).size() > 23 || c.answer == kEnd) {
                seen->push_back(usual[0]);
                return std::nullopt;
            }
            switch (c.answer) {
            case kEnd: break;
            case kLastAgain: return std::vector<Bytes>{seen->back()};
            case kEarlierAgain: return std::vector<Bytes>{seen->front()};
            case kNewNames: return std::vector<Bytes>{SimInstrument::folderEntry("n" + std::to_string(n), 1)};
            case kLongNewNames:
                return std::vector<Bytes>{SimInstrument::folderEntry(std::string(800, 'z') + std::to_string(n), 1)};
            case kKeepWaiting: noticing = true; return std::vector<Bytes>{};
            case kSilence: return std::vector<Bytes>{};
            }
            return std::nullopt;
        });
        stop = true;
        notices.join();
        FileTransfer_SetListingProgress({});
        // From 0, one more (or, for ".", ".." and the log folder, the same)
        // after each answer, never past the cap.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), 0u);
        for (size_t i = 1; i < told.size(); ++i)
            ASSERT_LE(told[i] - told[i - 1], 1u) << i;
        EXPECT_LE(told.back(), kMaxFolderEntries);
        EXPECT_EQ(ends, 1);
        EXPECT_GE(told.size(), finds.load()); // each answer told, the find first's too
        EXPECT_EQ(out.connect, 0);
        EXPECT_EQ(out.send, c.send);
        EXPECT_GE(finds.load(), c.minFinds);
        EXPECT_LE(finds.load(), c.maxFinds);
        EXPECT_EQ(sim->file(kPath).has_value(), c.send == 0);
        if (c.send == 0) {
            ASSERT_EQ(listingCache().size(), 1u);
            EXPECT_EQ(listingCache()[0].entries.size(), 1 + c.files + c.names.size());
            EXPECT_EQ(told.back(), 1 + c.files + c.names.size());
        } else {
            EXPECT_EQ(sim->countRequests(0x05, 0x06), 0u);
            EXPECT_EQ(sim->countRequests(0x06, 0x01), 0u);
            EXPECT_TRUE(listingCache().empty());
        }
    }
    setRequestCeilingForTesting(kRequestCeilingMs);
}

// With the instrument silent and its time-out at 5 s, a cancel raised during
// any wait ends the request at once (a wait that slept on would take 10 s).
TEST_F(HostileInstrument, ACancelEndsEveryWaitAtOnce)
{
    const struct {
        const char* what;
        std::function<bool(const Bytes&)> at;
        int32_t connect;
        int32_t send;
    } cases[] = {
        {"status query", [](const Bytes& r) { return is(r, 0x00, 0x00); }, 8, -1},
        {"capability query", [](const Bytes& r) { return is(r, 0x00, 0x02); }, 8, -1},
        {"mode on", [](const Bytes& r) { return is(r, 0x00, 0x01) && r.size() > 7 && r[6] == 0 && r[7] == 1; }, 8,
         -1},
        {"drive information", [](const Bytes& r) { return is(r, 0x05, 0x0B); }, 8, -1},
        {"find first", [](const Bytes& r) { return is(r, 0x05, 0x04); }, 0, 9},
        {"find next", [](const Bytes& r) { return is(r, 0x05, 0x05); }, 0, 9},
        {"free space", [](const Bytes& r) { return is(r, 0x05, 0x06); }, 0, 14},
        {"delete", [](const Bytes& r) { return is(r, 0x05, 0x01); }, 0, 13},
        {"write header", [](const Bytes& r) { return is(r, 0x06, 0x01); }, 0, 16},
        {"a block", [](const Bytes& r) { return isBlock(r, 2); }, 0, 16},
        {"end of data", [](const Bytes& r) { return is(r, 0x03, 0x02); }, 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim = std::make_unique<SimInstrument>();
        sim->addFile(kPath, Bytes(10)); // so that the send deletes
        const Outcome out = run(
            [&c, this](const Bytes& r, const std::vector<Bytes>&) -> Reply {
                if (!c.at(r))
                    return std::nullopt;
                cancelSoon();
                return std::vector<Bytes>{};
            },
            5000);
        EXPECT_EQ(out.connect, c.connect);
        EXPECT_EQ(out.send, c.send);
        EXPECT_LT(out.ms, 2500);
    }
}

} // namespace
} // namespace tess::test
