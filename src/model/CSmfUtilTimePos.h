#pragma once
// Tick <-> bar/beat/tick conversions and the bar-grid operations of the editor.
// Division is ticks per quarter note. A time signature whose numerator or
// denominator is 0 has no length; the list operations ignore such entries and
// the single-signature operations return a safe value, so no input divides by 0.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tess {

class CInfoSmf;
class CSmf;
class CTrkInfo;

struct CSmfUtilTimePos {
    // Beat length in ticks: (division * 4) / denominator, at least 1 so that a
    // tiny division never yields a zero grid; 0 for a zero numerator or denominator.
    static uint32_t beatLength(uint16_t division, uint8_t numerator, uint8_t denominator);
    // beatLength * numerator; 0 for an unusable signature.
    static uint32_t barLength(uint16_t division, uint8_t numerator, uint8_t denominator);

    // Bars and beats count from 1, the tick within the beat from 0. Always 0.
    static Result tickToBarBeatTick(uint32_t tick, const std::vector<tTimeSig>& sigs,
                                    uint16_t division, int32_t& bar, uint16_t& beat,
                                    uint16_t& tickInBeat);

    // 0x80000001..4 for positions before the governing signature change,
    // 0x80000005 when the position lies beyond the 32-bit tick range.
    // `tick` is written only on success.
    static Result barBeatTickToTick(uint32_t bar, uint16_t beat, uint16_t tickInBeat,
                                    const std::vector<tTimeSig>& sigs, uint16_t division,
                                    uint32_t& tick);

    // Index of the last bar start at or before `tick`; 0 when there is none.
    static std::size_t getBarIndex(uint32_t tick, const std::vector<uint32_t>& barLines);

    // Appends the beats per bar of every bar start (4 before the first
    // signature). The song-information overload forwards its two lists here.
    static Result getBeatsPerBarList(const std::vector<uint32_t>& barLines,
                                     const std::vector<tTimeSig>& sigs, std::vector<int32_t>& out);
    static Result getBeatsPerBarList(const CInfoSmf& info, std::vector<int32_t>& out);

    // Ticks that [start, end] lacks to a whole number of bars.
    static uint32_t getTicksToWholeBars(uint16_t division, uint8_t numerator,
                                        uint8_t denominator, uint32_t start, uint32_t end);

    // Bar grid of one signature through `origin`; see the .cpp for the rules.
    static uint32_t stepBars(uint16_t division, tTimeSig sig, uint32_t position,
                             uint32_t origin, uint8_t flag, uint32_t count);
    static uint32_t snapToBar(uint16_t division, tTimeSig sig, uint32_t position,
                              uint32_t origin, uint32_t count);

    // Bar grid of the last signature at or before the position.
    static uint32_t roundToBar(uint16_t division, const std::vector<tTimeSig>& sigs,
                               uint32_t position, uint8_t down);
    static uint32_t nearestBar(uint16_t division, const std::vector<tTimeSig>& sigs,
                               uint32_t position);

    // Quantize grid step of the setting's length at this division. The track
    // records and channel mask are accepted for the callers' sake only.
    static uint32_t getQuantizeStep(std::span<const CTrkInfo> tracks, uint16_t channelMask,
                                    uint16_t division, const tQntData& setting);

    // Moves every event from each track's first sounding note-on onwards by
    // `offset` ticks; earlier events (names, tempo) stay. Times stop at 0 and
    // at the end of the tick range instead of wrapping. Tracks are not re-sorted.
    static Result shiftFromFirstNote(int32_t offset, CSmf& smf);
};

} // namespace tess
