#pragma once
// One section of the analysed song as the style uses it: its tick range, its
// name (which decides its section kind, never stored apart), key, chords
// relative to the section start, key-signature choices, time signature and
// one track record per song channel. Held by value in the section list.
#include "document/CTrkInfo.h"
#include "document/CXmlNode.h"
#include "document/CodeMaps.h"
#include "document/XmlLines.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

using tSecKind = uint8_t;

class CSecInfo {
public:
    static constexpr tSecKind kNoKind = 20;
    // A document numbers its sections from 0; the style has twenty kinds plus
    // the unnamed gaps between them, so no real list comes near this.
    static constexpr int32_t kMaxSections = 256;

    int32_t timeS = 0;
    int32_t timeE = 0;
    std::string name;
    uint8_t keyRoot = 0; // pitch class
    uint8_t keyMode = 0; // 0 major, 1 minor
    std::vector<tChordInfo> chord; // times relative to timeS
    uint8_t keySigMode = 1;        // 0 from the song, 1 estimated, 2 manual
    uint8_t keySigSmf = 0;         // key codes 0..23
    uint8_t keySigEst = 0;
    uint8_t keySigMan = 0;
    uint8_t tsNumerator = 4;
    uint8_t tsDenominator = 4; // note value, not a power of two
    std::vector<CTrkInfo> trkInfo; // index = channel

    CSecInfo() = default;
    CSecInfo(const CSecInfo&) = default;
    CSecInfo& operator=(const CSecInfo&) = default;
    virtual ~CSecInfo();

    tSecKind getSecKind() const;
    bool isIntro() const;
    bool isEnding() const;
    bool isFill() const;
    bool isFillInBA() const;
    bool isFillExceptBA() const;
    bool isTrkCtabDrum(uint8_t channel) const;
    uint8_t findTrkByPart(uint8_t part) const;
    // Keeps the leading entries that fall inside the section (list sorted by time).
    void setChords(const std::vector<tChordInfo>& chords);

    Result writeXml(int32_t index, tXmlLines& out) const;
    Result readXml(const CXmlNode& element, int32_t& index);

    // Kind of a name by exact comparison; 20 when none.
    static tSecKind kindOfName(std::string_view name);
    // Section names are free text: protect them like marker texts and also keep
    // a line feed or a leading blank, which the element tree would drop.
    static std::string encodeName(std::string_view name);
    static std::string decodeName(std::string_view text);
};

// The quantize window of every channel of a section; channels without a
// track record use `fallback`.
void calcQuantizeWindows(uint16_t division, const CSecInfo& sec, const tQntData& fallback,
                         std::array<tQntWindow, 16>& out);

} // namespace tess
