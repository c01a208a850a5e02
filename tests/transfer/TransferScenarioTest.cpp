// Connecting to and writing into the simulated instrument over the loopback
// MIDI devices: every result code a send or connection can give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/support/SimInstrument.h"

namespace tess::test {
namespace {

using std::chrono::milliseconds;

// Runs connections and sends from start to end against a simulated instrument and checks the code
// each returns. A Scenario row holds the simulator's setup, the file and the expected codes; run
// prepares the simulator, attaches it, resets the shared transfer state, connects, sends and then
// lets the row's check look at what arrived. Scripts pick out single requests or numbered data
// blocks by their header bytes and replace, delay or withhold the answer. Byte 3 tells the two
// kinds of message apart, 1 for a data block and 0 for a request. Tests that need several
// connections in a row drive the simulator by hand.
bool isDataBlock(const Bytes& r, uint8_t number)
{
    return r.size() > 8 && r[3] == 0x01 && r[8] == number;
}

bool isRequest(const Bytes& r, uint8_t group, uint8_t command)
{
    // The size test must come first, since bytes 3 to 5 are read after it. Testing byte 3 keeps
    // data blocks out of the match.
    return r.size() > 5 && r[3] == 0x00 && r[4] == group && r[5] == command;
}

using Setup = std::function<void(SimInstrument&)>;
using Check = std::function<void(SimInstrument&, const Bytes& file)>;

// The tables fill this by position, so moving or inserting a field changes the meaning of every
// row. Fields left off at the end keep their defaults; a row may also give {} for a setup or check
// it does not need.
struct Scenario {
    const char* what;
    Setup setup;
    int driveKind = 0;
    int32_t connect = 0; // expected; -1: no connection attempted
    uint32_t size = 1000;
    std::string name = "x.sty";
    bool overwrite = false;
    int32_t send = 0; // expected; -1: no send
    Check check;
};

class TransferScenario : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The drive kind and the transfer state belong to the program and not to the fixture, so
        // they would reach the next test.
        FileTransfer_SetDriveKind(0);
        resetTransferStateForTesting();
    }

    static void run(const Scenario& s)
    {
        // Puts the scenario's name on each failure reported below, including those from its check.
        SCOPED_TRACE(s.what);
        SimInstrument sim;
        // Added before the setup runs, so a setup can work against it: with USER as the only
        // drive, number 0, this folder on drive 1 is no longer found.
        sim.addFolder("1:\\STYLE");
        if (s.setup)
            s.setup(sim);
        // Attached after the setup, so the connection already meets the changed limits, drives and
        // script.
        sim.attach();
        resetTransferStateForTesting();
        // Must follow the reset, which puts back the start value of 5000 ms. It holds until the
        // connection takes over the time-out that the simulator reports.
        setReplyTimeoutForTesting(300);
        FileTransfer_SetDriveKind(s.driveKind);
        // A row with -1 skips the connection and goes on to the send, which then finds no USER
        // drive and gives 19.
        if (s.connect >= 0) {
            EXPECT_EQ(FileTransfer_Connect(), s.connect);
        }
        const Bytes file = styleBytes(s.size);
        if (s.send >= 0) {
            // Both calls take the same file and name; only the overwrite call may replace an
            // existing file, where the plain one answers 12.
            const int32_t code = s.overwrite ? FileTransfer_SendFileOverwrite(file.data(), s.size, s.name.c_str())
                                             : FileTransfer_SendFile(file.data(), s.size, s.name.c_str());
            EXPECT_EQ(code, s.send);
        }
        if (s.check)
            s.check(sim, file);
        // Asked of every scenario, also of those whose send is meant to fail.
        EXPECT_EQ(sim.blockErrors(), 0);
        // The simulator is a local object, so it is detached before it goes out of scope.
        sim.detach();
    }
};

void holds(SimInstrument& sim, const std::string& path, const Bytes& file)
{
    const auto stored = sim.file(path);
    // Leaves this helper when the file is absent, so the dereference below is only reached with a
    // value; the caller goes on.
    ASSERT_TRUE(stored.has_value()) << path;
    // Compared inside EXPECT_TRUE, so a mismatch reports the path and not the bytes.
    EXPECT_TRUE(*stored == file) << path;
}

// The instrument answers the free-space query with `replies`.
Setup answerFreeSpace(std::vector<Bytes> replies)
{
    // The replies are captured by value at both levels, because the setup and the script run after
    // this function has returned.
    return [replies](SimInstrument& sim) {
        sim.script = [replies](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
            if (isRequest(r, 0x05, 0x06))
                return replies;
            return std::nullopt;
        };
    };
}

