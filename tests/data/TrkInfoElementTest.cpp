/*
 * Checks the XML form of a track record by writing it, reading it and comparing either the text or
 * the fields. The helpers wrap the two directions: written() joins the lines of a record into one
 * string, and readBack() parses such a string into a record and reports the track number. A fully
 * filled record serves both the round trip and the tests of bad input, where its unusual values
 * show whether a field was kept or replaced. The remaining tests cover shortened lists, values
 * that need a second line, and the result codes for malformed elements.
 */
#include "XmlTestText.h"
#include "document/CTrkInfo.h"
#include "document/CXmlTree.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

std::string written(const CTrkInfo& t, int32_t index = 0)
{
    tXmlLines out;
    EXPECT_EQ(t.writeXml(index, out), kOk);
    return joined(out);
}

// The result is passed on unchecked, because some callers expect a failure.
Result readBack(const std::string& text, CTrkInfo& t, int32_t& index)
{
    return t.readXml(parseOne(text), index);
}

// Builds the text of a table whose fields other than ctab have their defaults: G is 7, C-2 is 0
// and G8 is 127. The second ctab line appears only when v12 is given; a null pointer leaves it
// out.
std::string prm(const char* name, const char* ctab, const char* v12)
{
    std::string s = std::string("    <") + name + ">\n      <ctab>" + ctab + "</ctab>\n";
    if (v12)
        s += std::string("      <ctab_V1_2>") + v12 + "</ctab_V1_2>\n";
    s += "      <conv>no change</conv>\n      <convAdjust>0</convAdjust>\n      <HiKey>G</HiKey>\n"
         "      <LoLim>C-2</LoLim>\n      <HiLim>G8</HiLim>\n    </" +
         std::string(name) + ">\n";
    return s;
}

TEST(TrkInfoElement, DefaultRecordText)
{
    // The setup, maximum and minimum blocks of an unused mixer have the same content, 255 meaning
    // not set, so one text serves all three.
    std::string rec;
    for (const char* n : {"msb", "lsb", "pro", "volume"})
        rec += std::string("      <") + n + ">255</" + n + ">\n";
    std::string sums;
    for (const char* n : {"sumUpperBass", "sumLowerBass", "sumLongNote", "sumShortNote",
                          "sumTooShortNote", "sumChord", "sumVocalRange", "sumCroma", "mono",
                          "hasCrashNote", "hasPbMoreHalfTone"})
        sums += std::string("    <") + n + ">0</" + n + ">\n";
    // Compared as a whole, so order and indentation count too. Main ctab 13 gives a dash and no
    // second line, while ctab 0 gives Bass in both other tables, with a different second line for
    // each. Empty lists, such as the bar counts and the distribution, leave no element behind.
    const std::string expected =
        "<trkInfo no=\"5\">\n"
        "  <role>-</role>\n"
        "  <asgn>\n"
        "    <pro>0,0,0</pro>\n"
        "    <atri>-</atri>\n"
        "    <part>-</part>\n" +
        prm("prmMain", "-", nullptr) + prm("prmLo", "Bass", "bass") + prm("prmHi", "Bass", "-") +
        "    <split>C-2</split>\n"
        "    <qntData>\n"
        "      <qntEnable>0</qntEnable>\n"
        "      <qntLen>8th</qntLen>\n"
        "      <qntSlitRatio>hard</qntSlitRatio>\n"
        "      <qntOffsetRatio>backward</qntOffsetRatio>\n"
        "    </qntData>\n"
        "  </asgn>\n"
        "  <agregate>\n"
        "    <existNote>0</existNote>\n"
        "    <minNote>0</minNote>\n"
        "    <maxNote>127</maxNote>\n" +
        sums +
        "  </agregate>\n"
        "  <enable>1</enable>\n"
        "  <melo>0</melo>\n"
        "  <mixChMngr>\n"
        "    <mixSetup>\n" + rec + "    </mixSetup>\n"
        "    <mixMax>\n" + rec + "    </mixMax>\n"
        "    <mixMin>\n" + rec + "    </mixMin>\n"
        "  </mixChMngr>\n"
        "</trkInfo>\n";
    // The number 5 belongs to the writing call and not to the record, which does not store it.
    EXPECT_EQ(written(CTrkInfo{}, 5), expected);
}

