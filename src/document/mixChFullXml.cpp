/*
 * Stores and loads a full mixer record by running the plain four-value routines and adding a
 * second pass for the remaining fields. One table drives both directions, so a field added there
 * is both written and read.
 */
#include "document/mixChFullXml.h"

namespace tess {

namespace {

constexpr MixChField kExtraFields[] = {
    {"flag", &mixerChSetting::flag},
    {"pan", &mixerChSetting::pan},
    {"revSend", &mixerChSetting::revSend},
    {"choSend", &mixerChSetting::choSend},
    {"varSend", &mixerChSetting::varSend},
};

} // namespace

Result writeMixChFullXml(const mixerChSetting& record, std::string_view name, int32_t index,
                         tXmlLines& out)
{
    const Result r = writeMixChXml(record, name, index, out);
    if (failed(r))
        return r;
    // The closing line must be the last one written, since the extra fields are slotted in before
    // it.
    std::string end = std::move(out.back());
    out.pop_back();
    writeMixChFields(record, kExtraFields, out);
    out.push_back(std::move(end));
    return kOk;
}

Result readMixChFullXml(mixerChSetting& record, const std::vector<CXmlNode>& children)
{
    const Result r = readMixChXml(record, children);
    if (failed(r))
        return r;
    readMixChFields(record, kExtraFields, children);
    return kOk;
}

} // namespace tess
