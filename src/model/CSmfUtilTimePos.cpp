#include "model/CSmfUtilTimePos.h"

#include "document/CInfoSmf.h"
#include "document/CTrkInfo.h"
#include "document/CodeMaps.h"
#include "model/CEvntAccessor.h"
#include "model/CSmf.h"
#include "model/CTrk.h"

#include <algorithm>
#include <limits>

namespace tess {

namespace {

// All grid arithmetic is done in 64 bits: a bar length (up to 4 * 65535 * 255)
// times a 32-bit count does not fit 32 bits.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

// Grid lines below tick 0 read as 0; lines beyond the tick range stay at its end.
uint32_t clampTick(int64_t t)
{
    if (t < 0)
        return 0;
    if (t > int64_t{std::numeric_limits<uint32_t>::max()})
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(t);
}

// The last usable signature at or before `position`, or nullptr. Entries that
// have no length or run backwards in time are passed over.
const tTimeSig* governingSig(uint16_t division, const std::vector<tTimeSig>& sigs,
                             uint32_t position)
{
    const tTimeSig* found = nullptr;
    for (const auto& s : sigs) {
        if (CSmfUtilTimePos::barLength(division, s.numerator, s.denominator) == 0)
            continue;
        if (s.time > position)
            break;
        if (found && s.time < found->time)
            continue;
        found = &s;
    }
    return found;
}

} // namespace

uint32_t CSmfUtilTimePos::beatLength(uint16_t division, uint8_t numerator, uint8_t denominator)
{
    if (numerator == 0 || denominator == 0)
        return 0;
    return std::max<uint32_t>(1, (uint32_t{division} * 4) / denominator);
}

uint32_t CSmfUtilTimePos::barLength(uint16_t division, uint8_t numerator, uint8_t denominator)
{
    return beatLength(division, numerator, denominator) * numerator;
}

Result CSmfUtilTimePos::tickToBarBeatTick(uint32_t tick, const std::vector<tTimeSig>& sigs,
                                          uint16_t division, int32_t& bar, uint16_t& beat,
                                          uint16_t& tickInBeat)
{
    uint32_t prevTime = 0;
    uint64_t barCount = 1;
    uint32_t curBar = barLength(division, 4, 4);
    uint32_t curBeat = beatLength(division, 4, 4);
    bool haveEntry = false;

    for (const auto& s : sigs) {
        const uint32_t len = barLength(division, s.numerator, s.denominator);
        if (len == 0)
            continue;
        if (s.time > tick)
            break;
        if (haveEntry && s.time < prevTime)
            continue;
        // A partial bar before a change is not counted.
        barCount += (s.time - prevTime) / curBar;
        curBar = len;
        curBeat = beatLength(division, s.numerator, s.denominator);
        prevTime = s.time;
        haveEntry = true;
        if (s.time >= tick)
            break;
    }

    const uint64_t q = (tick - prevTime) / curBar;
    const uint64_t barStart = prevTime + q * curBar;
    const uint64_t r = (tick - barStart) / curBeat;
    const uint64_t inBeat = tick - barStart - r * curBeat;

    bar = static_cast<int32_t>(std::min<uint64_t>(barCount + q, std::numeric_limits<int32_t>::max()));
    beat = static_cast<uint16_t>(std::min<uint64_t>(r + 1, 0xFFFF));
    // A beat longer than 65535 ticks (whole-note beats at a huge division) saturates.
    tickInBeat = static_cast<uint16_t>(std::min<uint64_t>(inBeat, 0xFFFF));
    return kOk;
}

Result CSmfUtilTimePos::barBeatTickToTick(uint32_t bar, uint16_t beat, uint16_t tickInBeat,
                                          const std::vector<tTimeSig>& sigs, uint16_t division,
                                          uint32_t& tick)
{
    // The previous change: position, time and signature lengths.
    int64_t prevBar = 1, prevBeat = 1, prevTick = 0, prevTime = 0, numer = 4;
    int64_t beatLen = beatLength(division, 4, 4);
    int64_t barLen = barLength(division, 4, 4);

    // A change always reads as beat 1, tick 0 of its bar, so its position is
    // counted along the walk (as tickToBarBeatTick would count it) instead of
    // converting every entry anew, which would be quadratic in the list.
    const int64_t tBar = bar, tBeat = beat, tTick = tickInBeat;
    uint64_t barCount = 1;
    bool haveEntry = false;
    for (const auto& s : sigs) {
        const uint32_t len = barLength(division, s.numerator, s.denominator);
        if (len == 0 || (haveEntry && s.time < prevTime))
            continue;
        barCount += (s.time - prevTime) / barLen;
        const int64_t eBar = std::min<uint64_t>(barCount, std::numeric_limits<int32_t>::max());
        if (tBar == eBar && tBeat == 1 && tTick == 0) {
            tick = s.time;
            return kOk;
        }
        if (tBar < eBar || (tBar == eBar && tBeat < 1))
            break;
        prevBar = eBar;
        prevBeat = 1;
        prevTick = 0;
        prevTime = s.time;
        numer = s.numerator;
        beatLen = beatLength(division, s.numerator, s.denominator);
        barLen = len;
        haveEntry = true;
    }

    // A beat past the bar's last, or a tick past the beat's end, names no
    // position of that bar: it is refused, not carried into a later bar.
    // Beat 0 of a later bar is refused alike, not carried back into the bar
    // before (beat 0 in the bar of the change is the earlier-beat failure).
    if (tBeat > numer || tTick >= beatLen || (tBeat < 1 && tBar > prevBar))
        return fail(3);
    int64_t result = 0;
    if (tBar == prevBar) {
        if (tBeat == prevBeat) {
            if (tTick < prevTick)
                return fail(1);
            result = prevTime + (tTick - prevTick);
        } else if (tBeat > prevBeat) {
            result = prevTime + (beatLen - prevTick) + (tBeat - prevBeat - 1) * beatLen + tTick;
        } else {
            return fail(2);
        }
    } else if (tBar > prevBar) {
        if (prevBeat > numer)
            return fail(3);
        result = prevTime + (beatLen - prevTick) + (numer - prevBeat) * beatLen
                 + (tBar - prevBar - 1) * barLen + (tBeat - 1) * beatLen + tTick;
    } else {
        return fail(4);
    }
    // Huge bar numbers would wrap a 32-bit tick.
    if (result < 0 || result > int64_t{std::numeric_limits<uint32_t>::max()})
        return fail(5);
    tick = static_cast<uint32_t>(result);
    return kOk;
}

std::size_t CSmfUtilTimePos::getBarIndex(uint32_t tick, const std::vector<uint32_t>& barLines)
{
    // The last bar line at or before the tick (bar lines ascending); 0 when none.
    const auto after = std::upper_bound(barLines.begin(), barLines.end(), tick);
    return after == barLines.begin() ? 0 : static_cast<std::size_t>(after - barLines.begin()) - 1;
}

Result CSmfUtilTimePos::getBeatsPerBarList(const std::vector<uint32_t>& barLines,
                                           const std::vector<tTimeSig>& sigs,
                                           std::vector<int32_t>& out)
{
    // Only the numerator matters, so any non-zero division finds the same entry.
    out.reserve(out.size() + barLines.size());
    for (const uint32_t start : barLines) {
        const tTimeSig* s = governingSig(480, sigs, start);
        out.push_back(s ? s->numerator : 4);
    }
    return kOk;
}

Result CSmfUtilTimePos::getBeatsPerBarList(const CInfoSmf& info, std::vector<int32_t>& out)
{
    return getBeatsPerBarList(info.BarLine, info.TS, out);
}

uint32_t CSmfUtilTimePos::getTicksToWholeBars(uint16_t division, uint8_t numerator,
                                              uint8_t denominator, uint32_t start, uint32_t end)
{
    const uint32_t len = barLength(division, numerator, denominator);
    if (len == 0)
        return 0;
    const uint32_t span = end >= start ? end - start : start - end;
    const uint32_t r = span % len;
    return r != 0 ? len - r : 0;
}

// The result lies on the side of the position away from the origin; the flag
// decides whether a position on a line stays there (N = 0) or counts as after
// the origin (N > 0).
uint32_t CSmfUtilTimePos::stepBars(uint16_t division, tTimeSig sig, uint32_t position,
                                   uint32_t origin, uint8_t flag, uint32_t count)
{
    const int64_t len = barLength(division, sig.numerator, sig.denominator);
    if (len == 0)
        return position;
    const int64_t o = origin, d = int64_t{position} - o;
    if (count > 0) {
        const int64_t off = int64_t{count} * len;
        return clampTick((d > 0 || (d == 0 && flag)) ? o + off : o - off);
    }
    if (flag) {
        const int64_t c = ceilDiv(d, len);
        return clampTick(o + (d >= 0 ? c : c - 1) * len);
    }
    const int64_t f = floorDiv(d, len);
    return clampTick(o + (d > 0 ? f + 1 : f) * len);
}

uint32_t CSmfUtilTimePos::snapToBar(uint16_t division, tTimeSig sig, uint32_t position,
                                    uint32_t origin, uint32_t count)
{
    const int64_t len = barLength(division, sig.numerator, sig.denominator);
    if (len == 0)
        return position;
    const int64_t o = origin, p = position, d = p - o;
    if (count > 0) {
        const int64_t off = int64_t{count} * len;
        return clampTick(d >= 0 ? o + off : o - off);
    }
    const int64_t lo = o + floorDiv(d, len) * len;
    const int64_t hi = o + ceilDiv(d, len) * len;
    // A tie goes to the earlier line.
    return clampTick((hi - p) < (p - lo) ? hi : lo);
}

uint32_t CSmfUtilTimePos::roundToBar(uint16_t division, const std::vector<tTimeSig>& sigs,
                                     uint32_t position, uint8_t down)
{
    const tTimeSig* s = governingSig(division, sigs, position);
    if (!s)
        return position;
    const int64_t len = barLength(division, s->numerator, s->denominator);
    const int64_t d = int64_t{position} - s->time;
    return clampTick(s->time + (down ? floorDiv(d, len) : ceilDiv(d, len)) * len);
}

uint32_t CSmfUtilTimePos::nearestBar(uint16_t division, const std::vector<tTimeSig>& sigs,
                                     uint32_t position)
{
    const tTimeSig* s = governingSig(division, sigs, position);
    if (!s)
        return position;
    const int64_t len = barLength(division, s->numerator, s->denominator);
    const int64_t p = position, d = p - s->time;
    const int64_t lo = s->time + floorDiv(d, len) * len;
    const int64_t hi = s->time + ceilDiv(d, len) * len;
    return clampTick((hi - p) < (p - lo) ? hi : lo);
}

uint32_t CSmfUtilTimePos::getQuantizeStep(std::span<const CTrkInfo> /*tracks*/,
                                          uint16_t /*channelMask*/, uint16_t division,
                                          const tQntData& setting)
{
    return quantizeStepTicks(division, setting.qntLen);
}

Result CSmfUtilTimePos::shiftFromFirstNote(int32_t offset, CSmf& smf)
{
    for (uint32_t i = 0; i < smf.getTrackCount(); ++i) {
        CTrk* track = smf.getTrack(i);
        if (!track)
            return fail(1);
        bool shifting = false;
        for (CEvnt* e : track->getEvents()) {
            if (!shifting && !CEvntAccessor(e).isNoteOn())
                continue;
            shifting = true;
            uint32_t time = 0;
            if (const Result r = e->getTime(&time))
                return nest(r, 2);
            if (const Result r = e->setTime(clampTick(int64_t{time} + offset)))
                return nest(r, 3);
        }
    }
    return kOk;
}

} // namespace tess
