// "CASM" sub-chunks read into the records and written back byte for byte.
#include "CasmFixtures.h"
#include "engine/CSmfStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tess::test {
namespace {

// Owns the sections that were read and deletes them even when a failed ASSERT leaves the test
// early.
struct Sections {
    std::vector<CSection*> list;
    ~Sections() { discard(CSection::deleteEntries(list), "cleanup"); }
};

Result readCasm(const Bytes& casmBody, Sections& out, uint32_t* endPos = nullptr)
{
    const Bytes bytes = chunk("CASM", casmBody);
    // Reading starts behind the four ID letters, at the length field. On return the position is
    // passed on whatever the result was.
    uint32_t pos = 4;
    const Result r = CSmfStyle::readCasmChunk(bytes.data(), uint32_t(bytes.size()), &pos, &out.list);
    if (endPos)
        *endPos = pos;
    return r;
}

Bytes writeCasm(const std::vector<CSection*>& sections)
{
    // The stray byte shows that the writer replaces the buffer: if it appended, no comparison with
    // a bare chunk would hold.
    Bytes out{0xAA};
    EXPECT_EQ(CSmfStyle::writeCasmChunk(out, sections), kOk);
    return out;
}

TEST(CasmCodec, EverySubChunkRoundTripsByteForByte)
{
    // A special tail: the flag, a two-byte word, then two pairs of two bytes.
    const Bytes twoPairs = {0x01, 0x12, 0x34, 1, 2, 3, 4};
    const Bytes seg = cat(cat(cat(cat(chunk("Sdec", textBytes("Main A,Main B")), chunk("Ctab", ctabBody(8))),
                                  chunk("Ctb2", ctb2Body(9))),
                              chunk("Ctb2", ctb2Body(10, {0x01, 0x12, 0x34, 0x05, 0x06, 0x07, 0x08}))),
                          cat(chunk("Ctab", ctabBody(11, twoPairs)), chunk("Cntt", {0x0C, 0x03})));
    // The second segment has no channel table at all, only a name and a "Cntt", and must survive
    // as well.
    const Bytes casm = cat(chunk("CSEG", seg), chunk("CSEG", cat(chunk("Sdec", textBytes("Intro A")),
                                                                  chunk("Cntt", {0x09, 0x01}))));
    Sections s;
    uint32_t end = 0;
    ASSERT_EQ(readCasm(casm, s, &end), kOk);
    // The position ends behind the chunk, so it's the body plus 8 bytes for ID and length.
    EXPECT_EQ(end, casm.size() + 8);
    ASSERT_EQ(s.list.size(), 2u);
    EXPECT_EQ(s.list[0]->names(), (std::vector<std::string>{"Main A", "Main B"}));
    ASSERT_EQ(s.list[0]->getCtabList().size(), 4u);
    ASSERT_EQ(s.list[0]->getCnttList().size(), 1u);
    EXPECT_EQ(writeCasm(s.list), chunk("CASM", casm));
}

TEST(CasmCodec, CtabFillsAllThreeRangesAndKeepsDefaults)
{
    Sections s;
    ASSERT_EQ(readCasm(chunk("CSEG", cat(chunk("Sdec", textBytes("Main A")), chunk("Ctab", ctabBody(8)))), s),
              kOk);
    const CCtabData* t = s.list.at(0)->findCtabBySrcCh(8);
    ASSERT_NE(t, nullptr);
    // A "Ctab" stores a single range, so the reader copies it into all three and each must answer
    // alike.
    for (uint32_t r = 0; r < 3; ++r) {
        uint8_t rule = 0, hiLim = 0;
        EXPECT_EQ(t->getTransRule(r, &rule), tess::kOk);
        EXPECT_EQ(t->getHiLim(r, &hiLim), tess::kOk);
        EXPECT_EQ(rule, 0x02);
        EXPECT_EQ(hiLim, 0x5A);
    }
    // Each variable starts with a value other than the expected one, so a getter that writes
    // nothing is noticed. The expected 0 and 127 let the middle range cover the whole keyboard.
    uint8_t lo = 1, hi = 0, ext0 = 1;
    EXPECT_EQ(t->getMidLow(&lo), tess::kOk);
    EXPECT_EQ(t->getMidHigh(&hi), tess::kOk);
    EXPECT_EQ(t->getExt0(&ext0), tess::kOk);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 127);
    EXPECT_EQ(ext0, 0);
    EXPECT_EQ(s.list[0]->findCtabBySrcCh(3), nullptr);
}

