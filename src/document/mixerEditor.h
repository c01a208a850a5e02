#pragma once
// The style's mixer: per section kind (rows 0..19) and style part (columns
// 0..7 = R1, R2, Bass, C1, C2, PAD, P1, P2) the base values the analysis finds
// in the song, row 20 for the whole style, and the user's edits of row 20.
// Part indexes outside 0..7 are ignored by setters and answer defaults.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChSetting.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

inline constexpr uint32_t kStyleMixParts = 8;
inline constexpr uint32_t kStyleMixRows = 21;
inline constexpr uint32_t kStyleMixWholeRow = 20;

using tStyleMixRow = std::array<mixerChSetting, kStyleMixParts>;
using tStyleMixTable = std::array<tStyleMixRow, kStyleMixRows>;

class mixerEditor {
public:
    uint8_t edited = 0;
    std::array<uint8_t, kStyleMixParts> editedPro{};
    std::array<uint8_t, kStyleMixParts> editedVolume{};
    std::array<uint8_t, kStyleMixParts> editedPan{};
    std::array<uint8_t, kStyleMixParts> editedRevSend{};
    std::array<uint8_t, kStyleMixParts> editedChoSend{};
    std::array<uint8_t, kStyleMixParts> editedVarSend{};
    tStyleMixTable mixOrg{};
    tStyleMixTable mixEdit{};

    mixerEditor() = default;
    mixerEditor(const mixerEditor&) = default;
    mixerEditor& operator=(const mixerEditor&) = default;
    virtual ~mixerEditor();

    // Takes edited, the flags and the whole mixEdit table; mixOrg stays.
    void copyEditsFrom(const mixerEditor& other);
    // Nothing edited; both tables hold the style defaults.
    void reset();
    // mixOrg = buffer; mixEdit follows when nothing is edited; buffer = mixEdit.
    void setOrgRowAndGet(tStyleMixTable& buffer);

    uint8_t getPartVolume(uint32_t part) const;
    // The part's base volume in the section kind, scaled by the whole-style edit.
    uint8_t getSectionVolume(uint32_t kind, uint32_t part) const;

    // Row 20 edits; a value equal to the stored one changes nothing.
    void setPartVolume(uint32_t part, uint8_t value);
    void setPartPan(uint32_t part, uint8_t value);
    void setPartVoice(uint32_t part, uint8_t msb, uint8_t lsb, uint8_t program);
    void setPartReverb(uint32_t part, uint8_t value);
    void setPartVariation(uint32_t part, uint8_t value);
    void resetPart(uint32_t part);
    void resetPartVolume(uint32_t part);

    // The "StyleMixer" element.
    Result writeXml(tXmlLines& out) const;
    Result readXml(const std::vector<CXmlNode>& children);
    static Result writeRowXml(const tStyleMixTable& table, std::string_view name, tXmlLines& out);
    static Result writeTableXml(const tStyleMixTable& table, std::string_view name, uint32_t row,
                                tXmlLines& out);
    static Result readTableXml(tStyleMixTable& table, uint32_t row, const std::vector<CXmlNode>& children);

private:
    void setValue(uint32_t part, uint8_t mixerChSetting::*field,
                  std::array<uint8_t, kStyleMixParts>& flags, uint8_t value);
};

} // namespace tess
