// The loader is byte-driven: any split of the input gives the same image.
#include "StyleLoadFixtures.h"

#include <gtest/gtest.h>

#include <array>

namespace tess {
namespace {

using namespace tess::test;

// Sections, a long system-exclusive passed over, running status, tables of
// both forms and a skipped unknown chunk: every reader gets split somewhere.
Bytes splitStyle()
{
    Bytes longSysEx(200, 0x11);
    longSysEx.back() = 0xF7;
    TrackBuilder t;
    t.text(0, 0x06, "SFF2")
        .tempo(0, 500000)
        .control(0, 3, 7, 80)
        .text(0, 0x06, "Main A")
        .noteOn(10, 8, 40, 100)
        .running(200, {40, 0})
        .sysEx(7, longSysEx)
        .noteOn(300, 9, 44, 90)
        .text(2000, 0x06, "Fill In AA")
        .noteOn(0, 10, 50, 64)
        .endOfTrack(100);
    const uint8_t range[6] = {0, 2, 7, 10, 100, 3};
    Bytes out = SmfBuilder().header(0, 1, 96).track(t).bytes();
    const Bytes extra = chunk("Xtra", {1, 2, 3});
    out.insert(out.end(), extra.begin(), extra.end());
    const Bytes casm =
        chunk("CASM", [&] {
            Bytes b = cseg("Main A", {ctb2(10, 10, range), ctb2(12, 12, range)});
            const Bytes second = cseg("Fill In AA", {ctb2(8, 8, range)});
            b.insert(b.end(), second.begin(), second.end());
            return b;
        }());
    out.insert(out.end(), casm.begin(), casm.end());
    return out;
}

TEST(StyleLoadSplit, EverySplitGivesTheSameImage)
{
    const Bytes bytes = splitStyle();
    WorkArea whole;
    ASSERT_EQ(loadStyle(whole, bytes), kAccLoadOk);
    const auto reference = whole.stored();
    std::array<uint16_t, kAccSections> timeSigs{};
    std::copy(std::begin(awSectTimeSig), std::end(awSectTimeSig), timeSigs.begin());
    ASSERT_EQ(whole.header().dwSectPresent, (1u << 0) | (1u << 4));

    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        WorkArea area;
        ASSERT_EQ(loadStyle(area, bytes, {cut}), kAccLoadOk) << cut;
        ASSERT_EQ(area.stored(), reference) << cut;
        ASSERT_TRUE(std::equal(timeSigs.begin(), timeSigs.end(), awSectTimeSig)) << cut;
    }
    // And one byte at a time.
    std::vector<size_t> cuts;
    for (size_t i = 1; i < bytes.size(); ++i)
        cuts.push_back(i);
    WorkArea area;
    ASSERT_EQ(loadStyle(area, bytes, cuts), kAccLoadOk);
    EXPECT_EQ(area.stored(), reference);
}

TEST(StyleLoadSplit, CutImageFailsAsLastPieceAndSucceedsWhenTheRestFollows)
{
    const Bytes bytes = splitStyle();
    for (size_t cut : {size_t(5), size_t(30), bytes.size() / 2, bytes.size() - 1}) {
        WorkArea area;
        EXPECT_EQ(loadStyle(area, Bytes(bytes.begin(), bytes.begin() + long(cut))), kAccLoadBadFormat) << cut;
        // A latched failure answers at once with the same result.
        EXPECT_EQ(acc_StreamRun(bytes.data(), 4, false), kAccLoadBadFormat);
        EXPECT_EQ(loadStyle(area, bytes, {cut}), kAccLoadOk) << cut;
    }
}

} // namespace
} // namespace tess
