/*
 * Checks the song mixer, which keeps a base table and an edited table for 16 channels, with a flag
 * for each channel and kind of setting. The tests fill the base values, change a copy of the
 * edited table and hand it to markChanged, which sets flags where the copy differs from the base.
 * getOverride then reads flags and values to answer for a single MIDI message. The last tests
 * write the state as XML lines and read it back.
 */
#include "document/mixerEditorForSmf.h"

#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

// A song mixer with the engine's usual base values on every channel.
mixerEditorForSmf filled()
{
    mixerEditorForSmf m;
    m.reset();
    for (uint32_t c = 0; c < 16; ++c) {
        // Channel 9 is the MIDI drum channel counted from 0. The program equals the channel
        // number, so a voice read from the wrong channel shows up.
        m.setOrgValue(c, 0, c == 9 ? 127 : 0);
        m.setOrgValue(c, 32, 0);
        m.setOrgProgram(c, static_cast<uint8_t>(c));
        m.setOrgValue(c, 7, 100);
        m.setOrgValue(c, 10, 64);
        m.setOrgValue(c, 91, 40);
        m.setOrgValue(c, 93, 0);
        m.setOrgValue(c, 94, 0);
    }
    return m;
}

// The starting values 99 and 12345 are ones getOverride does not give in these tests, so finding
// them afterwards means the output was not written.
struct Query {
    uint8_t kind = 99;
    uint32_t value = 12345;
    bool result = false;
};

Query ask(const mixerEditorForSmf& m, uint32_t ch, uint8_t status, uint8_t cc, bool want)
{
    Query q;
    q.result = m.getOverride(ch, status, cc, want, q.kind, q.value);
    return q;
}

TEST(SongMixer, ResetAnswersNoOverride)
{
    mixerEditorForSmf m;
    m.reset();
    for (uint8_t cc : std::initializer_list<uint8_t>{0, 32, 7, 10, 91, 93, 94}) {
        const Query q = ask(m, 3, 0xB0, cc, true);
        EXPECT_FALSE(q.result);
        EXPECT_EQ(q.kind, 0);
    }
    tXmlLines lines;
    EXPECT_EQ(m.writeXml(lines), tess::kOk);
    const std::string text = joined(lines);
    EXPECT_EQ(text.find("<msb>0<"), std::string::npos);
    // An unset value is written as 255, which keeps it apart from a real 0.
    EXPECT_NE(text.find("      <msb>255</msb>\n"), std::string::npos);
}

TEST(SongMixer, OverrideKindsPerController)
{
    mixerEditorForSmf m = filled();
    tMixTable t = m.mixEdit;
    t[2].lsb = 5;
    t[5].volume = 90;
    t[6].pan = 20;
    t[6].revSend = 21;
    t[6].choSend = 22;
    t[6].varSend = 23;
    m.markChanged(t);
    EXPECT_EQ(m.edited, 1);

    struct Case {
        uint32_t ch;
        uint8_t status, cc;
        bool want;
        bool result;
        uint8_t kind;
        uint32_t value;
    };
    // A voice travels as one number, bank MSB, bank LSB and program in a byte each. Only the LSB
    // of channel 2 was edited, but the whole voice is answered: 5 * 256 + 2 = 1282.
    const uint32_t voice2 = 0u << 16 | 5u << 8 | 2u;
    // With want false an edited setting answers kind 1 and leaves the value alone. With want true
    // the value comes too, under kind 3 for volume and variation send and kind 2 for the others.
    // An unedited setting, or a message the mixer does not handle, gives kind 0, while channel 16
    // is refused before anything is written.
    const Case cases[] = {
        {2, 0xB0, 0, false, true, 1, 12345},
        {2, 0xB0, 32, true, true, 2, voice2},
        {2, 0xC0, 0, true, true, 2, voice2},
        {2, 0xC0, 77, true, true, 2, voice2},
        {2, 0xB0, 7, true, false, 0, 12345},
        {5, 0xB0, 7, true, true, 3, 90},
        {5, 0xB0, 7, false, true, 1, 12345},
        {6, 0xB0, 10, true, true, 2, 20},
        {6, 0xB0, 91, true, true, 2, 21},
        {6, 0xB0, 93, true, true, 2, 22},
        {6, 0xB0, 94, true, true, 3, 23},
        {3, 0xB0, 11, true, false, 0, 12345},
        {6, 0x90, 10, true, false, 0, 12345},
        {16, 0xC0, 0, true, false, 99, 12345}, // outs untouched
    };
    for (const Case& c : cases) {
        const Query q = ask(m, c.ch, c.status, c.cc, c.want);
        EXPECT_EQ(q.result, c.result) << c.ch << " " << int(c.cc);
        EXPECT_EQ(q.kind, c.kind) << c.ch << " " << int(c.cc);
        EXPECT_EQ(q.value, c.value) << c.ch << " " << int(c.cc);
    }
}

