/*
 * Checks the style mixer, whose base and edited tables have 21 rows of 8 parts: rows 0 to 19 for
 * the sections and row 20 for the whole style. The part setters change row 20 of the edited table
 * and set a flag only when the value differs. Section volumes are worked out from both tables, and
 * the XML tests write everything, read it into a second mixer and compare.
 */
#include "document/mixerEditor.h"

#include "XmlTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

TEST(StyleMixer, NewAndResetTables)
{
    mixerEditor fresh;
    EXPECT_EQ(fresh.mixOrg[5][3], mixerChSetting{});
    mixerEditor m;
    m.reset();
    for (uint32_t p = 0; p < 8; ++p) {
        EXPECT_EQ(m.getPartVolume(p), 100);
        // Part 1 is the only one that starts with bank MSB 127.
        EXPECT_EQ(m.mixOrg[20][p].msb, p == 1 ? 127 : 0);
        EXPECT_EQ(m.mixEdit[7][p].pan, 64);
    }
    EXPECT_EQ(m.getPartVolume(8), 100);
}

TEST(StyleMixer, SectionVolumeScalesByWholeStyleEdit)
{
    struct Case {
        uint8_t wholeBase, sectionBase, wholeEdit;
        uint32_t kind;
        uint8_t expected;
    };
    // The result is section base * whole edit / whole base: 80 * 50 / 100 = 40. A result above 127
    // falls back to 100, as does row 21, which does not exist. A whole base of 0 cannot be divided
    // by and gives 1. Row 20 gives the edited volume itself.
    const Case cases[] = {
        {100, 80, 50, 3, 40},
        {100, 110, 127, 3, 100}, // 139.7 is not a MIDI value
        {100, 80, 50, 20, 50},
        {0, 80, 50, 3, 1},
        {0, 80, 50, 19, 1},
        {100, 80, 50, 21, 100},
        {90, 90, 45, 0, 45},
    };
    for (const Case& c : cases) {
        mixerEditor m;
        m.reset();
        m.mixOrg[20][2].volume = c.wholeBase;
        // Kind 21 has no row, so its base goes to row 0 to keep the index inside the table.
        m.mixOrg[c.kind < 21 ? c.kind : 0][2].volume = c.sectionBase;
        // For kind 20 the line above has just written the section base into this same field, so
        // the whole base is put back.
        m.mixOrg[20][2].volume = c.wholeBase;
        m.mixEdit[20][2].volume = c.wholeEdit;
        EXPECT_EQ(m.getSectionVolume(c.kind, 2), c.expected) << int(c.wholeBase) << " " << c.kind;
    }
    mixerEditor m;
    m.reset();
    EXPECT_EQ(m.getSectionVolume(0, 8), 100);
}

TEST(StyleMixer, SettersCompareMarkAndIgnoreBadParts)
{
    mixerEditor m;
    m.reset();
    m.setPartVolume(2, 100);
    EXPECT_EQ(m.edited, 0);
    m.setPartVolume(2, 90);
    EXPECT_EQ(m.editedVolume[2], 1);
    EXPECT_EQ(m.edited, 1);
    m.setPartPan(3, 10);
    m.setPartReverb(4, 11);
    m.setPartVariation(5, 12);
    // Bank and program are all 0 after reset, so this call changes nothing and sets no flag.
    m.setPartVoice(6, 0, 0, 0);
    EXPECT_EQ(m.editedPro[6], 0);
    m.setPartVoice(6, 0, 1, 0);
    EXPECT_EQ(m.editedPro[6], 1);
    EXPECT_EQ(m.editedPan[3] + m.editedRevSend[4] + m.editedVarSend[5], 3);

    const mixerEditor before = m;
    // Part 8 is the first one past the end, and the largest value catches an index that wraps.
    for (uint32_t bad : {8u, 200u, 0xFFFFFFFFu}) {
        m.setPartVolume(bad, 1);
        m.setPartPan(bad, 1);
        m.setPartReverb(bad, 1);
        m.setPartVariation(bad, 1);
        m.setPartVoice(bad, 1, 1, 1);
        m.resetPart(bad);
        m.resetPartVolume(bad);
    }
    EXPECT_EQ(m.mixEdit, before.mixEdit);
    EXPECT_EQ(m.editedVolume, before.editedVolume);

    m.setPartPan(2, 5);
    m.resetPart(2);
    EXPECT_EQ(m.mixEdit[20][2], m.mixOrg[20][2]);
    EXPECT_EQ(m.editedVolume[2] + m.editedPan[2], 0);
    // Resetting the part clears its own flags but not the overall mark.
    EXPECT_EQ(m.edited, 1);
    m.setPartVolume(2, 70);
    m.setPartPan(2, 5);
    m.resetPartVolume(2);
    EXPECT_EQ(m.getPartVolume(2), 100);
    // resetPartVolume touches the volume alone, so the pan edit survives.
    EXPECT_EQ(m.editedPan[2], 1);
}

