// Melody-doubling detection: which channels move apart from the melody.
#include "engine/parts/partAssigner.h"

#include "engine/parts/estimateMelodyPart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess {

namespace {

constexpr uint8_t kChannels = 16;
constexpr double kDoublingZ = 0.9; // above this a channel moves with the melody
// Lies outside the contour codes 0 to 2, so a silent melody step cannot match a contour.
constexpr uint8_t kCodeSilent = 3;

bool startsWith(const std::string& s, std::string_view prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Codes 2 to 4 and 6 to 8 pass both this test and isRelease; 1 is only an onset and 5 only a
// release.
bool isOnset(uint8_t c)
{
    return (c >= 1 && c <= 4) || (c >= 6 && c <= 8);
}

bool isRelease(uint8_t c)
{
    return c >= 2 && c <= 8;
}

} // namespace

// Emits one record per grid step with start <= time < end. Onset and release times carry over from
// step to step, so a step without an event repeats the last ones, or 0 before the first.
void partAssigner::buildStepRecords(const CInfoSmf& info, uint8_t channel, int32_t start, int32_t end,
                                    std::vector<tStepRecord>& out) const
{
    out.clear();
    // A channel the song has no record of has no steps (songs of fewer than
    // 16 channels are assigned like any other).
    if (channel >= info.getTrkInfoCount())
        return;
    const CTrkInfo& trk = info.trkInfo[channel];
    const auto& bars = trk.distribute.bars;
    const auto& lines = info.BarLine;
    if (lines.size() < 2)
        return;
    int32_t prevAvg = 0;
    int32_t onTime = 0;
    int32_t offTime = 0;
    int64_t prevLength = 0;
    for (size_t b = 0; b < bars.size() && b < lines.size(); ++b) {
        const int64_t length = b + 1 < lines.size() ? int64_t{lines[b + 1]} - lines[b] : prevLength;
        prevLength = length;
        if (int64_t{lines[b]} + length <= start)
            continue;
        const int32_t steps = trk.getDistributeStepCount(static_cast<int32_t>(b));
        if (steps <= 0)
            continue;
        const int64_t stepLength = length / steps;
        for (int32_t k = 0; k < steps && static_cast<size_t>(k) < bars[b].size(); ++k) {
            const int64_t t = int64_t{lines[b]} + k * stepLength;
            if (t >= end)
                return;
            if (t < start)
                continue;
            const auto& row = bars[b][static_cast<size_t>(k)];
            int32_t sum = 0, count = 0;
            bool onset = false, release = false;
            for (int n = 0; n < 128; ++n) {
                // Skips eight empty keys at a time: n += 7 plus the loop's own increment lands on
                // the next group. Each copy reads 8 bytes, so a row must hold 128 one-byte cells.
                if ((n & 7) == 0) {
                    uint64_t word = 0;
                    std::memcpy(&word, row.data() + n, sizeof word);
                    if (word == 0) {
                        n += 7;
                        continue;
                    }
                }
                const uint8_t c = row[static_cast<size_t>(n)];
                if (c == 0)
                    continue;
                if (c <= 9) {
                    sum += n;
                    ++count;
                }
                onset = onset || isOnset(c);
                release = release || isRelease(c);
            }
            tStepRecord r;
            const auto time = static_cast<int32_t>(t);
            // prevAvg moves only on onsets, so steps in between do not disturb the contour. It
            // starts at 0, so averages 60, 64, 62 give 1, 1, 2. The division truncates: keys 60,
            // 64 and 67 average 191 / 3 = 63.
            if (onset) {
                const int32_t avg = count > 0 ? sum / count : 0;
                r.contour = avg > prevAvg ? 1 : avg < prevAvg ? 2 : 0;
                prevAvg = avg;
                onTime = time;
            }
            if (release)
                offTime = time;
            r.hasOnset = onset;
            r.onTime = onTime;
            r.offTime = offTime;
            out.push_back(r);
        }
    }
}

// Record i belongs to step i. The last step gets no record and serves only as look-ahead, so fewer
// than two steps yield an empty result.
void partAssigner::buildNoteRecords(const std::vector<tStepRecord>& steps, std::vector<tNoteRecord>& out)
{
    out.clear();
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        tNoteRecord n;
        n.hasOnset = steps[i].hasOnset;
        n.time = steps[i].onTime;
        n.contour = steps[i].contour;
        if (n.hasOnset) {
            bool found = false;
            // The note ends at the first later release time strictly after its onset, so a time
            // carried over from the onset step itself is passed by: onset 480 with offTime 480,
            // then 720, gives 240. Without such a release the next onset ends it, and failing that
            // the duration stays 0.
            for (size_t j = i + 1; j < steps.size() && !found; ++j)
                if (steps[j].offTime > n.time) {
                    n.duration = steps[j].offTime - n.time;
                    found = true;
                }
            for (size_t j = i + 1; j < steps.size() && !found; ++j)
                if (steps[j].onTime > n.time) {
                    n.duration = steps[j].onTime - n.time;
                    found = true;
                }
        }
        out.push_back(n);
    }
}

