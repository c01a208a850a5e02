// Carrying the song's XG multi-part and effect messages over into the style's
// part and insertion-block numbers.
#include "model/CEvntAccessor.h"
#include "model/CSmfUtil.h"
#include "FakeMixer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess::test {
namespace {

constexpr uint8_t kXg = CEvntAccessor::kXgManufacturerId;

// The data starts at the manufacturer id, as the status is set apart from it. That puts hh at
// index 3, mm at 4 and ll at 5.
std::unique_ptr<CEvnt> sysEx(std::vector<uint8_t> data, uint8_t status = 0xF0)
{
    auto e = std::make_unique<CEvnt>();
    EXPECT_EQ(e->setStatus(status), tess::kOk);
    EXPECT_EQ(e->setData(data.data(), uint32_t(data.size())), tess::kOk);
    return e;
}

std::vector<uint8_t> dataOf(const CEvnt& e)
{
    return {e.dataPtr(), e.dataPtr() + e.dataLength()};
}

FakeConv conversion()
{
    FakeConv c;
    c.partAssgn[2] = {10};     // channel 2 -> Bass, uniquely
    c.partAssgn[3] = {11, 12}; // two parts: not unique
    c.partAssgn[4] = {13};
    c.partAssgn[5] = {13};     // shared: not unique
    // Block 5 leads to 0x80, which is also listed as a unique target below. Its refusal can
    // therefore come only from the value being too large, not from a shared target.
    c.ins = {{0, 1}, {1, 2}, {5, 0x80}};
    c.uniqueTargets = {1, 0x80};
    return c;
}

TEST(XgSysExRewrite, MultiPartPartNumbers)
{
    const FakeConv conv = conversion();
    struct Case { std::vector<uint8_t> in; std::vector<uint8_t> out; uint8_t changed; };
    // In the first case part 02 has the single, unshared target 10 and becomes 0A. The second
    // shows that 0x12 also counts as channel 2 and that the device number may differ in its low
    // digit. The others must come back byte for byte: an address that is not carried over, a part
    // without a unique target, a short message, a different second byte or another manufacturer.
    const Case cases[] = {
        {{kXg, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, {kXg, 0x10, 0x4C, 0x08, 0x0A, 0x11, 0x40, 0xF7}, 1},
        {{kXg, 0x13, 0x4C, 0x08, 0x12, 0x77, 0x40, 0xF7}, {kXg, 0x13, 0x4C, 0x08, 0x0A, 0x77, 0x40, 0xF7}, 1},
        {{kXg, 0x10, 0x4C, 0x08, 0x02, 0x07, 0x00, 0xF7}, {kXg, 0x10, 0x4C, 0x08, 0x02, 0x07, 0x00, 0xF7}, 0},
        {{kXg, 0x10, 0x4C, 0x08, 0x03, 0x72, 0x40, 0xF7}, {kXg, 0x10, 0x4C, 0x08, 0x03, 0x72, 0x40, 0xF7}, 0},
        {{kXg, 0x10, 0x4C, 0x08, 0x04, 0x72, 0x40, 0xF7}, {kXg, 0x10, 0x4C, 0x08, 0x04, 0x72, 0x40, 0xF7}, 0},
        {{kXg, 0x10, 0x4C, 0x08, 0x02, 0x11, 0xF7}, {kXg, 0x10, 0x4C, 0x08, 0x02, 0x11, 0xF7}, 0}, // 7 bytes
        {{kXg, 0x20, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, {kXg, 0x20, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, 0},
        {{0x41, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, {0x41, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, 0},
    };
    for (const Case& c : cases) {
        auto e = sysEx(c.in);
        // 9 is neither answer, so a path that forgets to set the flag fails the test.
        uint8_t changed = 9;
        EXPECT_EQ(CSmfUtil::remapXgPartSysEx(conv, e.get(), changed), kOk);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(dataOf(*e), c.out);
    }
    uint8_t changed = 9;
    // A null event is an error, yet the flag is still cleared to 0.
    EXPECT_EQ(CSmfUtil::remapXgPartSysEx(conv, nullptr, changed), 0x80000001u);
    EXPECT_EQ(changed, 0);
    // The bytes are those of the first case, which would be rewritten. Status FF alone makes the
    // call leave them be, and that is no error.
    auto meta = sysEx({kXg, 0x10, 0x4C, 0x08, 0x02, 0x11, 0x40, 0xF7}, 0xFF);
    EXPECT_EQ(CSmfUtil::remapXgPartSysEx(conv, meta.get(), changed), kOk);
    EXPECT_EQ(changed, 0);
}

TEST(XgSysExRewrite, EffectBlocks)
{
    const FakeConv conv = conversion();
    struct Case { uint8_t hh, mm, ll; uint8_t keep; uint8_t mmAfter; };
    // With hh 02 the block stays and ll decides: 42 and 55 are kept while their outer neighbours
    // 41 and 56 are not. With hh 03 both ll and the block's target count, and mm changes only when
    // the message is kept.
    const Case cases[] = {
        {0x02, 0x01, 0x41, 0, 0x01}, {0x02, 0x01, 0x42, 1, 0x01}, {0x02, 0x01, 0x55, 1, 0x01},
        {0x02, 0x01, 0x56, 0, 0x01}, {0x02, 0x01, 0x75, 1, 0x01}, {0x02, 0x01, 0x76, 0, 0x01},
        {0x03, 0x00, 0x02, 1, 0x01},  // block 0 -> 1, unique
        {0x03, 0x00, 0x43, 1, 0x01},
        {0x03, 0x00, 0x0C, 0, 0x00},  // part: not an effect parameter
        {0x03, 0x00, 0x44, 0, 0x00},
        {0x03, 0x01, 0x02, 0, 0x01},  // block 1 -> 2, not unique
        {0x03, 0x07, 0x02, 0, 0x07},  // no target
        {0x03, 0x05, 0x02, 0, 0x05},  // target above 7F is no data byte
    };
    for (const Case& c : cases) {
        auto e = sysEx({kXg, 0x10, 0x4C, c.hh, c.mm, c.ll, 0x20, 0xF7});
        uint8_t keep = 9;
        EXPECT_EQ(CSmfUtil::convertXgEffectSysEx(conv, e.get(), keep), kOk);
        EXPECT_EQ(keep, c.keep) << int(c.hh) << " " << int(c.mm) << " " << int(c.ll);
        EXPECT_EQ(dataOf(*e)[4], c.mmAfter) << int(c.hh) << " " << int(c.mm) << " " << int(c.ll);
    }
}

} // namespace
} // namespace tess::test
