#pragma once
// Note distribution of one channel: per bar, per step and per note number a
// one-byte state code (names in kNoteEventKindNames). Filled note by note by
// the analysis through the track record, completed by fillHeldCells, read by
// the section analysis. GUI thread only.
#include "document/CXmlNode.h"
#include "document/XmlLines.h"
#include "model/ResultCode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

class CNoteOnsetGroups;
class CTrkInfo;

// (note, bar) pair of the drum analysis.
struct tNoteBar {
    uint8_t note = 0;
    int32_t bar = 0;
    bool operator==(const tNoteBar&) const = default;
};

class CDistributeInfo {
public:
    // State codes.
    enum : uint8_t {
        kNone = 0, kOnOnly, kOnOff, kOn_On, kOn_Off, kOffOnly, kOffOn, kOff_On, kOff_Off, kDur,
    };

    using tStepRow = std::array<uint8_t, 128>; // cell n: state of note n
    using tBar = std::vector<tStepRow>;

    // Bounds that keep crafted documents and odd bar lists from growing the
    // distribution without limit. 65536 bars is over 36 hours of 4/4 at 120
    // BPM; 1024 steps covers the finest grid (24 ticks) of a 4/4 bar up to
    // division 6144. kMaxRows bounds what a document may create in total.
    static constexpr int32_t kMaxBars = 1 << 16;
    static constexpr int32_t kMaxSteps = 1024;
    static constexpr size_t kMaxRows = size_t{1} << 18;
    // getStepCount answers at most this many steps.
    static constexpr int32_t kStepCountCap = 32;

    std::vector<tBar> bars;

    CDistributeInfo() = default;
    CDistributeInfo(const CDistributeInfo&) = default;
    CDistributeInfo& operator=(const CDistributeInfo&) = default;
    virtual ~CDistributeInfo();

    void clear() { bars.clear(); }
    int32_t getBarCount() const { return static_cast<int32_t>(bars.size()); }
    int32_t getStepCount(int32_t bar) const;
    uint8_t getCell(int32_t bar, int32_t step, int32_t note) const;

    // Places one note-on or note-off; `trk` (may be null) gets its per-bar
    // statistics updated. `barLines` are bar start ticks, ascending.
    Result addNote(uint32_t time, const std::vector<uint32_t>& barLines, bool noteOn, uint8_t note,
                   const CNoteOnsetGroups& sounding, uint32_t stepTicks, CTrkInfo* trk);
    // Advances one cell; `barPlusOne` is the bar index + 1, `steps` the row
    // count the bar gets when the step lies beyond its rows.
    Result setCell(int32_t barPlusOne, int32_t step, bool noteOn, uint8_t note, int32_t steps);
    // Notes outside [lowNote, highNote] are left alone: a caller that knows
    // no note-on lies outside (a note-off alone starts nothing) saves the walk
    // over them.
    Result fillHeldCells(uint32_t stepTicks, const std::vector<uint32_t>& barLines, int32_t& attacks,
                         uint8_t lowNote = 0, uint8_t highNote = 127);
    Result shiftEarlyNotesBack(const std::vector<uint8_t>& notes, int32_t count);
    Result findRepeatedNoteBars(const std::vector<uint8_t>& notes, int32_t count,
                                const std::vector<int32_t>& beatsPerBar,
                                std::vector<tNoteBar>& pairs) const;
    Result copyBars(int32_t first, int32_t last, CDistributeInfo& dest) const;

    int32_t countCellsInFirstSteps(int32_t bar, int32_t n) const;
    int32_t countCellsFromStep(int32_t bar, int32_t s) const;
    int32_t countCellsInBar(int32_t bar) const;
    int32_t countNoteCellsInBar(int32_t note, int32_t bar) const;
    bool hasAttackInBar(int32_t bar) const;
    bool isBarSustained(int32_t bar) const;
    bool isBarSingleAttack(int32_t bar) const;
    bool hasSoundInFirstHalf(int32_t bar) const;
    bool hasSoundInSecondHalf(int32_t bar) const;
    // True when some cell holds a code 1..9, i.e. writeXml writes anything.
    bool hasAnyCell() const;

    Result writeXml(tXmlLines& out) const;
    Result readXml(const CXmlNode& element);

    static bool isAttack(uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 6 || c == 7; }
    static bool isSounding(uint8_t c) { return c >= 1 && c <= 9 && c != 5; }

private:
    const tBar* barAt(int32_t bar) const;
    int32_t countAttacks(int32_t bar, int32_t from, int32_t to, int32_t noteFrom, int32_t noteTo) const;
    bool hasSoundIn(int32_t bar, bool firstHalf) const;
    // 0 scan failed, else bit 0 attack seen, bit 1 hold or release seen, bit 2 passed.
    uint8_t scanSingleAttack(int32_t bar) const;
    Result readBar(const CXmlNode& element, tBar& bar, size_t& rows);
    static Result readRow(const CXmlNode& element, tStepRow& row);
};

} // namespace tess