// A record with every stored field away from its default.
CTrkInfo busyRecord()
{
    CTrkInfo t;
    t.role = 1;
    t.asgn.pro = {127, 0, 25};
    t.asgn.atri = 9;
    t.asgn.part = 13;
    // The main table is filled as a temporary of the base type and assigned in one go, whereas the
    // low and high tables are changed field by field and keep the rest of their defaults.
    t.asgn.prmMain = [] { tCTabPrm p; p.ctab = 14; p.conv = 9; p.convAdjust = -5; p.HiKey = 11; p.LoLim = 36; p.HiLim = 96; return p; }();
    t.asgn.prmLo.ctab = 3;
    t.asgn.prmLo.conv = 13;
    t.asgn.prmLo.convAdjust = 127;
    t.asgn.prmHi.ctab = 1;
    t.asgn.prmHi.convAdjust = -128;
    t.asgn.prmHi.HiKey = 1;
    t.asgn.split = 127;
    t.asgn.qntData = {1, 11, 0, 2};
    CTrkAgregate& a = t.agregate;
    a.existNote = 1;
    a.minNote = 30;
    a.maxNote = 90;
    a.sumUpperBass = 1;
    a.sumLowerBass = -2;
    a.sumLongNote = 3;
    // This and the next line are the two ends of the 32-bit range. The lower one is written as a
    // subtraction because 2147483648 does not fit an int, so a plain minus sign would act on a
    // wider type.
    a.sumShortNote = 2147483647;
    a.sumTooShortNote = -2147483647 - 1;
    a.sumChord = 6;
    a.sumVocalRange = 7;
    a.sumCroma = 8;
    a.mono = 1;
    a.hasCrashNote = 1;
    a.hasPbMoreHalfTone = 1;
    // Bar 1 stays empty between two filled bars, so the reader has to place bar 2 by its number
    // and not by its order.
    a.CountNote.resize(3);
    // The top bit of the last word checks that the unsigned value survives signed text, and 4095
    // sets the bits of all twelve pitch classes.
    a.CountNote[0] = {4, {1, 0, 0, 0x80000000u}, 3, {5, 0, 0, 4095}};
    a.CountNote[2] = {0, {0, 2, 0, 0}, 0, {}};
    // The repeated pair must come back twice and in the same order.
    a.DBC = {{49, 0}, {57, 2}, {49, 0}};
    t.enable = 0;
    t.melo = 1;
    // Cells in step 3 of the first bar and step 0 of the second leave empty steps behind them,
    // which the round trip uses.
    EXPECT_EQ(t.distribute.setCell(1, 3, true, 60, 16), tess::kOk);
    EXPECT_EQ(t.distribute.setCell(2, 0, false, 0, 16), tess::kOk);
    t.mixerChMngr.addVoice(true, 127, 0, 25);
    t.mixerChMngr.addControlChange(true, 7, 90);
    t.mixerChMngr.addControlChange(false, 7, 20);
    return t;
}

// Compares only what the text can hold, so labels are left out. The aggregate is compared as one
// value; callers first clear those of its fields that are not written.
void expectSameStored(const CTrkInfo& a, const CTrkInfo& b)
{
    EXPECT_EQ(a.role, b.role);
    EXPECT_EQ(a.asgn.pro, b.asgn.pro);
    EXPECT_EQ(a.asgn.atri, b.asgn.atri);
    EXPECT_EQ(a.asgn.part, b.asgn.part);
    EXPECT_TRUE(a.asgn.prmMain.sameFields(b.asgn.prmMain));
    EXPECT_TRUE(a.asgn.prmLo.sameFields(b.asgn.prmLo));
    EXPECT_TRUE(a.asgn.prmHi.sameFields(b.asgn.prmHi));
    EXPECT_EQ(a.asgn.split, b.asgn.split);
    EXPECT_EQ(a.asgn.qntData, b.asgn.qntData);
    EXPECT_EQ(a.agregate, b.agregate);
    EXPECT_EQ(a.enable, b.enable);
    EXPECT_EQ(a.melo, b.melo);
    EXPECT_EQ(a.distribute.bars, b.distribute.bars);
    EXPECT_EQ(a.mixerChMngr.mixSetup, b.mixerChMngr.mixSetup);
    EXPECT_EQ(a.mixerChMngr.mixMax, b.mixerChMngr.mixMax);
    EXPECT_EQ(a.mixerChMngr.mixMin, b.mixerChMngr.mixMin);
}

