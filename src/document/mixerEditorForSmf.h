#pragma once
// The song's 16-channel mixer: the values the song itself sets (mixOrg), the
// values after the user's edits (mixEdit) and one edited flag per channel and
// parameter group. Edited on the GUI thread; the song sequencer reads single
// bytes of the flags and of mixEdit from its own thread through getOverride.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChSetting.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

using tMixTable = std::array<mixerChSetting, kMixChannels>;

// Override kinds of a song or style event.
enum : uint8_t {
    kOverrideNone = 0,  // use the event unchanged
    kOverrideDrop = 1,  // overridden, no value asked for: leave the event out
    kOverrideValue = 2, // use the out value (pan, sends, voice)
    kOverrideLevel = 3, // use the out value (volume, variation send)
};

class mixerEditorForSmf {
public:
    uint8_t edited = 0;
    // Groups in this order: voice, volume, pan, reverb, chorus, variation.
    std::array<uint8_t, kMixChannels> editedPro{};
    std::array<uint8_t, kMixChannels> editedVolume{};
    std::array<uint8_t, kMixChannels> editedPan{};
    std::array<uint8_t, kMixChannels> editedRevSend{};
    std::array<uint8_t, kMixChannels> editedChoSend{};
    std::array<uint8_t, kMixChannels> editedVarSend{};
    tMixTable mixOrg{};
    tMixTable mixEdit{};

    mixerEditorForSmf() = default;
    mixerEditorForSmf(const mixerEditorForSmf&) = default;
    mixerEditorForSmf& operator=(const mixerEditorForSmf&) = default;
    virtual ~mixerEditorForSmf();

    // Takes edited, the flags and mixEdit; mixOrg stays.
    void copyEditsFrom(const mixerEditorForSmf& other);
    // mixOrg all unset (255), then clearEdits.
    void reset();
    void clearEdits();
    // Channels 0..15; controllers 0, 32, 7, 10, 91, 93, 94. Both tables.
    void setOrgValue(uint32_t channel, uint8_t controller, uint8_t value);
    void setOrgProgram(uint32_t channel, uint8_t program);
    void resetChannel(uint32_t channel);
    // Flags every group that differs from mixEdit, then takes the table.
    // Flags are only ever set here.
    void markChanged(const tMixTable& table);

    // Whether a song event on the channel is overridden by an edit. An edit
    // whose value is not a MIDI data byte (an unset 255) overrides nothing.
    bool getOverride(uint32_t channel, uint8_t status, uint8_t controller, bool want,
                     uint8_t& kind, uint32_t& value) const;

    // The "SmfMixer" element.
    Result writeXml(tXmlLines& out) const;
    static Result writeTableXml(std::string_view name, const tMixTable& table, tXmlLines& out);
    Result readXml(const std::vector<CXmlNode>& children);
    static Result readTableXml(const std::vector<CXmlNode>& children, tMixTable& table);
};

} // namespace tess
