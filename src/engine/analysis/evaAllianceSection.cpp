/*
 * Measures how alike the main sections of a song sound by comparing their notes channel by
 * channel, melody channels excepted. The constructor reads the channels once, then for each pair
 * of mains cuts out two equally long windows, merges chords in them and adds up the common note
 * time. scorePair condenses this into one similarity per pair, and scoreAllPairs, which needs the
 * complete list, comes last.
 */
#include "engine/analysis/evaAllianceSection.h"

#include "engine/parts/standardDeviation.h"
#include "model/CEvnt.h"

#include <algorithm>

namespace tess {

namespace {

constexpr int32_t kChordTolerance = 20; // ticks

bool isMainLike(uint32_t kind)
{
    const uint32_t k = kind & 0xFF;
    return k == 1 || k == 4 || k == 7 || k == 9;
}

} // namespace

// Keeps just the note events of a channel; fails when the track doesn't exist.
Result evaAllianceSection::readChannel(const CSmf& song, uint32_t channel, Events& events)
{
    const CTrk* track = song.getTrack(channel);
    if (!track)
        return fail(1);
    events.clear();
    for (const CEvnt* ev : track->getEvents()) {
        uint8_t status = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        uint32_t time = 0;
        discard(ev->getStatus(&status), "getter");
        const uint8_t type = status & 0xF0;
        if (type != 0x80 && type != 0x90)
            continue;
        discard(ev->getTime(&time), "getter");
        discard(ev->getDataBytes(&d1, &d2, &d3, &d4), "getter");
        // A note-on with velocity 0 is a release in MIDI, so it is stored with on = 0.
        events.push_back({time, d1, static_cast<uint8_t>(type == 0x90 && d2 > 0 ? 1 : 0)});
    }
    // The track is in time order; keep it so, stably, for a seek by time.
    if (!std::is_sorted(events.begin(), events.end(),
                        [](const NoteEvent& a, const NoteEvent& b) { return a.time < b.time; }))
        std::stable_sort(events.begin(), events.end(),
                         [](const NoteEvent& a, const NoteEvent& b) { return a.time < b.time; });
    return kOk;
}

// Pairs strikes with releases inside [s, e) and gives times relative to s. With s = 1000, a note
// from 1100 to 1300 becomes start 100, end 300, length 200. Notes reaching over an edge of the
// window are cut there.
Result evaAllianceSection::collectWindowNotes(const Events& events, uint32_t s, uint32_t e,
                                              std::vector<tWindowNote>& out)
{
    out.clear();
    struct Pending {
        uint8_t note;
        uint32_t on;
    };
    std::vector<Pending> pending;
    const auto rel = [&](uint32_t t) { return static_cast<int32_t>(t - s); };
    // Events before the window are skipped anyway: seek past them.
    auto it = std::lower_bound(events.begin(), events.end(), s,
                               [](const NoteEvent& ev, uint32_t t) { return ev.time < t; });
    for (; it != events.end() && it->time < e; ++it) {
        // Note 128 is the mark mergeChords gives to chords, so a stored note must stay below it.
        if (it->note > 127)
            return fail(1);
        if (it->on) {
            pending.push_back({it->note, it->time});
            continue;
        }
        // A release exactly on s ends a note that has no length inside the window.
        if (it->time == s)
            continue;
        // Among several open strikes of one note, the oldest is closed first.
        const auto p = std::find_if(pending.begin(), pending.end(), [&](const Pending& q) { return q.note == it->note; });
        tWindowNote n;
        n.note = it->note;
        if (p != pending.end()) {
            n.start = rel(p->on);
            n.end = rel(it->time);
            n.length = static_cast<int32_t>(it->time - p->on);
            pending.erase(p);
        } else {
            // A release without a strike belongs to a note already sounding at s, so it starts at
            // 0.
            n.start = 0;
            n.end = rel(it->time);
            n.length = n.end;
        }
        out.push_back(n);
    }
    // Notes still open at the end of the window sound up to e.
    for (const Pending& p : pending) {
        tWindowNote n;
        n.note = p.note;
        n.start = rel(p.on);
        n.end = rel(e);
        n.length = n.end - n.start;
        out.push_back(n);
    }
    // Notes were added in order of release, but mergeChords and compareWindowNotes rely on order
    // of start.
    std::sort(out.begin(), out.end(), [](const tWindowNote& a, const tWindowNote& b) { return a.start < b.start; });
    return kOk;
}

// Replaces notes that sound together by one chord entry and lets longer notes go on after it.
// Notes 0-480, 10-490 and 10-960 become a chord from 6 to 485 and a remaining note from 485 to
// 960. Needs notes sorted by start. At least one note is absorbed per group, so the list doesn't
// grow and the loop ends.
void evaAllianceSection::mergeChords(std::vector<tWindowNote>& notes)
{
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const tWindowNote first = notes[i];
        std::size_t g = i + 1;
        // Notes starting in the last 20 ticks of the first one count as following it, not as part
        // of a chord.
        while (g < notes.size() && notes[g].start < first.end - kChordTolerance)
            ++g;
        if (g - i < 2)
            continue;
        int64_t startSum = 0, startCount = 0;
        int32_t minEnd = first.end;
        for (std::size_t k = i; k < g; ++k) {
            minEnd = std::min(minEnd, notes[k].end);
            if (startCount == static_cast<int64_t>(k - i) && notes[k].start < first.start + kChordTolerance) {
                startSum += notes[k].start;
                ++startCount;
            }
        }
        int64_t endSum = 0, endCount = 0;
        std::vector<tWindowNote> rest;
        for (std::size_t k = i; k < g; ++k) {
            // Notes ending within the tolerance of the earliest end close with the chord. The
            // earliest one itself always qualifies, so endCount can't be 0.
            if (notes[k].end < minEnd + kChordTolerance) {
                endSum += notes[k].end;
                ++endCount;
            } else {
                rest.push_back(notes[k]);
            }
        }
        tWindowNote chord;
        // The pitches are given up here: in the comparison, one chord equals another whatever its
        // notes.
        chord.note = 128;
        chord.start = static_cast<int32_t>(startSum / startCount);
        chord.end = static_cast<int32_t>(endSum / endCount);
        chord.length = chord.end - chord.start;
        // What outlasts the chord keeps its pitch and is examined again as the outer loop moves
        // on.
        for (tWindowNote& r : rest) {
            r.length = r.end - chord.end;
            r.start = chord.end;
        }
        notes[i] = chord;
        notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i + 1), notes.begin() + static_cast<std::ptrdiff_t>(g));
        notes.insert(notes.begin() + static_cast<std::ptrdiff_t>(i + 1), rest.begin(), rest.end());
    }
}