TEST(CasmCodec, Ctb2KeepsRangesInFileOrder)
{
    Sections s;
    ASSERT_EQ(readCasm(chunk("CSEG", cat(chunk("Sdec", textBytes("Main A")), chunk("Ctb2", ctb2Body(9)))), s),
              kOk);
    const CCtabData* t = s.list.at(0)->findCtabBySrcCh(9);
    ASSERT_NE(t, nullptr);
    // The three ranges hold different values, so any swap between low, middle and high would show.
    const uint8_t rules[3] = {0x01, 0x03, 0x05};
    const uint8_t hiLims[3] = {0x2F, 0x5F, 0x7F};
    for (uint32_t r = 0; r < 3; ++r) {
        uint8_t rule = 0, hiLim = 0;
        EXPECT_EQ(t->getTransRule(r, &rule), tess::kOk);
        EXPECT_EQ(t->getHiLim(r, &hiLim), tess::kOk);
        EXPECT_EQ(rule, rules[r]);
        EXPECT_EQ(hiLim, hiLims[r]);
    }
    uint8_t ext2[2] = {};
    uint32_t n = 2;
    EXPECT_EQ(t->getExt2(ext2, &n), tess::kOk);
    EXPECT_EQ(ext2[0], 0x33);
    EXPECT_EQ(ext2[1], 0x44);
}

