#pragma once
// Rewriting the song's XG system-exclusive messages for the style: the part
// number of multi-part messages and the block number of insertion-effect
// messages follow the channel conversion. Templates over the conversion so
// that any object answering its queries (the engine's chConv, a test double)
// serves.
#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/MidiBytes.h"
#include "model/ResultCode.h"
#include "model/SysExForms.h"
#include "model/XgAddresses.h"

#include <cstdint>
#include <vector>

namespace tess {

struct CSmfUtilXgRewrite {
    // Multi-part messages 08 pp ll (ll 11, 72, 73, 76, 77) of a channel that
    // carries exactly one style part get that part as pp.
    template <class Conv>
    static Result remapXgPartSysEx(const Conv& conv, CEvnt* event, uint8_t& changed);
    // Variation parameters (02 01 42..55, 70..75) are kept as they are;
    // insertion parameters (03 bb 02..0B, 20..43) are kept with their block
    // renumbered when the target block maps onto one style part.
    template <class Conv>
    static Result convertXgEffectSysEx(const Conv& conv, CEvnt* event, uint8_t& keep);

private:
    // The data of an XG parameter change of 8 bytes or more, or an empty
    // vector; `code` gets the failing step's result.
    static std::vector<uint8_t> xgData(const CEvnt* event, Result& code);
};

inline std::vector<uint8_t> CSmfUtilXgRewrite::xgData(const CEvnt* event, Result& code)
{
    code = kOk;
    if (!event) {
        code = fail(1);
        return {};
    }
    uint8_t status = 0;
    if (Result r = event->getStatus(&status)) {
        code = nest(r, 2);
        return {};
    }
    if (status != midi::kSysEx)
        return {};
    uint32_t length = 0;
    if (Result r = event->getDataLength(&length)) {
        code = nest(r, 3);
        return {};
    }
    if (length < 8 || !event->dataPtr())
        return {};
    std::vector<uint8_t> data(length);
    if (Result r = event->getData(data.data(), &length)) {
        code = nest(r, 4);
        return {};
    }
    if (!sysex::isXgHeader(data.data(), static_cast<uint32_t>(data.size())))
        return {};
    return data;
}

template <class Conv>
Result CSmfUtilXgRewrite::remapXgPartSysEx(const Conv& conv, CEvnt* event, uint8_t& changed)
{
    changed = 0;
    Result code = kOk;
    std::vector<uint8_t> data = xgData(event, code);
    if (data.empty())
        return code;
    const uint8_t ll = data[5];
    if (data[3] != xg::kMultiPart || !xg::isPartEffectParam(ll))
        return kOk;
    const uint8_t ch = data[4] & midi::kChannelMask;
    uint8_t part = midi::kChannels;
    if (!conv.hasPartAssgn(ch) || !conv.getUniquePartAssgn(ch, part) || part > midi::kChannelMask)
        return kOk;
    data[4] = part;
    if (Result r = event->setData(data.data(), uint32_t(data.size())))
        return nest(r, 5);
    changed = 1;
    return kOk;
}

template <class Conv>
Result CSmfUtilXgRewrite::convertXgEffectSysEx(const Conv& conv, CEvnt* event, uint8_t& keep)
{
    keep = 0;
    Result code = kOk;
    std::vector<uint8_t> data = xgData(event, code);
    if (data.empty())
        return code;
    const uint8_t hh = data[3];
    const uint8_t mm = data[4];
    const uint8_t ll = data[5];
    if (hh == xg::kEffect && mm == xg::kEffectMid && ((ll >= 0x42 && ll <= 0x55) || (ll >= 0x70 && ll <= 0x75))) {
        keep = 1;
        return kOk;
    }
    if (hh != xg::kInsertion || !((ll >= 0x02 && ll <= 0x0B) || (ll >= 0x20 && ll <= 0x43)))
        return kOk;
    const uint8_t target = conv.getInsByCh(mm);
    // 255 is "no target"; anything else above 7F cannot be a data byte.
    if (target > midi::kDataMask || !conv.isInsPartUniquelyAssigned(target))
        return kOk;
    data[4] = target;
    if (Result r = event->setData(data.data(), uint32_t(data.size())))
        return nest(r, 5);
    keep = 1;
    return kOk;
}

} // namespace tess
