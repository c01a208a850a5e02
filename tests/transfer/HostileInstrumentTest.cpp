// An instrument that misleads or stalls the transfer: only "ready" lets a
// write go on, a folder that never ends is cut off, and a cancel ends a
// wait at once however long the instrument's time-out.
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

TEST_F(HostileInstrument, AFolderThatNeverEndsIsCutOff)
{
    // The folder is listed as it is, then its last entry comes again and
    // again instead of the end of the folder.
    std::atomic<size_t> finds{0};
    auto entry = std::make_shared<Bytes>();
    const auto endless = [&finds, entry](const Bytes& r, const std::vector<Bytes>& usual) -> Reply {
        if (!is(r, 0x05, 0x05))
            return std::nullopt;
        ++finds;
        if (usual.at(0).size() > 23 && usual[0][5] == 0x05)
            *entry = usual[0];
        return std::vector<Bytes>{*entry};
    };
    const Outcome out = run(endless);
    EXPECT_EQ(out.connect, 0);
    EXPECT_EQ(out.send, 9); // the folder cannot be listed
    // Bounded work and memory: the listing stops at its cap.
    EXPECT_LE(finds.load(), kMaxFolderEntries);
    EXPECT_GE(finds.load(), kMaxFolderEntries - 1);
    EXPECT_EQ(sim->countRequests(0x06, 0x01), 0u);

    // Long entries: the byte cap ends it well before the entry cap.
    name = std::string(200, 'n') + ".sty";
    sim = std::make_unique<SimInstrument>();
    sim->addFile("1:\\STYLE\\" + std::string(240, 'z') + ".sty", Bytes(10));
    finds = 0;
    const Outcome big = run(endless);
    EXPECT_EQ(big.send, 9);
    EXPECT_LT(finds.load(), kMaxFolderEntries * 9 / 10);
}

// Entries that keep coming, each within the time-out, or notices that keep
// the wait going: the listing ends at its bound (before the bound it took 17
// minutes to reach the entry cap at 250 ms an entry), and nothing is written.
TEST_F(HostileInstrument, AFolderListingEndsWithinItsBound)
{
    const struct {
        const char* what;
        bool keepWaiting; // notices every 200 ms instead of the entry
    } cases[] = {
        {"an entry every 250 ms", false},
        {"a keep-waiting notice every 200 ms", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim = std::make_unique<SimInstrument>();
        SimInstrument* instrument = sim.get();
        auto entry = std::make_shared<Bytes>();
        std::atomic<bool> noticing{false};
        std::atomic<bool> stop{false};
        std::thread notices([&] {
            while (!stop) {
                if (noticing)
                    instrument->sendLater(milliseconds(0), SimInstrument::keepWaiting());
                std::this_thread::sleep_for(milliseconds(200));
            }
        });
        const Outcome out = run([&](const Bytes& r, const std::vector<Bytes>& usual) -> Reply {
            if (!is(r, 0x05, 0x05))
                return std::nullopt;
            if (usual.at(0).size() > 23 && usual[0][5] == 0x05)
                *entry = usual[0];
            if (c.keepWaiting)
                noticing = true;
            else
                instrument->sendLater(milliseconds(250), *entry);
            return std::vector<Bytes>{};
        });
        stop = true;
        notices.join();
        EXPECT_EQ(out.connect, 0);
        EXPECT_EQ(out.send, 9); // the folder cannot be listed
        EXPECT_GE(out.ms, int64_t{kListingBoundMs} - 50);
        EXPECT_LT(out.ms, int64_t{kListingBoundMs} + 10000);
        EXPECT_EQ(sim->countRequests(0x05, 0x06), 0u); // no free-space query
        EXPECT_EQ(sim->countRequests(0x06, 0x01), 0u);
        if (!c.keepWaiting) {
            EXPECT_GT(sim->countRequests(0x05, 0x05), 10u);
        }
    }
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
