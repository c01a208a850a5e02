/*
 * Checks the exact text that CSetupData::writeXml produces. Setups are built with defaults (true)
 * or unset (false), changed through the setters, written to lines and compared as one string, so
 * order, indentation and left-out lines all count. The helpers build the expected text of a
 * default channel and of the closing blocks. A last table looks only for single elements, for
 * values that have no text form.
 */
#include <gtest/gtest.h>

#include "model/CSetupData.h"
#include "model/CSmfUtil.h"

#include <string>
#include <vector>

using tess::CSetupData;

namespace {

// Joins in list order without a separator, since the lines bring their own line breaks.
std::string joined(const tess::tXmlLines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

// Also checks that the write succeeds, so the tests only compare text.
std::string written(const CSetupData& s)
{
    tess::tXmlLines lines;
    EXPECT_EQ(s.writeXml(lines), 0u);
    // A list entry must be exactly one line: not empty, with its only line break at the end. Code
    // that drops or picks single lines by position depends on this.
    for (const std::string& line : lines)
        EXPECT_TRUE(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1) << line;
    return joined(lines);
}

// The lines stand in the order of the writer's output, not by controller number. Only channel 9
// differs, with bank MSB 127. PitchBend joins two bytes into one number: 64 * 128 + 0 = 8192.
std::string defaultChannel(int ch)
{
    const std::string msb = ch == 9 ? "127" : "0";
    return "  <trkData no=\"" + std::to_string(ch) + "\">\n"
           "    <Vol>100</Vol>\n    <Mod>0</Mod>\n    <Pan>64</Pan>\n    <Exp>127</Exp>\n"
           "    <Rev>40</Rev>\n    <Cho>0</Cho>\n    <DSP>0</DSP>\n    <Dry>127</Dry>\n"
           "    <HrmContent>64</HrmContent>\n    <ReleaseTime>64</ReleaseTime>\n"
           "    <AttackTime>64</AttackTime>\n    <Brightness>64</Brightness>\n"
           "    <BankMSB>" + msb + "</BankMSB>\n    <BankLSB>0</BankLSB>\n    <PrgChg>0</PrgChg>\n"
           "    <PBSense>2</PBSense>\n    <FineTuning>64</FineTuning>\n"
           "    <CoarseTuning>64</CoarseTuning>\n    <VibratoRate>64</VibratoRate>\n"
           "    <VibratoDepth>64</VibratoDepth>\n    <VibratoDelay>64</VibratoDelay>\n"
           "    <EGDecay>64</EGDecay>\n    <PitchBend>8192</PitchBend>\n    <EQHi>64</EQHi>\n"
           "    <EQLo>64</EQLo>\n    <EQHiFreq>54</EQHiFreq>\n    <EQLoFreq>12</EQLoFreq>\n"
           "    <ART1>0</ART1>\n    <ART2>0</ART2>\n    <ART3>0</ART3>\n    <PMod>10</PMod>\n"
           "    <FMod>0</FMod>\n    <AMod>0</AMod>\n"
           "  </trkData>\n";
}

// What follows the channels when nothing was changed, the same for both ways of building a setup.
// Empty blocks still get their tags. Part mode 0 has no line, so only channel 9, with mode 2,
// appears.
const std::string kTail = "  <effectData>\n"
                          "  </effectData>\n"
                          "  <drumInstData>\n"
                          "  </drumInstData>\n"
                          "  <partMode>9=2</partMode>\n"
                          "  <effectPart>\n"
                          "  </effectPart>\n"
                          "  <TS>4/4</TS>\n"
                          "  <chord>C,-,-,-</chord>\n"
                          "  <KS>C Maj</KS>\n"
                          "  <tempo>120</tempo>\n"
                          "</InitialSetup>\n";

} // namespace

TEST(InitialSetupWrite, DefaultsGiveTheFullText)
{
    CSetupData s(true);
    std::string expect = "<InitialSetup>\n";
    for (int ch = 0; ch < 16; ++ch)
        expect += defaultChannel(ch);
    expect += kTail;
    EXPECT_EQ(written(s), expect);
}

TEST(InitialSetupWrite, UnsetSetupWritesEmptyChannels)
{
    // With false the channel fields are unset and give no lines, while time signature, chord, key
    // and tempo still hold their defaults.
    CSetupData s(false);
    std::string expect = "<InitialSetup>\n";
    for (int ch = 0; ch < 16; ++ch)
        expect += "  <trkData no=\"" + std::to_string(ch) + "\">\n  </trkData>\n";
    expect += kTail;
    EXPECT_EQ(written(s), expect);
}

TEST(InitialSetupWrite, SetValuesOfEveryBlock)
{
    // Starts unset so that the channel, effect and drum lines in the result come from the calls
    // below alone.
    CSetupData s(false);
    s.setField(2, tess::kFldVol, 90);
    s.setField(2, tess::kFldCc16, 5);       // never written
    s.setField(2, tess::kFldNrpnMsb, 1);    // never written
    s.setField(3, tess::kFldPitchBend, 64); // its LSB is unset: no line
    s.setEffectByte(0x00, 1);
    // Zero is a value and gets its line; only the unset mark suppresses one.
    s.setEffectByte(0x01, 0);
    s.setEffectByte(0x2E, 7);
    s.setEffectByte(0x5A, 1);
    s.setEffectByte(0x70, 3);
    s.setInsertionByte(12, 0x0C, 4);
    // Set before 0x20 but written after it: the output order does not follow the order of the
    // calls.
    s.setInsertionByte(12, 0x31, 9);
    s.setInsertionByte(12, 0x20, 8);
    // The parameter comes before the note in the call but after it in the tag: set 0, note 38
    // gives XgDrumInst0-38-Level.
    s.setDrumByte(0, 5, 38, 90); // Level
    s.setDrumByte(3, 20, 127, 1); // Decay2
    s.setPartMode(4, 3);
    s.effectPart().varPart = 6;
    // The low byte is the number, the high byte the part: 12 | 4 << 8 becomes number 12 with text
    // 4. The entries keep their order, 12 before 1, and part 0 is written like any other.
    s.effectPart().ins = {static_cast<uint16_t>(12 | 4 << 8), static_cast<uint16_t>(1 | 0 << 8)};
    // Only channels that are on get a line; the other fifteen stay out.
    s.effectPart().multi[11] = 1;
    s.setTimeSig(6, 8);
    // 0x41 is C with a sharp and 0x35 a natural G. The bass type 127 is written as "-".
    s.setChord(0x41, 10, 0x35, 127);
    s.setKeySig(6, 1);
    // 60000000 / 600000 = 100 beats per minute.
    s.setTempo(600000);
    std::string expect = "<InitialSetup>\n";
    // Channel 3 comes out empty although half of its pitch bend was set, because the bend needs
    // both bytes.
    for (int ch = 0; ch < 16; ++ch) {
        expect += "  <trkData no=\"" + std::to_string(ch) + "\">\n";
        if (ch == 2)
            expect += "    <Vol>90</Vol>\n";
        expect += "  </trkData>\n";
    }
    expect += "  <effectData>\n"
              "    <XgRevTypeMsb>1</XgRevTypeMsb>\n"
              "    <XgRevTypeLsb>0</XgRevTypeLsb>\n"
              "    <XgChoToRev>7</XgChoToRev>\n"
              "    <XgVarConnect>1</XgVarConnect>\n"
              "    <XgVarPrm11>3</XgVarPrm11>\n"
              "    <XgIns12-Part>4</XgIns12-Part>\n"
              "    <XgIns12-Prm11>8</XgIns12-Prm11>\n"
              "    <XgIns12-Prm1L>9</XgIns12-Prm1L>\n"
              "  </effectData>\n"
              "  <drumInstData>\n"
              "    <XgDrumInst0-38-Level>90</XgDrumInst0-38-Level>\n"
              "    <XgDrumInst3-127-Decay2>1</XgDrumInst3-127-Decay2>\n"
              "  </drumInstData>\n"
              "  <partMode>4=3</partMode>\n"
              "  <partMode>9=2</partMode>\n"
              "  <effectPart>\n"
              "    <varPart>6</varPart>\n"
              "    <ins no=\"12\">4</ins>\n"
              "    <ins no=\"1\">0</ins>\n"
              "    <multi ch=\"11\">on</multi>\n"
              "  </effectPart>\n"
              "  <TS>6/8</TS>\n"
              "  <chord>C#,min7,G,-</chord>\n"
              "  <KS>F# min</KS>\n"
              "  <tempo>100</tempo>\n"
              "</InitialSetup>\n";
    EXPECT_EQ(written(s), expect);
}

TEST(InitialSetupWrite, ValuesWithoutMeaningAreLeftOut)
{
    // A null `present` or `absent` means that nothing is expected on that side. `change` is a
    // plain function pointer, so its lambdas cannot capture.
    struct Case {
        const char* what;
        void (*change)(CSetupData&);
        const char* present;
        const char* absent;
    };
    // An unknown key is still written, as "-", while a time signature or tempo without meaning
    // loses its whole line. For the tempo, 60000000 is divided by the stored value: 0 cannot
    // divide, 0xFFFFFFFF gives less than one beat, and 1 gives 60000000.
    const Case cases[] = {
        {"key beyond the table", [](CSetupData& s) { s.setKeySig(0, 2); }, "<KS>-</KS>", nullptr},
        {"zero denominator", [](CSetupData& s) { s.setTimeSig(3, 0); }, nullptr, "<TS>"},
        {"zero tempo", [](CSetupData& s) { s.setTempo(0); }, nullptr, "<tempo>"},
        {"tempo beyond a beat per minute", [](CSetupData& s) { s.setTempo(0xFFFFFFFF); }, nullptr, "<tempo>"},
        {"tempo 1 us", [](CSetupData& s) { s.setTempo(1); }, "<tempo>60000000</tempo>", nullptr},
    };
    for (const Case& c : cases) {
        CSetupData s(false);
        c.change(s);
        const std::string text = written(s);
        // find() must not be handed a null pointer, hence the tests before both searches.
        if (c.present) {
            EXPECT_NE(text.find(c.present), std::string::npos) << c.what;
        }
        if (c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.what;
        }
    }
}
