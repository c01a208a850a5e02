/*
 * Checks how the children of an InitialSetup element are read into a CSetupData. Body text is
 * wrapped in the root element, parsed by CXmlTree, and the children of the one root node go to
 * readXml; the getters then show what arrived. One test writes a filled setup, reads it back and
 * writes it again. A table of short bodies covers ranges and skipped values, by starting from
 * preset values that must survive. The last test covers the channel number that ends the read with
 * an error.
 */
#include <gtest/gtest.h>

#include "document/CXmlTree.h"
#include "model/CSetupData.h"

#include <functional>
#include <string>
#include <vector>

using tess::CSetupData;
using tess::CXmlTree;
using tess::Result;

namespace {

// The mark of a byte that holds no value. A setup built with false starts with its channel fields
// at this mark, so finding it after a read means the element was skipped.
constexpr uint8_t U = CSetupData::kUnset;

// Parses the element's text and reads its children into `s`.
Result readText(CSetupData& s, const std::string& body)
{
    // Adds the root tags itself, so `body` must hold only the lines between them. The return value
    // is the code of readXml, where 0 is success.
    CXmlTree tree;
    EXPECT_EQ(tree.parse("<InitialSetup>\n" + body + "</InitialSetup>\n"), 0u);
    EXPECT_EQ(tree.nodes.size(), 1u);
    // EXPECT_EQ does not leave the function, so an empty tree must be caught before front(). The
    // code returned here equals none that the tests expect, so the caller's own check fails as
    // well.
    if (tree.nodes.empty())
        return 0xFFFFFFFF;
    return s.readXml(tree.nodes.front().children);
}

// A template because it joins both the tXmlLines that the writer fills and the plain vector of
// strings cut out of it.
template <class Lines>
std::string text(const Lines& lines)
{
    std::string t;
    for (const auto& l : lines)
        t += l;
    return t;
}

// A setup with something set in every part that the element stores.
void fillSome(CSetupData& s)
{
    // The remainder keeps values within 0..127, since the reader skips 128..254. Channel 15, field
    // 10 gives 105 + 30 = 135, stored as 7. Neighbouring fields and channels differ, so a value
    // read into the wrong place shows up.
    for (uint8_t ch = 0; ch < 16; ++ch)
        for (uint8_t fld = 0; fld < tess::kSetupFieldCount; ++fld)
            s.setField(ch, fld, static_cast<uint8_t>((ch * 7 + fld * 3) % 128));
    // One hole among the set fields: the writer has no line for it, and the reader must leave it
    // unset instead of giving it a default.
    s.setField(5, tess::kFldVol, U);
    for (const auto& t : tess::kSetupReverbTags)
        s.setEffectByte(t.addr, static_cast<uint8_t>(t.addr + 1));
    for (const auto& t : tess::kSetupChorusTags)
        s.setEffectByte(t.addr, static_cast<uint8_t>(t.addr % 100));
    for (const auto& t : tess::kSetupVariationTags)
        s.setEffectByte(t.addr, static_cast<uint8_t>(t.addr % 90));
    for (const auto& t : tess::kSetupInsertionTags) {
        // Two blocks far apart get opposite patterns, one rising and one falling with the address,
        // so mixing up the blocks cannot go unnoticed.
        s.setInsertionByte(0, t.addr, static_cast<uint8_t>(t.addr));
        s.setInsertionByte(63, t.addr, static_cast<uint8_t>(127 - t.addr));
    }
    for (uint8_t p = 0; p < tess::kDrumParamCount; ++p) {
        // The arguments are set, parameter, note, value. Set 0 with note 0 and set 3 with note 127
        // are the corners of the range that the comparison loops walk.
        s.setDrumByte(0, p, 0, p);
        s.setDrumByte(3, p, 127, static_cast<uint8_t>(100 + p));
    }
    for (uint8_t ch = 0; ch < 16; ++ch)
        s.setPartMode(ch, static_cast<uint8_t>(ch % 6));
    s.effectPart().varPart = 13;
    // The low byte is the number in the `no` attribute and the high byte is the element's value:
    // 0x0402 is number 2 with value 4, and 0x7F3F is number 63 with value 127. The repeated entry
    // is deliberate, as the list must keep duplicates and order.
    s.effectPart().ins = {0x0402, 0x0402, 0x7F3F};
    s.effectPart().multi[0] = 1;
    s.effectPart().multi[15] = 1;
    s.setTimeSig(7, 16);
    s.setChord(0x25, 58, 0x64, 32);
    s.setKeySig(11, 1);
    // Microseconds per beat. 60000000 / 500000 is exactly 120 beats per minute, so the whole
    // number in the text loses nothing on the way back.
    s.setTempo(500000);
}

} // namespace

