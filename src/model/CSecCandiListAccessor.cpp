/*
 * Answers yes-or-no questions about a range a..b by testing the candidates in turn until one
 * matches. The public queries share one scan, which treats a null vector as an empty one.
 */
#include "model/CSecCandiListAccessor.h"

namespace tess {

namespace {

// The low byte alone decides, so a kind of 0x101 compares as 1.
uint8_t kindOf(const tSecCandidate& c)
{
    return static_cast<uint8_t>(c.kind & 0xFF);
}

bool containsStart(const tSecCandidate& c, uint32_t a)
{
    return c.timeS <= a && a < c.timeE;
}

// For a candidate 10..20, b = 20 is inside and b = 10 is not, so ranges that merely abut do not
// touch.
bool containsEnd(const tSecCandidate& c, uint32_t b)
{
    return c.timeS < b && b <= c.timeE;
}

} // namespace

template <class Pred>
bool CSecCandiListAccessor::any(Pred pred) const noexcept
{
    if (!m_candidates)
        return false;
    for (const tSecCandidate& c : *m_candidates)
        if (pred(c))
            return true;
    return false;
}

bool CSecCandiListAccessor::touchesKind1(uint32_t a, uint32_t b) const noexcept
{
    // One endpoint inside is enough: 5..15 touches 10..20 through its end.
    return any([&](const tSecCandidate& c) { return kindOf(c) == 1 && (containsStart(c, a) || containsEnd(c, b)); });
}

bool CSecCandiListAccessor::touchesKindBelow3(uint32_t a, uint32_t b) const noexcept
{
    return any([&](const tSecCandidate& c) { return kindOf(c) < 3 && (containsStart(c, a) || containsEnd(c, b)); });
}

bool CSecCandiListAccessor::hasRangeBelowKind3(uint32_t a, uint32_t b) const noexcept
{
    return any([&](const tSecCandidate& c) { return c.timeS == a && c.timeE == b && kindOf(c) < 3; });
}

bool CSecCandiListAccessor::hasRangeOfKind(uint32_t a, uint32_t b, uint8_t kind) const noexcept
{
    return any([&](const tSecCandidate& c) { return c.timeS == a && c.timeE == b && kindOf(c) == kind; });
}

bool CSecCandiListAccessor::containsInKind036(uint32_t a, uint32_t b) const noexcept
{
    return any([&](const tSecCandidate& c) {
        const uint8_t k = kindOf(c);
        return (k == 0 || k == 3 || k == 6) && containsStart(c, a) && containsEnd(c, b);
    });
}

} // namespace tess
