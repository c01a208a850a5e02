/*
 * Keeps one part's current RPN or NRPN selection and applies data entry to it.
 */
#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class PART_C;

// RPN / NRPN selection and data entry of one part.
class PartParameterNumber {
public:
    // Passed to onController as a controller number to drop both selections.
    static constexpr int kReset = 127;

    void init(PART_C* part);
    void onController(int controller, int value);

    std::uint8_t rpnMsb() const { return m_rpnMsb; }
    std::uint8_t rpnLsb() const { return m_rpnLsb; }
    std::uint8_t flags() const { return m_flags; }

private:
    void dataMsb(int v);
    void applyRpn(int lsb, int value);
    void drumPath(int value);

    PART_C* m_part = nullptr;
    std::uint8_t m_nrpnMsb = 127, m_nrpnLsb = 127, m_rpnMsb = 127, m_rpnLsb = 127;
    // 255 means no data byte has arrived since the parameter was selected.
    std::uint8_t m_dataMsb = 255, m_dataLsb = 255;
    std::uint8_t m_flags = 0;
};

} // namespace tess::kvsyn::pelmar