// Compares the unset bytes as well as the set ones, so a value that lands at a wrong address fails
// even if the right address was filled too.
TEST(InitialSetupRead, WriteParseReadKeepsEveryStoredField)
{
    CSetupData src(false);
    fillSome(src);
    tess::tXmlLines lines;
    ASSERT_EQ(src.writeXml(lines), 0u);
    CSetupData dst(false);
    const std::vector<std::string> all(lines.begin(), lines.end());
    // The writer's first and last lines are the root tags, which readText adds again, so they are
    // cut off here.
    ASSERT_EQ(readText(dst, text(std::vector<std::string>(all.begin() + 1, all.end() - 1))), 0u);

    for (uint8_t ch = 0; ch < 16; ++ch) {
        for (uint8_t fld = 0; fld < tess::kSetupFieldCount; ++fld) {
            // Fields outside these ranges have no element. The source holds values for them, yet
            // they must come back unset. The ranges rest on the order of the field constants, so a
            // constant inserted between them changes what is expected here.
            const bool stored = fld <= tess::kFldPbLsb || (fld >= tess::kFldEqHi && fld <= tess::kFldArt3)
                || (fld >= tess::kFldPMod && fld <= tess::kFldAMod);
            EXPECT_EQ(dst.field(ch, fld), stored ? src.field(ch, fld) : U)
                << "ch " << int(ch) << " " << tess::kSetupChannelTags[fld];
        }
        EXPECT_EQ(dst.partMode(ch), src.partMode(ch));
    }
    for (uint8_t ll = 0; ll < CSetupData::kEffectBytes; ++ll)
        EXPECT_EQ(dst.effectByte(ll), src.effectByte(ll)) << int(ll);
    for (uint8_t block = 0; block < CSetupData::kInsertionBlocks; ++block)
        for (uint8_t ll = 0; ll < CSetupData::kInsertionBytes; ++ll)
            EXPECT_EQ(dst.insertionByte(block, ll), src.insertionByte(block, ll));
    for (uint8_t set = 0; set < 4; ++set)
        for (uint8_t p = 0; p < tess::kDrumParamCount; ++p)
            for (uint8_t note = 0; note < 128; ++note)
                EXPECT_EQ(dst.drumByte(set, p, note), src.drumByte(set, p, note));
    EXPECT_EQ(dst.effectPart(), src.effectPart());
    EXPECT_EQ(dst.timeSig(), src.timeSig());
    EXPECT_EQ(dst.chord(), src.chord());
    EXPECT_EQ(dst.keyRoot(), 11);
    EXPECT_EQ(dst.keyMode(), 1);
    EXPECT_EQ(dst.tempo(), 500000u);

    // The text of what was read is the text that was written.
    tess::tXmlLines again;
    // Equal text also proves the order of the lines and that reading added nothing that would be
    // written.
    ASSERT_EQ(dst.writeXml(again), 0u);
    EXPECT_EQ(text(again), text(lines));
}

