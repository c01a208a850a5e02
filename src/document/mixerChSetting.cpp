/*
 * Maps mixer fields to controller numbers and to XML element names by means of member pointers, so
 * one pair of loops can write and read any list of fields. Callers with more fields pass their own
 * table to the same loops.
 */
#include "document/mixerChSetting.h"

#include "model/CSmfUtil.h"

#include <algorithm>

namespace tess {

mixerChSetting* copyMixerChSettings(mixerChSetting* dest, const mixerChSetting* source)
{
    // Both pointers must cover 16 records, and dest must not lie inside the source range, as
    // std::copy runs forwards.
    std::copy(source, source + kMixChannels, dest);
    return dest;
}

namespace {

// The order here is the order of the written lines; reading goes by name and accepts any order.
constexpr MixChField kBaseFields[] = {
    {"msb", &mixerChSetting::msb},
    {"lsb", &mixerChSetting::lsb},
    {"pro", &mixerChSetting::pro},
    {"volume", &mixerChSetting::volume},
};

} // namespace

uint8_t mixerChSetting::*mixFieldOfController(uint8_t controller)
{
    switch (controller) {
    case 0: return &mixerChSetting::msb;
    case 32: return &mixerChSetting::lsb;
    case 7: return &mixerChSetting::volume;
    case 10: return &mixerChSetting::pan;
    case 91: return &mixerChSetting::revSend;
    case 93: return &mixerChSetting::choSend;
    case 94: return &mixerChSetting::varSend;
    default: return nullptr;
    }
}

void writeMixChFields(const mixerChSetting& record, std::span<const MixChField> fields, tXmlLines& out)
{
    for (const MixChField& f : fields)
        out.leaf(f.name, record.*f.field);
}

void readMixChFields(mixerChSetting& record, std::span<const MixChField> fields,
                     const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.lines.empty())
            continue;
        for (const MixChField& f : fields) {
            if (child.name != f.name)
                continue;
            const int32_t v = CSmfUtil::readInt(child.lines.front());
            // Checked before the cast, so 300 is dropped instead of wrapping to 44. If an element
            // is repeated, the last valid value stays.
            if (v >= 0 && v <= 255)
                record.*f.field = static_cast<uint8_t>(v);
            break;
        }
    }
}

Result writeMixChXml(const mixerChSetting& record, std::string_view name, int32_t index,
                     tXmlLines& out)
{
    out.push_back(index == -1 ? xmllines::open(name) : xmllines::openIndexed(name, "no", index));
    writeMixChFields(record, kBaseFields, out);
    out.close(name);
    return kOk;
}

Result readMixChXml(mixerChSetting& record, const std::vector<CXmlNode>& children)
{
    readMixChFields(record, kBaseFields, children);
    return kOk;
}

} // namespace tess