// Adds up note time on each side and the time during which both sides sound the same note. Notes
// 0-480 and 240-720 of equal pitch share 240 ticks. The early breaks depend on both lists being
// sorted by start.
tChCompare evaAllianceSection::compareWindowNotes(const std::vector<tWindowNote>& a, const std::vector<tWindowNote>& b,
                                                  int32_t window)
{
    tChCompare r;
    for (const tWindowNote& x : a)
        r.totalA += x.length;
    for (const tWindowNote& y : b)
        r.totalB += y.length;
    for (const tWindowNote& x : a) {
        if (x.start >= window)
            break;
        for (const tWindowNote& y : b) {
            if (y.start >= window)
                break;
            if (x.note != y.note)
                continue;
            if (y.start <= x.start && x.start < y.end)
                r.overlap += std::min(x.end, y.end) - x.start;
            else if (x.start < y.start && y.start < x.end && x.end <= y.end)
                r.overlap += x.end - y.start;
        }
    }
    return r;
}

// Averages the shared time per channel, weighted by each channel's part in the total note time.
// Two equally weighted channels with 900 and 500 of 1000 ticks in common give 0.7.
void evaAllianceSection::scorePair(tSecPairEval& rec)
{
    if (rec.chCompares.empty()) {
        rec.similarity = rec.sameRange ? 1.0 : 0.0;
        return;
    }
    rec.allSimilar = 1;
    std::vector<double> mx, mn, ov;
    double total = 0.0;
    for (const tChCompare& c : rec.chCompares) {
        const double tA = c.totalA, tB = c.totalB, o = c.overlap;
        // One channel is enough to clear the flag: its totals must lie within 5 percent of each
        // other and the overlap must reach 95 percent of side A.
        if (tA < 0.95 * tB || tA > 1.05 * tB || o < 0.95 * tA || ((tA == 0) != (tB == 0)))
            rec.allSimilar = 0;
        mx.push_back(std::max(tA, tB));
        mn.push_back(std::min(tA, tB));
        ov.push_back(o);
        total += mx.back();
    }
    // With silence on both sides there are no weights to divide by, so similarity keeps the value
    // it had.
    if (total == 0.0)
        return;
    std::vector<double> weights;
    double sum = 0.0;
    for (std::size_t k = 0; k < mx.size(); ++k) {
        weights.push_back(mx[k] / total);
        sum += (mx[k] > 0.0 ? ov[k] / mx[k] : 0.0) * weights.back();
    }
    std::vector<double> scores;
    tStdDevStats stats;
    standardDeviation().calc(weights, scores, stats);
    rec.lostChannels = 0;
    // A channel silent in at least one window counts as lost only if its weight scores above 45,
    // so minor channels bring no penalty.
    for (std::size_t k = 0; k < mn.size() && k < scores.size(); ++k)
        if (mn[k] == 0.0 && scores[k] > 45.0)
            ++rec.lostChannels;
    if (rec.sameRange)
        rec.similarity = 1.0;
    else if (rec.lostChannels > 0)
        rec.similarity = sum / (2.0 * rec.lostChannels + 1.0);
    else
        rec.similarity = sum;
}

