// The part's element list: a part-wide update reaches only the part's own
// elements, and an installed operation override takes its one update number.

#include <gtest/gtest.h>

#include <vector>

#include "ToneGeneratorTestSupport.h"

namespace tess::synthtest {
namespace {

struct Calls {
    std::vector<int> codes;
    static void record(void* user, int code) { static_cast<Calls*>(user)->codes.push_back(code); }
};

TEST(PartElementListTest, OverrideTakesItsUpdateNumber)
{
    struct Case {
        int overrideCode;
        int row;       // part row written while a note sounds
        int called;    // callback calls
    };
    // Row 121 sends update 8, row 35 update 9.
    for (const Case c : {Case{8, 121, 1}, Case{8, 35, 0}, Case{31, 121, 0}, Case{9, 35, 1}}) {
        ToneGenerator g;
        ASSERT_TRUE(g.tg);
        g.send({0x90, 69, 100});
        Calls calls;
        g.control().part(0).setUpdateOverride(c.overrideCode, &Calls::record, &calls);
        g.control().part(0).writeParameter(8, c.row, 100);
        ASSERT_EQ(static_cast<int>(calls.codes.size()), c.called) << c.overrideCode << " / " << c.row;
        if (c.called) {
            EXPECT_EQ(calls.codes[0], c.overrideCode);
        }
        // A key-limited update is never overridden.
        g.control().part(0).updateElements(c.overrideCode, 69);
        EXPECT_EQ(static_cast<int>(calls.codes.size()), c.called);
    }
}

TEST(PartElementListTest, UpdatesReachOnlyThePartsOwnElements)
{
    ToneGenerator g;
    ASSERT_TRUE(g.tg);
    g.send({0x90, 69, 100});
    g.send({0x91, 69, 100});
    (void)g.render(64);
    // Part 1's pan moves only part 1's element.
    g.send({0xB1, 10, 0x10});
    (void)g.render(64);
    int moved = 0;
    int kept = 0;
    for (int i = 0; i < kvsyn::pelmar::ToneGeneratorControl::kElements; ++i) {
        const auto& e = g.control().element(i);
        if (!e.key())
            continue;
        const auto* r = g.control().link()->rendered(e.index());
        ASSERT_NE(r, nullptr);
        if (e.part() == &g.control().part(1)) {
            EXPECT_GT(r->panRight, r->panLeft); // panned left: the right side attenuated
            ++moved;
        } else {
            EXPECT_EQ(r->panRight, r->panLeft);
            ++kept;
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(kept, 1);
}

} // namespace
} // namespace tess::synthtest
