#pragma once
// Facts of the loaded song that the analysis and the editors share: length,
// note times, division, bar lines, the song's lists, the section and part
// markers and one track record per channel. The engine owns one; GUI thread.
#include "document/CTrkInfo.h"
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/CPartMarkerList.h"
#include "model/CSectionMarkerList.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class CInfoSmf {
public:
    static constexpr int32_t kDefaultDivision = 960;
    static constexpr uint32_t kDefaultTempo = 500000; // 120 beats per minute

    int32_t SongLength = 0;
    int32_t FirstNoteOnTime = 0;
    int32_t LastNoteOnTime = 0;
    int32_t LastNoteOffTime = 0;
    int32_t division = kDefaultDivision; // ticks per quarter, never 0
    std::vector<uint32_t> BarLine;
    std::vector<tTimeSig> TS;
    std::vector<tChordInfo> chord; // absolute times
    std::vector<tKeyInfo> KS;
    std::vector<tTempoInfo> tempo;
    std::vector<tMarkerInfo> marker;
    CSectionMarkerList sectionMarkers;
    CPartMarkerList partMarkers;
    std::vector<CTrkInfo> trkInfo; // index = channel

    CInfoSmf() = default;
    CInfoSmf(const CInfoSmf&) = default;
    CInfoSmf& operator=(const CInfoSmf&) = default;
    virtual ~CInfoSmf();

    void resetMaster();
    void clear();

    // Whole song.
    int32_t getTrkInfoCount() const { return static_cast<int32_t>(trkInfo.size()); }
    void getTimeSignatures(std::vector<tTimeSig>& out) const;
    int32_t getMaxAreaCount() const;
    int32_t getLastActiveBar() const;
    // Appends (note count, bar) per bar until a bar no track has.
    void getNoteCountPerBar(std::vector<std::pair<int32_t, int32_t>>& out) const;
    bool hasNoteInBar(int32_t bar) const;
    bool isDrumSilentInBar(int32_t bar) const;
    int32_t countDrumCellsInFirstSteps(int32_t bar, int32_t steps) const;
    int32_t countDrumCellsFromStep(int32_t bar, int32_t step) const;
    int32_t countDrumCellsInBar(int32_t bar) const;
    bool hasPartMarker() const { return partMarkers.hasPartMarker(); }
    bool hasSectionMarker(int32_t variCount) const { return sectionMarkers.hasAllowedSection(variCount); }
    Result resetTrkMix();

    // Per track; a track outside the list answers the "nothing" value.
    int32_t getTrkAreaCount(int32_t trk) const;
    int32_t getTrkNumNote(int32_t trk, int32_t bar) const;
    bool isTrkNoteInFirstHalf(int32_t trk, int32_t bar) const;
    bool isTrkNoteInSecondHalf(int32_t trk, int32_t bar) const;
    bool hasTrkNoteAfterFirstStep(int32_t trk, int32_t bar) const;
    bool isTrkBarSustained(int32_t trk, int32_t bar) const;
    bool isTrkBarSingleAttack(int32_t trk, int32_t bar) const;
    uint8_t getTrkDistributeCell(int32_t trk, int32_t bar, int32_t step, int32_t note) const;
    int32_t getTrkDistributeBarCount(int32_t trk) const;
    int32_t getTrkDistributeStepCount(int32_t trk, int32_t bar) const;
    int32_t countTrkCellsInFirstSteps(int32_t trk, int32_t bar, int32_t steps) const;
    int32_t countTrkCellsFromStep(int32_t trk, int32_t bar, int32_t step) const;
    int32_t countTrkNoteCellsInBar(int32_t trk, int32_t note, int32_t bar) const;
    bool existTrkNote(int32_t trk) const;
    bool isTrkEnable(int32_t trk) const;
    void setTrkEnable(int32_t trk, bool on);
    bool isTrkMelo(int32_t trk) const;
    void setTrkMelo(int32_t trk, bool on);
    uint8_t getTrkAtri(int32_t trk) const;
    void setTrkAtri(int32_t trk, uint8_t atri);
    bool isTrkAtriDrum(int32_t trk) const;
    bool isTrkAtriAccompaniment(int32_t trk) const;
    uint8_t getTrkRole(int32_t trk) const;
    void getTrkProgram(int32_t trk, uint8_t& msb, uint8_t& lsb, uint8_t& program) const;
    tQntData getTrkQuantize(int32_t trk) const;
    void setTrkQuantize(int32_t trk, const tQntData& q);
    bool isTrkIgnored(int32_t trk) const;
    bool isTrkDrumVoice(int32_t trk) const;
    bool isTrkDrumBank(int32_t trk) const;
    bool isTrkDrumOrSfxVoice(int32_t trk) const;

    // The "smfInfo" element.
    Result writeXml(tXmlLines& out) const;
    Result readXml(const std::vector<CXmlNode>& children);
    Result writeMasterXml(tXmlLines& out) const;
    Result readMasterXml(const std::vector<CXmlNode>& children);

    // Whole beats per minute of a tempo, as the document stores it.
    static int32_t tempoToBpm(uint32_t microsPerQuarter);
    // A tempo read back from the document is the whole-beat value it was
    // stored as; the exact tempo of the same song (the scan, or the engine
    // before the read) is taken back where the two round alike.
    static uint32_t takeBackExactTempo(uint32_t stored, uint32_t exact);
    void takeBackExactTempos(const std::vector<tTempoInfo>& exact);

private:
    const CTrkInfo* trk(int32_t i) const;
    CTrkInfo* trk(int32_t i);
    // The track's CountNote record for `bar`, null outside.
    const CTrkInfo* trkWithBar(int32_t i, int32_t bar) const;
};

} // namespace tess