// Places each similarity in relation to the other pairs, so the list has to be complete first.
void evaAllianceSection::scoreAllPairs(std::vector<tSecPairEval>& recs)
{
    std::vector<double> values, scores;
    values.reserve(recs.size());
    for (const tSecPairEval& r : recs)
        values.push_back(r.similarity);
    tStdDevStats stats;
    standardDeviation().calc(values, scores, stats);
    for (std::size_t j = 0; j < recs.size() && j < scores.size(); ++j)
        recs[j].similarityScore = scores[j];
}

evaAllianceSection::evaAllianceSection(const CSmf& song, const CInfoSmf& info,
                                       const std::vector<tSecCandi>& secCandidates, std::vector<tSecPairEval>& out,
                                       std::vector<std::string>* /*trace*/)
{
    std::vector<std::size_t> mains;
    for (std::size_t i = 0; i < secCandidates.size(); ++i)
        if (isMainLike(secCandidates[i].kind))
            mains.push_back(i);
    if (mains.size() < 2)
        return;
    // Each channel read once; a missing track fails at its first comparison.
    std::vector<Events> channels(16);
    std::vector<uint8_t> readable(16, 0);
    // Melody channels are marked unreadable as well, but the pair loop skips them before it looks
    // at the mark.
    for (uint32_t c = 0; c < 16; ++c)
        readable[c] = !info.isTrkMelo(static_cast<int32_t>(c)) && !failed(readChannel(song, c, channels[c]));
    std::vector<tWindowNote> a, b;
    for (std::size_t p = 0; p + 1 < mains.size(); ++p) {
        const tSecCandi& ca = secCandidates[mains[p]];
        for (std::size_t q = p + 1; q < mains.size(); ++q) {
            const tSecCandi& cb = secCandidates[mains[q]];
            tSecPairEval rec;
            // Positions in secCandidates, not in mains, so that users of the record can find the
            // entries in the candidate list.
            rec.indexA = static_cast<int32_t>(mains[p]);
            rec.indexB = static_cast<int32_t>(mains[q]);
            if (ca.timeS == cb.timeS && ca.timeE == cb.timeE) {
                rec.sameRange = 1;
            } else {
                // Both windows take the shorter length, which keeps the totals comparable: a main
                // of four bars against one of two is judged by its first two bars.
                const uint32_t len = std::min(ca.timeE - ca.timeS, cb.timeE - cb.timeS);
                for (uint32_t c = 0; c < 16; ++c) {
                    if (info.isTrkMelo(static_cast<int32_t>(c)))
                        continue;
                    // Returning here leaves the pairs finished so far in out, without standard
                    // scores.
                    if (!readable[c])
                        return;
                    if (failed(collectWindowNotes(channels[c], ca.timeS, ca.timeS + len, a)) ||
                        failed(collectWindowNotes(channels[c], cb.timeS, cb.timeS + len, b)))
                        return;
                    mergeChords(a);
                    mergeChords(b);
                    rec.chCompares.push_back(compareWindowNotes(a, b, static_cast<int32_t>(len)));
                }
            }
            scorePair(rec);
            out.push_back(std::move(rec));
        }
    }
    scoreAllPairs(out);
}

} // namespace tess
