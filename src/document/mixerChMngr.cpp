/*
 * Collects a channel's mixer events into three records: starting value, maximum and minimum.
 * Controller changes and voices both pass through feed, which applies one rule to any field. The
 * getters then choose between the records, and which one they use depends on the controller.
 * clear() sets the unset marker that feed relies on, so it belongs before a new collection.
 */
#include "document/mixerChMngr.h"

namespace tess {

namespace {

// The field that a continuous controller feeds; null for others.
uint8_t mixerChSetting::*controlField(uint8_t controller)
{
    // The bank select controllers 0 and 32 are ignored here because addVoice supplies both bank
    // bytes together with the program.
    return controller == 0 || controller == 32 ? nullptr : mixFieldOfController(controller);
}

// Fed 80 with first set, then 100, then 60, a field ends with setup 80, max 100 and min 60.
void feed(mixerChMngr& m, uint8_t mixerChSetting::*f, bool first, uint8_t value)
{
    // Whether the setup value is still open is judged by max, not by setup.
    const bool open = first || m.mixMax.*f == kMixUnset;
    if (open)
        m.mixSetup.*f = value;
    // An unset max is 255, which no MIDI value exceeds, so the comparison alone would never
    // replace it; open covers that case.
    if (open || m.mixMax.*f < value)
        m.mixMax.*f = value;
    if (first || m.mixMin.*f == kMixUnset || value < m.mixMin.*f)
        m.mixMin.*f = value;
}

} // namespace

mixerChMngr::~mixerChMngr() = default;

void mixerChMngr::clear()
{
    mixSetup = kMixUnsetRecord;
    mixMax = kMixUnsetRecord;
    mixMin = kMixUnsetRecord;
}

void mixerChMngr::addControlChange(bool first, uint8_t controller, uint8_t value)
{
    if (auto f = controlField(controller))
        feed(*this, f, first, value);
}

void mixerChMngr::addVoice(bool first, uint8_t msb, uint8_t lsb, uint8_t program)
{
    feed(*this, &mixerChSetting::msb, first, msb);
    feed(*this, &mixerChSetting::lsb, first, lsb);
    feed(*this, &mixerChSetting::pro, first, program);
}

// Bank bytes and pan come from the start of the section, volume and the sends from the maximum.
// After volumes 80 and 100 this returns 100, while getSetupValue returns 80. A known controller
// that was never fed gives 255 after clear(), an unknown one 0.
uint8_t mixerChMngr::getValue(uint8_t controller) const
{
    switch (controller) {
    case 0: return mixSetup.msb;
    case 32: return mixSetup.lsb;
    case 10: return mixSetup.pan;
    case 7: return mixMax.volume;
    case 91: return mixMax.revSend;
    case 93: return mixMax.choSend;
    case 94: return mixMax.varSend;
    default: return 0;
    }
}

uint8_t mixerChMngr::getSetupValue(uint8_t controller) const
{
    const auto f = mixFieldOfController(controller);
    return f != nullptr ? mixSetup.*f : 0;
}

// Ranges are offered for controllers 0, 7 and 32 only; others report 255 for both, the same as
// unset.
void mixerChMngr::getMaxMin(uint8_t controller, uint8_t& max, uint8_t& min) const
{
    uint8_t mixerChSetting::*f = nullptr;
    switch (controller) {
    case 0: f = &mixerChSetting::msb; break;
    case 7: f = &mixerChSetting::volume; break;
    case 32: f = &mixerChSetting::lsb; break;
    default:
        max = kMixUnset;
        min = kMixUnset;
        return;
    }
    max = mixMax.*f;
    min = mixMin.*f;
}

void mixerChMngr::getVoice(uint8_t& msb, uint8_t& lsb, uint8_t& program) const
{
    msb = mixSetup.msb;
    lsb = mixSetup.lsb;
    program = mixSetup.pro;
}

void mixerChMngr::getProgramMaxMin(uint8_t& max, uint8_t& min) const
{
    max = mixMax.pro;
    min = mixMin.pro;
}

// Only bank, program and volume reach the XML, because writeMixChXml stores no more; pan and the
// sends are not kept.
Result mixerChMngr::writeXml(tXmlLines& out) const
{
    static constexpr const char* kNames[3] = {"mixSetup", "mixMax", "mixMin"};
    const mixerChSetting* records[3] = {&mixSetup, &mixMax, &mixMin};
    out.open("mixChMngr");
    for (uint32_t i = 0; i < 3; ++i) {
        tXmlLines child;
        const Result r = writeMixChXml(*records[i], kNames[i], -1, child);
        if (failed(r))
            return nest(r, i + 1);
        xmllines::appendIndented(out, std::move(child));
    }
    out.close("mixChMngr");
    return kOk;
}

// Records without a matching element, and fields without a valid value, keep what they held. The
// step numbers 1 to 3 match those of writeXml.
Result mixerChMngr::readXml(const CXmlNode& element)
{
    for (const CXmlNode& child : element.children) {
        if (child.children.empty())
            continue;
        mixerChSetting* record = nullptr;
        uint32_t step = 0;
        if (child.name == "mixSetup") {
            record = &mixSetup;
            step = 1;
        } else if (child.name == "mixMax") {
            record = &mixMax;
            step = 2;
        } else if (child.name == "mixMin") {
            record = &mixMin;
            step = 3;
        } else {
            continue;
        }
        const Result r = readMixChXml(*record, child.children);
        if (failed(r))
            return nest(r, step);
    }
    return kOk;
}

} // namespace tess
