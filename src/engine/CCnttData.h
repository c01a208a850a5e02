#pragma once
// One "Cntt" entry of a "CASM" section: a source channel and its bits, both
// carried through unchanged.
#include "model/ResultCode.h"

#include <cstdint>

namespace tess {

class CCnttData {
public:
    CCnttData() = default;
    CCnttData(const CCnttData&) = default;
    CCnttData& operator=(const CCnttData&) = default;
    virtual ~CCnttData() = default;

    Result getCnttSrcCh(uint8_t* out) const;
    Result getCnttBits(uint8_t* out) const;
    Result setCnttSrcCh(uint8_t v);
    Result setCnttBits(uint8_t v);

    bool operator==(const CCnttData&) const = default;

private:
    uint8_t m_cnttSrcCh = 0;
    uint8_t m_cnttBits = 0;
};

} // namespace tess
