#pragma once

namespace tess::kvsyn::pelmar {

// What the effect connection registers see of a part: the 17 parts and the
// A/D part (number 17) alike. Audio thread only.
class APART_C {
public:
    static constexpr int kAdPartNumber = 17;

    virtual ~APART_C() = default;
    // Reset handler of a row with a reset variant.
    virtual void resetParameter(int row, int variant) = 0;
    // Get handler of a row.
    virtual int getParameter(int row) const = 0;
    // Set handler only: no check, no notify.
    virtual void setParameter(int row, int value) = 0;
    virtual int number() const = 0;
    bool isAdPart() const { return number() == kAdPartNumber; }
};

} // namespace tess::kvsyn::pelmar
