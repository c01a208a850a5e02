/*
 * Declares the one list that holds a style's sections by value, with three ways into it: by
 * position, by kind and by name. Calls that concern a track go one step further, from the section
 * to its CTrkInfo by channel. The whole-list calls read or change many sections in one go, among
 * them the checks that compare fills with main sections. Since the sections live inside a vector,
 * the order of its elements decides both the positions and which section of a kind counts as the
 * first.
 */
#pragma once
// The ordered list of sections the style is built from. Sections are found by
// position, by kind (the first section whose name is that kind's name) or by
// name; positions, channels and kinds out of range answer a default and change
// nothing. Used from the engine's thread only.
#include "document/CSecInfo.h"
#include "document/CTrkInfo.h"
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/tTrkAssign.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess {

// One clash on a channel between a fill and a main section. The defaulted comparison looks at all
// three fields, so {9, 4, 0} and {9, 4, 1} are two different conflicts.
struct tFillConflict {
    uint8_t channel = 0;
    uint8_t fillKind = 0; // 4..7
    uint8_t mainKind = 0; // 0..3
    bool operator==(const tFillConflict&) const = default;
};

// Both switches start at 0, so a plain tCondOpt{} turns neither on.
struct tCondOpt {
    uint8_t checkPb = 0;
    uint8_t allowMonoMelo = 0;
};

class CFabricateSec {
public:
    // Inserting or erasing shifts later positions: after removing the first of three sections, old
    // position 1 answers as 0. Growing the vector can move its elements, so look section pointers
    // up again afterwards.
    std::vector<CSecInfo> sections;

    // The declared copy operations and destructor suppress the implicit moves, so std::move on a
    // CFabricateSec still copies the whole list.
    CFabricateSec() = default;
    CFabricateSec(const CFabricateSec&) = default;
    CFabricateSec& operator=(const CFabricateSec&) = default;
    virtual ~CFabricateSec();

    // Whole list.
    void clear() { sections.clear(); }
    // Taken by value and moved in, so a temporary is not copied again. No check is made for a kind
    // already present; a second section of that kind simply joins the end, behind the one that
    // kind lookups find.
    void addSecInfo(CSecInfo sec) { sections.push_back(std::move(sec)); }
    // Null on an empty list, because back() needs at least one element. The pointer is good only
    // until the list next changes size.
    CSecInfo* getLastSecInfo() { return sections.empty() ? nullptr : &sections.back(); }
    void setAllSecTimeSignature(const tTimeSig& ts);
    bool hasOtherTimeSignature(const tTimeSig& ts) const;
    // Lowest channel of each style part R1..P2 (8..15), kinds in order; -1 none.
    void getPartChannelTable(std::array<int32_t, 8>& table) const;
    bool isPartOnSameChInAllSecs(uint8_t channel, uint8_t part) const;
    bool isPartVolumeVaried(uint8_t partIndex) const;
    bool hasFillRhythmConflict() const;
    void collectFillRhythmConflicts(std::vector<tFillConflict>& out) const;
    Result fixFillRhythmConflicts(bool inFill);
    void inheritFillFromMain();

    // By position.
    CSecInfo* getSecInfo(int32_t pos);
    const CSecInfo* getSecInfo(int32_t pos) const;
    std::string getSecName(int32_t pos) const;
    bool isSecNameEmpty(int32_t pos) const;
    bool compareSecName(int32_t pos, std::string_view text) const;
    tSecKind getSecKind(int32_t pos) const;
    int32_t getSecTimeS(int32_t pos) const;
    int32_t getSecTimeE(int32_t pos) const;
    void setSecTimeS(int32_t pos, int32_t tick);
    void setSecTimeE(int32_t pos, int32_t tick);
    uint8_t getSecKeyRoot(int32_t pos) const;
    uint8_t getSecKeyMode(int32_t pos) const;
    uint8_t getSecKeySigMode(int32_t pos) const;
    uint8_t getSecKeySigSmf(int32_t pos) const;
    uint8_t getSecKeySigEst(int32_t pos) const;
    uint8_t getSecKeySigMan(int32_t pos) const;
    uint8_t getSecTsNumerator(int32_t pos) const;
    uint8_t getSecTsDenominator(int32_t pos) const;
    int32_t getSecChordCount(int32_t pos) const;
    const tChordInfo* getSecChord(int32_t pos, int32_t index) const;
    // Chords with absolute times, sorted by time.
    void getSecChords(int32_t pos, std::vector<tChordInfo>& out) const;
    int32_t getTrkInfoCount(int32_t pos) const;
    // The channel is an int32_t here, unlike in the calls below: a -1 from getPartChannelTable
    // arrives as -1, whereas a uint8_t parameter would turn it into 255.
    CTrkInfo* getTrkInfo(int32_t pos, int32_t channel);
    const CTrkInfo* getTrkInfo(int32_t pos, int32_t channel) const;
    const tTrkAssign* getTrkAssign(int32_t pos, uint8_t channel) const;
    uint8_t getTrkAtri(int32_t pos, uint8_t channel) const;
    uint8_t getTrkPart(int32_t pos, uint8_t channel) const;
    uint8_t getTrkSplit(int32_t pos, uint8_t channel) const;
    bool hasTrkCrashNote(int32_t pos, uint8_t channel) const;
    bool hasTrkLowNote(int32_t pos, uint8_t channel) const;
    void setTrkAssign(int32_t pos, uint8_t channel, const tTrkAssign& asgn);
    void setTrkPart(int32_t pos, uint8_t channel, uint8_t part);
    void setSecInfo(int32_t pos, const CSecInfo& sec);
    bool isSecFill(int32_t pos) const;
    int32_t getMainSecOfFill(int32_t pos) const;
    bool isSameTrkCtab(int32_t pos, uint8_t channel, const tTrkAssign& asgn) const;
    bool isSameTrkConv(int32_t pos, uint8_t channel, const tTrkAssign& asgn) const;
    bool isSameTrkConvAdjust(int32_t pos, uint8_t channel, const tTrkAssign& asgn) const;
    bool isSameTrkKeyRange(int32_t pos, uint8_t channel, const tTrkAssign& asgn) const;
    bool isSameTrkQuantize(int32_t pos, uint8_t channel, const tQntData& qnt) const;
    int32_t isTrkOutOfCondition(int32_t pos, uint8_t channel, bool enable, tCondOpt opt) const;

    // By kind: the first section of that kind.
    CSecInfo* findSecInfo(uint32_t kind);
    const CSecInfo* findSecInfo(uint32_t kind) const;
    int32_t findSecIndex(uint32_t kind) const;
    CTrkInfo* findTrkInfo(uint32_t kind, uint8_t channel);
    const CTrkInfo* findTrkInfo(uint32_t kind, uint8_t channel) const;
    uint8_t getPartOfCh(uint32_t kind, uint8_t channel) const;
    uint8_t findChOfPart(uint32_t kind, uint8_t part) const;
    // which: 0 prmLo, 1 prmMain, 2 prmHi.
    uint8_t getTrkCtab(uint32_t kind, uint8_t channel, uint8_t which) const;
    void setTrkCtab(uint32_t kind, uint8_t channel, uint8_t which, uint8_t value);
    uint8_t getSecKeySig(uint32_t kind) const;
    void setSecKeySigMan(uint32_t kind, uint8_t keySig);
    void setSecInfoByKind(uint32_t kind, const CSecInfo& sec);
    int32_t getSecTimeSignature(uint32_t kind, tTimeSig& ts) const;
    int32_t setSecTimeSignature(const tTimeSig& ts, uint32_t kind);
    // Nothing returned tells whether value was written, so give it a sensible content before the
    // call; the same holds for the three bytes of getTrkMixVoice.
    void getTrkMixValue(uint32_t kind, uint8_t channel, uint8_t controller, uint8_t& value) const;
    void getTrkMixVoice(uint32_t kind, uint8_t channel, uint8_t& msb, uint8_t& lsb, uint8_t& program) const;
    uint8_t getTrkMixSetupValue(uint32_t kind, uint8_t channel, uint8_t controller) const;
    void removeSecByKind(uint32_t kind);
    void swapSecKind(uint32_t kindA, uint32_t kindB);

    // By name.
    Result findSecIndexByName(std::string_view text, int32_t& pos) const;

    // The "fabSec" element.
    Result writeXml(tXmlLines& out) const;
    Result readXml(const std::vector<CXmlNode>& children);

private:
    const CSecInfo* at(int32_t pos) const;
    const CTrkInfo* trkAt(int32_t pos, uint8_t channel) const;
    CTrkInfo* trkAt(int32_t pos, uint8_t channel);
};

} // namespace tess