TEST(InitialSetupRead, SingleElements)
{
    // `body` is the text between the root tags, and `check` looks at the setup after the read.
    struct Case {
        const char* body;
        std::function<void(const CSetupData&)> check;
    };
    // Tempo text is beats per minute: 60000000 / 120 = 500000. 0 and -5 leave the preset 123, and
    // 2000000000, whose quotient is below one, gives 1. Keys are checked as root * 10 + mode, so
    // 31 is the preset and 91 is A min; "a min" fails because case counts. A time signature with a
    // zero or with a part beyond a byte is dropped.
    const Case cases[] = {
        {"  <tempo>120</tempo>\n", [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 500000u); }},
        {"  <tempo>100</tempo>\n", [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 600000u); }},
        {"  <tempo>0</tempo>\n", [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 123u); }},
        {"  <tempo>-5</tempo>\n", [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 123u); }},
        {"  <tempo>2000000000</tempo>\n", [](const CSetupData& s) { EXPECT_EQ(s.tempo(), 1u); }},
        {"  <KS>-</KS>\n", [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 31); }},
        {"  <KS>A min</KS>\n", [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 91); }},
        {"  <KS>a min</KS>\n", [](const CSetupData& s) { EXPECT_EQ(s.keyRoot() * 10 + s.keyMode(), 31); }},
        {"  <TS>0/4</TS>\n", [](const CSetupData& s) { EXPECT_EQ(s.timeSig().numerator, 5); }},
        {"  <TS>4/0</TS>\n", [](const CSetupData& s) { EXPECT_EQ(s.timeSig().denominator, 2); }},
        {"  <TS>3/256</TS>\n", [](const CSetupData& s) { EXPECT_EQ(s.timeSig().numerator, 5); }},
        {"  <TS>3/8</TS>\n",
         [](const CSetupData& s) {
             EXPECT_EQ(s.timeSig().numerator, 3);
             EXPECT_EQ(s.timeSig().denominator, 8);
         }},
        {"  <partMode>3=5</partMode>\n", [](const CSetupData& s) { EXPECT_EQ(s.partMode(3), 5); }},
        {"  <partMode>16=5</partMode>\n<partMode>3=256</partMode>\n",
         [](const CSetupData& s) { EXPECT_EQ(s.partMode(3), 0); }},
        {"  <chord>C,1+2+5,-,-</chord>\n", [](const CSetupData& s) { EXPECT_EQ(s.chord().type, 51); }},
        {"  <chord>C,1+2+5,-,Maj</chord>\n",
         [](const CSetupData& s) {
             // The name 1+2+5 belongs to two chord types. With "-" as the bass type it reads as 51
             // in the case above; with Maj there it reads as 33.
             EXPECT_EQ(s.chord().type, 33);
             EXPECT_EQ(s.chord().bassType, 0);
         }},
        {"  <chord>Bb,min7,F#,Maj7</chord>\n",
         [](const CSetupData& s) {
             // The low digit of a root counts the letters from C = 1 to B = 7, and the high digit
             // is 2 for flat, 3 for natural and 4 for sharp: Bb is 0x27 and F# is 0x44. In the
             // next case, text with two parts instead of four yields only the root, and the rest
             // is 127.
             EXPECT_EQ(s.chord(), (tess::tChordInfo{0, 0x27, 10, 0x44, 2}));
         }},
        {"  <chord>C,Maj</chord>\n",
         [](const CSetupData& s) { EXPECT_EQ(s.chord(), (tess::tChordInfo{0, 0x31, 127, 127, 127})); }},
        {"  <effectPart>\n    <ins no=\"2\">4</ins>\n    <ins no=\"2\">4</ins>\n    <ins no=\"256\">1</ins>\n"
         "    <ins>1</ins>\n  </effectPart>\n",
         [](const CSetupData& s) { EXPECT_EQ(s.effectPart().ins, (std::vector<uint16_t>{0x0402, 0x0402})); }},
        {"  <effectPart>\n    <multi ch=\"3\">off</multi>\n    <multi ch=\"16\">on</multi>\n"
         "    <multi ch=\"4\">on</multi>\n    <varPart>300</varPart>\n  </effectPart>\n",
         [](const CSetupData& s) {
             // The preset 1 shows that "off" really clears the entry. Channel 16 is passed over
             // without ending the read, so channel 4 is still set, and 300 does not fit a byte.
             EXPECT_EQ(s.effectPart().multi[3], 0);
             EXPECT_EQ(s.effectPart().multi[4], 1);
             EXPECT_EQ(s.effectPart().varPart, 7);
         }},
        {"  <trkData no=\"1\">\n    <PitchBend>16383</PitchBend>\n    <Vol>256</Vol>\n"
         "    <CC16>3</CC16>\n    <Pb_LSB>3</Pb_LSB>\n    <Pan>x</Pan>\n  </trkData>\n",
         [](const CSetupData& s) {
             // The largest 14-bit value, 127 * 128 + 127. The separate Pb_LSB element is ignored;
             // had it counted, this would be 16256 + 3 = 16259. One more, 16384 in the next case,
             // leaves the bend unset, which reads as 65535.
             EXPECT_EQ(s.getPitchBend(1), 16383);
             EXPECT_EQ(s.field(1, tess::kFldVol), U);
             EXPECT_EQ(s.field(1, tess::kFldCc16), U);
             EXPECT_EQ(s.field(1, tess::kFldPan), 0); // text without digits reads 0
         }},
        {"  <trkData no=\"1\">\n    <PitchBend>16384</PitchBend>\n  </trkData>\n",
         [](const CSetupData& s) { EXPECT_EQ(s.getPitchBend(1), 65535); }},
        {"  <effectData>\n    <XgIns64-TypeMsb>1</XgIns64-TypeMsb>\n    <XgIns3-Bogus>1</XgIns3-Bogus>\n"
         "    <XgIns3-Prm10L>2</XgIns3-Prm10L>\n    <XgVarPartCh>5</XgVarPartCh>\n"
         "    <XgRevPan>256</XgRevPan>\n  </effectData>\n",
         [](const CSetupData& s) {
             // The elements before this one, with block number 64 and with an unknown parameter
             // name, are skipped, and the read goes on.
             EXPECT_EQ(s.insertionByte(3, 0x43), 2);
             EXPECT_EQ(s.effectByte(0x5B), 5);
             EXPECT_EQ(s.effectPart().varPart, 7); // only its own element sets it
             EXPECT_EQ(s.effectByte(0x0D), U);
         }},
        // Bytes 128..254 are no MIDI data and would be sent as such: skipped.
        {"  <trkData no=\"1\">\n    <Vol>200</Vol>\n    <Pan>127</Pan>\n  </trkData>\n"
         "  <partMode>3=128</partMode>\n  <partMode>4=127</partMode>\n"
         "  <effectData>\n    <XgRevPan>128</XgRevPan>\n    <XgRevReturn>127</XgRevReturn>\n"
         "    <XgIns2-Prm1>254</XgIns2-Prm1>\n  </effectData>\n"
         "  <drumInstData>\n    <XgDrumInst1-36-Level>254</XgDrumInst1-36-Level>\n"
         "    <XgDrumInst1-36-Pan>255</XgDrumInst1-36-Pan>\n  </drumInstData>\n",
         [](const CSetupData& s) {
             // 200 is skipped while 127, the top of the range, is kept. The same limit is checked
             // for part modes, effect bytes, insertion bytes and drum bytes.
             EXPECT_EQ(s.field(1, tess::kFldVol), U);
             EXPECT_EQ(s.field(1, tess::kFldPan), 127);
             EXPECT_EQ(s.partMode(3), 0);
             EXPECT_EQ(s.partMode(4), 127);
             EXPECT_EQ(s.effectByte(0x0D), U);
             EXPECT_EQ(s.effectByte(0x0C), 127);
             EXPECT_EQ(s.insertionByte(2, 0x02), U);
             EXPECT_EQ(s.drumByte(1, 5, 36), U);
             EXPECT_EQ(s.drumByte(1, 6, 36), U);
         }},
        {"  <drumInstData>\n    <XgDrumInst4-1-Level>1</XgDrumInst4-1-Level>\n"
         "    <XgDrumInst1-128-Level>1</XgDrumInst1-128-Level>\n"
         "    <XgDrumInst1-36-Decay2>9</XgDrumInst1-36-Decay2>\n  </drumInstData>\n",
         [](const CSetupData& s) {
             // Set 4 and note 128 lie just past the ends and are skipped. The check on note 127
             // makes sure that 128 was not pulled back into range.
             EXPECT_EQ(s.drumByte(1, 20, 36), 9);
             EXPECT_EQ(s.drumByte(1, 5, 127), U);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CSetupData s(false);
        // Presets that differ from the values in the table, so an element that was skipped can be
        // told from one that was read.
        s.setTempo(123);
        s.setKeySig(3, 1);
        s.setTimeSig(5, 2);
        s.effectPart().varPart = 7;
        s.effectPart().multi[3] = 1;
        // Skipped values are not errors: the read returns 0 for these bodies too.
        EXPECT_EQ(readText(s, c.body), 0u);
        c.check(s);
    }
}

TEST(InitialSetupRead, BadChannelNumberStopsTheRead)
{
    // Number too high, negative, missing, and given under another attribute name: all four end
    // with the same code.
    for (const char* attr : {" no=\"16\"", " no=\"-1\"", "", " ch=\"1\""}) {
        SCOPED_TRACE(attr);
        CSetupData s(false);
        const std::string body = "  <tempo>100</tempo>\n  <trkData" + std::string(attr)
            + ">\n    <Vol>1</Vol>\n  </trkData>\n  <KS>A min</KS>\n";
        EXPECT_EQ(readText(s, body), 0x80000011u);
        EXPECT_EQ(s.tempo(), 600000u); // read before the failure
        // A min would have given root 9.
        EXPECT_EQ(s.keyRoot(), 0);     // after it: not read
    }
    // Without children the element is passed over, whatever its number.
    CSetupData s(false);
    EXPECT_EQ(readText(s, "  <trkData no=\"99\">\n  </trkData>\n"), 0u);
}
