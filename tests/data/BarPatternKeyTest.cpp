// Bar-pattern tests over section candidates, root changes near a position and
// chords in a scale.
#include "document/CNoteAlncLabel.h"
#include "model/CSmfUtil.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

std::vector<tSecCandidate> candidates(std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t>> list)
{
    std::vector<tSecCandidate> out;
    for (auto [s, e, k] : list)
        out.push_back({s, e, "", k, 0});
    return out;
}

const std::vector<uint32_t> kBars = {0, 100, 200, 300, 400, 500};

TEST(BarPattern, FirstKindOverMainCandidates)
{
    // Bars 0..5 with ids; candidate 0 = bars 0-1 (kind 3), candidate 1 = bars
    // 3-4 (kind 1), candidate 2 = bar 5 (kind 0).
    std::vector<tBarPatternA> pats = {{1, 0}, {2, 9}, {3, 0}, {2, 0}, {4, 0}, {1, 0}};
    auto cands = candidates({{0, 200, 3}, {300, 500, 1}, {500, 600, 0}});
    EXPECT_TRUE(CSmfUtil::isBarPatternInCandidates(0, 0, cands, kBars, pats));  // id 2 in bar 3
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(2, 0, cands, kBars, pats)); // id 1 only in kind 0/3
    // With the second id, bar 1 carries 9 instead of 2: only id 1 is left.
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(0, 1, cands, kBars, pats));
    // A candidate of kind 1 finds itself.
    EXPECT_TRUE(CSmfUtil::isBarPatternInCandidates(1, 0, cands, kBars, pats));
    // Indexes outside the list and short lists give false without reading past them.
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(-1, 0, cands, kBars, pats));
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(3, 0, cands, kBars, pats));
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(0, 0, cands, {0, 100}, pats));
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates(0, 0, cands, kBars, {{1, 0}}));
}

TEST(BarPattern, SecondKindOverAssignedCandidates)
{
    std::vector<CNoteAlncLabel> labels(6);
    const int32_t ids[6][2] = {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {5, 7}, {9, 0}};
    for (size_t i = 0; i < 6; ++i) {
        labels[i].label = ids[i][0];
        labels[i].subLabel = ids[i][1];
    }
    auto cands = candidates({{0, 100, 3}, {400, 500, 2}, {200, 300, 4}});
    EXPECT_TRUE(CSmfUtil::isBarPatternInCandidates2(0, 0, cands, kBars, labels));  // id 5 in bar 4, kind 2
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates2(0, 1, cands, kBars, labels)); // bar 4 reads 7 now
    EXPECT_TRUE(CSmfUtil::isBarPatternInCandidates2(2, 1, cands, kBars, labels));  // id 7 in bar 4
    EXPECT_FALSE(CSmfUtil::isBarPatternInCandidates2(2, 0, cands, kBars, labels));
}

TEST(KeyChange, RootChangeInsideWindow)
{
    std::vector<tKeySig> keys = {{480, 0x31, {}}};
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(keys, 480, 120));
    keys[0].root = 0x41;
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(keys, 480, 120));
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(keys, 500, 600)); // start clamps at 0
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(keys, 360, 120)); // window end excluded
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(keys, 361, 120));
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(keys, 601, 120));
    // An entry before the window still sets what the next one is compared with.
    std::vector<tKeySig> two = {{0, 0x35, {}}, {960, 0x35, {}}, {1920, 0x31, {}}};
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(two, 960, 100));
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(two, 1920, 100));
    // A window at the top of the tick range does not wrap round.
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(std::vector<tKeySig>{{0xFFFFFFF0u, 0x32, {}}}, 0xFFFFFFF0u, 0x100));
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(std::vector<tKeySig>{}, 0, 100));
    // A chord list serves the same test through its roots.
    std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}, {480, 0x35, 0, 127, 127}};
    EXPECT_TRUE(CSmfUtil::hasKeyChangeNear(chords, 480, 10));
    EXPECT_FALSE(CSmfUtil::hasKeyChangeNear(chords, 0, 10));
}

TEST(KeyChange, ChordInScale)
{
    struct Case { tChordInfo chord; uint8_t key; bool in; };
    const Case cases[] = {
        {{0, 0x31, 0, 127, 127}, 0, true},   // C major in C
        {{0, 0x31, 8, 127, 127}, 0, false},  // C minor in C
        {{0, 0x32, 8, 127, 127}, 0, true},   // D minor in C
        {{0, 0x35, 0, 127, 127}, 7, true},   // G major in G
        {{0, 0x34, 0, 127, 127}, 7, false},  // F major in G (F natural)
        {{0, 0x31, 59, 127, 127}, 0, false}, // no chord type
        {{0, 0x31, 255, 127, 127}, 0, false},
        {{0, 0x35, 0, 127, 127}, 19, true},  // key folded into 0..11 (19 = G)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSmfUtil::isChordInScale(kMajorScaleTable, c.key, c.chord), c.in)
            << int(c.chord.root) << " " << int(c.chord.type) << " in " << int(c.key);
        EXPECT_EQ(CSmfUtil::dumpScaleTable(kMajorScaleTable, c.key, c.chord), c.in);
    }
}

} // namespace
} // namespace tess::test