TEST(SongMixer, FlagsAreOnlySetAndClearedPerChannel)
{
    mixerEditorForSmf m = filled();
    m.markChanged(m.mixEdit);
    EXPECT_EQ(m.edited, 0);
    EXPECT_FALSE(ask(m, 0, 0xB0, 7, true).result);

    tMixTable t = m.mixEdit;
    t[4].volume = 70;
    m.markChanged(t);
    // A flag stays set when the value returns to its base, so the channel goes on overriding, now
    // with 100.
    t[4].volume = 100; // back to its base value
    m.markChanged(t);
    EXPECT_EQ(m.editedVolume[4], 1);
    EXPECT_EQ(ask(m, 4, 0xB0, 7, true).value, 100u);

    m.resetChannel(4);
    EXPECT_EQ(m.editedVolume[4], 0);
    // Resetting the only edited channel leaves the overall mark at 1; clearEdits is what takes it
    // back to 0.
    EXPECT_EQ(m.edited, 1);
    m.resetChannel(16); // ignored
    m.clearEdits();
    EXPECT_EQ(m.edited, 0);
    EXPECT_EQ(m.mixEdit, m.mixOrg);

    mixerEditorForSmf other = filled();
    t[1].pan = 3;
    other.markChanged(t);
    // The base value is made different first, so a copy that also took the base table would be
    // noticed.
    m.mixOrg[0].volume = 1;
    m.copyEditsFrom(other);
    EXPECT_EQ(m.editedPan[1], 1);
    EXPECT_EQ(m.mixEdit[1].pan, 3);
    EXPECT_EQ(m.mixOrg[0].volume, 1);
}

// An edited flag whose value is unset must never send 255.
TEST(SongMixer, UnsetEditedValueOverridesNothing)
{
    mixerEditorForSmf m;
    m.reset();
    // The flags are set by hand because reset leaves the values at 255, the state under test.
    m.editedPan[3] = 1;
    m.editedPro[3] = 1;
    m.edited = 1;
    for (bool want : {false, true}) {
        EXPECT_FALSE(ask(m, 3, 0xB0, 10, want).result);
        EXPECT_EQ(ask(m, 3, 0xB0, 10, want).kind, 0);
        EXPECT_FALSE(ask(m, 3, 0xC0, 0, want).result);
    }
}

TEST(SongMixer, ElementRoundTripKeepsPanAndSends)
{
    mixerEditorForSmf m = filled();
    tMixTable t = m.mixEdit;
    t[0].pan = 10;
    t[1].revSend = 11;
    t[2].choSend = 12;
    t[3].varSend = 13;
    t[4].msb = 8;
    t[15].volume = 127;
    m.markChanged(t);

    tXmlLines lines;
    EXPECT_EQ(m.writeXml(lines), kOk);
    EXPECT_EQ(lines[0], "<SmfMixer>\n");
    EXPECT_EQ(lines[1], "  <edited>1</edited>\n");
    EXPECT_EQ(lines[2], "  <editedPro part=\"0\">0</editedPro>\n");
    EXPECT_EQ(lines[2 + 4], "  <editedPro part=\"4\">1</editedPro>\n");
    // Six flag groups of 16 lines follow the two opening lines, so the last flag is at 2 + 96 - 1
    // = 97 and mixOrg starts at 98.
    EXPECT_EQ(lines[2 + 16 * 5 + 15], "  <editedVarSend part=\"15\">0</editedVarSend>\n");
    EXPECT_EQ(lines[98], "  <mixOrg>\n");
    EXPECT_EQ(lines[99], "    <ch no=\"0\">\n");
    EXPECT_EQ(lines[100], "      <msb>0</msb>\n");
    EXPECT_EQ(lines.back(), "</SmfMixer>\n");

    mixerEditorForSmf back;
    back.reset();
    EXPECT_EQ(back.readXml(parseOne(joined(lines)).children), kOk);
    EXPECT_EQ(back.mixEdit, m.mixEdit);
    EXPECT_EQ(back.mixOrg, m.mixOrg);
    EXPECT_EQ(back.editedPan, m.editedPan);
    EXPECT_EQ(ask(back, 0, 0xB0, 10, true).value, 10u);
    EXPECT_EQ(ask(back, 3, 0xB0, 94, true).value, 13u);
    tXmlLines again;
    EXPECT_EQ(back.writeXml(again), tess::kOk);
    // Comparing the second output covers the flag groups that are not compared one by one above.
    EXPECT_EQ(again, lines);
}

TEST(SongMixer, ReaderCodesAndIgnoredValues)
{
    struct Case {
        const char* body;
        Result code;
    };
    // A missing part or no attribute is an error whose code tells the element: editedPro, the
    // first flag group written, ends in 1 and editedVarSend, the sixth, in 6. A number out of
    // range or a flag value of 2 is skipped and the result stays kOk.
    const Case cases[] = {
        {"<editedPan>1</editedPan>\n", 0x80000003},
        {"<editedPro>1</editedPro>\n", 0x80000001},
        {"<editedVarSend>1</editedVarSend>\n", 0x80000006},
        {"<mixEdit>\n<ch><msb>1</msb></ch>\n</mixEdit>\n", 0x80000018},
        {"<mixOrg>\n<ch><msb>1</msb></ch>\n</mixOrg>\n", 0x80000017},
        {"<mixOrg>\n<ch no=\"16\"><msb>1</msb></ch>\n<ch no=\"-1\"><msb>1</msb></ch>\n</mixOrg>\n", kOk},
        {"<edited>2</edited>\n<editedPan part=\"16\">1</editedPan>\n<editedPan part=\"2\">2</editedPan>\n", kOk},
    };
    for (const Case& c : cases) {
        mixerEditorForSmf m;
        m.reset();
        const mixerEditorForSmf before = m;
        EXPECT_EQ(m.readXml(parseOne(std::string("<SmfMixer>\n") + c.body + "</SmfMixer>\n").children), c.code)
            << c.body;
        EXPECT_EQ(m.edited, 0);
        EXPECT_EQ(m.editedPan, before.editedPan);
        EXPECT_EQ(m.mixOrg, before.mixOrg);
    }
}

} // namespace
} // namespace tess
