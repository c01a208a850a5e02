// The melody-range stage of the section analysis: where notes and the melody
// begin and end, intro and ending bars, and passages without melody.
#include "engine/analysis/DistributeScan.h"
#include "engine/analysis/analyzeSMF.h"

#include <algorithm>
#include <utility>

namespace tess {

// Finds the first and last bars with notes and with melody, then turns the stretches without
// melody into section candidates. One pass over channels and bars gathers bar numbers and their
// times; later steps adjust the melody start for a pickup and look for bars held at the melody's
// end. The bar numbers, not the adjusted times, go on to markInstrumentalBars, which rewrites the
// bar flags and appends kind 3 candidates. If no bar has a note, that call is skipped and flags
// and candidates stay as they are.
void analyzeSMF::estimateMelodyRange(const std::vector<tBarChSuite>& chSuiteList, std::vector<tSecCandi>& candidates)
{
    const CInfoSmf& info = *smfInfo;
    const auto lines = static_cast<int32_t>(info.BarLine.size());
    firstNoteTime = melodyStartTime = melodyLastBarTime = kNoTime;
    int32_t firstBar = -1, lastBar = -1, meloFirst = -1, meloLast = -1, heldBar = -1;
    std::vector<std::pair<int32_t, int32_t>> starts; // (channel, bar) where the melody begins

    const int32_t channels = info.getTrkInfoCount();
    bool done = false;
    for (int32_t i = 0; i < channels && !done; ++i) {
        const bool melo = info.isTrkMelo(i);
        const int32_t areas = info.getTrkAreaCount(i);
        for (int32_t j = 0; j < areas; ++j) {
            if (j >= lines) {
                done = true;
                break;
            }
            if (info.getTrkNumNote(i, j) == 0)
                continue;
            if (firstBar == -1 || j < firstBar) {
                firstBar = j;
                firstNoteTime = barLine(j);
            }
            // Ties are kept, so starts holds the melody channels that share the earliest bar, and
            // an earlier bar drops later ones. With channel 2 starting in bar 4 and channel 5 in
            // bar 2, (2, 4) is erased and (5, 2) stays.
            if (melo && (meloFirst == -1 || j <= meloFirst)) {
                meloFirst = j;
                melodyStartTime = barLine(j);
                starts.erase(std::remove_if(starts.begin(), starts.end(),
                                            [j](const auto& e) { return e.second > j; }),
                             starts.end());
                starts.emplace_back(i, j);
            }
            lastBar = std::max(lastBar, j);
            if (melo && (meloLast == -1 || j > meloLast)) {
                meloLast = j;
                melodyLastBarTime = barLine(j);
            }
        }
    }

    // A melody that plays nothing in the first five steps of its first bar
    // starts with a pickup: the melody proper starts a bar later.
    bool late = true;
    for (const auto& [c, b] : starts) {
        if (c < 0 || c >= channels)
            continue;
        const CDistributeInfo& d = info.trkInfo[static_cast<std::size_t>(c)].distribute;
        if (distscan::hasCellIn(d, b, std::min(d.getStepCount(b), 5)))
            late = false;
    }
    // The shift needs a bar line after meloFirst, so a melody starting in the last listed bar
    // keeps its own line. meloFirst itself does not move.
    if (meloFirst >= 0 && meloFirst < lines)
        melodyStartTime = late && meloFirst != lines - 1 ? barLine(meloFirst + 1) : barLine(meloFirst);

    // Walks back from the last melody bar over sustained bars, stopping once the later bar is a
    // single attack. With meloLast 20, bars 18 to 20 sustained and a single attack in bar 19,
    // heldBar ends at 19.
    for (int32_t t = 0; t < channels; ++t) {
        if (!info.isTrkMelo(t) || !info.isTrkBarSustained(t, meloLast))
            continue;
        heldBar = meloLast;
        for (int32_t n = meloLast - 1; n >= 0 && !info.isTrkBarSingleAttack(t, n + 1) && info.isTrkBarSustained(t, n);
             --n)
            heldBar = n;
    }

    if (firstBar != -1)
        markInstrumentalBars(chSuiteList, firstBar, lastBar, meloFirst, meloLast, heldBar, candidates);
}

void analyzeSMF::markInstrumentalBars(const std::vector<tBarChSuite>& chSuiteList, int32_t firstBar,
                                      int32_t lastBar, int32_t meloFirst, int32_t meloLast, int32_t heldBar,
                                      std::vector<tSecCandi>& candidates)
{
    const CInfoSmf& info = *smfInfo;
    CBarFlags& flags = anadInfo->barFlags;
    flags.clearInst();
    flags.clearIntro();
    flags.clearEnding();
    // The flag setters refuse bars outside their bound; nothing else to do.
    if (meloFirst != -1)
        for (int32_t i = std::max(firstBar, 0); i < meloFirst; ++i) {
            (void)flags.setInst(i);
            (void)flags.setIntro(i);
        }
    if (meloLast != -1 && lastBar != -1)
        for (int32_t i = meloLast + 1; i <= lastBar; ++i) {
            (void)flags.setInst(i);
            (void)flags.setEnding(i);
        }
    if (firstBar == -1 || lastBar == -1)
        return;

    const auto labels = static_cast<int32_t>(chSuiteList.size());
    // Bars outside the label list compare as different, so neighbours can be asked for at either
    // end of the song.
    auto same = [&](int32_t x, int32_t y, bool super) {
        if (x < 0 || y < 0 || x >= labels || y >= labels)
            return false;
        const tBarChSuite& a = chSuiteList[static_cast<std::size_t>(x)];
        const tBarChSuite& b = chSuiteList[static_cast<std::size_t>(y)];
        return super ? a.superLabel == b.superLabel : a.label == b.label;
    };
    const int32_t channels = info.getTrkInfoCount();
    auto melodyIn = [&](int32_t bar) {
        for (int32_t t = 0; t < channels; ++t) {
            if (!info.isTrkMelo(t) || info.getTrkAreaCount(t) <= bar)
                continue;
            const CDistributeInfo& d = info.trkInfo[static_cast<std::size_t>(t)].distribute;
            if (distscan::hasCellIn(d, bar, d.getStepCount(bar)))
                return true;
        }
        return false;
    };
    // Bar `to` is exclusive: the candidate ends where it starts. The empty name and kind 3 are
    // what the later stages select by.
    auto append = [&](int32_t from, int32_t to) {
        const uint32_t s = barLine(from), e = barLine(to);
        if (s == kNoTime || e == kNoTime)
            return false; // a broken bar-line list has no such bar
        candidates.push_back({s, e, std::string(), 3, 0});
        return true;
    };

    bool open = false;
    int32_t g0 = 0;
    // A gap is written out when the melody returns. One still open at the end is not added here;
    // the tail after the loop covers the bars behind the melody.
    for (int32_t cur = firstBar; cur < lastBar; ++cur) {
        const bool A = cur >= 2 && same(cur - 2, cur - 1, false);
        const bool B = cur >= 1 && same(cur - 1, cur, false);
        const bool E = same(cur, cur + 1, false);
        const bool C = cur >= 2 && same(cur - 2, cur - 1, true);
        const bool D = cur >= 1 && same(cur - 1, cur, true);
        const bool F = same(cur, cur + 1, true);
        const bool P = A || C, Q = B || D, R = E || F;
        const bool melody = melodyIn(cur);
        if (!open && !melody) {
            open = true;
            // If the two bars before cur match and cur breaks the match, the gap starts a bar
            // early. Labels 5, 5, 7 in bars 6 to 8 with the melody stopping at 8 give g0 = 7.
            g0 = cur > firstBar && ((A && !B) || (C && !D)) ? cur - 1 : cur;
        } else if (open && melody) {
            // Moves the end to a border between matching bars. With cur = 12, labels 9, 4, 4, 4 in
            // bars 10 to 13 give 11, leaving the run to the melody; 9, 4, 4, 9 give 13, keeping
            // the pair in the gap. This assumes the super labels match in the same places.
            int32_t g1 = cur;
            if (P && Q && !R)
                g1 = cur + 1;
            else if (P && !Q && !R)
                g1 = cur - 1;
            else if (!P && Q && R)
                g1 = cur - 1;
            else if (!P && Q && !R)
                g1 = cur + 1;
            if (g1 > g0) {
                int32_t from = g0;
                // Leading count bars are left out of the candidate, unless the gap has no others.
                // The flags below still start at g0.
                while (from < g1 && flags.isCount(from))
                    ++from;
                if (from == g1)
                    from = g0;
                if (append(from, g1))
                    for (int32_t b = g0; b <= g1; ++b)
                        (void)flags.setInst(b); // bounded by the flag list
            }
            open = false;
        }
    }

    // The unsigned compare turns a meloLast of -1 into the largest value, so a song without melody
    // gets no tail.
    const bool tail = static_cast<uint32_t>(meloLast) < static_cast<uint32_t>(lastBar);
    const bool tailAdded = tail && append(meloLast + 1, lastBar + 1);
    // Held bars join the ending. With heldBar 18, meloLast 20 and lastBar 24, the tail from bar 21
    // is stretched back to 18. tailAdded matters because back() would otherwise be some other
    // candidate.
    if (heldBar != -1) {
        if (meloLast == lastBar && heldBar <= lastBar)
            (void)append(heldBar, lastBar + 1); // false only for a broken bar-line list
        else if (meloLast != lastBar && tailAdded && barLine(heldBar) != kNoTime)
            candidates.back().timeS = barLine(heldBar);
    }
}

} // namespace tess
