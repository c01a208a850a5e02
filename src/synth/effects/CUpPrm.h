#pragma once

#include <cstdint>

namespace tess::kvsyn::kveff::tavom1 {

// A parameter range (min, max); (0, 0) marks a parameter the algorithm does not use.
struct ParamRange {
    std::int16_t min;
    std::int16_t max;
};

// The parameter set of one algorithm: defaults, ranges and its control
// parameter. Built on the stack whenever a block needs it; the tables it
// points at are static.
class CUpPrm {
public:
    virtual ~CUpPrm() = default;
    std::int16_t getDefault(int i) const { return i >= 0 && i < 16 && defaults ? defaults[i] : 0; }
    int copyDefaults(std::int16_t* out) const;
    // 0 when there is none, else the flag with the index written to out.
    int getControlParameter(int* out) const;
    bool limit(int i, std::int16_t& value, int offset) const;

    const std::int16_t* defaults = nullptr;
    const ParamRange* ranges = nullptr;
    std::uint8_t controlFlag = 0;
    std::uint8_t controlIndex = 255;
};

} // namespace tess::kvsyn::kveff::tavom1
