#pragma once
// The mixer values that a channel's events give it inside one section: the
// value it starts with and the range it covers. Part assignment feeds it while
// walking the section's events; GUI thread only.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChSetting.h"
#include "model/ResultCode.h"

#include <cstdint>

namespace tess {

class mixerChMngr {
public:
    mixerChSetting mixSetup; // value at the start of the section
    mixerChSetting mixMax;   // largest value seen
    mixerChSetting mixMin;   // smallest value seen

    mixerChMngr() = default;
    mixerChMngr(const mixerChMngr&) = default;
    mixerChMngr& operator=(const mixerChMngr&) = default;
    virtual ~mixerChMngr();

    // Every value field 255, flag 0.
    void clear();

    // Controllers 7, 10, 91, 93, 94 only. `first` restarts the parameter:
    // setup, max and min all take the value. Otherwise the setup value is
    // taken only while max is still unset, and max/min only widen.
    void addControlChange(bool first, uint8_t controller, uint8_t value);
    void addVoice(bool first, uint8_t msb, uint8_t lsb, uint8_t program);

    uint8_t getValue(uint8_t controller) const;
    uint8_t getSetupValue(uint8_t controller) const;
    void getMaxMin(uint8_t controller, uint8_t& max, uint8_t& min) const;
    void getVoice(uint8_t& msb, uint8_t& lsb, uint8_t& program) const;
    void getProgramMaxMin(uint8_t& max, uint8_t& min) const;

    Result writeXml(tXmlLines& out) const;
    Result readXml(const CXmlNode& element);
};

} // namespace tess
