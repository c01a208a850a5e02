// The voice list reader: patch lines, groups, malformed lines, the version
// tag and the two lookups.
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include "app/BuiltInResources.h"
#include "editing/VoiceListReader.h"

namespace tess {
namespace {

// Feeds short voice list texts to the reader and checks the entries, then tests its number parser,
// its splitter and the lookups from bank and program to a list index. A patch line holds a tag,
// program, MSB and LSB, then a text whose first word is dropped to leave the name. Group tags
// produce no entry but set the groups for the patch lines after them. The lookups work on the
// parsed list and return -1 where nothing matches. The cases build their own lists and share no
// state.
struct PatchCase {
    const char* text;
    int32_t program, msb, lsb;
    const char* name;
};

TEST(VoiceListReaderTest, PatchLines)
{
    // Malformed lines still give an entry. Without a "]" the last field is "3 Live Voice": it
    // reads as LSB 3, and dropping its first word, the "3", leaves "Live Voice". Runs of spaces
    // shrink to one.
    const PatchCase cases[] = {
        {"[p3,0,121,1]GM2 GrandPiano Wide\n", 0, 121, 1, "GrandPiano Wide"},
        {"[p2,5,0,0]Regular\n", 5, 0, 0, ""},                    // one word: no name
        {"[p2,4,8]Regular Piano\n", 0, 0, 0, ""},                // three fields: zeros
        {"[p2,4,8,]Regular Piano\n", 4, 8, 0, "Piano"},          // "]" first: LSB 0
        {"[p2,4,8,3]Regular Piano, Bright\n", 4, 8, 3, "Piano"}, // a comma cuts the name
        {"[p2,1,2,3]Regular  Soft   Pad\r\n", 1, 2, 3, "Soft Pad"},
        {"[p2, 7 ,+9,12x]Live Voice\n", 7, 9, 12, "Voice"},      // C-style numbers
        {"[p2,abc,1,2]Live Voice\n", 0, 1, 2, "Voice"},          // no digits: 0
        {"[p2,1,2,3 Live Voice\n", 1, 2, 3, "Live Voice"},       // no "]": the whole field is the text
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.text);
        const VoiceList list = VoiceListReader::parse(c.text);
        // Stops before list[0] is read, should a line give no entry.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].program, c.program);
        EXPECT_EQ(list[0].bankMsb, c.msb);
        EXPECT_EQ(list[0].bankLsb, c.lsb);
        EXPECT_EQ(list[0].name, c.name);
    }
}

TEST(VoiceListReaderTest, GroupsFollowTheTags)
{
    const VoiceList list = VoiceListReader::parse("[g1]Piano\r\n[g2]Grand\r\n[p3,0,0,0]Regular A\r\n"
                                                  "[g1]Organ\r\n[p2,16,0,0]Regular B\r\n"
                                                  "[p2,16,0,1]Regular C,\r\n"
                                                  "[end]\n[g2]Late\n[p3,1,0,0]Regular D\n");
    ASSERT_EQ(list.size(), 4u);
    // Carriage returns stay in group names, never in voice names.
    EXPECT_EQ(list[0].group1, "Piano\r");
    EXPECT_EQ(list[0].group2, "Grand\r");
    EXPECT_EQ(list[0].name, "A");
    // "[g1]" clears the second-level group.
    EXPECT_EQ(list[1].group1, "Organ\r");
    EXPECT_EQ(list[1].group2, "");
    // The comma ends the name, so neither it nor the carriage return behind it is kept.
    EXPECT_EQ(list[2].name, "C");
    // Lines after "[end]" are read like all others.
    EXPECT_EQ(list[3].group2, "Late");
    EXPECT_EQ(list[3].program, 1);
}

TEST(VoiceListReaderTest, EmptyAndTaglessTextsGiveNothing)
{
    EXPECT_TRUE(VoiceListReader::parse("").empty());
    EXPECT_TRUE(VoiceListReader::parse("p2,1,2,3]Regular Piano").empty());
    // Text before the first "[" is skipped, so only the second line gives an entry.
    EXPECT_EQ(VoiceListReader::parse("p2,9,9,9]x\n[p2,1,2,3]Regular Piano").size(), 1u);
    EXPECT_TRUE(VoiceListReader::parse("[g1]Piano\n[comment] x\n[end]\n").empty());
}

TEST(VoiceListReaderTest, OverflowingNumbersSkipTheirLine)
{
    const VoiceList list = VoiceListReader::parse("[p2,1,0,0]Regular A\n[p2,99999999999,0,0]Regular B\n"
                                                  "[p2,2,-2147483649,0]Regular C\n[p2,3,0,4294967296]Regular D\n"
                                                  "[p2,4,-2147483648,2147483647]Regular E\n");
    // A number that does not fit 32 bits drops its own line and reading goes on, which leaves A
    // and E. Line D uses 2 to the power of 32, which plain truncation would turn into 0. Line E
    // sits exactly on both limits and is kept.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[1].bankMsb, INT32_MIN);
    EXPECT_EQ(list[1].bankLsb, INT32_MAX);
}

TEST(VoiceListReaderTest, VersionTag)
{
    struct Case {
        const char* text;
        bool error;
    };
    const Case cases[] = {
        {"[parser version 0001]\n[p2,1,0,0]Regular A\n", false},
        {"[parser version 0002]\n[p2,1,0,0]Regular A\n", true},
        {"[p2,1,0,0]Regular A\n", false},
    };
    for (const Case& c : cases) {
        // The reader reports a wrong version on standard output only, so the capture has to start
        // before parse and end before the checks.
        testing::internal::CaptureStdout();
        const VoiceList list = VoiceListReader::parse(c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.error ? "version error\n" : "") << c.text;
        EXPECT_EQ(list.size(), 1u); // read on in either case
    }
}

TEST(VoiceListReaderTest, NumbersEndWithTheirText)
{
    // A number at the very end of a piece: nothing past the piece is read.
    const std::string_view digits = "1234";
    // The view ends after "12" but the memory goes on with "34", so a parser that relied on a
    // terminating zero would return 1234.
    EXPECT_EQ(VoiceListReader::toInt(digits.substr(0, 2)), 12);
    EXPECT_EQ(VoiceListReader::toInt(" -7x"), -7);
    EXPECT_EQ(VoiceListReader::toInt(""), 0);
}

TEST(VoiceListReaderTest, SplitDropsEmptyPieces)
{
    using V = std::vector<std::string_view>;
    // Leading, doubled and trailing separators would each give an empty piece.
    EXPECT_EQ(VoiceListReader::split("[a[[b[", '['), (V{"a", "b"}));
    EXPECT_EQ(VoiceListReader::split("abc", '['), (V{"abc"}));
    EXPECT_EQ(VoiceListReader::split("", '['), V{});
}

TEST(VoiceListReaderTest, Lookups)
{
    const VoiceList list = VoiceListReader::parse("[p2,0,0,0]Regular A\n[p2,5,1,2]Regular B\n"
                                                  "[p2,5,1,2]Regular C\n[p2,0,127,0]Regular Kit\n");
    // Lookups take MSB, LSB, program, whereas a patch line puts the program first.
    EXPECT_EQ(VoiceListReader::findVoice(list, 1, 2, 5), 1); // duplicates: the first
    EXPECT_EQ(VoiceListReader::findVoice(list, 127, 0, 0), 3);
    EXPECT_EQ(VoiceListReader::findVoice(list, 1, 2, 6), -1);

    // One value per channel. Channels left at 0/0/0 match entry 0, channel 3 matches entry 1,
    // channel 9 the kit at entry 3, and MSB 9 on channel 10 matches nothing.
    std::vector<int32_t> msb(16, 0), lsb(16, 0), pro(16, 0);
    msb[3] = 1, lsb[3] = 2, pro[3] = 5;
    msb[9] = 127;
    msb[10] = 9;
    std::vector<int32_t> expected(16, 0);
    expected[3] = 1, expected[9] = 3, expected[10] = -1;
    EXPECT_EQ(VoiceListReader::findVoices(list, msb, lsb, pro), expected);
    // With only 15 MSB values the channels no longer line up, so the lookup still returns 16
    // results but each is -1.
    msb.pop_back();
    EXPECT_EQ(VoiceListReader::findVoices(list, msb, lsb, pro), std::vector<int32_t>(16, -1));
}

TEST(VoiceListReaderTest, BuiltInListReads)
{
    // The resource path below can be opened only once the resources are registered.
    registerBuiltInResources();
    QFile file(QStringLiteral(":/voice/Korvane Tavo H6.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    testing::internal::CaptureStdout();
    const VoiceList list = VoiceListReader::parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_GT(list.size(), 100u);
    // Group names keep carriage returns, so this exact match also shows that the group's line ends
    // without one.
    EXPECT_EQ(list[0].group1, "Piano");
    EXPECT_FALSE(list[0].name.empty());
    EXPECT_GE(VoiceListReader::findVoice(list, 127, 0, 0), 0); // a drum kit
}

} // namespace
} // namespace tess
