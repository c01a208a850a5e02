/*
 * Tests a single section record, CSecInfo: the kind and prefix queries on its name, its track and
 * chord lists, copying, and its XML form. The element tests write a record to text, parse that
 * text and read it into a fresh record, so comparing the two texts covers all written fields at
 * once. The section's index is not part of the record: the caller passes it to writeXml and
 * receives it from readXml. The last test covers the quantize windows calculated from a section's
 * tracks.
 */
#include "document/CSecInfo.h"
#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

std::string written(const CSecInfo& s, int32_t index = 0)
{
    tXmlLines out;
    EXPECT_EQ(s.writeXml(index, out), kOk);
    return joined(out);
}

// A new record has no tracks, so no trkInfo lines appear, while the empty chord list still gets
// its pair of tags.
const char* const kDefaultText =
    "<secInfo no=\"2\">\n"
    "  <timeS>0</timeS>\n"
    "  <timeE>0</timeE>\n"
    "  <name></name>\n"
    "  <key>C Maj</key>\n"
    "  <chord>\n"
    "  </chord>\n"
    "  <keySigMode>KeySigEst</keySigMode>\n"
    "  <keySigSmf>C Maj</keySigSmf>\n"
    "  <keySigEst>C Maj</keySigEst>\n"
    "  <keySigMan>C Maj</keySigMan>\n"
    "  <TS>4/4</TS>\n"
    "</secInfo>\n";

// Known names give 0 to 19 and anything else gives 20. Case and a trailing blank both count.
TEST(SectionRecord, KindFollowsTheNameExactly)
{
    CSecInfo s;
    const struct {
        const char* name;
        tSecKind kind;
    } cases[] = {{"Main A", 0}, {"Fill In DD", 7}, {"Intro B", 9}, {"Ending D", 15}, {"Fill In DC", 19},
                 {"main a", 20}, {"Main A ", 20}, {"", 20}, {"Fill", 20}};
    for (const auto& c : cases) {
        s.name = c.name;
        EXPECT_EQ(s.getSecKind(), c.kind) << c.name;
    }
}

TEST(SectionRecord, NamePrefixQueries)
{
    CSecInfo s;
    s.name = "Fill";
    // The prefix is enough here, whereas getSecKind gives 20 for the same name.
    EXPECT_TRUE(s.isFill());
    EXPECT_TRUE(s.isFillExceptBA());
    s.name = "Fil";
    EXPECT_FALSE(s.isFill());
    s.name = "Fill In BA";
    EXPECT_TRUE(s.isFillInBA());
    EXPECT_FALSE(s.isFillExceptBA());
    s.name = "Fill In AB";
    EXPECT_TRUE(s.isFillExceptBA());
    s.name = "Intro C";
    EXPECT_TRUE(s.isIntro());
    EXPECT_FALSE(s.isEnding());
    s.name = "Ending A";
    EXPECT_TRUE(s.isEnding());
}

TEST(SectionRecord, TrackQueries)
{
    CSecInfo s;
    s.trkInfo.resize(16);
    s.trkInfo[3].asgn.part = 10;
    s.trkInfo[5].asgn.part = 10;
    // The drum test looks at the ctab of prmMain, where 7 means drums. The default on track 3 does
    // not, and a track beyond the list answers false.
    s.trkInfo[9].asgn.prmMain.ctab = 7;
    EXPECT_EQ(s.findTrkByPart(10), 3);
    EXPECT_EQ(s.findTrkByPart(11), 255);
    EXPECT_TRUE(s.isTrkCtabDrum(9));
    EXPECT_FALSE(s.isTrkCtabDrum(3));
    EXPECT_FALSE(s.isTrkCtabDrum(16));
}

TEST(SectionRecord, ChordsStayInsideTheSection)
{
    CSecInfo s;
    s.timeS = 1920;
    s.timeE = 1920 + 3840;
    // Chord times count from the section start, so the limit is the length 3840 and not timeE. The
    // chord at 3840 lies on the end and is not kept, nor is the one at 100 that comes after it out
    // of order.
    s.setChords({{0, 0x31, 0, 127, 127}, {960, 0x35, 8, 127, 127}, {3840, 0x32, 0, 127, 127},
                 {100, 0x31, 0, 127, 127}});
    ASSERT_EQ(s.chord.size(), 2u);
    EXPECT_EQ(s.chord[1].time, 960u);
}

TEST(SectionRecord, CopyIsIndependent)
{
    CSecInfo a;
    a.name = "Main B";
    a.chord.push_back({0, 0x31, 0, 127, 127});
    a.trkInfo.resize(16);
    CSecInfo b(a);
    CSecInfo c;
    c = a;
    a.trkInfo[0].asgn.part = 8;
    a.chord.clear();
    EXPECT_EQ(b.trkInfo[0].asgn.part, 16);
    EXPECT_EQ(c.chord.size(), 1u);
    EXPECT_EQ(c.trkInfo.size(), 16u);
    // Assigning a record to itself must leave its name and lists intact.
    const CSecInfo& alias = c;
    c = alias;
    EXPECT_EQ(c.name, "Main B");
}

