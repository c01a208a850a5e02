// "Ctab" (27 and 37 bytes), "Cntt" and "Sdec" as the loader converts them.
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

using namespace tess::test;

// Builds a small style in memory, loads it into a WorkArea and checks the channel-table records
// byte by byte. The track holds its markers at tick 0 and no notes, so what varies between tests
// is the SFF marker and the CASM chunk appended behind the track. Tables in the older form are
// expected as full "Ctb2" records, and a channel without a usable table as the built-in default
// for that channel. Records are reached through the section's list offset in the loaded header.
Bytes styleWith(const char* sff, const Bytes& casmBody)
{
    TrackBuilder t;
    t.text(0, 0x06, sff).text(0, 0x06, "Main A").text(0, 0x06, "Main B").endOfTrack(0);
    Bytes out = SmfBuilder().header(0, 1, 480).track(t).bytes();
    const Bytes casm = chunk("CASM", casmBody);
    out.insert(out.end(), casm.begin(), casm.end());
    return out;
}

// The fixed part is 26 bytes and the special byte makes 27, so length 27 adds nothing and 37 adds
// the ten bytes 0x20 to 0x29. A length below 27 still gives 27 bytes.
Bytes ctabBody(uint8_t src, uint32_t length, uint8_t special)
{
    Bytes b{src, 'O', 'l', 'd', ' ', 'f', 'o', 'r', 'm', uint8_t(src - 1), 0x05, 0x0F, 0xFF, 0x03, 0xFF, 0xFF,
            0xFF, 0xFF, 0, 2, 0, 2, 7, 12, 96, 3};
    b.push_back(special);
    for (uint8_t i = 0; b.size() < length; ++i)
        b.push_back(uint8_t(0x20 + i));
    return b;
}

// The section must have a list: an offset of 0 means none, and the result would then point into
// the header. The pointer is valid only while the area lives.
const uint8_t* record(const WorkArea& area, uint32_t section, uint32_t ch)
{
    return area.data() + area.header().adwSectCtabOfs[section] + ch * kCtb2RecordSize;
}

TEST(StyleCtabChunk, OlderTablesBecomeFullRecords)
{
    struct Case {
        const char* what;
        uint32_t length;
        uint8_t special;
        Bytes tail; // record bytes 54-64
    };
    const Case cases[] = {
        {"27 bytes", 27, 0, Bytes(11, 0)},
        {"37 bytes", 37, 0x44, {0x44, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29}},
    };
    for (const Case& c : cases) {
        WorkArea area;
        ASSERT_EQ(loadStyle(area, styleWith("SFF1", cseg("Main A", {chunk("Ctab", ctabBody(12, c.length, c.special))}))),
                  kAccLoadOk)
            << c.what;
        const uint8_t* rec = record(area, 0, 12);
        EXPECT_EQ(std::string(rec, rec + 4), "Ctb2") << c.what;
        // Byte 7 is the low byte of the big-endian chunk length that follows the four tag letters.
        EXPECT_EQ(rec[7], kCtb2DataLength) << c.what;
        EXPECT_EQ(std::string(rec + ctb::kName, rec + ctb::kName + 8), "Old form");
        EXPECT_EQ(rec[ctb::kDstCh], 11);
        // The body holds 0x05; the loader sets the top bit, giving 0x85, on a table that came from
        // the file.
        EXPECT_EQ(rec[ctb::kEditable], 0x85);
        EXPECT_EQ(rec[ctb::kMidLow], 0);
        EXPECT_EQ(rec[ctb::kMidHigh], 127);
        // The older form has one six-byte range, the last six bytes before the special one. The
        // loader must copy it to all three ranges of the record, which lie 6 bytes apart.
        const uint8_t range[6] = {0, 2, 7, 12, 96, 3};
        for (int r = 0; r < 3; ++r)
            EXPECT_TRUE(std::equal(range, range + 6, rec + ctb::kRange0 + 6 * r)) << c.what;
        EXPECT_EQ(Bytes(rec + 48, rec + 54), Bytes(6, 0));
        EXPECT_EQ(Bytes(rec + 54, rec + 65), c.tail) << c.what;
    }
}

TEST(StyleCtabChunk, CnttSetsTheTableOfItsChannelAndMarksLevelOne)
{
    WorkArea area;
    const Bytes body = cseg("Main A", {chunk("Ctab", ctabBody(12, 27, 0)), chunk("Cntt", {12, 0x82})});
    ASSERT_EQ(loadStyle(area, styleWith("SFF1", body)), kAccLoadOk);
    const uint8_t* rec = record(area, 0, 12);
    // These bytes are 6 apart like the ranges, so the one "Cntt" value reaches each of them, top
    // bit included.
    for (uint32_t b : {31u, 37u, 43u})
        EXPECT_EQ(rec[b], 0x82) << b;
    // A "Cntt" for a channel without a table changes nothing.
    WorkArea other;
    ASSERT_EQ(loadStyle(other, styleWith("SFF1", cseg("Main A", {chunk("Cntt", {12, 0x82})}))), kAccLoadOk);
    uint8_t def[kCtb2RecordSize];
    accDefaultCtb2Record(12, def);
    EXPECT_TRUE(std::equal(def, def + kCtb2RecordSize, record(other, 0, 12)));
}

TEST(StyleCtabChunk, TablesOfTheOtherFormAreIgnored)
{
    const uint8_t range[6] = {1, 1, 1, 1, 1, 1};
    struct Case {
        const char* sff;
        Bytes table;
    };
    // Both rows must load without an error; the table is dropped and channel 12 keeps its default
    // record.
    const Case cases[] = {{"SFF1", ctb2(12, 12, range)}, {"SFF2", chunk("Ctab", ctabBody(12, 27, 0))}};
    for (const Case& c : cases) {
        WorkArea area;
        ASSERT_EQ(loadStyle(area, styleWith(c.sff, cseg("Main A", {c.table}))), kAccLoadOk) << c.sff;
        uint8_t def[kCtb2RecordSize];
        accDefaultCtb2Record(12, def);
        EXPECT_TRUE(std::equal(def, def + kCtb2RecordSize, record(area, 0, 12))) << c.sff;
    }
}

TEST(StyleCtabChunk, SdecRegistersEachSectionOnceAndKeepsTheFirstList)
{
    const uint8_t range[6] = {0, 1, 7, 0, 127, 1};
    const Bytes body = [&] {
        Bytes b = cseg("Main A,Main A,Main B", {ctb2(10, 10, range)});
        const Bytes second = cseg("Main B", {ctb2(11, 11, range)});
        b.insert(b.end(), second.begin(), second.end());
        const Bytes lone = cseg("Main C", {}); // its only part: registers nothing
        b.insert(b.end(), lone.begin(), lone.end());
        return b;
    }();
    WorkArea area;
    ASSERT_EQ(loadStyle(area, styleWith("SFF2", body)), kAccLoadOk);
    const StyleHeader& h = area.header();
    // The second CSEG also names "Main B", but the section already has a list and keeps it, so
    // both offsets stay equal.
    EXPECT_EQ(h.adwSectCtabOfs[0], h.adwSectCtabOfs[1]);
    EXPECT_EQ(h.adwSectCtabOfs[2], 0u);
    // Three lists of 16 written, the last one for nobody.
    EXPECT_EQ(h.dwTotalSize, h.adwSectCtabOfs[0] + 3 * (16 * kCtb2RecordSize + 1));
}

} // namespace
} // namespace tess