// For sends that must stop before the 06 01 request. An empty file is different: its row expects
// that request once and the send to fail afterwards with 16.
Check noHeaderSent = [](SimInstrument& sim, const Bytes&) { EXPECT_EQ(sim.countRequests(0x06, 0x01), 0u); };

TEST_F(TransferScenario, CodesOfASend)
{
    const std::string name245 = std::string(241, 'n') + ".sty";
    const Scenario scenarios[] = {
        {"upper family writes into USER's STYLE folder", {}, 0, 0, 204800, "x.sty", false, 0,
         [](SimInstrument& sim, const Bytes& f) {
             holds(sim, "1:\\STYLE\\x.sty", f);
             EXPECT_TRUE(sim.inTransferMode());
             // 234058 packed bytes in blocks of 4080.
             EXPECT_EQ(sim.countRequests(0x03, 0x02), 1u);
         }},
        {"lower family writes into the root of Flash Memory", {}, 1, 0, 51200, "x.sty", false, 0,
         [](SimInstrument& sim, const Bytes& f) { holds(sim, "0:\\x.sty", f); }},
        {"late replies", [](SimInstrument& sim) { sim.latency = milliseconds(1); }, 0, 0, 20000, "late.sty", false,
         0, [](SimInstrument& sim, const Bytes& f) { holds(sim, "1:\\STYLE\\late.sty", f); }},
        {"smallest block length", [](SimInstrument& sim) { sim.maxBlock = 24; }, 0, 0, 100, "x.sty", false, 0,
         [](SimInstrument& sim, const Bytes& f) { holds(sim, "1:\\STYLE\\x.sty", f); }},
        {"two USER drives: the first",
         [](SimInstrument& sim) {
             sim.drives = {{"USER"}, {"USER"}};
             // Both drives now have a STYLE folder, since run added the one on drive 1, so where
             // the file lands depends only on which USER drive is chosen.
             sim.addFolder("0:\\STYLE");
         }, 0, 0, 10,
         "x.sty", false, 0, [](SimInstrument& sim, const Bytes& f) { holds(sim, "0:\\STYLE\\x.sty", f); }},
        {"find first ends the folder at once",
         [](SimInstrument& sim) {
             sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 if (isRequest(r, 0x05, 0x04))
                     return std::vector<Bytes>{SimInstrument::acknowledgement(1, 0x42)};
                 return std::nullopt;
             };
         },
         1, 0, 10, "x.sty", false, 0, {}},
        // Free space is asked of the root's first digit: drive 12 has room,
        // drive 1 has none.
        {"two-digit drive root",
         [](SimInstrument& sim) {
             // Thirteen drives, numbered 0 to 12, so that the last has a two-digit root. All start
             // with no free space and only drive 12 is then given some.
             sim.drives.assign(13, {"Flash Memory", 0});
             sim.drives[12] = {"USER", 1u << 20};
             sim.addFolder("12:\\STYLE");
         },
         0, 0, 10, "x.sty", false, 15,
         [](SimInstrument& sim, const Bytes&) {
             std::vector<uint8_t> asked;
             for (const auto& r : sim.requests())
                 if (isRequest(r, 0x05, 0x06))
                     asked.push_back(r[7]);
             // Byte 7 of the query is the drive number. Comparing the whole list also proves that
             // only one query was sent.
             EXPECT_EQ(asked, std::vector<uint8_t>{1});
             EXPECT_EQ(sim.countRequests(0x06, 0x01), 0u);
         }},
        {"a name of 245 characters after a 9-character folder", {}, 0, 0, 10, name245, false, 0, {}},

        {"upper family, over 200 KB", {}, 0, 0, 204801, "x.sty", false, 7, noHeaderSent},
        {"lower family, over 50 KB", {}, 1, 0, 51201, "x.sty", false, 7,
         [](SimInstrument& sim, const Bytes&) { EXPECT_EQ(sim.countRequests(0x05, 0x04), 0u); }},
        {"no family", {}, 5, 0, 1, "x.sty", false, 7, {}},
        {"no family, empty file", {}, 5, 0, 0, "x.sty", false, 19, {}},
        {"not ready", [](SimInstrument& sim) { sim.state = 0; }, 0, 8, 10, "x.sty", false, -1, {}},
        {"mode stays off", [](SimInstrument& sim) { sim.modeOnAnswer = 0; }, 0, 8, 10, "x.sty", false, -1, {}},
        {"mode refused", [](SimInstrument& sim) { sim.modeOnAnswer = 0x101; }, 0, 20, 10, "x.sty", false, -1, {}},
        {"mode error 2 is no refusal but mode is not on", [](SimInstrument& sim) { sim.modeOnAnswer = 0x102; }, 0,
         8, 10, "x.sty", false, -1, {}},
        {"short status reply",
         [](SimInstrument& sim) {
             sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 if (isRequest(r, 0x00, 0x00))
                     return std::vector<Bytes>{{0xF0, kMakerId, 0x50, 0x00, 0x00, 0x00, 0x02, 0xF7}};
                 return std::nullopt;
             };
         },
         0, 8, 10, "x.sty", false, -1, {}},
        {"name too long for the folder", {}, 0, 0, 10, std::string(242, 'n') + ".sty", false, 9, {}},
        {"no STYLE folder", [](SimInstrument& sim) { sim.drives = {{"USER"}}; }, 0, 0, 10, "x.sty", false, 9, {}},
        {"file at the instrument's limit", [](SimInstrument& sim) { sim.maxFileSize = 1000; }, 0, 0, 1000, "x.sty",
         false, 0, {}},
        {"file above the instrument's limit", [](SimInstrument& sim) { sim.maxFileSize = 999; }, 0, 0, 1000, "x.sty",
         false, 10, {}},
        {"path above the instrument's limit", [](SimInstrument& sim) { sim.maxPath = 13; }, 0, 0, 10, "x.sty", false,
         10, {}},
        {"name above the instrument's limit", [](SimInstrument& sim) { sim.maxName = 4; }, 0, 0, 10, "x.sty", false,
         10, {}},
        {"block length below 24", [](SimInstrument& sim) { sim.maxBlock = 23; }, 0, 0, 10, "x.sty", false, 10,
         noHeaderSent},
        {"a folder of that name", [](SimInstrument& sim) { sim.addFolder("1:\\STYLE\\X.STY"); }, 0, 0, 10, "x.sty",
         false, 11, {}},
        {"a file of that name", [](SimInstrument& sim) { sim.addFile("1:\\STYLE\\MyStyle.STY", Bytes(1000)); }, 0,
         0, 10, "mystyle.sty", false, 12,
         [](SimInstrument& sim, const Bytes&) {
             // Refusing a name that is already there changes nothing: the old file remains and
             // transfer mode stays on, so an overwrite can follow on the same connection. The two
             // names differ in case only.
             EXPECT_TRUE(sim.inTransferMode());
             EXPECT_TRUE(sim.file("1:\\STYLE\\MyStyle.STY").has_value());
         }},
        {"overwrite needs only the difference",
         [](SimInstrument& sim) {
             sim.addFile("1:\\STYLE\\x.sty", Bytes(1000));
             // The new file needs 3000 - 1000 = 2000 more bytes, exactly what is free; the next
             // row offers 1999 and fails.
             sim.drives[1].freeBytes = 2000;
         },
         0, 0, 3000, "x.sty", true, 0, [](SimInstrument& sim, const Bytes& f) { holds(sim, "1:\\STYLE\\x.sty", f); }},
        {"overwrite without room for the difference",
         [](SimInstrument& sim) {
             sim.addFile("1:\\STYLE\\x.sty", Bytes(1000));
             sim.drives[1].freeBytes = 1999;
         },
         0, 0, 3000, "x.sty", true, 15, {}},
        {"delete refused",
         [](SimInstrument& sim) {
             sim.addFile("1:\\STYLE\\x.sty", Bytes(10));
             sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 // Only the delete request is refused, so the send gets as far as finding the old
                 // file and stops with 13 when it cannot remove it.
                 if (isRequest(r, 0x05, 0x01))
                     return std::vector<Bytes>{SimInstrument::acknowledgement(1, 7)};
                 return std::nullopt;
             };
         },
         0, 0, 10, "x.sty", true, 13, {}},
        {"free-space query unanswered", answerFreeSpace({}), 0, 0, 10, "x.sty", false, 14, {}},
        {"free space equal to the size is enough", [](SimInstrument& sim) { sim.drives[1].freeBytes = 1000; }, 0, 0,
         1000, "x.sty", false, 0, {}},
        {"a free-space reply shorter than its count",
         answerFreeSpace({{0xF0, kMakerId, 0x50, 0x00, 0x05, 0x06, 0x01, 0x04, 0x01, 0xF7}}),
         0, 0, 10, "x.sty", false, 14, {}},
        // At least 8 + m bytes: the closing byte counts in, as the last group.
        {"a free-space reply whose groups run up to the closing byte",
         answerFreeSpace({{0xF0, kMakerId, 0x50, 0x00, 0x05, 0x06, 0x01, 0x02, 0x10, 0xF7}}),
         0, 0, 1000, "x.sty", false, 0, [](SimInstrument& sim, const Bytes& f) { holds(sim, "1:\\STYLE\\x.sty", f); }},
        {"a file of three bytes", {}, 0, 0, 3, "x.sty", false, 0,
         [](SimInstrument& sim, const Bytes& f) { holds(sim, "1:\\STYLE\\x.sty", f); }},
        {"a file that fills its one block exactly: no empty block after it",
         [](SimInstrument& sim) { sim.maxBlock = 24; }, 0, 0, 7, "x.sty", false, 0,
         [](SimInstrument& sim, const Bytes& f) {
             holds(sim, "1:\\STYLE\\x.sty", f);
             size_t blocks = 0;
             // Counts data blocks whatever their number, so an empty block sent after the full one
             // would make it 2.
             for (const auto& r : sim.requests())
                 blocks += r.size() > 3 && r[3] == 0x01 ? 1 : 0;
             EXPECT_EQ(blocks, 1u);
         }},
        {"not enough free space", [](SimInstrument& sim) { sim.drives[1].freeBytes = 999; }, 0, 0, 1000, "x.sty",
         false, 15, {}},
        {"empty file", {}, 0, 0, 0, "x.sty", false, 16,
         [](SimInstrument& sim, const Bytes&) { EXPECT_EQ(sim.countRequests(0x06, 0x01), 1u); }},
        {"a block refused",
         [](SimInstrument& sim) {
             sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 // 20000 bytes pack to 22858, which is six blocks of 4080, so the refusal comes
                 // while blocks are still to be sent.
                 if (isDataBlock(r, 2))
                     return std::vector<Bytes>{SimInstrument::transferStatus(4)};
                 return std::nullopt;
             };
         },
         0, 0, 20000, "x.sty", false, 16, {}},
        {"no USER drive (case counts)", [](SimInstrument& sim) { sim.drives = {{"user"}}; }, 0, 0, 10, "x.sty", false,
         19, {}},
        {"no connection", {}, 0, -1, 10, "x.sty", false, 19, {}},
    };
    for (const Scenario& s : scenarios)
        run(s);
}