TEST(SectionRecordElement, DefaultRecordText)
{
    EXPECT_EQ(written(CSecInfo{}, 2), kDefaultText);
}

TEST(SectionRecordElement, KeyNames)
{
    CSecInfo s;
    s.keyRoot = 9;
    s.keyMode = 1;
    // Values outside the known names are written as a dash: mode 7 here, key signature 24, and
    // below a root of 12 where the last valid one is 11.
    s.keySigMode = 7;
    s.keySigMan = 24;
    std::string t = written(s);
    EXPECT_NE(t.find("  <key>A min</key>\n"), std::string::npos);
    EXPECT_NE(t.find("  <keySigMode>-</keySigMode>\n"), std::string::npos);
    EXPECT_NE(t.find("  <keySigMan>-</keySigMan>\n"), std::string::npos);
    s.keyRoot = 12;
    t = written(s);
    EXPECT_NE(t.find("  <key>-</key>\n"), std::string::npos);
}

// Sets values that mostly differ from the defaults, so a field lost in writing or reading changes
// the text of the second pass.
CSecInfo fullRecord()
{
    CSecInfo s;
    s.timeS = 7680;
    s.timeE = 15360;
    s.name = "Fill In BB";
    s.keyRoot = 2;
    s.keyMode = 1;
    // In the text 0x31 becomes C, 0x35 becomes G and 0x37 becomes B, and 127 in the last two
    // members becomes a dash for no bass chord.
    s.chord = {{0, 0x31, 2, 127, 127}, {1920, 0x35, 10, 0x37, 0}};
    s.keySigMode = 2;
    s.keySigSmf = 3;
    s.keySigEst = 14;
    s.keySigMan = 23;
    s.tsNumerator = 3;
    s.tsDenominator = 8;
    s.trkInfo.resize(16);
    s.trkInfo[9].asgn.part = 8;
    s.trkInfo[2].asgn.atri = 6;
    return s;
}