// Returns the share of compared steps, from the channel's first onset on, where both codes agree:
// 6 of 8 gives 0.75. A channel without an onset scores 0.
double partAssigner::contourSimilarity(const std::vector<tNoteRecord>& a, const std::vector<tNoteRecord>& b)
{
    if (b.size() < 2)
        return 0;
    int64_t lastEnd = -1;
    // The size check above keeps size() - 1 from wrapping, and stopping at 1 keeps the unsigned
    // index from running below zero.
    for (size_t i = b.size() - 1; i >= 1; --i)
        if (b[i].hasOnset) {
            lastEnd = int64_t{b[i].time} + b[i].duration;
            break;
        }
    if (lastEnd < 0)
        return 0;
    const auto firstOnset = std::find_if(b.begin(), b.end(), [](const tNoteRecord& r) { return r.hasOnset; }) - b.begin();
    uint8_t melodyCode = kCodeSilent, channelCode = kCodeSilent;
    int64_t melodyEnd = 0, channelEnd = 0;
    int32_t n = 0, agree = 0;
    auto codeOf = [](const tNoteRecord& r, uint8_t previous, int64_t& end) -> uint8_t {
        if (r.hasOnset) {
            end = int64_t{r.time} + r.duration;
            return r.contour;
        }
        return end < r.time || previous == kCodeSilent ? kCodeSilent : 0;
    };
    for (size_t i = 0; i < b.size(); ++i) {
        if (b[i].time >= lastEnd)
            break;
        if (static_cast<std::ptrdiff_t>(i) < firstOnset)
            continue;
        // Steps past the end of the melody's records count as silent, which lowers the score.
        melodyCode = i >= a.size() ? kCodeSilent : codeOf(a[i], melodyCode, melodyEnd);
        channelCode = codeOf(b[i], channelCode, channelEnd);
        ++n;
        if (melodyCode == channelCode)
            ++agree;
    }
    return agree > 0 ? static_cast<double>(agree) / n : 0.0;
}

// Turns similarities into z-scores over the positive entries only; zeros stay out of the mean and
// get z 0. For 0.2, 0.2, 0.8 and 0 the mean is 0.4 and the deviation about 0.283, so 0.8 scores
// about 1.41 and passes kDoublingZ.
void partAssigner::scoreDeviations(std::vector<tDeviation>& entries)
{
    double sum = 0;
    int count = 0;
    for (const tDeviation& e : entries)
        if (e.similarity > 0) {
            sum += e.similarity;
            ++count;
        }
    if (count == 0)
        return;
    const double mean = sum / count;
    double sq = 0;
    for (const tDeviation& e : entries)
        if (e.similarity > 0)
            sq += (e.similarity - mean) * (e.similarity - mean);
    const double sd = std::sqrt(sq / count);
    // A single positive entry, or several equal ones, has no spread; the sd test then gives 0
    // instead of dividing by zero.
    for (tDeviation& e : entries)
        e.z = e.similarity > 0 && sd > 0 ? (e.similarity - mean) / sd : 0.0;
}

// Adds at most one mark per channel. A channel left without one is taken to move with the melody.
void partAssigner::markIndependentChannelsOfSection(const CInfoSmf& info, const CFabricateSec& list, int32_t sec,
                                                    std::array<std::vector<uint8_t>, 16>& entry) const
{
    const CSecInfo& s = list.sections[static_cast<size_t>(sec)];
    int melody = -1;
    for (uint8_t ch = 0; ch < kChannels && melody < 0; ++ch)
        if (info.isTrkMelo(ch))
            melody = ch;
    std::array<std::vector<tStepRecord>, kChannels> steps;
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        buildStepRecords(info, ch, s.timeS, s.timeE, steps[ch]);
    auto markAll = [&] {
        for (auto& marks : entry)
            marks.push_back(kIndependent);
    };
    if (startsWith(s.name, "Intro") || startsWith(s.name, "Ending") || melody < 0) {
        markAll();
        return;
    }
    const auto& ms = steps[static_cast<size_t>(melody)];
    // The last step is left out because buildNoteRecords makes no record for it. The size test
    // must come first, since end() - 1 is invalid on an empty vector.
    const bool melodyPlays = ms.size() >= 2 &&
                             std::any_of(ms.begin(), ms.end() - 1, [](const tStepRecord& r) { return r.hasOnset; });
    if (!melodyPlays) {
        markAll();
        return;
    }
    std::array<std::vector<tNoteRecord>, kChannels> notes;
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        buildNoteRecords(steps[ch], notes[ch]);
    std::vector<tDeviation> dev;
    const auto songChannels = static_cast<uint8_t>(std::clamp(info.getTrkInfoCount(), 0, int32_t{kChannels}));
    // Pushing in channel order makes dev[ch] the entry of channel ch, which the loop below relies
    // on. The melody is compared with itself too, so its own score enters the mean.
    for (uint8_t ch = 0; ch < songChannels; ++ch)
        dev.push_back({ch, contourSimilarity(notes[static_cast<size_t>(melody)], notes[ch]), 0});
    scoreDeviations(dev);
    for (uint8_t ch = 0; ch < kChannels; ++ch) {
        const double z = ch < dev.size() ? dev[ch].z : 0.0;
        const bool bass = ch < s.trkInfo.size() && s.trkInfo[ch].asgn.atri == kAtriBass;
        // A bass channel is marked even when it follows the melody. Channels the song lacks have z
        // 0 and are marked as well.
        if (bass || z <= kDoublingZ)
            entry[ch].push_back(kIndependent);
    }
}

Result partAssigner::buildVecCondSec(const CInfoSmf& info, const CFabricateSec& list, tVecCondSec& out) const
{
    // Clearing before the resize drops old marks; otherwise a reused vector would keep them and
    // gain new ones behind them. Entry i of the result belongs to section i.
    out.clear();
    out.resize(list.sections.size());
    for (size_t i = 0; i < list.sections.size(); ++i)
        markIndependentChannelsOfSection(info, list, static_cast<int32_t>(i), out[i]);
    return kOk;
}

} // namespace tess
