#pragma once
// How the song's 16 channels are carried into the style: part recommendations,
// the channels in use, the style parts each channel takes over all sections,
// and the renumbering of the song's insertion effects. Channels 0..15 are also
// the XG part numbers of the song. GUI thread only.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

class CFabricateSec;
class CSetupData;

// A pair of bytes: (insertion block, channel) in InsAssgn, (source block,
// target block) in ins.
struct tInsPair {
    uint8_t first = 0;
    uint8_t second = 0;
    bool operator==(const tInsPair&) const = default;
};

class chConv {
public:
    static constexpr uint8_t kNoPart = 16;
    static constexpr uint8_t kNone = 255;

    std::array<uint8_t, 16> recommendPartHard{};
    std::array<uint8_t, 16> recommendPartSoft{};
    std::array<uint8_t, 16> enable{};
    uint8_t varPart = kNone;
    std::vector<tInsPair> InsAssgn; // song's (block, channel), in the order the song set them
    std::array<uint8_t, 16> multi{};
    std::vector<tInsPair> ins; // (source block, target block)
    std::array<std::vector<uint8_t>, 16> partAssgn; // ascending when rebuilt

    chConv();
    chConv(const chConv&) = default;
    chConv& operator=(const chConv&) = default;
    virtual ~chConv();

    void clear();
    // Clears, then takes the setup's effect-part record. Always 0.
    Result initFromSetup(const CSetupData& setup);
    // Marks the channels in use and numbers their insertion blocks 0, 1, ...
    // in channel order. Always 0.
    Result buildEnableAndIns(const CSetupData& setup, const CFabricateSec& sections);
    Result updatePartAssgn(const CFabricateSec& sections);

    void setRecommendPart(uint32_t channel, uint8_t part, bool hard);
    uint8_t getRecommendPart(uint32_t channel, bool hardOnly) const;
    uint8_t getRecommendPartSoftFirst(uint32_t channel) const;
    uint8_t findChByRecommendPart(uint8_t part, bool hardOnly) const;

    uint8_t isEnable(uint32_t channel) const { return channel < 16 ? enable[channel] : 0; }
    // A channel above 15 changes nothing.
    void setEnable(uint32_t channel, bool on)
    {
        if (channel < 16)
            enable[channel] = on ? 1 : 0;
    }
    uint8_t isMulti(uint32_t channel) const { return channel < 16 ? multi[channel] : 0; }
    uint8_t getVarPart() const { return varPart; }
    bool isInsertionPart(uint32_t channel) const;
    void getPartAssgn(uint32_t channel, std::vector<uint8_t>& out) const;
    bool hasPartAssgn(uint32_t channel) const { return channel < 16 && !partAssgn[channel].empty(); }
    bool getUniquePartAssgn(uint32_t channel, uint8_t& part) const;

    uint8_t getInsTarget(uint32_t source) const;
    uint8_t getInsSource(uint32_t target) const;
    void getInsBlocksOfCh(uint32_t channel, std::vector<int32_t>& out) const;
    // Names other callers use for the same operations.
    uint8_t getInsByCh(uint32_t source) const { return getInsTarget(source); }
    uint8_t getChByIns(uint32_t target) const { return getInsSource(target); }
    void getInsAssgnChannels(uint32_t channel, std::vector<int32_t>& out) const
    {
        getInsBlocksOfCh(channel, out);
    }
    void setIns(uint8_t source, uint8_t target);
    void removeIns(uint8_t source, uint8_t target);
    bool isInsPartUniquelyAssigned(uint32_t target) const;

    // The "chConv" element.
    Result writeXml(tXmlLines& out) const;
    Result readXml(const std::vector<CXmlNode>& children);

private:
    void copyEffectPart(const CSetupData& setup);
    bool partHeldByOther(uint32_t channel, uint8_t part) const;
};

} // namespace tess
