#pragma once
// Everything known and decided about one MIDI channel, for the whole song or
// for one section: role, assignment block, note statistics, note
// distribution, alliance labels and mixer ranges. Held by value in lists of
// 16 per section and one per channel of the song information. GUI thread.
#include "document/CDistributeInfo.h"
#include "document/CNoteAlncLabel.h"
#include "document/CTrkAgregate.h"
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "document/mixerChMngr.h"
#include "document/tTrkAssign.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

class CNoteOnsetGroups;

class CTrkInfo {
public:
    uint8_t role = 3; // tTrkRole, 3 none
    tTrkAssign asgn;
    CTrkAgregate agregate;
    uint8_t enable = 1;
    uint8_t melo = 0;
    CDistributeInfo distribute;
    std::vector<CNoteAlncLabel> labels; // memory only, never stored
    tess::mixerChMngr mixerChMngr;

    CTrkInfo();
    CTrkInfo(const CTrkInfo&) = default;
    CTrkInfo& operator=(const CTrkInfo&) = default;
    virtual ~CTrkInfo();

    void reset();

    bool isEnable() const { return enable != 0; }
    void setEnable(bool on) { enable = on ? 1 : 0; }
    bool isMelo() const { return melo != 0; }
    void setMelo(bool on) { melo = on ? 1 : 0; }
    bool existNote() const { return agregate.existNote != 0; }
    tQntData getQuantize() const { return asgn.qntData; }
    void setQuantize(const tQntData& q) { asgn.qntData = q; }
    // Upper note is 95 when the high-range table is "Bass(Intro)", else 127.
    void getSplitRange(uint8_t& split, uint8_t& upper) const;
    bool hasMixVolume() const;
    void copyMix(const CTrkInfo& other);
    Result resetMix();

    bool isTonalPart() const { return asgn.part >= 10 && asgn.part <= 15; }
    bool isRhythmPart() const { return asgn.part == 8 || asgn.part == 9; }
    bool isIgnored() const;
    bool isDrumVoice() const;
    bool isDrumOrSfxVoice() const;

    // Per-bar queries on the CountNote list; bars out of range answer the
    // "nothing there" value.
    bool isNoteInFirstHalf(int32_t bar) const;
    bool isNoteInSecondHalf(int32_t bar) const;
    int32_t getNumNote(int32_t bar) const;
    bool hasNoteAfterFirstStep(int32_t bar) const;
    bool hasTwoRhythmSteps(int32_t bar) const;
    // 4 no steps; else bit 0 first step empty, bit 1 a later step not empty.
    int32_t getFirstStepPattern(int32_t bar) const;

    uint8_t getDistributeCell(int32_t bar, int32_t step, int32_t note) const
    {
        return distribute.getCell(bar, step, note);
    }
    int32_t getDistributeBarCount() const { return distribute.getBarCount(); }
    int32_t getDistributeStepCount(int32_t bar) const;
    int32_t countCellsInFirstSteps(int32_t bar, int32_t n) const { return distribute.countCellsInFirstSteps(bar, n); }
    int32_t countCellsFromStep(int32_t bar, int32_t s) const { return distribute.countCellsFromStep(bar, s); }
    int32_t countCellsInBar(int32_t bar) const { return distribute.countCellsInBar(bar); }
    int32_t countNoteCellsInBar(int32_t note, int32_t bar) const { return distribute.countNoteCellsInBar(note, bar); }
    bool hasAttackInBar(int32_t bar) const { return distribute.hasAttackInBar(bar); }
    bool isBarSustained(int32_t bar) const { return distribute.isBarSustained(bar); }
    bool isBarSingleAttack(int32_t bar) const { return distribute.isBarSingleAttack(bar); }
    Result fillHeldCells(uint32_t stepTicks, const std::vector<uint32_t>& barLines, int32_t& attacks,
                         uint8_t lowNote = 0, uint8_t highNote = 127)
    {
        return distribute.fillHeldCells(stepTicks, barLines, attacks, lowNote, highNote);
    }
    Result shiftEarlyNotesBack(const std::vector<uint8_t>& notes, int32_t count)
    {
        return distribute.shiftEarlyNotesBack(notes, count);
    }
    Result findRepeatedNoteBars(const std::vector<uint8_t>& notes, int32_t count,
                                const std::vector<int32_t>& beatsPerBar,
                                std::vector<tNoteBar>& pairs) const
    {
        return distribute.findRepeatedNoteBars(notes, count, beatsPerBar, pairs);
    }
    Result copyDistributeBars(int32_t first, int32_t last, CTrkInfo& dest) const
    {
        return distribute.copyBars(first, last, dest.distribute);
    }

    // `sounding` is the onset groups' state before this event is fed to it.
    Result addNoteToDistribute(uint32_t time, const std::vector<uint32_t>& barLines, bool noteOn,
                               uint8_t note, const CNoteOnsetGroups& sounding, uint32_t stepTicks);
    // The statistics half of addNoteToDistribute, for bar `bar`, step `step`
    // of `steps`. Fails (0x80000001) only for a negative bar or step.
    Result updateCountNote(int32_t bar, int32_t step, int32_t steps, uint32_t time, uint8_t note,
                           bool noteOn, const std::vector<uint32_t>& barLines,
                           const CNoteOnsetGroups& sounding);
    Result updateAreaHalfFlags();
    void removeDbcPairs(const std::vector<tNoteBar>& pairs);
    void removeCountNotes(const std::vector<tNoteBar>& pairs) { removeDbcPairs(pairs); }

    // The "trkInfo" element and its parts.
    Result writeXml(int32_t index, tXmlLines& out) const;
    Result writeAsgnXml(tXmlLines& out) const;
    Result writePrmXml(std::string_view name, const tCTabPrm& prm, tXmlLines& out) const;
    Result writeQntDataXml(tXmlLines& out) const;
    Result writeAgregateXml(tXmlLines& out) const;
    Result writeAreaXml(tXmlLines& out) const;
    Result writeDbcXml(tXmlLines& out) const;

    Result readXml(const CXmlNode& element, int32_t& index);
    Result readAsgnXml(const CXmlNode& element);
    Result readPrmXml(const CXmlNode& element, tCTabPrm& prm);
    Result readQntDataXml(const CXmlNode& element);
    Result readAgregateXml(const CXmlNode& element);
    Result readAreaXml(const CXmlNode& element);

    // Bound on the "CountNote" bar index and "rhythm" step index a document
    // may give: the distribution's bounds.
    static constexpr int32_t kMaxBars = CDistributeInfo::kMaxBars;
    static constexpr int32_t kMaxSteps = CDistributeInfo::kMaxSteps;

private:
    const tCountNote* countNoteAt(int32_t bar) const;
};

} // namespace tess
