// Reading the instrument's replies: capabilities, folder entries, drive
// names and the name list, well-formed and not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"
#include "transfer/support/SimInstrument.h"

namespace tess::test {
namespace {

// Feeds replies to the parsers and checks both the result code and what was stored. Folder entries
// and capabilities are built byte by byte and parsed directly, where 1 means accepted and 10003
// malformed. Connection and model-name replies go through the simulator, whose script swaps in one
// reply and leaves the other requests to their usual answers. The parsed data lands in state
// shared by the whole program, so the tests that fill it reset it before and after. The small
// length, drive and file-name rules and the result texts are checked beside them.
constexpr uint8_t ID = kMakerId;

Bytes packedName(const std::string& text)
{
    Bytes raw(text.begin(), text.end());
    raw.push_back(0);
    // The buffer is sized by packedLength and then cut to the count that pack reports. The
    // terminating zero is packed too: "abc" is 4 raw bytes and becomes 5, one prefix and four data
    // bytes.
    Bytes out(packedLength(raw.size()));
    out.resize(pack(raw.data(), raw.size(), out.data()));
    return out;
}

// n packed bytes of 'A' (a zero prefix before every seven).
Bytes packedLetters(size_t n)
{
    Bytes b(n, 'A');
    // Of 1024 bytes, 128 are prefixes, which leaves the 896 letters the table expects. There is no
    // terminating zero, so the name ends with the packed data.
    for (size_t i = 0; i < n; i += 8)
        b[i] = 0;
    return b;
}

void add14(Bytes& m, size_t v)
{
    // High seven bits first: 1025 becomes 8, 1. Values above 16383 would lose their top bits.
    m.push_back(static_cast<uint8_t>(v >> 7 & 0x7F));
    m.push_back(static_cast<uint8_t>(v & 0x7F));
}

// An entry reply: attributes, 14 text bytes, size in m groups, packed name.
Bytes entry(uint8_t attributes, const Bytes& sizeGroups, const Bytes& packed)
{
    // Attributes sit at byte 7, the text at 8 to 21 and the group count at 22. With one size group
    // the packed length is at 24 and 25 and the name starts at 26; rows that patch or cut the
    // message rely on these places.
    Bytes m = {0xF0, ID, 0x50, 0x00, 0x05, 0x05, 0x01, attributes};
    m.insert(m.end(), 14, '7');
    m.push_back(static_cast<uint8_t>(sizeGroups.size()));
    m.insert(m.end(), sizeGroups.begin(), sizeGroups.end());
    add14(m, packed.size());
    m.insert(m.end(), packed.begin(), packed.end());
    m.push_back(0xF7);
    return m;
}

TEST(ReplyParsing, FolderEntries)
{
    // Result 1 with no names means the reply was well formed but its entry was skipped, as for dot
    // folders. Only what follows the last slash or backslash of a path is kept as the name.
    const struct {
        const char* what;
        Bytes reply;
        int32_t result;
        std::vector<std::string> names;
    } cases[] = {
        {"a file", entry(0x00, {0x07, 0x68}, packedName("1:\\STYLE\\A.sty")), 1, {"A.sty"}},
        {"a folder", entry(0x10, {0x00}, packedName("Sub")), 1, {"Sub"}},
        {"a file named msdinfo.log stays", entry(0x20, {0x01}, packedName("msdinfo.log")), 1, {"msdinfo.log"}},
        {"a folder named msdinfo.log does not", entry(0x10, {0x00}, packedName("msdinfo.log")), 1, {}},
        {"dot", entry(0x10, {}, packedName(".")), 1, {}},
        {"dot dot", entry(0x10, {}, packedName("a/..")), 1, {}},
        {"22 bytes", Bytes(22, 0x00), 10003, {}},
        {"name cut short", [] {
             Bytes m = entry(0x00, {0x01}, packedName("abcdef"));
             // "abcdef" with its zero packs to 8 bytes. Dropping the F7 and three more leaves 5 of
             // the 8 that the length promises.
             m.erase(m.end() - 4, m.end());
             return m;
         }(), 10003, {}},
        {"name one byte short", [] {
             Bytes m = entry(0x00, {0x01}, packedName("abcdef"));
             // Here the F7 and a single name byte go, leaving 7 of 8: the nearest miss that must
             // still be refused.
             m.erase(m.end() - 2, m.end());
             return m;
         }(), 10003, {}},
        // The message must hold every field; the closing byte may be the last.
        {"a name that runs up to the closing byte", [] {
             Bytes m = entry(0x00, {0x01}, packedName("abc"));
             // The length goes from 5 to 6. The extra byte comes after the name's terminating
             // zero, so the name still reads "abc".
             m[25] = static_cast<uint8_t>(m[25] + 1); // P counts the F7 in
             return m;
         }(), 1, {"abc"}},
        {"an empty name ending the message", [] {
             Bytes m = entry(0x00, {0x01}, {});
             // With a packed length of 0 the message ends right after the length field, at 26
             // bytes, and that is still complete.
             m.pop_back();
             return m;
         }(), 1, {""}},
        {"size of 6 groups", entry(0x00, {1, 1, 1, 1, 1, 1}, packedName("a")), 10003, {}},
        {"packed name over 1024 bytes", entry(0x00, {0x01}, packedLetters(1025)), 10003, {}},
        {"packed name of 1024 bytes", entry(0x00, {0x01}, packedLetters(1024)), 1, {std::string(896, 'A')}},
    };
    for (const auto& c : cases) {
        FolderListing listing;
        EXPECT_EQ(readFolderEntry(c.reply.data(), static_cast<uint32_t>(c.reply.size()), listing), c.result)
            << c.what;
        std::vector<std::string> names;
        for (const auto& e : listing.entries)
            names.push_back(e.name);
        // Compared for refused replies as well: they must leave the listing empty.
        EXPECT_EQ(names, c.names) << c.what;
    }
    FolderListing listing;
    const Bytes file = entry(0x00, {0x07, 0x68}, packedName("A.sty"));
    ASSERT_EQ(readFolderEntry(file.data(), static_cast<uint32_t>(file.size()), listing), 1);
    // The groups 07 68 hold seven bits each, high first: 7 * 128 + 104 = 1000.
    EXPECT_EQ(listing.entries[0].size, 1000u);
    EXPECT_EQ(listing.entries[0].text, std::string(14, '7'));
}

// A capability reply around `body`; `declared` overrides the body length byte.
Bytes capability(const Bytes& body, int declared = -1)
{
    Bytes m = {0xF0, ID, 0x50, 0x00, 0x00, 0x02, 0x02};
    // The body length is byte 7, and the body starts at 8. A declared value of -1 stands for the
    // true size; others make the byte disagree with the body while the body itself stays whole.
    m.push_back(static_cast<uint8_t>(declared < 0 ? body.size() : static_cast<size_t>(declared)));
    m.insert(m.end(), body.begin(), body.end());
    m.push_back(0xF7);
    return m;
}

Bytes capabilityBody(uint8_t k, const Bytes& fileSizeGroups)
{
    // The fields follow one another with no gaps, and k shifts everything after it by 4 bytes per
    // reserved word. The size is 43 + 4k + the number of file-size groups, so k = 2 with 3 groups
    // gives 54.
    Bytes b(4, 0);
    b.push_back(k);
    b.insert(b.end(), 4u * k, 0x55);
    b.insert(b.end(), {0x21, 2, 3, 4, 5, 6, 7, 0x7F}); // flags
    b.push_back(0);
    // Four-byte numbers carry seven bits per byte, high first: 1 * 128 + 126 = 254.
    b.insert(b.end(), {0, 0, 1, 0x7E});   // path 254
    b.insert(b.end(), {0, 0, 0, 0x40});   // name 64
    b.insert(b.end(), 12, 0x33);
    // 15 * 128 + 104 = 2024.
    b.insert(b.end(), {0, 0, 0x0F, 0x68}); // time-out 2024
    b.insert(b.end(), {0, 0, 0x20, 0x00}); // block 4096
    b.push_back(static_cast<uint8_t>(fileSizeGroups.size()));
    b.insert(b.end(), fileSizeGroups.begin(), fileSizeGroups.end());
    return b;
}

TEST(ReplyParsing, Capabilities)
{
    // 12 * 16384 + 64 * 128 = 204800, the file size limit read back below.
    const Bytes good = capabilityBody(2, {0x0C, 0x40, 0x00});
    // For the 54-byte body, a declared 56 is one more than the body and F7 together can supply,
    // and 53 leaves the last file-size group outside the body.
    const struct {
        const char* what;
        Bytes reply;
        int32_t result;
    } cases[] = {
        {"good", capability(good), 1},
        {"no reserved words", capability(capabilityBody(0, {0x0C, 0x40, 0x00})), 1},
        {"body longer than the message", capability(good, static_cast<int>(good.size()) + 2), 10003},
        {"last field outside the body", capability(good, static_cast<int>(good.size()) - 1), 10003},
        {"file size of 6 groups", capability(capabilityBody(0, {0, 0, 0, 0, 0, 1})), 10003},
        {"7 bytes", {0xF0, ID, 0x50, 0x00, 0x00, 0x02, 0x02}, 10003},
    };
    for (const auto& c : cases) {
        // Values stored by the row before must not stay behind for this one.
        resetTransferStateForTesting();
        EXPECT_EQ(parseCapabilities(c.reply.data(), static_cast<uint32_t>(c.reply.size())), c.result) << c.what;
    }
    resetTransferStateForTesting();
    const Bytes reply = capability(good);
    ASSERT_EQ(parseCapabilities(reply.data(), static_cast<uint32_t>(reply.size())), 1);
    const InstrumentInfo& info = instrumentInfo();
    EXPECT_EQ(info.flags, (std::array<uint8_t, 8>{0x21, 2, 3, 4, 5, 6, 7, 0x7F}));
    EXPECT_EQ(info.maxPathLength, 254u);
    EXPECT_EQ(info.maxNameLength, 64u);
    // The time-out is stored in the channel, where the waits use it, and not with the other limits
    // in InstrumentInfo.
    EXPECT_EQ(transferChannel().replyTimeoutMs, 2024u);
    EXPECT_EQ(info.maxBlockLength, 4096u);
    EXPECT_EQ(info.maxFileSize, 204800u);
    resetTransferStateForTesting();
}

TEST(ReplyParsing, BlockLengthAndDriveNumbers)
{
    // Sixteen is taken off, the rest is rounded down to a multiple of 8 and capped at 4080. So 31
    // gives 15 and then 8, while 23 gives 7 and then 0; limits under 16 give 0 and do not wrap
    // round.
    const struct {
        uint32_t maxBlock, block;
    } blocks[] = {{4096, 4080}, {9000, 4080}, {1000, 984}, {31, 8}, {24, 8}, {23, 0}, {16, 0}, {3, 0}};
    for (const auto& b : blocks)
        EXPECT_EQ(dataBlockLength(b.maxBlock), b.block) << b.maxBlock;
    // The first digit alone decides, so 12: and 10: both give drive 1. The exception is 7F in
    // either case, which gives 127 with or without a colon.
    const struct {
        const char* path;
        uint32_t drive;
    } drives[] = {{"1:\\STYLE\\x.sty", 1}, {"12:\\STYLE\\x.sty", 1}, {"10:\\x", 1}, {"7F:\\x", 127}, {"7f:\\x", 127},
                 {"0:\\", 0}, {"9:\\x", 9}, {"7F", 127}, {"71:\\x", 7}};
    for (const auto& d : drives)
        EXPECT_EQ(driveNumberOf(d.path), d.drive) << d.path;
    EXPECT_TRUE(sameFileName("MyStyle.STY", "mystyle.sty"));
    // In Latin-1, C9 and E9 are the capital and small e with acute; letter pairs like this lie
    // 0x20 apart.
    EXPECT_TRUE(sameFileName("\xC9t\xE9.sty", "\xE9T\xC9.STY"));
    EXPECT_FALSE(sameFileName("a.sty", "b.sty"));
    // At 260 characters even two identical names compare as different; 259 is the longest that can
    // match.
    EXPECT_FALSE(sameFileName(std::string(260, 'a'), std::string(260, 'a')));
    EXPECT_TRUE(sameFileName(std::string(259, 'a'), std::string(259, 'A')));
    // The ends of both ranges: z and thorn.
    EXPECT_TRUE(sameFileName("z\xFE.sty", "Z\xDE.STY"));
}

// Replies of a connection that the simulator is scripted to send.
TEST(ReplyParsing, ConnectionReplies)
{
    const auto scripted = [](uint8_t command, Bytes reply) {
        return [command, reply](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
            // Byte 4, the group, is not looked at, so a command number matches in each group.
            // Returning nullopt leaves the request to the simulator.
            if (r.size() > 5 && r[3] == 0 && r[5] == command)
                return std::vector<Bytes>{reply};
            return std::nullopt;
        };
    };
    Bytes longDriveName = {0xF0, ID, 0x50, 0x00, 0x05, 0x0B, 0x01, 0x01, 0x02};
    // All 1025 bytes are really there, so the row fails on the limit of 1024 and not on a short
    // message.
    add14(longDriveName, 1025);
    longDriveName.insert(longDriveName.end(), 1025, 0x41);
    longDriveName.push_back(0xF7);
    // The names column shows how far a failed connection got: a bad name list leaves the old
    // names, while a drive fault comes after the new list is already stored.
    const struct {
        const char* what;
        SimInstrument::Script script;
        int32_t connect;
        std::vector<std::string> names;
    } cases[] = {
        {"name list", {}, 0, {"alpha", "beta", "gamma"}},
        {"an empty name list", scripted(0x06, {0xF0, ID, 0x50, 0x00, 0x00, 0x06, 0x02, 0x00, 0x00, 0xF7}), 0, {}},
        {"a name list that begins with ';'",
         scripted(0x06, {0xF0, ID, 0x50, 0x00, 0x00, 0x06, 0x02, 0x00, 0x05, 0x00, ';', 'a', 'b', 0x00, 0xF7}), 0,
         {"ab"}},
        // The reply is exactly 11 + P bytes long: the closing F7 is counted in.
        {"a drive name that runs up to the closing byte",
         scripted(0x0B, {0xF0, ID, 0x50, 0x00, 0x05, 0x0B, 0x01, 0x01, 0x02, 0x00, 0x06, 0x00, 'U', 'S', 'E', 'R', 0xF7}),
         0, {"alpha", "beta", "gamma"}},
        {"a name list of one byte", scripted(0x06, {0xF0, ID, 0x50, 0x00, 0x00, 0x06, 0x02, 0x00, 0x02, 0x00, 'a', 0xF7}),
         0, {}},
        {"a name list longer than its reply",
         scripted(0x06, {0xF0, ID, 0x50, 0x00, 0x00, 0x06, 0x02, 0x00, 0x09, 0x00, 'a', 0xF7}), 8, {"old"}},
        {"a drive name over 1024 packed bytes", scripted(0x0B, longDriveName), 8, {"alpha", "beta", "gamma"}},
        {"a refused drive", scripted(0x0B, SimInstrument::acknowledgement(1, 2)), 8, {"alpha", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        SimInstrument sim;
        sim.flag0 = 0x20;
        sim.script = c.script;
        sim.attach();
        resetTransferStateForTesting();
        // A marker set after the reset, so that names left alone can be told from names replaced
        // by an empty list.
        instrumentInfo().names = {"old"};
        EXPECT_EQ(FileTransfer_Connect(), c.connect) << c.what;
        EXPECT_EQ(instrumentInfo().names, c.names) << c.what;
        sim.detach();
    }
    resetTransferStateForTesting();
}

// A model-name reply shorter than its stated packed length is refused.
TEST(ReplyParsing, ModelNameShorterThanItsLength)
{
    SimInstrument sim;
    sim.script = [](const Bytes& r, const std::vector<Bytes>&) -> std::optional<std::vector<Bytes>> {
        // Only the model-name request is answered this way. The reply states 5 packed bytes but
        // has 3 left, even with the F7 counted.
        if (r.size() > 5 && r[3] == 0 && r[4] == 0 && r[5] == 0x07)
            return std::vector<Bytes>{{0xF0, ID, 0x50, 0x00, 0x00, 0x07, 0x02, 0x05, 0x00, 'A', 0xF7}};
        return std::nullopt;
    };
    sim.attach();
    resetTransferStateForTesting();
    // The connection itself must succeed, or the code below would say nothing about the model
    // name.
    ASSERT_EQ(FileTransfer_Connect(), 0);
    char name[256] = {};
    EXPECT_EQ(FileTransfer_GetModelName(name), 18);
    sim.detach();
    resetTransferStateForTesting();
}

// The user's text of every code, word for word
// (typing slips and the 200KB of either family included).
TEST(ResultTexts, EveryCodeVerbatim)
{
    // The position in the list is the result code, so an entry put in or taken out shifts the
    // codes of all that follow.
    const char* const texts[] = {
        "",
        "file path is invalid",
        "file path is too long",
        "char code is invalid (only Latin1)",
        "/, \\, :, *, ?, <, >, |, \xC2\xA5 are forbidden for file name",
        "filename must include .sty",
        "first char of space( ) and dot(.) are forbidden for file name",
        "over file size(>200KB)",
        "no connections",
        "instrument path error",
        "condition error",
        "can't send becase there are the same folder",
        "A file with the same name already exists.\nAre you sure you want to overwrite?",
        "can't delete the same file",
        "memory get error",
        "over memory size",
        "send error",
        "mode off error. please push exit button in your instrument.",
        "can't get model name",
        "can't find user drive",
        "Data transfer failed because your instrument is busy with another operation. Make sure your instrument is "
        "not in any operation or playing any Songs/Styles when transferring, and try again.",
        "instrument path error: the style folder on the instrument holds too many entries to list. Delete some of "
        "them on the instrument and try again.",
    };
    int32_t code = 0;
    for (const char* text : texts) {
        EXPECT_EQ(fileTransferResultText(code), text) << code;
        ++code;
    }
    // Pins the number of texts at 22, codes 0 to 21; a code just outside either end gives an empty
    // text.
    EXPECT_EQ(code, 22);
    EXPECT_EQ(fileTransferResultText(22), "");
    EXPECT_EQ(fileTransferResultText(-1), "");
}

} // namespace
} // namespace tess::test
