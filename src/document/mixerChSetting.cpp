#include "document/mixerChSetting.h"

#include "model/CSmfUtil.h"

#include <algorithm>

namespace tess {

mixerChSetting* copyMixerChSettings(mixerChSetting* dest, const mixerChSetting* source)
{
    std::copy(source, source + kMixChannels, dest);
    return dest;
}

Result writeMixChXml(const mixerChSetting& record, std::string_view name, int32_t index,
                     tXmlLines& out)
{
    out.push_back(index == -1 ? xmllines::open(name) : xmllines::openIndexed(name, "no", index));
    out.push_back(xmllines::leaf("msb", record.msb));
    out.push_back(xmllines::leaf("lsb", record.lsb));
    out.push_back(xmllines::leaf("pro", record.pro));
    out.push_back(xmllines::leaf("volume", record.volume));
    out.push_back(xmllines::close(name));
    return kOk;
}

Result readMixChXml(mixerChSetting& record, const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        uint8_t* field = nullptr;
        if (child.name == "msb")
            field = &record.msb;
        else if (child.name == "lsb")
            field = &record.lsb;
        else if (child.name == "pro")
            field = &record.pro;
        else if (child.name == "volume")
            field = &record.volume;
        if (field == nullptr || child.lines.empty())
            continue;
        const int32_t v = CSmfUtil::readInt(child.lines.front());
        if (v >= 0 && v <= 255)
            *field = static_cast<uint8_t>(v);
    }
    return kOk;
}

} // namespace tess