TEST(StyleMixer, OrgTableAndEditCopies)
{
    mixerEditor m;
    m.reset();
    tStyleMixTable buf = m.mixOrg;
    buf[3][1].volume = 55;
    // The argument goes in as the new base table and comes back as the edited one. Without edits
    // the edited table follows the base, so 55 arrives in both. Once setPartVolume has marked an
    // edit, 66 reaches only the base and the caller gets 55 back.
    m.setOrgRowAndGet(buf);
    EXPECT_EQ(m.mixEdit[3][1].volume, 55);
    m.setPartVolume(0, 10);
    buf[3][1].volume = 66;
    m.setOrgRowAndGet(buf);
    EXPECT_EQ(buf[3][1].volume, 55); // edited table kept
    EXPECT_EQ(m.mixOrg[3][1].volume, 66);

    mixerEditor other;
    other.reset();
    other.copyEditsFrom(m);
    EXPECT_EQ(other.editedVolume[0], 1);
    EXPECT_EQ(other.mixEdit, m.mixEdit);
    EXPECT_EQ(other.mixOrg[3][1].volume, 100);
}

TEST(StyleMixer, ElementHas22RowsAndRoundTrips)
{
    mixerEditor m;
    m.reset();
    m.mixOrg[4][2].volume = 77;
    m.mixOrg[19][7].pro = 5;
    m.setPartPan(1, 30);
    m.setPartReverb(1, 31);
    m.setPartVariation(1, 32);
    m.setPartVoice(7, 1, 2, 3);
    tXmlLines lines;
    EXPECT_EQ(m.writeXml(lines), kOk);
    EXPECT_EQ(lines[1], "  <edited>1</edited>\n");
    // The pan flags come third, after 8 voice and 8 volume flags.
    EXPECT_EQ(lines[2 + 8 + 8 + 1], "  <editedPan part=\"1\">1</editedPan>\n");
    const auto rows = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l == "  <mixOrg>\n" || l == "  <mixEdit>\n" || l.rfind("  <mixOrgSec ", 0) == 0;
    });
    // One mixOrg, one mixEdit and 20 mixOrgSec rows make 22.
    EXPECT_EQ(rows, 22);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  <mixOrgSec 19>\n"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  </mixOrgSec>\n"), lines.end());

    mixerEditor back;
    back.reset();
    EXPECT_EQ(back.readXml(parseOne(joined(lines)).children), kOk);
    EXPECT_EQ(back.mixOrg, m.mixOrg);
    // Only row 20 of the edited table is written, so only that row can be compared.
    EXPECT_EQ(back.mixEdit[20], m.mixEdit[20]);
    EXPECT_EQ(back.editedPan, m.editedPan);
    tXmlLines again;
    EXPECT_EQ(back.writeXml(again), tess::kOk);
    EXPECT_EQ(again, lines);
}

TEST(StyleMixer, ReaderSkipsBadRowsAndFailsOnMissingAttributes)
{
    struct Case {
        const char* body;
        Result code;
    };
    // Row 20 is not accepted as mixOrgSec, since the whole style has its own mixOrg element. Rows
    // and parts out of range are skipped with kOk, while a part without its number fails with a
    // code that depends on the enclosing element.
    const Case cases[] = {
        {"<mixOrgSec 20>\n<part no=\"0\"><volume>1</volume></part>\n</mixOrgSec>\n", kOk},
        {"<mixOrgSec -1>\n<part no=\"0\"><volume>1</volume></part>\n</mixOrgSec>\n", kOk},
        {"<mixOrgSec 2>\n<part no=\"8\"><volume>1</volume></part>\n</mixOrgSec>\n", kOk},
        {"<mixOrgSec 2>\n<part><volume>1</volume></part>\n</mixOrgSec>\n", 0x80000018},
        {"<mixOrg>\n<part><volume>1</volume></part>\n</mixOrg>\n", 0x80000017},
        {"<mixEdit>\n<part><volume>1</volume></part>\n</mixEdit>\n", 0x80000019},
        {"<editedChoSend>1</editedChoSend>\n", 0x80000005},
        {"<editedPro part=\"8\">1</editedPro>\n<edited>5</edited>\n", kOk},
    };
    for (const Case& c : cases) {
        mixerEditor m;
        m.reset();
        const mixerEditor before = m;
        EXPECT_EQ(m.readXml(parseOne(std::string("<StyleMixer>\n") + c.body + "</StyleMixer>\n").children), c.code)
            << c.body;
        // Both tables must be unchanged after a failure as well as after a skipped row.
        EXPECT_EQ(m.mixOrg, before.mixOrg) << c.body;
        EXPECT_EQ(m.mixEdit, before.mixEdit) << c.body;
        EXPECT_EQ(m.edited, 0);
    }
}

} // namespace
} // namespace tess
