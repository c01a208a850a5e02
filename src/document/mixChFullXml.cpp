#include "document/mixChFullXml.h"

#include "model/CSmfUtil.h"

namespace tess {

Result writeMixChFullXml(const mixerChSetting& record, std::string_view name, int32_t index,
                         tXmlLines& out)
{
    const Result r = writeMixChXml(record, name, index, out);
    if (failed(r))
        return r;
    std::string end = std::move(out.back());
    out.pop_back();
    out.push_back(xmllines::leaf("flag", record.flag));
    out.push_back(xmllines::leaf("pan", record.pan));
    out.push_back(xmllines::leaf("revSend", record.revSend));
    out.push_back(xmllines::leaf("choSend", record.choSend));
    out.push_back(xmllines::leaf("varSend", record.varSend));
    out.push_back(std::move(end));
    return kOk;
}

Result readMixChFullXml(mixerChSetting& record, const std::vector<CXmlNode>& children)
{
    const Result r = readMixChXml(record, children);
    if (failed(r))
        return r;
    for (const CXmlNode& child : children) {
        uint8_t* field = nullptr;
        if (child.name == "flag")
            field = &record.flag;
        else if (child.name == "pan")
            field = &record.pan;
        else if (child.name == "revSend")
            field = &record.revSend;
        else if (child.name == "choSend")
            field = &record.choSend;
        else if (child.name == "varSend")
            field = &record.varSend;
        if (field == nullptr || child.lines.empty())
            continue;
        const int32_t v = CSmfUtil::readInt(child.lines.front());
        if (v >= 0 && v <= 255)
            *field = static_cast<uint8_t>(v);
    }
    return kOk;
}

} // namespace tess