TEST(TrkInfoElement, RoundTripKeepsStoredFields)
{
    CTrkInfo t = busyRecord();
    // These four are set although the text does not hold them, to prove that they are neither
    // written nor left over in the record read back.
    t.labels.resize(2);
    t.agregate.usedNotes = {30, 90};
    t.agregate.monoMelo = 1;
    t.agregate.hasLowNote = 1;
    const std::string text = written(t, 15);
    // 0x80000000 is written as a signed number, hence the minus sign.
    EXPECT_NE(text.find("<NoteNo>1,0,0,-2147483648</NoteNo>"), std::string::npos);
    EXPECT_NE(text.find("<ctab>Bass(Intro)</ctab>"), std::string::npos);
    EXPECT_NE(text.find("<ctab_V1_2>flarenote</ctab_V1_2>"), std::string::npos);

    CTrkInfo back;
    int32_t index = 0;
    ASSERT_EQ(readBack(text, back, index), kOk);
    EXPECT_EQ(index, 15);
    // What the document does not hold comes back at its default.
    EXPECT_TRUE(back.labels.empty());
    EXPECT_TRUE(back.agregate.usedNotes.empty());
    EXPECT_EQ(back.agregate.monoMelo, 0);
    EXPECT_EQ(back.agregate.hasLowNote, 0);
    // Brings the source down to what the text can carry, so that the comparison is fair.
    t.labels.clear();
    t.agregate.usedNotes.clear();
    t.agregate.monoMelo = 0;
    t.agregate.hasLowNote = 0;
    // The distribution comes back without trailing empty steps.
    t.distribute.bars[0].resize(4);
    t.distribute.bars[1].resize(1);
    expectSameStored(t, back);
    // Writing the record again gives the same text, so the shortening happens once and loses
    // nothing that is stored.
    EXPECT_EQ(written(back, 15), text);
}

// List sizes are not stored; they follow from the highest numbered entry in the text. Bar 2 is the
// last with content, so 4 records come back as 3, with the empty bars 0 and 1 restored to keep its
// position. The steps {0, 8, 0, 0} become {0, 8} in the same way.
TEST(TrkInfoElement, TrailingEmptyCountsAreDropped)
{
    CTrkInfo t;
    t.agregate.CountNote.resize(4);
    t.agregate.CountNote[2].numNote = 1;
    t.agregate.CountNote[2].rhythm = {0, 8, 0, 0};
    CTrkInfo back;
    int32_t index = 0;
    ASSERT_EQ(readBack(written(t), back, index), kOk);
    ASSERT_EQ(back.agregate.CountNote.size(), 3u);
    EXPECT_EQ(back.agregate.CountNote[0], tCountNote{});
    EXPECT_EQ(back.agregate.CountNote[2].rhythm, (std::vector<uint16_t>{0, 8}));
}

// A bar's step counts sit beside its note count, inside the bar's element.
TEST(TrkInfoElement, StepCountsAreTheBarsChildren)
{
    CTrkInfo t;
    t.agregate.CountNote.resize(1);
    t.agregate.CountNote[0].numNote = 2;
    // Step 0 is zero and is not written, so the expected text begins with step 1; the explicit
    // number keeps the gap readable.
    t.agregate.CountNote[0].rhythm = {0, 8, 3};
    const std::string text = written(t);
    const size_t at = text.find("<CountNote bar=\"0\">\n");
    ASSERT_NE(at, std::string::npos) << text;
    // The indentation is taken from the text itself, so the test depends on how the children sit
    // relative to their bar and not on its depth.
    const size_t lineStart = text.rfind('\n', at) + 1;
    const std::string indent = text.substr(lineStart, at - lineStart);
    const size_t end = text.find("</CountNote>\n", at);
    ASSERT_NE(end, std::string::npos);
    // 13 is the length of the closing tag with its line break.
    EXPECT_EQ(text.substr(lineStart, end + 13 - lineStart), indent + "<CountNote bar=\"0\">\n" + indent +
                                                              "  <numNote>2</numNote>\n" + indent +
                                                              "  <rhythm no=\"1\">8</rhythm>\n" + indent +
                                                              "  <rhythm no=\"2\">3</rhythm>\n" + indent +
                                                              "</CountNote>\n");
}

