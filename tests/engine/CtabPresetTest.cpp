/*
 * Checks what the three preset loaders put into a channel table, against values written out by
 * hand instead of taken from the tables under test. The newer form is spelled out in full, and the
 * audition and older forms are derived from it by small edits, so a change to one newer value
 * carries over to the others unless an edit replaces it. Small wrappers read each field through
 * its getter and check the result code as well. The remaining tests compare raw records with
 * written chunks, try indexes that have no record, and apply the split setters on top of a loaded
 * preset.
 */
#include "engine/CCtabData.h"
#include "engine/CSmfStyle.h"
#include "engine/CtabPresetTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace tess {
namespace {

using Bytes = std::vector<uint8_t>;

// One record as the preset tables state it; the three ranges are equal.
struct Expected {
    const char* id;   // 4 letters, or nullptr for four zero bytes
    const char* name; // 8 bytes, or nullptr for eight zero bytes
    uint8_t dstCh;
    uint8_t noteMute0, noteMute1;
    // Only the first of the five chord mute bytes differs between records; the other four are
    // expected to be 0xFF.
    uint8_t chordMute0;
    uint8_t srcType;
    // In order: transposition rule, transposition table, highest key, low limit, high limit,
    // retrigger rule.
    std::array<uint8_t, 6> range;
    // Six entries for five fields, because ext2 takes entries 2 and 3.
    std::array<uint8_t, 6> ext; // ext0, ext1, ext2 (2), ext3, ext4
};

constexpr std::array<uint8_t, 6> kNoExt{};

// The newer format's table, written out as the instrument reads it.
const Expected kCtb2[14] = {
    {"Ctb2", "BassMain", 0, 0x0F, 0xFF, 0x03, 2, {0, 0x81, 3, 28, 127, 2}, kNoExt},
    {"Ctb2", "BassIntr", 0, 0x0F, 0xFF, 0x03, 2, {0, 7, 3, 28, 127, 1}, kNoExt},
    {"Ctb2", "ChrdMain", 0, 0x0F, 0xFF, 0x03, 2, {1, 2, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "PhrsMain", 0, 0x0F, 0xFF, 0x03, 2, {0, 1, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "Maj-min ", 0, 0x0F, 0xFF, 0x03, 2, {0, 7, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "Chroma  ", 0, 0x0F, 0xFF, 0x03, 2, {0, 0, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "Drum4cc ", 0, 0x0F, 0xFF, 0x07, 2, {1, 0, 7, 0, 127, 1}, {0, 1, 0x00, 0x18, 0x31, 0x50}},
    {"Ctb2", "Drum    ", 0, 0x0F, 0xFF, 0x07, 2, {1, 0, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "SFX     ", 0, 0x0F, 0xFF, 0x03, 2, {1, 0, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "ChrdMn11", 0, 0x0F, 0xFF, 0x03, 14, {1, 2, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "ChrdArp ", 0, 0x0F, 0xFF, 0x03, 2, {0, 2, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "ChrdStrV", 0, 0x0F, 0xFF, 0x03, 2, {2, 1, 7, 0, 127, 1}, kNoExt},
    {"Ctb2", "ChrdGApB", 0, 0x0F, 0xFF, 0x03, 2, {2, 0x82, 7, 0, 127, 1}, kNoExt},
    {nullptr, nullptr, 8, 0x0F, 0xFF, 0x07, 2, {1, 0, 6, 0, 127, 1}, kNoExt},
};

// Reached through index 15, not 13 or 14. Its note mute bytes are zero where the numbered records
// have 0x0F and 0xFF.
const Expected kCtb2Dummy = {"Ctb2", "Dummy   ", 0, 0x00, 0x00, 0x03, 2, {1, 0, 7, 0, 127, 1}, kNoExt};
// Differs from the newer one in two places: the id, and a highest key of 0 instead of 7.
const Expected kCtabDummy = {"Ctab", "Dummy   ", 0, 0x00, 0x00, 0x03, 2, {1, 0, 0, 0, 127, 1}, kNoExt};

// The older format's values, as differences from the newer table.
Expected audition(uint32_t i)
{
    // Works on a copy, so the newer table stays as it is and records without a case below are the
    // same in both forms.
    Expected e = kCtb2[i];
    switch (i) {
    // Both records have transposition table 7 in the newer form and 5 here.
    case 1:
    case 4:
        e.range[1] = 5;
        break;
    // The highest key falls from 7 to 0 in these four. Record 6, the other drum record, is not
    // among them and keeps 7.
    case 2:
    case 7:
    case 8:
    case 9:
        e.range[2] = 0;
        break;
    // Records 11 and 12 trade transposition tables: 1 becomes 0x82 here, and 0x82 becomes 1 in the
    // next case.
    case 11:
        e.range[1] = 0x82;
        break;
    case 12:
        e.range[1] = 1;
        break;
    default:
        break;
    }
    return e;
}

Expected ctab(uint32_t i)
{
    // Starts from the audition values, since the older form has all of those differences and only
    // adds to them.
    Expected e = audition(i);
    // Record 13 is shared by the forms and has four zero bytes for an id, so it must not get one
    // here.
    if (i < 13)
        e.id = "Ctab";
    // The bass record uses transposition table 3 here, where the other two forms have 0x81.
    if (i == 0)
        e.range[1] = 3;
    return e;
}

Bytes field(Result (CCtabData::*get)(uint8_t*, uint32_t*) const, const CCtabData& t, uint32_t width)
{
    // The buffer has exactly the width of the field, and the same width is passed in as the room
    // available.
    Bytes b(width);
    uint32_t n = width;
    EXPECT_EQ((t.*get)(b.data(), &n), kOk);
    return b;
}

Bytes text(const char* s, uint32_t width)
{
    // Needs at least width characters, which is why short names in the tables are padded with
    // blanks to 8. A null pointer stands for a field of zero bytes.
    return s != nullptr ? Bytes(s, s + width) : Bytes(width, 0);
}

uint8_t byteOf(Result (CCtabData::*get)(uint8_t*) const, const CCtabData& t)
{
    // No expected value is 0xEE, so a getter that reports success without writing is caught.
    uint8_t v = 0xEE;
    EXPECT_EQ((t.*get)(&v), kOk);
    return v;
}

uint8_t rangeOf(Result (CCtabData::*get)(uint32_t, uint8_t*) const, const CCtabData& t, uint32_t r)
{
    uint8_t v = 0xEE;
    EXPECT_EQ((t.*get)(r, &v), kOk);
    return v;
}

void expectLoaded(const CCtabData& t, const Expected& e, uint32_t index, const std::string& where)
{
    // Many records pass through here, so the trace names the form and index of the one that
    // failed.
    SCOPED_TRACE(where);
    EXPECT_EQ(field(&CCtabData::getChunkId, t, 4), text(e.id, 4));
    EXPECT_EQ(field(&CCtabData::getName, t, 8), text(e.name, 8));
    // The loader sets the source channel to the index it was called with, which is why the
    // expected record has no entry for it.
    EXPECT_EQ(byteOf(&CCtabData::getSrcCh, t), index);
    EXPECT_EQ(byteOf(&CCtabData::getDstCh, t), e.dstCh);
    EXPECT_EQ(byteOf(&CCtabData::getEditable, t), 0);
    EXPECT_EQ(field(&CCtabData::getNoteMute, t, 2), (Bytes{e.noteMute0, e.noteMute1}));
    EXPECT_EQ(field(&CCtabData::getChordMute, t, 5), (Bytes{e.chordMute0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(byteOf(&CCtabData::getSrcRoot, t), 0);
    EXPECT_EQ(byteOf(&CCtabData::getSrcType, t), e.srcType);
    // Bounds of 0 and 127 leave the table unsplit. Together with three equal ranges this gives
    // every key the same treatment.
    EXPECT_EQ(byteOf(&CCtabData::getMidLow, t), 0);
    EXPECT_EQ(byteOf(&CCtabData::getMidHigh, t), 127);
    for (uint32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(rangeOf(&CCtabData::getTransRule, t, r), e.range[0]) << r;
        EXPECT_EQ(rangeOf(&CCtabData::getTransTable, t, r), e.range[1]) << r;
        EXPECT_EQ(rangeOf(&CCtabData::getHiKey, t, r), e.range[2]) << r;
        EXPECT_EQ(rangeOf(&CCtabData::getLoLim, t, r), e.range[3]) << r;
        EXPECT_EQ(rangeOf(&CCtabData::getHiLim, t, r), e.range[4]) << r;
        EXPECT_EQ(rangeOf(&CCtabData::getRetrigRule, t, r), e.range[5]) << r;
    }
    EXPECT_EQ(byteOf(&CCtabData::getExt0, t), e.ext[0]);
    EXPECT_EQ(byteOf(&CCtabData::getExt1, t), e.ext[1]);
    EXPECT_EQ(field(&CCtabData::getExt2, t, 2), (Bytes{e.ext[2], e.ext[3]}));
    EXPECT_EQ(byteOf(&CCtabData::getExt3, t), e.ext[4]);
    EXPECT_EQ(byteOf(&CCtabData::getExt4, t), e.ext[5]);
    EXPECT_EQ(byteOf(&CCtabData::getSpecialFlag, t), 0);
    EXPECT_EQ(field(&CCtabData::getSpecialWord, t, 2), (Bytes{0, 0}));
    // Four pairs are counted although the flag is 0 and all their values are zero. A new table
    // compared with a loaded one must therefore have its count set, as the zero-field test does.
    EXPECT_EQ(byteOf(&CCtabData::getSpecialCount, t), 4);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rangeOf(&CCtabData::getSpecialFirst, t, i), 0);
        EXPECT_EQ(rangeOf(&CCtabData::getSpecialSecond, t, i), 0);
    }
}

TEST(CtabPreset, EveryRecordOfEveryTable)
{
    // Pairs each loader with the function that gives its expected record, so one loop covers all
    // three. The audition form has no Dummy of its own and refers to the newer one.
    const struct {
        const char* form;
        Result (CCtabData::*load)(uint32_t);
        Expected (*expected)(uint32_t);
        const Expected& dummy;
    } forms[] = {
        {"Ctb2", &CCtabData::loadCtb2Preset, [](uint32_t i) { return kCtb2[i]; }, kCtb2Dummy},
        {"audition", &CCtabData::loadAuditionPreset, audition, kCtb2Dummy},
        {"Ctab", &CCtabData::loadCtabPreset, ctab, kCtabDummy},
    };
    for (const auto& f : forms) {
        // Covers 0 to 13, and 15 follows on its own. Index 14 has no record and is tested with the
        // other unknown indexes.
        for (uint32_t i = 0; i < 14; ++i) {
            CCtabData t;
            ASSERT_EQ((t.*f.load)(i), kOk);
            expectLoaded(t, f.expected(i), i, std::string(f.form) + " " + std::to_string(i));
        }
        CCtabData t;
        ASSERT_EQ((t.*f.load)(15), kOk);
        expectLoaded(t, f.dummy, 15, std::string(f.form) + " Dummy");
    }
}

TEST(CtabPreset, RecordLengthsMatchTheirForm)
{
    for (uint32_t i = 0; i < 16; ++i) {
        const tCtabPresetRecord* ctb2 = findCtabPreset(tCtabPresetForm::Ctb2, i);
        const tCtabPresetRecord* old = findCtabPreset(tCtabPresetForm::Ctab, i);
        // The one gap below 16: a lookup there must give null, not a neighbouring record.
        if (i == 14) {
            EXPECT_EQ(ctb2, nullptr);
            EXPECT_EQ(old, nullptr);
            continue;
        }
        ASSERT_NE(ctb2, nullptr);
        ASSERT_NE(old, nullptr);
        // Byte 7 is the low byte of the big-endian chunk length. The newer body has 20 common
        // bytes, 2 bounds, 3 ranges of 6, 6 ext bytes and a flag, 47 in all. The older one has 20
        // + 6 + 1 = 27, except for record 13, which keeps the long form.
        EXPECT_EQ((*ctb2)[7], 47) << i;
        EXPECT_EQ((*old)[7], i == 13 ? 47 : 27) << i;
    }
    // Record 13 and the newer Dummy are shared.
    EXPECT_EQ(*findCtabPreset(tCtabPresetForm::Audition, 13), *findCtabPreset(tCtabPresetForm::Ctab, 13));
    // Compares the pointers, not the contents: both forms must lead to the same record.
    EXPECT_EQ(findCtabPreset(tCtabPresetForm::Audition, 15), findCtabPreset(tCtabPresetForm::Ctb2, 15));
}

// A loaded preset written as a chunk is its record's leading bytes, with the
// source channel in place: the record really is a serialised chunk.
TEST(CtabPreset, WrittenPresetIsItsRecord)
{
    // Eight header bytes and a body of 47. The 5 after the length is the source channel set below,
    // in place of the index 0 that the loader stored.
    const Bytes bassMain = {'C',  't',  'b',  '2',  0,    0,    0,    47,   5,    'B',  'a',  's',  's',  'M',
                            'a',  'i',  'n',  0,    0,    0x0F, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0,    2,
                            0,    127,  0,    0x81, 3,    28,   127,  2,    0,    0x81, 3,    28,   127,  2,
                            0,    0x81, 3,    28,   127,  2,    0,    0,    0,    0,    0,    0,    0};
    CCtabData t;
    ASSERT_EQ(t.loadCtb2Preset(0), kOk);
    ASSERT_EQ(t.setSrcCh(5), kOk);
    Bytes out;
    ASSERT_EQ(CSmfStyle::writeCtb2Chunk(out, t), kOk);
    EXPECT_EQ(out, bassMain);

    // id, length, srcCh, name, dstCh, editable, noteMute, chordMute, srcRoot,
    // srcType, one range, special flag.
    const Bytes ctabDummy = {'C', 't', 'a', 'b', 0, 0, 0, 27, 3,   'D',  'u',  'm',  'm',  'y', ' ', ' ', ' ', 0,
                             0,   0,   0,   3,   0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 1, 0, 0, 0, 127, 1, 0};
    // The table still holds the bass preset, so this also shows that loading replaces the previous
    // contents.
    ASSERT_EQ(t.loadCtabPreset(15), kOk);
    ASSERT_EQ(t.setSrcCh(3), kOk);
    out.clear();
    ASSERT_EQ(CSmfStyle::writeCtabChunk(out, t), kOk);
    EXPECT_EQ(out, ctabDummy);

    for (tCtabPresetForm form : {tCtabPresetForm::Ctb2, tCtabPresetForm::Audition}) {
        // Record 6 is the one with ext bytes that are not zero, 11 and 12 differ between the two
        // forms, and 15 is the Dummy.
        for (uint32_t i : {0u, 6u, 11u, 12u, 15u}) {
            // 55 is the 8-byte header plus the 47-byte body; only these leading bytes of the
            // record are compared.
            Bytes rec(findCtabPreset(form, i)->begin(), findCtabPreset(form, i)->begin() + 55);
            // The first body byte is the source channel. The loader fills it with the index, so
            // the copy needs the same value before the comparison.
            rec[8] = static_cast<uint8_t>(i);
            CCtabData p;
            ASSERT_EQ(form == tCtabPresetForm::Ctb2 ? p.loadCtb2Preset(i) : p.loadAuditionPreset(i), kOk);
            out.clear();
            ASSERT_EQ(CSmfStyle::writeCtb2Chunk(out, p), kOk);
            EXPECT_EQ(out, rec) << i;
        }
    }
}

TEST(CtabPreset, OtherIndexGivesZeroFields)
{
    const uint8_t zeros[8] = {};
    for (uint32_t i : {14u, 16u, 255u, 0x10000u}) {
        // Built from a new table, whose id and name are blanks and whose midHigh is 127. Those
        // have to be zeroed by hand to describe an empty record.
        CCtabData want;
        ASSERT_EQ(want.setChunkId(zeros, 4), kOk);
        ASSERT_EQ(want.setName(zeros, 8), kOk);
        ASSERT_EQ(want.setMidHigh(0), kOk);
        // Only the low byte of the index is kept, so 0x10000 gives channel 0.
        ASSERT_EQ(want.setSrcCh(static_cast<uint8_t>(i)), kOk);
        ASSERT_EQ(want.setSpecialCount(4), kOk);
        for (auto load : {&CCtabData::loadCtb2Preset, &CCtabData::loadAuditionPreset, &CCtabData::loadCtabPreset}) {
            CCtabData t;
            // Loads a real preset first, so any field that the unknown index fails to reset would
            // show up as a difference.
            ASSERT_EQ(t.loadCtb2Preset(7), kOk);
            ASSERT_EQ((t.*load)(i), kOk);
            EXPECT_TRUE(t == want) << i;
        }
    }
}

TEST(CtabPreset, SplitRanges)
{
    CCtabData t;
    ASSERT_EQ(t.loadCtb2Preset(3), kOk);
    ASSERT_EQ(t.setLowBassRange(0, 40), kOk);
    EXPECT_EQ(byteOf(&CCtabData::getMidLow, t), 40);
    // The split key 40 is both midLow and the upper limit of the low range. The other values
    // replace those of preset 3, whose range was 0, 1, 7, 0, 127, 1.
    const std::array<uint8_t, 6> low{0, 0x81, 3, 24, 40, 2};
    const std::array<uint8_t, 6> got{rangeOf(&CCtabData::getTransRule, t, 0), rangeOf(&CCtabData::getTransTable, t, 0),
                                     rangeOf(&CCtabData::getHiKey, t, 0),    rangeOf(&CCtabData::getLoLim, t, 0),
                                     rangeOf(&CCtabData::getHiLim, t, 0),    rangeOf(&CCtabData::getRetrigRule, t, 0)};
    EXPECT_EQ(got, low);

    ASSERT_EQ(t.setLowBassRange(1, 50), kOk);
    EXPECT_EQ(byteOf(&CCtabData::getMidLow, t), 50);
    // Index 1 selects transposition table 0 where index 0 gave 0x81, and the second call moves the
    // split from 40 to 50.
    EXPECT_EQ(rangeOf(&CCtabData::getTransTable, t, 0), 0);
    EXPECT_EQ(rangeOf(&CCtabData::getHiLim, t, 0), 50);

    for (uint32_t index : {0u, 1u, 2u}) {
        CCtabData h;
        ASSERT_EQ(h.loadCtb2Preset(2), kOk);
        ASSERT_EQ(h.setHighRange(index, 95), kOk);
        EXPECT_EQ(byteOf(&CCtabData::getMidHigh, h), 95);
        // One value serves for both the transposition rule and the retrigger rule, which are 1 for
        // indexes 0 and 1 and 0 for index 2. With index 2 the high range is zeroed, yet midHigh is
        // still set to 95.
        const uint8_t want = index < 2 ? 1 : 0;
        EXPECT_EQ(rangeOf(&CCtabData::getTransRule, h, 2), want) << index;
        EXPECT_EQ(rangeOf(&CCtabData::getHiKey, h, 2), index < 2 ? 7 : 0) << index;
        EXPECT_EQ(rangeOf(&CCtabData::getHiLim, h, 2), index < 2 ? 127 : 0) << index;
        EXPECT_EQ(rangeOf(&CCtabData::getRetrigRule, h, 2), want) << index;
        // The middle range is untouched.
        EXPECT_EQ(rangeOf(&CCtabData::getTransRule, h, 1), 1);
    }
}

} // namespace
} // namespace tess