TEST_F(TransferScenario, InstrumentNoticesDuringASend)
{
    const Scenario scenarios[] = {
        // Each block waits about 120 ms at most; this one is answered after 170 ms.
        {"keep-waiting holds the block open",
         [](SimInstrument& sim) {
             // Set before the connection, which carries it over to the sender: two waits of 60 ms
             // make the 120 ms.
             sim.replyTimeoutMs = 60;
             sim.script = [&sim](const Bytes& r, const std::vector<Bytes>& usual) -> std::optional<std::vector<Bytes>> {
                 if (!isDataBlock(r, 1))
                     return std::nullopt;
                 // The notice at 100 ms falls in the second wait and starts both again, which
                 // allows until about 220 ms; the reply at 170 ms is in time.
                 sim.sendLater(milliseconds(100), SimInstrument::keepWaiting());
                 sim.sendLater(milliseconds(170), usual.at(0));
                 // An empty list holds back the immediate answer; the usual one goes out through
                 // sendLater instead.
                 return std::vector<Bytes>{};
             };
         },
         0, 0, 20000, "x.sty", false, 0, {}},
        {"no keep-waiting: the block times out",
         [](SimInstrument& sim) {
             sim.replyTimeoutMs = 60;
             sim.script = [&sim](const Bytes& r, const std::vector<Bytes>& usual) -> std::optional<std::vector<Bytes>> {
                 if (!isDataBlock(r, 1))
                     return std::nullopt;
                 // With nothing sent in between, both waits are over at about 120 ms, well before
                 // this reply at 200 ms.
                 sim.sendLater(milliseconds(200), usual.at(0));
                 return std::vector<Bytes>{};
             };
         },
         0, 0, 20000, "x.sty", false, 16, {}},
        {"cancel on the instrument",
         [](SimInstrument& sim) {
             sim.script = [&sim](const Bytes& r, const std::vector<Bytes>& usual) -> std::optional<std::vector<Bytes>> {
                 if (!isDataBlock(r, 2))
                     return std::nullopt;
                 // The notice goes out ahead of the block's normal reply, and the send must fail
                 // although that reply follows 5 ms later.
                 sim.sendLater(milliseconds(5), SimInstrument::cancelNotice());
                 sim.sendLater(milliseconds(10), usual.at(0));
                 return std::vector<Bytes>{};
             };
         },
         0, 0, 20000, "x.sty", false, 16,
         [](SimInstrument& sim, const Bytes& f) {
             // Lets the delayed reply arrive first, so that it cannot fall into the sends below.
             sim.waitIdle();
             // The flag holds until the next connection clears it.
             EXPECT_EQ(FileTransfer_SendFile(f.data(), 10, "y.sty"), 9);
             EXPECT_EQ(FileTransfer_Connect(), 0);
             EXPECT_EQ(FileTransfer_SendFile(f.data(), 10, "y.sty"), 0);
         }},
        {"a universal message between the clear and the reply",
         [](SimInstrument& sim) {
             sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
                 if (!isRequest(r, 0x05, 0x04))
                     return std::nullopt;
                 // This passes the queue's filter and arrives after the request, so it is taken
                 // for the answer to the folder listing and the send fails with 9.
                 return std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}};
             };
         },
         0, 0, 10, "x.sty", false, 9, {}},
    };
    for (const Scenario& s : scenarios)
        run(s);
}

