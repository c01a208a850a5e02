#include "document/mixerEditorForSmf.h"

#include "document/mixChFullXml.h"
#include "model/CSmfUtil.h"

#include <string>

namespace tess {

namespace {

constexpr uint32_t kChannels = kMixChannels;
constexpr mixerChSetting kUnsetRecord{0, 255, 255, 255, 255, 255, 255, 255, 255};

uint8_t mixerChSetting::*fieldOfController(uint8_t controller)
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

bool isDataByte(uint8_t v)
{
    return v < 128;
}

// "  <name part=\"i\">flag</name>\n"
std::string flagLine(std::string_view name, uint32_t index, uint8_t flag)
{
    std::string s = "  <";
    s += name;
    s += " part=\"";
    s += std::to_string(index);
    s += "\">";
    s += std::to_string(flag);
    s += "</";
    s += name;
    s += ">\n";
    return s;
}

struct FlagGroup {
    const char* name;
    std::array<uint8_t, kMixChannels> mixerEditorForSmf::*flags;
};

constexpr FlagGroup kGroups[6] = {
    {"editedPro", &mixerEditorForSmf::editedPro},
    {"editedVolume", &mixerEditorForSmf::editedVolume},
    {"editedPan", &mixerEditorForSmf::editedPan},
    {"editedRevSend", &mixerEditorForSmf::editedRevSend},
    {"editedChoSend", &mixerEditorForSmf::editedChoSend},
    {"editedVarSend", &mixerEditorForSmf::editedVarSend},
};

} // namespace

mixerEditorForSmf::~mixerEditorForSmf() = default;

void mixerEditorForSmf::copyEditsFrom(const mixerEditorForSmf& other)
{
    edited = other.edited;
    for (const FlagGroup& g : kGroups)
        this->*g.flags = other.*g.flags;
    mixEdit = other.mixEdit;
}

void mixerEditorForSmf::reset()
{
    mixOrg.fill(kUnsetRecord);
    clearEdits();
}

void mixerEditorForSmf::clearEdits()
{
    copyMixerChSettings(mixEdit.data(), mixOrg.data());
    edited = 0;
    for (const FlagGroup& g : kGroups)
        (this->*g.flags).fill(0);
}

void mixerEditorForSmf::setOrgValue(uint32_t channel, uint8_t controller, uint8_t value)
{
    const auto f = fieldOfController(controller);
    if (channel >= kChannels || f == nullptr)
        return;
    mixOrg[channel].*f = value;
    mixEdit[channel].*f = value;
}

void mixerEditorForSmf::setOrgProgram(uint32_t channel, uint8_t program)
{
    if (channel >= kChannels)
        return;
    mixOrg[channel].pro = program;
    mixEdit[channel].pro = program;
}

void mixerEditorForSmf::resetChannel(uint32_t channel)
{
    if (channel >= kChannels)
        return;
    mixEdit[channel] = mixOrg[channel];
    for (const FlagGroup& g : kGroups)
        (this->*g.flags)[channel] = 0;
}

void mixerEditorForSmf::markChanged(const tMixTable& table)
{
    auto mark = [this](std::array<uint8_t, kMixChannels>& flags, uint32_t c, bool differs) {
        if (differs) {
            flags[c] = 1;
            edited = 1;
        }
    };
    for (uint32_t c = 0; c < kChannels; ++c) {
        const mixerChSetting& n = table[c];
        const mixerChSetting& o = mixEdit[c];
        mark(editedPro, c, n.msb != o.msb || n.lsb != o.lsb || n.pro != o.pro);
        mark(editedVolume, c, n.volume != o.volume);
        mark(editedPan, c, n.pan != o.pan);
        mark(editedRevSend, c, n.revSend != o.revSend);
        mark(editedChoSend, c, n.choSend != o.choSend);
        mark(editedVarSend, c, n.varSend != o.varSend);
    }
    copyMixerChSettings(mixEdit.data(), table.data());
}

bool mixerEditorForSmf::getOverride(uint32_t channel, uint8_t status, uint8_t controller, bool want,
                                    uint8_t& kind, uint32_t& value) const
{
    if (channel >= kChannels)
        return false;
    const mixerChSetting& e = mixEdit[channel];
    const std::array<uint8_t, kMixChannels>* flags = nullptr;
    uint32_t v = 0;
    uint8_t k = kOverrideValue;
    bool valid = true;
    auto voice = [&] {
        flags = &editedPro;
        v = uint32_t{e.msb} << 16 | uint32_t{e.lsb} << 8 | e.pro;
        valid = isDataByte(e.msb) && isDataByte(e.lsb) && isDataByte(e.pro);
    };
    auto single = [&](const std::array<uint8_t, kMixChannels>& f, uint8_t field, uint8_t kk) {
        flags = &f;
        v = field;
        k = kk;
        valid = isDataByte(field);
    };
    switch (status & 0xF0) {
    case 0xB0:
        switch (controller) {
        case 0:
        case 32: voice(); break;
        case 7: single(editedVolume, e.volume, kOverrideLevel); break;
        case 10: single(editedPan, e.pan, kOverrideValue); break;
        case 91: single(editedRevSend, e.revSend, kOverrideValue); break;
        case 93: single(editedChoSend, e.choSend, kOverrideValue); break;
        case 94: single(editedVarSend, e.varSend, kOverrideLevel); break;
        default: break;
        }
        break;
    case 0xC0: voice(); break;
    default: break;
    }
    // An unset edit (255) must never reach the output as a data byte: it
    // leaves the song's event alone.
    if (flags == nullptr || (*flags)[channel] == 0 || !valid) {
        kind = kOverrideNone;
        return false;
    }
    if (!want) {
        kind = kOverrideDrop;
        return true;
    }
    kind = k;
    value = v;
    return true;
}

Result mixerEditorForSmf::writeTableXml(std::string_view name, const tMixTable& table, tXmlLines& out)
{
    out.push_back(xmllines::open(name));
    for (uint32_t c = 0; c < kChannels; ++c) {
        tXmlLines child;
        const Result r = writeMixChFullXml(table[c], "ch", static_cast<int32_t>(c), child);
        if (failed(r))
            return nest(r, 1);
        xmllines::appendIndented(out, child);
    }
    out.push_back(xmllines::close(name));
    return kOk;
}

Result mixerEditorForSmf::writeXml(tXmlLines& out) const
{
    out.push_back(xmllines::open("SmfMixer"));
    out.push_back(xmllines::leaf("edited", edited != 0 ? 1 : 0));
    for (const FlagGroup& g : kGroups) {
        for (uint32_t c = 0; c < kChannels; ++c)
            out.push_back(flagLine(g.name, c, (this->*g.flags)[c] != 0 ? 1 : 0));
    }
    tXmlLines child;
    Result r = writeTableXml("mixOrg", mixOrg, child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, child);
    child.clear();
    r = writeTableXml("mixEdit", mixEdit, child);
    if (failed(r))
        return nest(r, 2);
    xmllines::appendIndented(out, child);
    out.push_back(xmllines::close("SmfMixer"));
    return kOk;
}

Result mixerEditorForSmf::readTableXml(const std::vector<CXmlNode>& children, tMixTable& table)
{
    for (const CXmlNode& child : children) {
        if (child.name != "ch" || child.children.empty())
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        if (no < 0 || no >= static_cast<int32_t>(kChannels))
            continue;
        const Result r = readMixChFullXml(table[static_cast<uint32_t>(no)], child.children);
        if (failed(r))
            return nest(r, 2);
    }
    return kOk;
}

Result mixerEditorForSmf::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.name == "edited") {
            if (!child.lines.empty()) {
                const int32_t v = CSmfUtil::readInt(child.lines.front());
                if (v == 0 || v == 1)
                    edited = static_cast<uint8_t>(v);
            }
            continue;
        }
        bool matched = false;
        for (uint32_t g = 0; g < 6 && !matched; ++g) {
            if (child.name != kGroups[g].name)
                continue;
            matched = true;
            int32_t part = 0;
            if (!CSmfUtil::getAttrInt(child.attr, "part", part))
                return fail(g + 1);
            if (part < 0 || part >= static_cast<int32_t>(kChannels) || child.lines.empty())
                continue;
            const int32_t v = CSmfUtil::readInt(child.lines.front());
            if (v == 0 || v == 1)
                (this->*kGroups[g].flags)[static_cast<uint32_t>(part)] = static_cast<uint8_t>(v);
        }
        if (matched || child.children.empty())
            continue;
        if (child.name == "mixOrg") {
            const Result r = readTableXml(child.children, mixOrg);
            if (failed(r))
                return nest(r, 7);
        } else if (child.name == "mixEdit") {
            const Result r = readTableXml(child.children, mixEdit);
            if (failed(r))
                return nest(r, 8);
        }
    }
    return kOk;
}

} // namespace tess
