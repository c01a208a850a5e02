// The in-memory CASM records: field access, ownership and copies.
#include "engine/CSection.h"
#include "engine/CSmfStyle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tess::test {
namespace {

TEST(CasmRecords, NewTableHoldsTheDocumentedDefaults)
{
    // A const object shows that the getters work without changing the table. The zeroed buffer
    // below means that the blanks can only come from the getter.
    const CCtabData t;
    uint8_t buf[8] = {};
    // The length goes both ways: the room in the buffer going in, the bytes copied coming out.
    uint32_t n = 8;
    ASSERT_EQ(t.getName(buf, &n), kOk);
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::memcmp(buf, "        ", 8), 0);
    n = 4;
    EXPECT_EQ(t.getChunkId(buf, &n), tess::kOk);
    EXPECT_EQ(std::memcmp(buf, "    ", 4), 0);
    uint8_t hi = 0;
    EXPECT_EQ(t.getMidHigh(&hi), tess::kOk);
    // 127 is the top of the 7-bit key range, so a new table has no separate high part.
    EXPECT_EQ(hi, 127);
}

TEST(CasmRecords, MultiByteFieldsCopyTheirWidthAtMost)
{
    CCtabData t;
    const uint8_t name[] = "Chord1 with a long tail";
    // The length leaves out the terminating zero. Of the 23 characters only the first 8 are kept,
    // and the set still succeeds.
    EXPECT_EQ(t.setName(name, sizeof name - 1), kOk);
    uint8_t buf[16] = {};
    uint32_t n = 16;
    EXPECT_EQ(t.getName(buf, &n), tess::kOk);
    // The caller offered 16 bytes, but the length comes back as the field's own width.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::memcmp(buf, "Chord1 w", 8), 0);

    EXPECT_EQ(t.setName(reinterpret_cast<const uint8_t*>("Pad"), 3), tess::kOk); // the rest turns blank again
    n = 8;
    EXPECT_EQ(t.getName(buf, &n), tess::kOk);
    EXPECT_EQ(std::memcmp(buf, "Pad     ", 8), 0);
    n = 2;
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(t.getName(buf, &n), tess::kOk);
    EXPECT_EQ(n, 2u);
    // With room for 2 bytes the getter copies "Pa" and stops. The buffer was cleared just before,
    // so a zero in the third byte proves that nothing more was written.
    EXPECT_EQ(buf[2], 0);

    // A null pointer or a zero length is refused with the same code, for setters and getters
    // alike.
    EXPECT_EQ(t.setNoteMute(nullptr, 2), 0x80000001u);
    EXPECT_EQ(t.setNoteMute(buf, 0), 0x80000001u);
    n = 0;
    EXPECT_EQ(t.getChordMute(buf, &n), 0x80000001u);
    n = 5;
    EXPECT_EQ(t.getChordMute(nullptr, &n), 0x80000001u);
}

TEST(CasmRecords, IndexedFieldsRejectIndexesPastTheirSize)
{
    CCtabData t;
    uint8_t v = 0;
    // Range fields take indexes 0 to 2 and special pairs 0 to 3, so 2 is the last good range and 3
    // and 4 are the first bad values.
    EXPECT_EQ(t.setHiKey(2, 9), kOk);
    EXPECT_EQ(t.setHiKey(3, 9), 0x80000001u);
    EXPECT_EQ(t.getLoLim(3, &v), 0x80000001u);
    EXPECT_EQ(t.getSpecialFirst(4, &v), 0x80000001u);
    EXPECT_EQ(t.setSpecialSecond(4, 1), 0x80000001u);

    EXPECT_EQ(t.setSpecialSecond(2, 7), kOk);
    EXPECT_EQ(t.getSpecialCount(&v), tess::kOk);
    // Writing pair 2 needs pairs 0 to 2 to count, hence 3. Writing pair 0 afterwards would need
    // only 1, and the count stays.
    EXPECT_EQ(v, 3) << "a pair setter raises the count";
    EXPECT_EQ(t.setSpecialFirst(0, 1), tess::kOk);
    EXPECT_EQ(t.getSpecialCount(&v), tess::kOk);
    EXPECT_EQ(v, 3) << "and never lowers it";
}

TEST(CasmRecords, CopiesAreDeepAndIndependent)
{
    CSection a;
    EXPECT_EQ(a.setNames({"Main A", "Fill In AA"}), tess::kOk);
    auto* t = new CCtabData;
    EXPECT_EQ(t->setSrcCh(9), tess::kOk);
    // The section keeps this very pointer. The test goes on using it to change the original, and
    // does not delete it.
    EXPECT_EQ(a.addCtab(t), kOk);
    EXPECT_EQ(a.addCtab(nullptr), 0x80000001u);
    auto* c = new CCnttData;
    EXPECT_EQ(c->setCnttBits(3), tess::kOk);
    EXPECT_EQ(a.addCntt(c), kOk);
    EXPECT_EQ(a.addCntt(nullptr), 0x80000001u);

    CSection b;
    b.copyFrom(a);
    ASSERT_EQ(b.getCtabList().size(), 1u);
    // A different address with equal contents is what makes the copy deep.
    EXPECT_NE(b.getCtabList()[0], t);
    EXPECT_EQ(*b.getCtabList()[0], *t);
    EXPECT_EQ(*b.getCnttList().at(0), *c);
    EXPECT_EQ(t->setSrcCh(1), tess::kOk);
    // The original has just moved to channel 1, but the copy must still be found under 9.
    EXPECT_NE(b.findCtabBySrcCh(9), nullptr);

    b.copyFrom(b); // copying onto itself keeps everything
    EXPECT_EQ(b.getCtabList().size(), 1u);
    EXPECT_EQ(b.names().size(), 2u);

    EXPECT_EQ(b.clear(), kOk);
    EXPECT_TRUE(b.getCtabList().empty());
    EXPECT_TRUE(b.getCnttList().empty());
    EXPECT_TRUE(b.names().empty());
}

TEST(CasmRecords, StyleImageOwnsCopiesOfItsSections)
{
    CSection a;
    EXPECT_EQ(a.setNames({"Main A"}), tess::kOk);
    CSmfStyle style;
    // Null entries are skipped, and the same section given twice becomes two entries. The section
    // here lives on the stack, so the style must hold copies and not the pointer itself.
    EXPECT_EQ(style.setSections({&a, nullptr, &a}), kOk);
    ASSERT_EQ(style.getSections().size(), 2u);
    EXPECT_NE(style.getSections()[0], &a);

    // Its own list can be handed back in.
    EXPECT_EQ(style.setSections(style.getSections()), kOk);
    // The pointers handed in were the style's own sections, so they have to be copied before the
    // old ones are released.
    ASSERT_EQ(style.getSections().size(), 2u);
    EXPECT_EQ(style.getSections()[1]->names().at(0), "Main A");

    EXPECT_EQ(style.clear(), kOk);
    EXPECT_TRUE(style.getSections().empty()) << "clearing the image drops its sections";
}

} // namespace
} // namespace tess::test