TEST(TrkInfoElement, NewerRulesOfTheMainTable)
{
    CTrkInfo t;
    // Rule 14 of the main table is written twice: first under the name of rule 1, then under its
    // own name in the second line, which wins on reading.
    t.asgn.prmMain.conv = 14;
    std::string text = written(t);
    EXPECT_NE(text.find("      <conv>Stable for Main</conv>\n      <conv_V1_2>Stable Low Root</conv_V1_2>\n"),
              std::string::npos);
    CTrkInfo back;
    int32_t index = 0;
    EXPECT_EQ(readBack(text, back, index), tess::kOk);
    EXPECT_EQ(back.asgn.prmMain.conv, 14);

    // Removes the second line, leaving a text that has only the first name. Reading it must then
    // give rule 1.
    text.erase(text.find("      <conv_V1_2>"), std::string("      <conv_V1_2>Stable Low Root</conv_V1_2>\n").size());
    CTrkInfo older;
    EXPECT_EQ(readBack(text, older, index), tess::kOk);
    EXPECT_EQ(older.asgn.prmMain.conv, 1);

    t.asgn.prmMain.conv = 14;
    t.asgn.prmLo.conv = 14; // only the main table gets the two lines
    EXPECT_NE(written(t).find("      <conv>Stable Low Root</conv>\n      <convAdjust>"), std::string::npos);
}

TEST(TrkInfoElement, ReaderFailures)
{
    // The frame carries a valid track number, so that a failure inside it comes from the inner
    // element.
    const std::string open = "<trkInfo no=\"2\">\n<agregate>\n";
    const std::string close = "</agregate>\n</trkInfo>\n";
    struct Case {
        std::string text;
        Result code;
        int32_t index;
    };
    // A track number that is missing or outside 0 to 15 sets the index to -1; in the later rows
    // the index 2 is already set when the body fails. The codes tell the faults apart: for DBC an
    // empty text, a single number and a value out of range differ, and for CountNote so do the bar
    // number, the NoteNo list and the step number. NoteNo needs four words, so three are refused.
    const Case cases[] = {
        {"<trkInfo>\n<role>MelodyCh</role>\n</trkInfo>\n", 0x80000001u, -1},
        {"<trkInfo no=\"16\">\n</trkInfo>\n", 0x80000001u, -1},
        {"<trkInfo no=\"-1\">\n</trkInfo>\n", 0x80000001u, -1},
        {open + "<DBC>300,1</DBC>\n" + close, 0x80000322u, 2},
        {open + "<DBC>49,-1</DBC>\n" + close, 0x80000322u, 2},
        {open + "<DBC>49</DBC>\n" + close, 0x80000222u, 2},
        {open + "<DBC></DBC>\n" + close, 0x80000122u, 2},
        {open + "<CountNote>\n<numNote>1</numNote>\n</CountNote>\n" + close, 0x80000112u, 2},
        {open + "<CountNote bar=\"-1\">\n<numNote>1</numNote>\n</CountNote>\n" + close, 0x80000212u, 2},
        {open + "<CountNote bar=\"65536\">\n<numNote>1</numNote>\n</CountNote>\n" + close, 0x80000212u, 2},
        {open + "<CountNote bar=\"0\">\n<NoteNo>1,2,3</NoteNo>\n</CountNote>\n" + close, 0x80000312u, 2},
        {open + "<CountNote bar=\"0\">\n<rhythm>1</rhythm>\n</CountNote>\n" + close, 0x80000412u, 2},
        {open + "<CountNote bar=\"0\">\n<rhythm no=\"-2\">1</rhythm>\n</CountNote>\n" + close, 0x80000512u, 2},
        {open + "<CountNote bar=\"0\">\n<rhythm no=\"2000000\">1</rhythm>\n</CountNote>\n" + close, 0x80000512u, 2},
        {"<trkInfo no=\"2\">\n<distribute>\n<bar no=\"99999999\">\n<rhythm no=\"0\">\n"
         "<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n</trkInfo>\n",
         0x80000034u, 2},
    };
    for (const Case& c : cases) {
        CTrkInfo t;
        // A start value that no row expects, so an index the reader did not set would show.
        int32_t index = 7;
        EXPECT_EQ(readBack(c.text, t, index), c.code) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        // A refused bar number such as 65536 must not have grown the list first.
        EXPECT_LE(t.agregate.CountNote.size(), 1u);
    }
    // DBC entries before the bad one stay.
    CTrkInfo t;
    int32_t index = 0;
    // Reading stops at the bad entry, so the valid pair {57, 3} behind it is not taken either.
    EXPECT_TRUE(tess::failed(readBack(open + "<DBC>49,3</DBC>\n<DBC>300,1</DBC>\n<DBC>57,3</DBC>\n" + close, t, index)));
    EXPECT_EQ(t.agregate.DBC, (std::vector<tNoteBar>{{49, 3}}));
}

