/*
 * Keeps the song's own mixer values beside the user's edited ones and decides, event by event,
 * whether an edit replaces what the song sends. Base values are written into both tables,
 * markChanged compares a new table with mixEdit and raises flags, and getOverride turns a flag and
 * its edited value into an answer. The flag decides whether an edit counts, not a difference
 * between the tables, so flags and mixEdit have to change together. The XML methods delegate the
 * flags and the record rows to shared helpers.
 */
#include "document/mixerEditorForSmf.h"

#include "document/mixerEditorXml.h"
#include "model/CSmfUtil.h"
#include "model/MidiBytes.h"

#include <string>

namespace tess {

namespace {

constexpr uint32_t kChannels = kMixChannels;
using FlagGroup = mixerxml::FlagGroup<mixerEditorForSmf, kMixChannels>;
// Copying, clearing and the XML of the flags all loop over this table, while markChanged and
// getOverride name the groups themselves.
constexpr auto kGroups = mixerxml::flagGroups<mixerEditorForSmf, kMixChannels>();

bool isDataByte(uint8_t v)
{
    return v < 128;
}

} // namespace

mixerEditorForSmf::~mixerEditorForSmf() = default;

void mixerEditorForSmf::copyEditsFrom(const mixerEditorForSmf& other)
{
    mixerxml::copyEdits(*this, other, kGroups);
}

void mixerEditorForSmf::reset()
{
    // Has to come first: clearEdits copies mixOrg into mixEdit, which makes both tables unset.
    mixOrg.fill(kMixUnsetRecord);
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
    // A controller without a mixer field gives a null member pointer and is ignored. The flags are
    // not touched, so base values belong before the edits: a later call replaces an edited value
    // while its flag stays set.
    const auto f = mixFieldOfController(controller);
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

// Goes back to the song's values on one channel. The overall edited mark stays as it is, even if
// this was the last flagged channel.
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
        // Bank and program form one group, so a change of lsb alone flags the whole voice.
        mark(editedPro, c, n.msb != o.msb || n.lsb != o.lsb || n.pro != o.pro);
        mark(editedVolume, c, n.volume != o.volume);
        mark(editedPan, c, n.pan != o.pan);
        mark(editedRevSend, c, n.revSend != o.revSend);
        mark(editedChoSend, c, n.choSend != o.choSend);
        mark(editedVarSend, c, n.varSend != o.varSend);
    }
    // Must follow the comparison, or no difference would be found. If volume goes from 100 to 90
    // and back to 100 in two calls, the flag stays 1, because the second call compares with 90.
    copyMixerChSettings(mixEdit.data(), table.data());
}

bool mixerEditorForSmf::getOverride(uint32_t channel, uint8_t status, uint8_t controller, bool want,
                                    uint8_t& kind, uint32_t& value) const
{
    // Leaves kind and value unwritten, so the return value has to be checked first.
    if (channel >= kChannels)
        return false;
    const mixerChSetting& e = mixEdit[channel];
    const std::array<uint8_t, kMixChannels>* flags = nullptr;
    uint32_t v = 0;
    uint8_t k = kOverrideValue;
    bool valid = true;
    auto voice = [&] {
        flags = &editedPro;
        // Packs the voice into one number: msb 0, lsb 112, program 5 gives 112 * 256 + 5 = 28677.
        v = uint32_t{e.msb} << 16 | uint32_t{e.lsb} << 8 | e.pro;
        valid = isDataByte(e.msb) && isDataByte(e.lsb) && isDataByte(e.pro);
    };
    auto single = [&](const std::array<uint8_t, kMixChannels>& f, uint8_t field, uint8_t kk) {
        flags = &f;
        v = field;
        k = kk;
        valid = isDataByte(field);
    };
    switch (status & midi::kStatusTypeMask) {
    case midi::kControlChange:
        switch (controller) {
        // Either bank byte and the program change are answered with the complete voice, since one
        // flag covers all three.
        case midi::kCcBankSelect:
        case midi::kCcBankSelectLsb: voice(); break;
        case midi::kCcVolume: single(editedVolume, e.volume, kOverrideLevel); break;
        case midi::kCcPan: single(editedPan, e.pan, kOverrideValue); break;
        case midi::kCcReverbSend: single(editedRevSend, e.revSend, kOverrideValue); break;
        case midi::kCcChorusSend: single(editedChoSend, e.choSend, kOverrideValue); break;
        case midi::kCcVariationSend: single(editedVarSend, e.varSend, kOverrideLevel); break;
        default: break;
        }
        break;
    case midi::kProgramChange: voice(); break;
    default: break;
    }
    // An unset edit (255) must never reach the output as a data byte: it
    // leaves the song's event alone.
    if (flags == nullptr || (*flags)[channel] == 0 || !valid) {
        kind = kOverrideNone;
        return false;
    }
    // The caller only wants to know that the event is replaced, so value stays unwritten.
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
    return mixerxml::writeRecordRow(table, xmllines::open(name), name, "ch", out);
}

Result mixerEditorForSmf::writeXml(tXmlLines& out) const
{
    out.open("SmfMixer");
    mixerxml::writeFlags(*this, kGroups, out);
    tXmlLines child;
    Result r = writeTableXml("mixOrg", mixOrg, child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    // The lines are moved out, and the clear below lets the second table start empty.
    child.clear();
    r = writeTableXml("mixEdit", mixEdit, child);
    if (failed(r))
        return nest(r, 2);
    xmllines::appendIndented(out, std::move(child));
    out.close("SmfMixer");
    return kOk;
}

Result mixerEditorForSmf::readTableXml(const std::vector<CXmlNode>& children, tMixTable& table)
{
    return mixerxml::readRecordRow(table, "ch", children);
}

Result mixerEditorForSmf::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        bool handled = false;
        // The flag groups fail with 1 to 6, which is why the tables below nest at 7 and 8. An
        // element that is absent leaves the current values in place.
        const Result f = mixerxml::readFlag(*this, kGroups, child, handled);
        if (failed(f))
            return f;
        if (handled || child.children.empty())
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