TEST_F(TransferScenario, StrayUniversalMessageBeforeARequestIsCleared)
{
    SimInstrument sim;
    sim.addFolder("1:\\STYLE");
    sim.attach();
    resetTransferStateForTesting();
    ASSERT_EQ(FileTransfer_Connect(), 0);
    sim.sendLater(milliseconds(0), {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x01, 0xF7});
    // Makes sure the stray message is already queued when the send begins. Arriving before the
    // request, it is cleared and does no harm, unlike the same kind of message sent as an answer.
    sim.waitIdle();
    const Bytes file = styleBytes(300);
    EXPECT_EQ(FileTransfer_SendFile(file.data(), 300, "x.sty"), 0);
    holds(sim, "1:\\STYLE\\x.sty", file);
}

TEST_F(TransferScenario, ConnectionModelNameAndDisconnect)
{
    // Nothing attached and nothing installed to answer: still 0.
    EXPECT_EQ(FileTransfer_Disconnect(), 0);

    SimInstrument sim;
    sim.flag0 = 0x20;
    // The simulator is in transfer mode before the connection is made.
    sim.modeOn = true;
    sim.drives = {{"Flash Memory"}, {"USER"}, {"X"}};
    sim.attach();
    resetTransferStateForTesting();
    ASSERT_EQ(FileTransfer_Connect(), 0);
    const InstrumentInfo& info = instrumentInfo();
    EXPECT_EQ(info.state, 1);
    EXPECT_EQ(info.names, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    ASSERT_EQ(info.drives.size(), 3u);
    EXPECT_EQ(info.drives[1].name, "USER");
    // Roots are numbered from 0 in the order of the drives, so the third is 2:.
    EXPECT_EQ(info.drives[2].root, "2:");
    EXPECT_EQ(info.maxBlockLength, 4096u);
    // Nothing here sets a time-out, and the reset leaves 5000, so this value came from the
    // simulator's reply.
    EXPECT_EQ(transferChannel().replyTimeoutMs, 300u);
    // Already in transfer mode: no mode-on request.
    EXPECT_EQ(sim.countRequests(0x00, 0x01), 1u);

    char name[256] = {};
    EXPECT_EQ(FileTransfer_GetModelName(name), 0);
    EXPECT_STREQ(name, "SIM-1");
    EXPECT_EQ(FileTransfer_Disconnect(), 0);
    // The simulator must have dealt with the disconnect before its mode is looked at.
    sim.waitIdle();
    EXPECT_FALSE(sim.inTransferMode());

    sim.modelName.reset();
    // Keeps the unanswered name request short. It takes effect through the connection made next,
    // not at once.
    sim.replyTimeoutMs = 30;
    ASSERT_EQ(FileTransfer_Connect(), 0);
    // A filled buffer shows whether a failed call writes to it: the first character must still be
    // z afterwards.
    std::fill(std::begin(name), std::end(name), 'z');
    EXPECT_EQ(FileTransfer_GetModelName(name), 18);
    EXPECT_EQ(name[0], 'z');
    sim.detach();
}

} // namespace
} // namespace tess::test
