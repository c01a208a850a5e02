#pragma once
// One channel's mixer record as the song, style and per-channel mixers keep
// it. 255 in a value field means "not set"; MIDI values are 0..127.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tess {

struct mixerChSetting {
    uint8_t flag = 0; // always 0; copied, never read, not stored
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t pro = 0;
    uint8_t volume = 100;
    uint8_t pan = 0;
    uint8_t revSend = 40;
    uint8_t choSend = 0;
    uint8_t varSend = 0;
    bool operator==(const mixerChSetting&) const = default;
};

inline constexpr uint8_t kMixUnset = 255;
inline constexpr int kMixChannels = 16;

// A record with every value field unset.
inline constexpr mixerChSetting kMixUnsetRecord{0, 255, 255, 255, 255, 255, 255, 255, 255};

// The field a controller sets (0, 32, 7, 10, 91, 93, 94); null for others.
uint8_t mixerChSetting::*mixFieldOfController(uint8_t controller);

// A record value kept as a child element of this name.
struct MixChField {
    std::string_view name;
    uint8_t mixerChSetting::*field;
};

// Appends one leaf line per listed field, in list order.
void writeMixChFields(const mixerChSetting& record, std::span<const MixChField> fields, tXmlLines& out);

// Sets each listed field from its child element; values outside 0..255 leave
// a field unchanged.
void readMixChFields(mixerChSetting& record, std::span<const MixChField> fields,
                     const std::vector<CXmlNode>& children);

// Copies 16 records from `source` to `dest`; returns `dest`.
mixerChSetting* copyMixerChSettings(mixerChSetting* dest, const mixerChSetting* source);

// Appends the record element (msb, lsb, pro, volume only); index -1 writes no
// "no" attribute. Always 0.
Result writeMixChXml(const mixerChSetting& record, std::string_view name, int32_t index,
                     tXmlLines& out);

// Fills msb, lsb, pro and volume from a record element's children; values
// outside 0..255 leave a field unchanged. Always 0.
Result readMixChXml(mixerChSetting& record, const std::vector<CXmlNode>& children);

} // namespace tess
