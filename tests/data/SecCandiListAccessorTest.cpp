// Range questions over section candidates.
#include "model/CSecCandiListAccessor.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// Each row puts one question about a and b to a fresh list. The rows fix the edges: touching is
// strict, so a candidate from 200 to 300 is not touched by b = 200, while Contains036 accepts b =
// 200 on a candidate that ends there.
TEST(SecCandiListAccessor, PredicatesByTable)
{
    enum Op { Touch1, TouchBelow3, RangeBelow3, RangeOfKind, Contains036 };
    struct Case {
        const char* name;
        tSecCandidate candidate;
        Op op;
        uint32_t a, b;
        // Only RangeOfKind passes this on; the other rows leave it 0.
        uint8_t kind;
        bool expected;
    };
    const Case cases[] = {
        {"kind 1 beginning at b", {200, 300, "", 1, 0}, Touch1, 100, 200, 0, false},
        {"kind 1 containing b", {150, 300, "", 1, 0}, Touch1, 100, 200, 0, true},
        {"kind 1 containing a", {50, 150, "", 1, 0}, Touch1, 100, 200, 0, true},
        {"kind 1 ending at a", {0, 100, "", 1, 0}, Touch1, 100, 200, 0, false},
        {"kind 2 is not kind 1", {150, 300, "", 2, 0}, Touch1, 100, 200, 0, false},
        {"only the low byte of the kind", {150, 300, "", 0x101, 0}, Touch1, 100, 200, 0, true},
        {"kind 2 below 3", {150, 300, "", 2, 0}, TouchBelow3, 100, 200, 0, true},
        {"kind 3 not below 3", {150, 300, "", 3, 0}, TouchBelow3, 100, 200, 0, false},
        {"same range kind 0", {100, 200, "", 0, 0}, RangeBelow3, 100, 200, 0, true},
        {"other range", {100, 201, "", 0, 0}, RangeBelow3, 100, 200, 0, false},
        {"range of kind 7", {100, 200, "", 7, 0}, RangeOfKind, 100, 200, 7, true},
        {"range of kind 7 asked 6", {100, 200, "", 7, 0}, RangeOfKind, 100, 200, 6, false},
        {"kind 6 contains both", {0, 400, "", 6, 0}, Contains036, 100, 200, 0, true},
        {"kind 6 contains a only", {0, 150, "", 6, 0}, Contains036, 100, 200, 0, false},
        {"kind 3, b at its end", {100, 200, "", 3, 0}, Contains036, 100, 200, 0, true},
        {"kind 4 contains both", {0, 400, "", 4, 0}, Contains036, 100, 200, 0, false},
    };
    for (const auto& c : cases) {
        // The first entry lies far outside the asked range, so a true result has to come from the
        // second one and the search may not stop at the first.
        const std::vector<tSecCandidate> list = {tSecCandidate{9000, 9999, "other", 1, 0}, c.candidate};
        const CSecCandiListAccessor acc(&list);
        bool got = false;
        // There is no default, so an Op added without its case would leave got false and let rows
        // expecting false pass.
        switch (c.op) {
        case Touch1: got = acc.touchesKind1(c.a, c.b); break;
        case TouchBelow3: got = acc.touchesKindBelow3(c.a, c.b); break;
        case RangeBelow3: got = acc.hasRangeBelowKind3(c.a, c.b); break;
        case RangeOfKind: got = acc.hasRangeOfKind(c.a, c.b, c.kind); break;
        case Contains036: got = acc.containsInKind036(c.a, c.b); break;
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // A null list must answer false, as if it held no candidates.
    EXPECT_FALSE(CSecCandiListAccessor(nullptr).touchesKind1(0, 1));
}

} // namespace
} // namespace tess
