// Malformed "CASM" chunks: each gives its code, never a read past the chunk
// that contains it.
#include "CasmFixtures.h"
#include "engine/CSmfStyle.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Writes the value high byte first, the order a chunk length has in the file. The cases use it to
// join a bare length to an id with no body after it, so 0xFFFFFFFC becomes FF FF FF FC.
Bytes be32(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// An id and a declared length that need not match the body.
Bytes lying(std::string_view id, uint32_t declared, const Bytes& body)
{
    // The third argument sets the length field alone, so the body can be shorter or longer than
    // what the header says. That puts a fault exactly where a case needs it, while the enclosing
    // chunk() calls still give true lengths.
    return SmfBuilder().chunk(id, body, declared).bytes();
}

// Puts a valid name chunk first, so the section gets past its "Sdec" and the fault under test is
// met in the sub-chunk that follows.
Bytes withSdec(const Bytes& rest)
{
    return cat(chunk("Sdec", textBytes("Main A")), rest);
}

TEST(CasmReadBadInput, EachFaultGivesItsCode)
{
    // Codes read from the outside in: CASM step, CSEG step 7, sub-chunk reader, field.
    auto inSeg = [](Result sub, uint32_t step) { return nest(nest(sub, step), 7); };
    struct Case {
        const char* what;
        Bytes casm; // the whole chunk, id included
        Result code;
    };
    const Bytes trailer(40, 0x00); // bytes after the chunk that a reader must not borrow
    // The cut lengths follow the fixtures' layout: 20 common bytes, then for "Ctab" a 6-byte range
    // and the tail, for "Ctb2" 2 bounds, 18 range bytes, 6 ext bytes and the tail. So 22 leaves 2
    // bytes of the "Ctab" range and 26 stops before its flag. For "Ctb2", 21 lacks midHigh, 36
    // leaves 2 bytes of the third range, 40 ends before ext0 and 42 before ext2.
    const Case cases[] = {
        {"CASM length wraps the position", cat(textBytes("CASM"), be32(0xFFFFFFFC)), fail(4)},
        {"CASM longer than the data", lying("CASM", 100, {}), fail(4)},
        {"no room for the CASM length", cat(textBytes("CASM"), {0, 0}), nest(fail(2), 2)},
        {"foreign chunk beside a CSEG",
         chunk("CASM", cat(chunk("CSEG", chunk("Sdec", textBytes("Main A"))), chunk("MTrk", {0, 0xFF, 0x2F, 0}))),
         fail(8)},
        {"id outside the table", chunk("CASM", chunk("ABCD", {1})), nest(fail(3), 6)},
        {"CSEG longer than its CASM", chunk("CASM", lying("CSEG", 0xFFFFFFF0, chunk("Sdec", textBytes("A")))),
         nest(fail(0xc), 7)},
        {"empty CSEG", chunk("CASM", lying("CSEG", 0, {})), nest(fail(3), 7)},
        {"sub-chunk id cut short", chunk("CASM", chunk("CSEG", {'S', 'd'})), inSeg(fail(2), 6)},
        {"unknown sub-chunk", chunk("CASM", chunk("CSEG", chunk("MTrk", {0}))), nest(fail(0xb), 7)},
        {"Sdec past its CSEG", chunk("CASM", chunk("CSEG", lying("Sdec", 50, textBytes("A")))), inSeg(fail(4), 7)},
        {"empty Sdec", chunk("CASM", chunk("CSEG", lying("Sdec", 0, {}))), inSeg(fail(3), 7)},
        {"Ctab past its CSEG", chunk("CASM", chunk("CSEG", withSdec(lying("Ctab", 200, ctabBody(8))))),
         inSeg(fail(4), 8)},
        {"Ctab length wraps", chunk("CASM", chunk("CSEG", withSdec(lying("Ctab", 0xFFFFFFFF, ctabBody(8))))),
         inSeg(fail(4), 8)},
        {"Ctab of 10 bytes", chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctab", 10, ctabBody(8)), trailer)))),
         inSeg(nest(0x80000025, 6), 8)},
        {"Ctab without its range",
         chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctab", 22, ctabBody(8)), trailer)))),
         inSeg(nest(0x80000024, 7), 8)},
        {"Ctab without its special flag",
         chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctab", 26, ctabBody(8)), trailer)))),
         inSeg(nest(0x8000002f, 8), 8)},
        {"Ctab special word cut", chunk("CASM", chunk("CSEG", withSdec(chunk("Ctab", ctabBody(8, {1, 2}))))),
         inSeg(nest(0x8000002f, 8), 8)},
        {"Ctb2 without midHigh", chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctb2", 21, ctb2Body(8)), trailer)))),
         inSeg(0x8000002a, 9)},
        {"Ctb2 cut in its high range",
         chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctb2", 36, ctb2Body(8)), trailer)))),
         inSeg(nest(0x80000035, 0xb), 9)},
        {"Ctb2 without ext0", chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctb2", 40, ctb2Body(8)), trailer)))),
         inSeg(0x8000002c, 9)},
        {"Ctb2 cut in ext2", chunk("CASM", chunk("CSEG", withSdec(cat(lying("Ctb2", 42, ctb2Body(8)), trailer)))),
         inSeg(nest(0x80000023, 0xd), 9)},
        {"Cntt of one byte", chunk("CASM", chunk("CSEG", withSdec(cat(lying("Cntt", 1, {5, 6}), trailer)))),
         inSeg(0x80000026, 0xa)},
        {"Cntt past its CSEG", chunk("CASM", chunk("CSEG", withSdec(lying("Cntt", 9, {5, 6})))),
         inSeg(fail(4), 0xa)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CSection*> sections;
        // Reading starts behind the 4-byte id, at the length. In the first case the position after
        // the length is 8, and 8 + 0xFFFFFFFC is 4 in 32 bits, so a plain sum would look as if it
        // lay inside the data.
        uint32_t pos = 4;
        EXPECT_EQ(CSmfStyle::readCasmChunk(c.casm.data(), uint32_t(c.casm.size()), &pos, &sections), c.code);
        // Holds on failure too: the position must not end up past the data even when the declared
        // length does.
        EXPECT_LE(pos, c.casm.size());
        // The vector holds raw pointers and a failed read can leave sections in it, so they are
        // released for each case.
        EXPECT_EQ(CSection::deleteEntries(sections), tess::kOk);
    }
}

TEST(CasmReadBadInput, AFailingSectionStaysInTheList)
{
    // The first section is whole. The second has a good name and then a "Cntt" that declares no
    // bytes.
    const Bytes casm = chunk("CASM", cat(chunk("CSEG", chunk("Sdec", textBytes("Main A"))),
                                         chunk("CSEG", withSdec(lying("Cntt", 0, {})))));
    std::vector<CSection*> sections;
    uint32_t pos = 4;
    EXPECT_NE(CSmfStyle::readCasmChunk(casm.data(), uint32_t(casm.size()), &pos, &sections), kOk);
    // Must stop the test on a mismatch, because the next lines index the second entry.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[1]->names().at(0), "Main A");
    EXPECT_TRUE(sections[1]->getCnttList().empty());
    EXPECT_EQ(CSection::deleteEntries(sections), tess::kOk);
}

} // namespace
} // namespace tess::test
