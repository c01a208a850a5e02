/*
 * Rates candidate grids against a song's note-on times, and moves note starts onto the points of
 * one grid. chooseGrid gathers and groups the onsets, has evaluateRuns score each candidate and
 * leaves the pick to chooseFromScores. quantizeMerged and quantizeSection fill the output first,
 * then quantizeTrack works through quantizeEvents by bar, quantizeNote by note and moveEvents,
 * which changes the times. Both halves share snap and tQntGrid. The event passes stop at the first
 * time beyond their limit, so event lists must be in time order.
 */
#include "engine/parts/quantize.h"

#include "engine/VelbrookCore.h"
#include "model/CEvntAccessor.h"
#include "model/SortRuns.h"

#include <algorithm>
#include <bitset>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <utility>

namespace tess {

namespace {

// CEvntAccessor's note tests, inline: the passes below ask them of every event.
bool isNoteOn(const CEvnt* e)
{
    // A 0x90 event with data2 of 0 ends a note, so isNoteOff takes it and no event passes both
    // tests.
    return e && e->status() == 0x90 && e->data1() < 128 && e->data2() < 128 && e->data2() != 0;
}

bool isNoteOff(const CEvnt* e)
{
    return e && (e->status() == 0x80 || (e->status() == 0x90 && e->data1() < 128 && e->data2() == 0));
}

uint16_t divisionWord(int32_t division)
{
    // Clamped before the narrowing, which would wrap 65536 to 0; zero and negative divisions give
    // 1.
    return static_cast<uint16_t>(std::clamp(division, 1, 0xFFFF));
}

// Does a note that starts at or after `pos` (time from..to) end within
// [from, to]? Notes are told apart by channel and note number.
Result noteEndsWithin(const std::vector<CEvnt*>& events, size_t pos, uint64_t from, uint64_t to,
                      bool& ended, Result nullCode)
{
    ended = false;
    std::bitset<16 * 128> on;
    for (size_t q = pos; q < events.size(); ++q) {
        CEvnt* e = events[q];
        if (!e)
            return nullCode;
        const uint64_t t = e->time();
        if (t > to)
            break;
        if (t < from || e->channel() > 15 || e->data1() > 127)
            continue;
        const size_t key = size_t{e->channel()} * 128u + e->data1();
        if (isNoteOn(e)) {
            on.set(key);
        } else if (isNoteOff(e) && on.test(key)) {
            // One note that both starts and ends in the span settles the answer. An end whose
            // start came before pos finds its bit clear and is passed over.
            ended = true;
            break;
        }
    }
    return kOk;
}

} // namespace

tQntGrid tQntGrid::fromWindow(int32_t division, const tQntWindow& window)
{
    const uint16_t d = static_cast<uint16_t>(std::clamp(division, 48, 1920));
    for (uint8_t i = 0; i < quantize::kLengths; ++i) {
        if (quantizeStepTicks(d, i) == window.step) {
            // quantizeStepTicks at 480 is the length itself. The same
            // fraction in lowest terms gives the same points and cells.
            const uint64_t num = uint64_t{quantizeStepTicks(480, i)} * d;
            // With a length of 160 and a division of 100, num is 16000 and common 160, so the grid
            // is 100/3: points 0, 33, 66, 100, without the drift of a step rounded to 33.
            const uint64_t common = std::gcd(num, uint64_t{480});
            return {num / common, 480 / common};
        }
    }
    // A step of 0 becomes 1, because cellOf divides by num.
    return {std::max<uint64_t>(window.step, 1), 1};
}

quantize::quantize(std::function<void()> progress) : m_progress(std::move(progress))
{
    if (!m_progress)
        m_progress = [] { VelbrookCore::reportProgress(); };
}

quantize::~quantize() = default;

// Finds the cell around t, picks the nearer end and tests the distance against that side's reach:
// early before the upper point, late after the lower one.
quantize::tSnap quantize::snap(uint64_t t, const tQntWindow& window, const tQntGrid& grid)
{
    const uint64_t k = grid.cellOf(t);
    const uint64_t lo = grid.point(k);
    const uint64_t hi = grid.point(k + 1);
    tSnap s;
    s.cellStep = hi - lo;
    const uint64_t r = t - lo;
    // The exact middle goes down: in a cell of 240, 120 ticks past lo snaps back and 121 snaps
    // forward.
    if (r > s.cellStep / 2) {
        s.point = hi;
        s.above = true;
        // Strict: with early at 30, a note 29 ticks ahead of the point is captured and one 30
        // ahead is not.
        s.captured = static_cast<int64_t>(hi - t) < window.early;
    } else {
        s.point = lo;
        s.captured = static_cast<int64_t>(r) < window.late;
    }
    return s;
}

// Reads the tracks directly and leaves the note-on times ascending, which collectRuns needs to
// find equal times side by side. Null tracks and events are passed over.
Result quantize::collectOnsets(const CSmf& song, std::vector<uint32_t>& onsets)
{
    onsets.clear();
    // A song without tracks has nothing to merge.
    if (song.getTracks().empty())
        return nest(fail(1), 3);
    // Only the times are kept, so the song needs no merged copy: the times of
    // every track, sorted, are the onsets of the merged track in its order.
    for (const CTrk* track : song.getTracks()) {
        if (!track)
            continue;
        for (CEvnt* e : track->getEvents())
            if (e && isNoteOn(e))
                onsets.push_back(e->time());
    }
    // Each track is in time order: its onsets are one ascending run.
    sortRuns(onsets);
    return kOk;
}

// Sums the squared distance of each onset from its nearest point, measured in steps so that grids
// of different width compare: 60 ticks off adds 0.0625 at a step of 240 and 0.25 at 120.
double quantize::scoreDeviation(const std::vector<uint32_t>& onsets, const tQntGrid& grid)
{
    const double step = static_cast<double>(grid.num) / static_cast<double>(grid.den);
    double sum = 0;
    for (uint32_t t : onsets) {
        const uint64_t k = grid.cellOf(t);
        const uint64_t lo = grid.point(k);
        const uint64_t hi = grid.point(k + 1);
        const uint64_t g = (t - lo) > (hi - lo) / 2 ? hi : lo;
        const double d = (static_cast<double>(t) - static_cast<double>(g)) / step;
        sum += d * d;
    }
    return sum;
}

Result quantize::scoreCoverage(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                               const tQntGrid& grid, const CInfoSmf& master, double& coverage)
{
    coverage = 0;
    const uint64_t a = grid.cellOf(static_cast<uint64_t>(std::max(master.FirstNoteOnTime, 0)));
    const uint64_t b = grid.cellOf(static_cast<uint64_t>(std::max(master.LastNoteOnTime, 0)));
    if (b < a)
        return fail(3);
    if (b == a) {
        coverage = 1.0;
        return kOk;
    }
    // Grid points a..b+1: the last onset may round up to the point after its
    // cell. The covered points are collected rather than flagged, so a bad
    // note-time range cannot make a huge flag array.
    std::vector<uint64_t> covered;
    covered.reserve(onsets.size());
    for (uint32_t t : onsets) {
        const tSnap s = snap(t, window, grid);
        const uint64_t g = grid.cellOf(t) + (s.above ? 1 : 0);
        // Must come before the subtraction below, which is unsigned and would wrap for a point
        // ahead of a.
        if (g < a)
            return fail(s.above ? 6 : 8);
        if (!s.captured)
            continue;
        if (g - a > b - a + 1)
            return fail(s.above ? 7 : 9);
        covered.push_back(g);
    }
    // Sorted onsets give their grid points in order already; sort only what is not.
    if (!std::is_sorted(covered.begin(), covered.end()))
        std::sort(covered.begin(), covered.end());
    const auto count = static_cast<double>(std::unique(covered.begin(), covered.end()) - covered.begin());
    // The divisor counts cells, one fewer than the points that can be hit: with a = 0 and b = 3,
    // five points over four cells would give 1.25, hence the cap.
    coverage = std::min(1.0, count / static_cast<double>(b - a + 1));
    return kOk;
}

double quantize::scoreCapture(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                              const tQntGrid& grid)
{
    if (onsets.empty())
        return 0;
    size_t captured = 0;
    for (uint32_t t : onsets)
        captured += snap(t, window, grid).captured ? 1 : 0;
    return static_cast<double>(captured) / static_cast<double>(onsets.size());
}

// Compares neighbours only, so the onsets must ascend: 0, 0, 0, 480 becomes {0, 3} and {480, 1}.
void quantize::collectRuns(const std::vector<uint32_t>& onsets, std::vector<tOnsetRun>& runs)
{
    runs.clear();
    for (uint32_t t : onsets) {
        // A full counter starts a second run at the same time instead of wrapping to 0.
        if (!runs.empty() && runs.back().time == t && runs.back().count < UINT32_MAX)
            ++runs.back().count;
        else
            runs.push_back({t, 1});
    }
}

Result quantize::evaluateGrid(const std::vector<uint32_t>& onsets, const tQntWindow& window,
                              const tQntGrid& grid, const CInfoSmf& master, tScores& out)
{
    std::vector<tOnsetRun> runs;
    collectRuns(onsets, runs);
    return evaluateRuns(runs, onsets.size(), window, grid, master, out);
}

Result quantize::evaluateRuns(const std::vector<tOnsetRun>& runs, size_t onsetCount, const tQntWindow& window,
                              const tQntGrid& grid, const CInfoSmf& master, tScores& out)
{
    // The three scores in one pass, each distinct onset time snapped once;
    // the same values as scoreDeviation, scoreCoverage and scoreCapture.
    // Equal onsets add their square one by one, in the onsets' order, so the
    // deviation sum rounds exactly as a walk over every onset does.
    out = {};
    const double step = static_cast<double>(grid.num) / static_cast<double>(grid.den);
    const uint64_t a = grid.cellOf(static_cast<uint64_t>(std::max(master.FirstNoteOnTime, 0)));
    const uint64_t b = grid.cellOf(static_cast<uint64_t>(std::max(master.LastNoteOnTime, 0)));
    // Onsets ascend, so their grid points do: distinct points are counted as
    // they come (an unordered list is sorted once at the end).
    std::vector<uint64_t> covered;
    size_t distinct = 0;
    bool ordered = true;
    // A coverage failure is held back until the loop ends, so deviation is still summed over every
    // onset; coverage and capture then stay 0.
    Result coverageFailure = b < a ? fail(3) : kOk;
    size_t captured = 0;
    for (const tOnsetRun& run : runs) {
        const uint32_t t = run.time;
        const tSnap s = snap(t, window, grid);
        const double d = (static_cast<double>(t) - static_cast<double>(s.point)) / step;
        const double square = d * d;
        for (uint32_t c = 0; c < run.count; ++c)
            out.deviation += square;
        captured += s.captured ? run.count : 0;
        if (coverageFailure != kOk || b == a)
            continue;
        const uint64_t g = grid.cellOf(t) + (s.above ? 1 : 0);
        if (g < a)
            coverageFailure = fail(s.above ? 6 : 8);
        else if (s.captured && g - a > b - a + 1)
            coverageFailure = fail(s.above ? 7 : 9);
        else if (s.captured) {
            // While points ascend, repeats are neighbours and comparing with the last one is
            // enough: 5, 5, 6 counts 2. A step back makes that count unreliable, so ordered calls
            // for the sort below.
            if (!covered.empty() && g < covered.back())
                ordered = false;
            if (covered.empty() || g != covered.back())
                ++distinct;
            covered.push_back(g);
        }
    }
    if (coverageFailure != kOk)
        return nest(coverageFailure, 5);
    if (b == a) {
        out.coverage = 1.0;
    } else {
        if (!ordered) {
            std::sort(covered.begin(), covered.end());
            distinct = static_cast<size_t>(std::unique(covered.begin(), covered.end()) - covered.begin());
        }
        out.coverage = std::min(1.0, static_cast<double>(distinct) / static_cast<double>(b - a + 1));
    }
    out.capture = onsetCount == 0 ? 0.0 : static_cast<double>(captured) / static_cast<double>(onsetCount);
    return kOk;
}

// Fills the whole score table before choosing, since deviations can only be rated once the largest
// is known.
uint8_t quantize::chooseGrid(const CSmf& song, const CInfoSmf& master, const tQntData& setting,
                             uint8_t& offsetRatio, Result* failure) const
{
    offsetRatio = kDefaultOffset;
    if (failure)
        *failure = kOk;
    // The merged copy is made once: every candidate reads the same onsets.
    std::vector<uint32_t> onsets;
    if (const Result e = collectOnsets(song, onsets)) {
        if (failure)
            *failure = e;
        return kDefaultLength;
    }
    // Songs strike many notes together: every candidate walks the distinct times.
    std::vector<tOnsetRun> runs;
    collectRuns(onsets, runs);

    tScoreTable scores{};
    tOkTable ok{};
    const uint16_t division = divisionWord(master.division);
    for (int i = 0; i < kLengths; ++i) {
        for (int j = 0; j < kOffsets; ++j) {
            tQntData cand = setting;
            cand.qntLen = static_cast<uint8_t>(i);
            cand.qntOffsetRatio = static_cast<uint8_t>(j);
            tQntWindow w;
            calcQuantizeWindow(division, cand, w);
            if (m_progress)
                m_progress();
            const Result e = evaluateRuns(runs, onsets.size(), w, tQntGrid::fromWindow(master.division, w), master,
                                          scores[size_t(i)][size_t(j)]);
            // A failure at length 0 gives up the search and answers the default grid; at a later
            // length it merely marks that candidate as not ok.
            if (e != kOk && i == 0) {
                if (failure)
                    *failure = e;
                return kDefaultLength;
            }
            ok[size_t(i)][size_t(j)] = e == kOk;
        }
    }

    return chooseFromScores(scores, ok, offsetRatio);
}

// Turns deviation into a rating where larger is better, then compares the products of the three
// scores. The table comes by value because the ratings overwrite it.
uint8_t quantize::chooseFromScores(tScoreTable scores, const tOkTable& ok, uint8_t& offsetRatio)
{
    double m = 0;
    for (int i = 0; i < kLengths; ++i)
        for (int j = 0; j < kOffsets; ++j)
            if (ok[size_t(i)][size_t(j)])
                m = std::max(m, scores[size_t(i)][size_t(j)].deviation);
    // With a largest deviation of 8, a candidate at 2 rates (8 - 2) / 8 = 0.75 and the worst one
    // 0. An m of 0 cannot be divided by, so everything rates 1.0.
    for (auto& row : scores)
        for (tScores& s : row)
            s.deviation = m > 0 ? (m - s.deviation) / m : 1.0;

    int bestI = 0;
    int bestJ = 0;
    double best = -1;
    for (int i = 0; i < kLengths; ++i) {
        for (int j = 0; j < kOffsets; ++j) {
            const tScores& s = scores[size_t(i)][size_t(j)];
            const double product = s.deviation * s.coverage * s.capture;
            // From length 1 on, an equal product replaces the earlier choice, so ties go to the
            // later candidate.
            if (i == 0 || product >= best) {
                best = product;
                bestI = i;
                bestJ = j;
            }
        }
    }
    offsetRatio = static_cast<uint8_t>(bestJ);
    return static_cast<uint8_t>(bestI);
}

// Sets the events in [first, end) to g and takes along neighbours that would otherwise fall out of
// time order.
Result quantize::moveEvents(tEvents& events, size_t first, size_t end, uint32_t g)
{
    if (first >= end)
        return kOk;
    if (!events[first] || !events[end - 1])
        return fail(1);
    const uint32_t tf = events[first]->time();
    const uint32_t tl = events[end - 1]->time();
    // The whole range lies before g, so the walk runs on past end up to the first event at g or
    // later. For g = 480, a note-off at 479 just behind the range would otherwise follow events at
    // 480.
    if (g >= tf && tl < g) {
        for (size_t q = first; q < events.size(); ++q) {
            if (!events[q])
                return fail(3);
            if (events[q]->time() >= g)
                break;
            if (const Result e = events[q]->setTime(g))
                return nest(e, 4);
        }
    } else if (g >= tf) {
        // g lies between the first and last time, so whatever precedes the range is no later than
        // g and whatever follows is no earlier; only the range moves.
        for (size_t q = first; q < end; ++q) {
            if (!events[q])
                return fail(3);
            if (const Result e = events[q]->setTime(g))
                return nest(e, 4);
        }
    } else {
        for (size_t q = first; q < end; ++q) {
            if (!events[q])
                return fail(3);
            if (events[q]->time() < g)
                continue;
            if (const Result e = events[q]->setTime(g))
                return nest(e, 4);
        }
        // The list's first event is never moved.
        for (size_t q = first; q > 1; --q) {
            CEvnt* e = events[q - 1];
            if (!e)
                return fail(5);
            // Events before the range that lie at g or later come down too: a note-off at 485
            // would otherwise precede a note pulled from 490 to 480. An earlier time ends the
            // walk.
            if (e->time() < g)
                break;
            if (const Result r = e->setTime(g))
                return nest(r, 6);
        }
    }
    return kOk;
}

// Snaps the note at pos together with the note-ons close behind it, so an unevenly struck chord
// lands on one point. A note out of reach stays put; if a note would lose its length, the whole
// stretch is skipped and handedBack points behind it.
Result quantize::quantizeNote(tEvents& events, size_t pos, const tQntWindow& window,
                              const tQntGrid& grid, size_t& handedBack, bool& skipped)
{
    skipped = false;
    handedBack = pos;
    const uint64_t t = events[pos]->time();
    const tSnap s = snap(t, window, grid);
    const uint64_t g = s.point;
    bool ended = false;
    uint64_t limit = 0;
    if (s.above) {
        if (static_cast<int64_t>(g - t) >= window.early)
            return kOk;
        // A note struck from pos on and ended by g would shrink to zero length, since moveEvents
        // puts its end on g as well.
        if (const Result e = noteEndsWithin(events, pos, 0, g, ended, fail(2)))
            return nest(e, 2);
        limit = g;
    } else {
        if (static_cast<int64_t>(t - g) >= window.late)
            return kOk;
        const uint64_t late = static_cast<uint64_t>(std::max(window.late, 0));
        // Goes back to the first event at or after g, so that notes struck between g and pos count
        // too when ends are looked for.
        size_t from = pos;
        while (from > 0 && events[from - 1] && events[from - 1]->time() >= g)
            --from;
        if (const Result e = noteEndsWithin(events, from, g, g + late, ended, fail(3)))
            return nest(e, 3);
        // A stretch reaching past the middle of the cell would pull notes
        // that are nearer to the next grid point.
        limit = g + std::min(late, s.cellStep / 2 + 1);
    }
    if (g > std::numeric_limits<uint32_t>::max())
        return kOk; // no grid point inside the tick range: leave the note
    // last becomes the final note-on below limit and is at least pos. With a cell of 240 and late
    // at 200, limit is g + 121: a note-on at g + 120 is taken, one at g + 121 is not.
    size_t last = pos;
    for (size_t q = pos; q < events.size(); ++q) {
        if (!events[q])
            return fail(5);
        if (events[q]->time() >= limit)
            break;
        if (isNoteOn(events[q]))
            last = q;
    }
    if (ended) {
        handedBack = last + 1;
        skipped = true;
        return kOk;
    }
    if (const Result e = moveEvents(events, pos, last + 1, static_cast<uint32_t>(g)))
        return nest(e, 6);
    return kOk;
}

// Splits the note-ons into runs by bar. Bar lines only bound the runs; the points come from the
// grid, which counts from tick 0.
Result quantize::quantizeEvents(tEvents& events, const std::vector<uint32_t>& barLines,
                                const tQntWindow& window, const tQntGrid& grid)
{
    const size_t n = barLines.size();
    if (n == 0)
        return kOk;
    size_t j = 0;
    size_t pos = 0;
    while (pos < events.size()) {
        if (!events[pos])
            return fail(1);
        if (!isNoteOn(events[pos])) {
            ++pos;
            continue;
        }
        const int64_t t = events[pos]->time();
        // A note just ahead of a bar line belongs to the bar it leads into: with lines at 0 and
        // 1920 and early at 30, a note at 1900 moves j to 1, as 1920 < 1930.
        while (j + 1 < n && int64_t{barLines[j + 1]} < t + window.early)
            ++j;
        // The run: the note-ons up to the late edge of the next bar line; in
        // the last bar, every note-on left.
        size_t runEnd = pos;
        const bool lastBar = j + 1 >= n;
        // With the next line at 1920 and late at 30, following note-ons join up to and including
        // 1890. The note at pos is in the run regardless, so the outer loop always advances.
        const int64_t limit = lastBar ? 0 : int64_t{barLines[j + 1]} - window.late;
        for (size_t q = pos + 1; q < events.size(); ++q) {
            if (!events[q])
                return fail(4);
            if (!isNoteOn(events[q]))
                continue;
            if (!lastBar && int64_t{events[q]->time()} > limit)
                break;
            runEnd = q;
        }
        size_t p = pos;
        while (p <= runEnd && p < events.size()) {
            if (!events[p])
                return fail(4);
            if (!isNoteOn(events[p])) {
                ++p;
                continue;
            }
            // A note already moved comes up again and snaps to the point it sits on, now from the
            // late side. With times 470, 478, 485 and g = 480, the first call moves two notes and
            // the second can draw in 485.
            size_t next = p;
            bool skipped = false;
            if (const Result e = quantizeNote(events, p, window, grid, next, skipped))
                return nest8(e, 0x27);
            // After a skip the handed-back position is itself the next event
            // to look at.
            p = skipped ? next : p + 1;
        }
        pos = p;
        if (j + 1 < n)
            ++j;
    }
    return kOk;
}

Result quantize::quantizeTrack(CTrk& track, const CInfoSmf& master, const tQntWindow& window)
{
    // Refused here because fromWindow would turn a step of 0 into 1.
    if (window.step == 0)
        return fail(8);
    tEvents events(track.getEvents().begin(), track.getEvents().end());
    return quantizeEvents(events, master.BarLine, window, tQntGrid::fromWindow(master.division, window));
}

Result quantize::quantizeSong(const CSmf& song, CSmf& output, const CInfoSmf& master,
                              const tQntData& setting) const
{
    std::unique_ptr<CTrk> merged;
    if (const Result e = mergeSong(song, merged))
        return e;
    return quantizeMerged(song, std::move(merged), output, master, setting);
}

Result quantize::mergeSong(const CSmf& song, std::unique_ptr<CTrk>& merged)
{
    // Made event by event rather than through the song's bytes.
    merged.reset(new (std::nothrow) CTrk);
    if (!merged)
        return nest(fail(2), 6);
    merged->mergeTracks(song.getTracks());
    return kOk;
}

Result quantize::copyMerged(const CTrk& merged, std::unique_ptr<CTrk>& copy)
{
    // Merging the one merged track again copies it as it is: it is in time
    // order and ends with its end-of-track event already.
    copy.reset(new (std::nothrow) CTrk);
    if (!copy)
        return nest(fail(2), 6);
    copy->mergeTracks({const_cast<CTrk*>(&merged)});
    return kOk;
}

// Quantises before splitting: with all channels in one list, notes struck together on different
// channels move as one stretch, whereas quantizeSection treats each channel by itself.
Result quantize::quantizeMerged(const CSmf& song, std::unique_ptr<CTrk> merged, CSmf& output,
                                const CInfoSmf& master, const tQntData& setting) const
{
    if (const Result e = output.clear())
        return nest(e, 1);
    if (const Result e = output.setHead(song.getHead()))
        return nest(e, 1);
    output.getHead().setFormat(1);
    output.getHead().setTrackCount(16);
    if (const Result e = output.setHead(song.getHead()))
        return nest(e, 5);
    if (!merged)
        return nest(fail(2), 6);
    if (const Result e = output.push(merged.release()))
        return nest(e, 6);
    CTrk* track = output.getTrack(0);
    if (!track)
        return fail(0x27);
    tQntWindow w;
    calcQuantizeWindow(divisionWord(master.division), setting, w);
    if (w.qntEnable) {
        if (const Result e = quantizeTrack(*track, master, w))
            return nest8(e, 0x37);
    }
    if (const Result e = output.splitByChannel())
        return nest(e, 8);
    return kOk;
}

// Copies the section by writing it to bytes and reading them back, so the times changed below
// belong to output's own events.
Result quantize::quantizeSection(const CSmf& section, const CInfoSmf& master,
                                 const std::array<tQntWindow, 16>& windows, CSmf& output) const
{
    if (const Result e = output.clear())
        return nest(e, 1);
    if (const Result e = output.setHead(section.getHead()))
        return nest(e, 1);
    output.getHead().setFormat(1);
    output.getHead().setTrackCount(16);
    std::vector<uint8_t> bytes;
    if (const Result e = section.writeToBytes(bytes))
        return nest(e, 4);
    if (const Result e = output.readFromBytes(bytes))
        return nest(e, 5);
    // Track i is paired with windows[i], so the count must match the array exactly.
    if (output.getTrackCount() != 16)
        return fail(0x16);
    for (uint32_t i = 0; i < 16; ++i) {
        CTrk* track = output.getTrack(i);
        if (!track)
            return fail(0x26);
        if (!windows[i].qntEnable)
            continue;
        if (const Result e = quantizeTrack(*track, master, windows[i]))
            return nest8(e, 0x36);
    }
    return kOk;
}

} // namespace tess