TEST(TrkInfoElement, ValuesAndNamesOutOfRange)
{
    // Begins with unusual values, since on a new record a kept value and a default could look the
    // same.
    CTrkInfo t = busyRecord();
    int32_t index = 0;
    const std::string text = "<trkInfo no=\"0\">\n"
                             "<role>Nobody</role>\n"
                             "<enable>2</enable>\n"
                             "<melo>2</melo>\n"
                             "<asgn>\n"
                             "<pro>1,2,256</pro>\n"
                             "<atri>drum</atri>\n"
                             "<part>R3</part>\n"
                             "<split>H3</split>\n"
                             "<prmMain>\n<ctab>x</ctab>\n<conv>y</conv>\n<convAdjust>200</convAdjust>\n"
                             "<HiKey>Db</HiKey>\n<LoLim>C#1</LoLim>\n</prmMain>\n"
                             "<qntData>\n<qntEnable>5</qntEnable>\n<qntLen>32nd</qntLen>\n"
                             "<qntSlitRatio>-</qntSlitRatio>\n<qntOffsetRatio>-</qntOffsetRatio>\n</qntData>\n"
                             "</asgn>\n"
                             "<agregate>\n<minNote>256</minNote>\n<maxNote>-1</maxNote>\n</agregate>\n"
                             "<unknown>3</unknown>\n"
                             "</trkInfo>\n";
    // Bad values inside well-formed elements are no failure, and neither is an element with an
    // unknown name.
    ASSERT_EQ(readBack(text, t, index), kOk);
    // An unknown name replaces the old value with the code for none, here 3 instead of 1.
    EXPECT_EQ(t.role, 3);
    // A number out of range leaves the old value: 2 is no flag, so enable stays 0 and melo stays
    // 1.
    EXPECT_EQ(t.enable, 0);
    EXPECT_EQ(t.melo, 1);
    // One bad number rejects the whole triple; the valid 1 and 2 are not taken.
    EXPECT_EQ(t.asgn.pro, (std::array<uint8_t, 3>{127, 0, 25}));
    EXPECT_EQ(t.asgn.atri, 0);
    EXPECT_EQ(t.asgn.part, 16);
    // Note and key names that cannot be read keep the old value, unlike the unknown names above:
    // H3 leaves the split at 127, and Db leaves HiKey at 11.
    EXPECT_EQ(t.asgn.split, 127);
    EXPECT_EQ(t.asgn.prmMain.ctab, 13);
    EXPECT_EQ(t.asgn.prmMain.conv, 16);
    EXPECT_EQ(t.asgn.prmMain.convAdjust, -5);
    EXPECT_EQ(t.asgn.prmMain.HiKey, 11);
    // C-2 is 0 and an octave has 12 notes, so C1 is 36 and C#1 is 37. The valid entry is taken
    // although its neighbours were not.
    EXPECT_EQ(t.asgn.prmMain.LoLim, 37);
    // The enable value 5 is refused and the old 1 stays, while the three unknown names become 12,
    // 2 and 3.
    EXPECT_EQ(t.asgn.qntData, (tQntData{1, 12, 2, 3}));
    EXPECT_EQ(t.agregate.minNote, 30);
    EXPECT_EQ(t.agregate.maxNote, 90);
    // Every unknown code is written as "-".
    const std::string again = written(t);
    for (const char* line : {"<role>-</role>", "<atri>-</atri>", "<part>-</part>", "<ctab>-</ctab>",
                             "<conv>-</conv>", "<qntLen>-</qntLen>", "<qntSlitRatio>-</qntSlitRatio>",
                             "<qntOffsetRatio>-</qntOffsetRatio>"})
        EXPECT_NE(again.find(line), std::string::npos) << line;
}

} // namespace
} // namespace tess
