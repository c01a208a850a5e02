#pragma once
// Range questions over the section analysis's candidates. Borrows the vector.
#include "model/tSecCandidate.h"

#include <cstdint>
#include <vector>

namespace tess {

class CSecCandiListAccessor {
public:
    explicit CSecCandiListAccessor(const std::vector<tSecCandidate>* candidates) noexcept
        : m_candidates(candidates)
    {
    }

    // "Contains a" means start <= a < end, "contains b" start < b <= end.
    bool touchesKind1(uint32_t a, uint32_t b) const noexcept;
    bool touchesKindBelow3(uint32_t a, uint32_t b) const noexcept;
    bool hasRangeBelowKind3(uint32_t a, uint32_t b) const noexcept;
    bool hasRangeOfKind(uint32_t a, uint32_t b, uint8_t kind) const noexcept;
    bool containsInKind036(uint32_t a, uint32_t b) const noexcept;

private:
    template <class Pred>
    bool any(Pred pred) const noexcept;

    const std::vector<tSecCandidate>* m_candidates;
};

} // namespace tess