// Reads a table with the given tail, then compares both the number of pairs kept in memory and the
// bytes written again. The two can differ: with flag 0 the one pair is counted, yet only the flag
// is written. Five pairs are cut to four, so the ten pair bytes 1 to 10 come back as 1 to 8.
TEST(CasmCodec, SpecialTailForms)
{
    struct Case {
        const char* what;
        Bytes tail;
        Bytes written;
        uint8_t count;
    };
    const Case cases[] = {
        {"flag only", {0x01}, {0x01}, 0},
        {"two pairs", {0x01, 0x12, 0x34, 1, 2, 3, 4}, {0x01, 0x12, 0x34, 1, 2, 3, 4}, 2},
        {"word without pairs is dropped", {0x01, 0x12, 0x34}, {0x01}, 0},
        {"flag 0 writes the flag alone", {0x00, 0x12, 0x34, 1, 2}, {0x00}, 1},
        {"five pairs read as four", {0x01, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {0x01, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sections s;
        const Bytes sdec = chunk("Sdec", textBytes("Main A"));
        ASSERT_EQ(readCasm(chunk("CSEG", cat(sdec, chunk("Ctab", ctabBody(8, c.tail)))), s), kOk);
        uint8_t count = 99;
        EXPECT_EQ(s.list.at(0)->getCtabList().at(0)->getSpecialCount(&count), tess::kOk);
        EXPECT_EQ(count, c.count);
        // The expected chunk is built from the shortened tail, so the length fields must shrink
        // with it.
        EXPECT_EQ(writeCasm(s.list), chunk("CASM", chunk("CSEG", cat(sdec, chunk("Ctab", ctabBody(8, c.written))))));
    }
}

TEST(CasmCodec, SdecTextDropsEmptyNamesAndJoinsWithOneComma)
{
    Sections s;
    // Reading drops empty names wherever they stand: "A,,B," gives two names and is written as
    // "A,B".
    ASSERT_EQ(readCasm(chunk("CSEG", chunk("Sdec", textBytes("A,,B,"))), s), kOk);
    EXPECT_EQ(s.list.at(0)->names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(writeCasm(s.list), chunk("CASM", chunk("CSEG", chunk("Sdec", textBytes("A,B")))));

    CSection section;
    // Names set directly are treated differently from parsed ones: an empty name in the middle
    // leaves a double comma, and the blank before "Main A" is kept.
    EXPECT_EQ(section.setNames({"", " Main A", "", "Main B"}), tess::kOk);
    Bytes text;
    EXPECT_EQ(section.getSdecText(&text), tess::kOk);
    EXPECT_EQ(text, textBytes(" Main A,,Main B")); // leading empties leave no trace
    // A null pointer and a length of 0 are refused with the same code.
    EXPECT_EQ(section.parseSdecText(nullptr, 3), 0x80000001u);
    EXPECT_EQ(section.parseSdecText(text.data(), 0), 0x80000001u);
}

TEST(CasmCodec, WriterSkipsNamelessSectionsAndRefusesBlankIds)
{
    Bytes out{1, 2, 3};
    EXPECT_EQ(CSmfStyle::writeCasmChunk(out, {}), kOk);
    EXPECT_TRUE(out.empty()) << "no sections, no CASM";

    // One section has no names and the other only empty ones. Both are skipped, but as the list
    // itself isn't empty the chunk header is still written, unlike the case above.
    CSection nameless, blankNames;
    EXPECT_EQ(blankNames.setNames({"", ""}), tess::kOk);
    EXPECT_EQ(writeCasm({&nameless, &blankNames}), chunk("CASM", {})) << "a CASM of length 0";

    CSection named;
    EXPECT_EQ(named.setNames({"Main A"}), tess::kOk);
    EXPECT_EQ(named.addCtab(new CCtabData), tess::kOk); // chunk ID still four blanks
    // The inner error 8 comes back wrapped with 5, and the bytes already written for the section
    // are taken back.
    EXPECT_EQ(CSmfStyle::writeCasmChunk(out, {&named}), nest(fail(8), 5));
    EXPECT_TRUE(out.empty());

    auto* tooMany = new CCtabData;
    EXPECT_EQ(tooMany->setChunkId(reinterpret_cast<const uint8_t*>("Ctb2"), 4), tess::kOk);
    EXPECT_EQ(tooMany->setSpecialFlag(1), tess::kOk);
    // The setter accepts 5; the limit of four pairs is enforced only when the table is written.
    EXPECT_EQ(tooMany->setSpecialCount(5), tess::kOk);
    CSection fivePairs;
    EXPECT_EQ(fivePairs.setNames({"Main A"}), tess::kOk);
    EXPECT_EQ(fivePairs.addCtab(tooMany), tess::kOk);
    // Each level adds its number on the way out: first 6, then 7, then 5.
    EXPECT_EQ(CSmfStyle::writeCasmChunk(out, {&fivePairs}), nest(nest(nest(0x80000025, 6), 7), 5));
}

TEST(CasmCodec, WrittenLayoutOfANewTable)
{
    CCtabData t;
    EXPECT_EQ(t.setChunkId(reinterpret_cast<const uint8_t*>("Ctab"), 4), tess::kOk);
    Bytes ctab;
    ASSERT_EQ(CSmfStyle::writeCtabChunk(ctab, t), kOk);
    Bytes expected = textBytes("Ctab");
    // The body length is 27, stored high byte first: one byte of 0, eight blanks for the name and
    // 18 more zeros.
    expected = cat(expected, {0, 0, 0, 27, 0});
    expected = cat(expected, textBytes("        "));
    expected.resize(expected.size() + 18, 0);
    EXPECT_EQ(ctab, expected);

    // Changing the ID alone lets the same table be written in the longer layout.
    EXPECT_EQ(t.setChunkId(reinterpret_cast<const uint8_t*>("Ctb2"), 4), tess::kOk);
    Bytes ctb2;
    ASSERT_EQ(CSmfStyle::writeCtb2Chunk(ctb2, t), kOk);
    // Eight bytes of header and 47 of body. The offsets checked below count from the start of the
    // body, hence the added 8.
    ASSERT_EQ(ctb2.size(), 8u + 47u);
    EXPECT_EQ(ctb2[7], 47);
    EXPECT_EQ(ctb2[8 + 20], 0);   // midLow
    EXPECT_EQ(ctb2[8 + 21], 127); // midHigh
}

} // namespace
} // namespace tess::test