TEST(SectionRecordElement, RoundTripGivesTheSameText)
{
    const CSecInfo s = fullRecord();
    const std::string first = written(s, 4);
    EXPECT_NE(first.find("  <chord>\n    0:C,Maj7,-,-\n    1920:G,min7,B,Maj\n  </chord>\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("  <TS>3/8</TS>\n"), std::string::npos);
    EXPECT_NE(first.find("  <trkInfo no=\"15\">\n"), std::string::npos);

    CSecInfo back;
    int32_t index = -1;
    // The index starts at -1, so the 4 must come from the no attribute.
    ASSERT_EQ(back.readXml(parseOne(first), index), kOk);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(back.chord, s.chord);
    EXPECT_EQ(back.trkInfo.size(), 16u);
    EXPECT_EQ(written(back, 4), first);
}

TEST(SectionRecordElement, AnyNameRoundTrips)
{
    // These are names that plain text would damage: markup characters, blanks at either end, a
    // line break, and text that already looks like an entity and must not be decoded twice.
    for (const char* name : {"A<B & C>", "\"quoted\" 'x'", " lead blank", "Main A ", "two\nlines", "&amp;#10;",
                             "&#32;x"}) {
        CSecInfo s;
        s.name = name;
        const std::string first = written(s);
        CSecInfo back;
        int32_t index = -1;
        ASSERT_EQ(back.readXml(parseOne(first), index), kOk) << name;
        EXPECT_EQ(back.name, name);
        EXPECT_EQ(written(back), first);
    }
    CSecInfo s;
    // A long name of 601 characters that ends in a character needing an escape.
    s.name = std::string(600, 'x') + "<";
    CSecInfo back;
    int32_t index = -1;
    ASSERT_EQ(back.readXml(parseOne(written(s)), index), kOk);
    EXPECT_EQ(back.name, s.name);
}

TEST(SectionRecordElement, ValueFallbacks)
{
    // A refused time signature leaves 4/4 as a pair: 7/32 gives 4/4, not 7/4. A zero numerator is
    // refused as well, and so are the denominators 1 and 32.
    const struct {
        const char* child;
        uint8_t num, den, mode;
    } cases[] = {
        {"<TS>3/4</TS>", 3, 4, 1},          {"<TS>7/32</TS>", 4, 4, 1},
        {"<TS>0/4</TS>", 4, 4, 1},          {"<TS>3/1</TS>", 4, 4, 1},
        {"<keySigMode>KeySigSmf</keySigMode>", 4, 4, 0},
        {"<keySigMode>KeySigMan</keySigMode>", 4, 4, 2},
        {"<keySigMode>KeySigEst</keySigMode>", 4, 4, 1},
        {"<keySigMode>keysigsmf</keySigMode>", 4, 4, 1},
        {"<keySigMode></keySigMode>", 4, 4, 0},
    };
    for (const auto& c : cases) {
        CSecInfo s;
        // The empty element starts from mode 0, so the expected 0 shows that it does not turn into
        // the default of 1.
        s.keySigMode = c.child == std::string("<keySigMode></keySigMode>") ? 0 : 1;
        int32_t index = -1;
        ASSERT_EQ(s.readXml(parseOne(std::string("<secInfo no=\"0\">\n  ") + c.child + "\n</secInfo>\n"), index),
                  kOk);
        EXPECT_EQ(s.tsNumerator, c.num) << c.child;
        EXPECT_EQ(s.tsDenominator, c.den) << c.child;
        EXPECT_EQ(s.keySigMode, c.mode) << c.child;
    }

    // Starting values other than the defaults show the difference: an unreadable key leaves
    // keyRoot at 4, but an unreadable keySigEst becomes 0. A negative timeS ends as 0.
    CSecInfo s;
    s.keySigEst = 5;
    s.keyRoot = 4;
    int32_t index = -1;
    ASSERT_EQ(s.readXml(parseOne("<secInfo no=\"1\">\n  <timeS>-5</timeS>\n  <timeE>960</timeE>\n"
                                 "  <key>H Maj</key>\n  <keySigEst>nope</keySigEst>\n</secInfo>\n"),
                        index),
              kOk);
    EXPECT_EQ(s.timeS, 0);
    EXPECT_EQ(s.timeE, 960);
    EXPECT_EQ(s.keyRoot, 4);
    EXPECT_EQ(s.keySigEst, 0);
}

TEST(SectionRecordElement, TrackIndexGrowsTheListWithinTheChannels)
{
    CSecInfo s;
    int32_t index = -1;
    ASSERT_EQ(s.readXml(parseOne("<secInfo no=\"0\">\n  <trkInfo no=\"3\">\n  </trkInfo>\n</secInfo>\n"), index),
              kOk);
    // Index 3 needs four tracks; those before it are filled in with defaults.
    EXPECT_EQ(s.trkInfo.size(), 4u);
}

TEST(SectionRecordElement, Errors)
{
    const struct {
        const char* text;
        Result code;
    } cases[] = {
        {"<secInfo>\n</secInfo>\n", 0x80000001},
        {"<secInfo no=\"\">\n</secInfo>\n", 0x80000001},
        // The index places the section in a list: refuse a huge one.
        {"<secInfo no=\"256\">\n</secInfo>\n", 0x80000001},
        {"<secInfo no=\"2000000000\">\n</secInfo>\n", 0x80000001},
        {"<secInfo no=\"0\">\n  <chord>\n    0:C,Maj\n  </chord>\n</secInfo>\n", 0x80000002},
        {"<secInfo no=\"0\">\n  <trkInfo>\n  </trkInfo>\n</secInfo>\n", 0x80000013},
        // A channel beyond the 16 is refused by the track reader.
        {"<secInfo no=\"0\">\n  <trkInfo no=\"16\">\n  </trkInfo>\n</secInfo>\n", 0x80000013},
        {"<secInfo no=\"0\">\n  <trkInfo no=\"-1\">\n  </trkInfo>\n</secInfo>\n", 0x80000013},
    };
    for (const auto& c : cases) {
        CSecInfo s;
        int32_t index = 99;
        EXPECT_EQ(s.readXml(parseOne(c.text), index), c.code) << c.text;
        // Even when reading fails, the list must not have grown beyond the 16 channels.
        EXPECT_LE(s.trkInfo.size(), 16u);
    }
}

TEST(SectionRecord, QuantizeWindowsFallBackBeyondTheTracks)
{
    CSecInfo s;
    s.trkInfo.resize(2);
    // Tracks 0 and 1 exist and use their own quantize data, while windows 2 to 15 come from the
    // fallback. The expected values are calculated with the single-window function from the same
    // data.
    s.trkInfo[1].asgn.qntData = {1, 7, 1, 0};
    const tQntData fallback{1, 1, 0, 2};
    std::array<tQntWindow, 16> w{};
    calcQuantizeWindows(480, s, fallback, w);
    tQntWindow expect{};
    calcQuantizeWindow(480, s.trkInfo[1].asgn.qntData, expect);
    EXPECT_EQ(w[1], expect);
    calcQuantizeWindow(480, fallback, expect);
    EXPECT_EQ(w[2], expect);
    EXPECT_EQ(w[15], expect);
}

} // namespace
} // namespace tess
