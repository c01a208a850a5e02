// Added intro and ending sections, the "Main A" fallbacks and the fitting of
// candidate ranges to whole bars.
#include "engine/OrvathConfig.h"
#include "engine/analysis/analyzeSMF.h"
#include "model/CSecCandiListAccessor.h"
#include "model/CSmfUtilTimePos.h"

#include <algorithm>
#include <string_view>

namespace tess {

namespace {

// Adds intro, ending and "Main A" sections drawn from the candidate list, and fits ranges to whole
// bars within length limits counted in bars. The steps share secCandidates, choose by the low byte
// of kind and by the note and melody times that estimateMelodyRange sets, and append their result
// to the same list. Two families of helpers do the fitting: the limit functions hold one edge and
// move the other, while the fit functions move both onto bar lines and align the start with
// repeated bar labels. An empty range is finally widened by makeOneBar.
struct Lengths {
    uint8_t main = 4, fill = 1, intro = 12, ending = 8;
};

// Without a config the defaults above apply. Fill, intro and ending are taken as configured, so
// unlike main they can be 0.
Lengths lengthsOf(const OrvathConfig* config)
{
    Lengths l;
    if (config) {
        // A Main length of 0 would leave nothing to fit a main into.
        l.main = std::max<uint8_t>(config->maxLenMain, 1);
        l.fill = config->maxLenFill;
        l.intro = config->maxLenIntro;
        l.ending = config->maxLenEnding;
    }
    return l;
}

// Ranges are half-open: a tick equal to timeE belongs to the next section. Since kindOk is a plain
// function pointer, the lambdas passed in cannot capture.
bool inKinds(const std::vector<tSecCandi>& list, uint32_t tick, bool (*kindOk)(uint32_t))
{
    return std::any_of(list.begin(), list.end(),
                       [&](const tSecCandi& c) { return kindOk(c.kind & 0xFF) && c.timeS <= tick && tick < c.timeE; });
}

} // namespace

int32_t analyzeSMF::barIndex(uint32_t tick) const
{
    return static_cast<int32_t>(CSmfUtilTimePos::getBarIndex(tick, smfInfo->BarLine));
}

// Acts on empty ranges only and keeps the result inside the song. With barTicks 1920 and
// SongLength 10000, an empty range at 9000 would end at 10920, so it becomes 8080 to 10000. A song
// shorter than a bar gives 0 to its length.
void analyzeSMF::makeOneBar(tSecCandi& cand) const
{
    if (cand.timeS != cand.timeE)
        return;
    const auto songLength = static_cast<uint32_t>(smfInfo->SongLength);
    cand.timeE = cand.timeS + barTicks;
    if (cand.timeE > songLength) {
        cand.timeS = songLength >= barTicks ? songLength - barTicks : 0;
        cand.timeE = songLength;
    }
}

// Keeps the start and moves the end.
void analyzeSMF::limitFromStart(uint8_t maxBars, tSecCandi& cand) const
{
    const int32_t s = barIndex(cand.timeS);
    int32_t e = barIndex(cand.timeE);
    // The unsigned compare also catches an end before the start: the negative difference becomes
    // huge, and the range is set to maxBars bars.
    if (static_cast<uint32_t>(e - s) >= maxBars)
        e = s + maxBars;
    const int32_t n = e - s;
    const tTimeSig sig = songTimeSig ? *songTimeSig : tTimeSig{};
    const auto division = static_cast<uint16_t>(smfInfo->division);
    if (n > 0 && barLine(e) != kNoTime) {
        // Counted on the bar lines, so a meter change inside stays on the grid.
        cand.timeE = cand.timeS + (barLine(e) - barLine(s));
    } else {
        cand.timeE =
            CSmfUtilTimePos::snapToBar(division, sig, cand.timeE, cand.timeS, static_cast<uint32_t>(std::max(n, 0)));
    }
    makeOneBar(cand);
}

// Mirror of limitFromStart: the end stays and the start moves.
void analyzeSMF::limitFromEnd(uint8_t maxBars, tSecCandi& cand) const
{
    int32_t s = barIndex(cand.timeS);
    const int32_t e = barIndex(cand.timeE);
    if (static_cast<uint32_t>(e - s) >= maxBars)
        s = e - maxBars;
    const int32_t n = e - s;
    const tTimeSig sig = songTimeSig ? *songTimeSig : tTimeSig{};
    const auto division = static_cast<uint16_t>(smfInfo->division);
    // s can fall below 0 for an inverted range: start in bar 6, end in bar 2 and maxBars 4 give s
    // = -2. The length is then counted in barTicks, in 64 bits so the product cannot wrap, and the
    // start stops at 0.
    if (n > 0 && s >= 0 && barLine(e) != kNoTime) {
        const uint32_t span = barLine(e) - barLine(s);
        cand.timeS = cand.timeE >= span ? cand.timeE - span : 0;
    } else if (n > 0) {
        const uint64_t span = uint64_t{static_cast<uint32_t>(n)} * barTicks;
        cand.timeS = cand.timeE >= span ? static_cast<uint32_t>(cand.timeE - span) : 0;
    } else {
        cand.timeS = CSmfUtilTimePos::snapToBar(division, sig, cand.timeS, cand.timeE, 0);
    }
    makeOneBar(cand);
}

void analyzeSMF::fitIntroRange(uint8_t maxBars, tSecCandi& cand) const
{
    const CBarFlags& f = anadInfo->barFlags;
    const auto dbc = [&](int32_t x) { return f.isDbc(x); };
    int32_t s = barIndex(cand.timeS);
    int32_t e = barIndex(cand.timeE);
    // e is the bar after the intro. A lone flagged bar next to e becomes the new e, so the intro
    // ends just before it: with only bar 9 flagged and e = 8, e becomes 9. When e and e + 1 are a
    // flagged pair, the end moves between them.
    if (!dbc(e) && dbc(e + 1) && !dbc(e + 2))
        ++e;
    else if (e > 0 && !dbc(e - 2) && dbc(e - 1) && !dbc(e))
        --e;
    else if (!dbc(e - 1) && dbc(e) && dbc(e + 1) && !dbc(e + 2))
        ++e;
    const int32_t last = e > 0 ? e - 1 : e;
    // last is included, so the bar count is last - s + 1. With s = 0, last = 15 and maxBars 12, s
    // becomes 4 and bars 4 to 15 remain.
    if (last - s >= maxBars)
        s = last >= maxBars ? last - maxBars + 1 : 0;
    s = alignStart(s, last, true);
    // When either bar line is missing the candidate keeps its range.
    if (barLine(s) != kNoTime && barLine(last + 1) != kNoTime) {
        cand.timeS = barLine(s);
        cand.timeE = barLine(last + 1);
        makeOneBar(cand);
    }
}

void analyzeSMF::fitEndingRange(uint8_t maxBars, tSecCandi& cand) const
{
    int32_t s = barIndex(cand.timeS);
    int32_t e = barIndex(cand.timeE);
    const int32_t act = smfInfo->getLastActiveBar();
    if (barLine(e) == kNoTime)
        return;
    // An end inside a bar is rounded up to the next bar line, so the bar it falls in is kept
    // whole.
    if (cand.timeE != barLine(e))
        ++e;
    if (e - s >= maxBars)
        s = e - maxBars + 1;
    // The search for a start stops at the last active bar, even when the range runs past it.
    s = alignStart(s, std::min(e, act), false);
    if (barLine(s) != kNoTime && barLine(e) != kNoTime) {
        cand.timeS = barLine(s);
        cand.timeE = barLine(e);
        makeOneBar(cand);
    }
}

// Returns the first bar that differs from the one before it and equals the one after it, or s if
// none does. The super label may match from s - 1, the plain label from s on, so the start can
// move back by one bar. With s = 5, labels 2, 3, 6, 6 in bars 4 to 7 and super labels all 0, the
// answer is 6 if limit allows it. Intros pass labelNonZero so that a run of label 0 does not
// count.
int32_t analyzeSMF::alignStart(int32_t s, int32_t limit, bool labelNonZero) const
{
    const auto& suites = anadInfo->chSuiteList;
    const auto n = static_cast<int32_t>(suites.size());
    // Bars outside the list read as 0, which is why bar 0 is tested separately instead of being
    // compared with bar -1.
    const auto L = [&](int32_t b) { return b >= 0 && b < n ? suites[static_cast<std::size_t>(b)].label : 0; };
    const auto SL = [&](int32_t b) { return b >= 0 && b < n ? suites[static_cast<std::size_t>(b)].superLabel : 0; };
    const int32_t i0 = s > 0 ? s - 1 : s;
    for (int32_t i = i0; i < limit; ++i) {
        const bool hasNext = i + 1 < n;
        const bool byLabel = (i == 0 || L(i) != L(i - 1)) && (!labelNonZero || L(i) != 0) && hasNext &&
                             L(i) == L(i + 1) && i > i0;
        const bool bySuper = (i == 0 || SL(i) != SL(i - 1)) && SL(i) != 0 && hasNext && SL(i) == SL(i + 1);
        if (byLabel || bySuper)
            return i;
    }
    return s;
}

void analyzeSMF::addIntroB()
{
    std::vector<tSecCandi>& list = *secCandidates;
    const CSecCandiListAccessor acc(&list);
    int32_t source = -1;
    uint32_t best = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const tSecCandi& c = list[i];
        if ((c.kind & 0xFF) != 3 || (firstNoteTime != kNoTime && c.timeS < firstNoteTime) ||
            acc.touchesKindBelow3(c.timeS, c.timeE))
            continue;
        // The last start before the melody wins. The first candidate at or after the melody start
        // serves only when none came earlier, and it ends the search, so the order of the list
        // matters.
        if (melodyStartTime != kNoTime && c.timeS >= melodyStartTime) {
            if (source < 0)
                source = static_cast<int32_t>(i);
            break;
        }
        // The second test admits a candidate at tick 0, which could not exceed the initial best.
        if (c.timeS > best || (best == 0 && c.timeS == 0)) {
            source = static_cast<int32_t>(i);
            best = c.timeS;
        }
    }
    if (source < 0)
        return;
    tSecCandi add{list[static_cast<std::size_t>(source)].timeS, list[static_cast<std::size_t>(source)].timeE,
                  "Intro B", 0, 0};
    // A kind 10 candidate that begins exactly where the source ends is taken into the intro before
    // fitting.
    for (const tSecCandi& c : list)
        if ((c.kind & 0xFF) == 10 && c.timeS == add.timeE) {
            add.timeE = c.timeE;
            break;
        }
    fitIntroRange(lengthsOf(config).intro, add);
    list.push_back(std::move(add));
}

void analyzeSMF::addEndingB()
{
    std::vector<tSecCandi>& list = *secCandidates;
    const CSecCandiListAccessor acc(&list);
    int32_t source = -1;
    uint32_t best = 0;
    // Takes the latest start among kind 3 candidates that do not end before the last melody bar.
    // On equal starts the later list entry wins, and a candidate at tick 0 is not chosen, as best
    // begins at 0.
    for (std::size_t k = list.size(); k-- > 0;) {
        const tSecCandi& c = list[k];
        if ((c.kind & 0xFF) != 3 || (firstNoteTime != kNoTime && c.timeS < firstNoteTime) ||
            (melodyLastBarTime != kNoTime && c.timeE < melodyLastBarTime) || acc.touchesKindBelow3(c.timeS, c.timeE))
            continue;
        if (c.timeS > best) {
            best = c.timeS;
            source = static_cast<int32_t>(k);
        }
    }
    if (source < 0)
        return;
    tSecCandi add{list[static_cast<std::size_t>(source)].timeS, list[static_cast<std::size_t>(source)].timeE,
                  "Ending B", 0, 0};
    fitEndingRange(lengthsOf(config).ending, add);
    list.push_back(std::move(add));
}

void analyzeSMF::addIntroC()
{
    std::vector<tSecCandi>& list = *secCandidates;
    const CSecCandiListAccessor acc(&list);
    int32_t source = -1;
    int32_t best = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const tSecCandi& c = list[i];
        // Looks between the melody's start and its last bar, so this intro comes from a passage
        // inside the song. The longest wins, the first one on a tie, and an empty range cannot
        // win.
        if ((c.kind & 0xFF) != 3 || (melodyStartTime != kNoTime && c.timeE < melodyStartTime) ||
            (melodyLastBarTime != kNoTime && c.timeS >= melodyLastBarTime) || acc.touchesKindBelow3(c.timeS, c.timeE))
            continue;
        const auto len = static_cast<int32_t>(c.timeE - c.timeS);
        if (len > best) {
            best = len;
            source = static_cast<int32_t>(i);
        }
    }
    if (source < 0)
        return;
    tSecCandi add{list[static_cast<std::size_t>(source)].timeS, list[static_cast<std::size_t>(source)].timeE,
                  "Intro C", 0, 0};
    // The comparison uses the saved end, so growing add.timeE does not chain on to a further kind
    // 10 candidate.
    const uint32_t sourceEnd = add.timeE;
    for (const tSecCandi& c : list)
        if ((c.kind & 0xFF) == 10 && c.timeS == sourceEnd)
            add.timeE = c.timeE;
    fitIntroRange(lengthsOf(config).intro, add);
    list.push_back(std::move(add));
}

// Gives the name to the first of Main B, C and D that exists. Returns false with nothing changed
// if there is none or if "Main A" is already in the list.
bool analyzeSMF::renameToMainA()
{
    std::vector<tSecCandi>& list = *secCandidates;
    static constexpr std::string_view kMains[3] = {"Main B", "Main C", "Main D"};
    static constexpr std::string_view kFills[3] = {"Fill In BB", "Fill In CC", "Fill In DD"};
    int32_t mains[3] = {-1, -1, -1}, fills[3] = {-1, -1, -1}, fillAA = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i].name;
        if (name == "Main A")
            return false;
        if (name == "Fill In AA")
            fillAA = static_cast<int32_t>(i);
        for (int k = 0; k < 3; ++k) {
            if (name == kMains[k])
                mains[k] = static_cast<int32_t>(i);
            if (name == kFills[k])
                fills[k] = static_cast<int32_t>(i);
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (mains[k] < 0)
            continue;
        list[static_cast<std::size_t>(mains[k])].name = "Main A";
        // The fills swap names so that none appears twice: when Main C is promoted, "Fill In CC"
        // becomes "Fill In AA" and the old AA becomes CC. Without a matching fill, AA keeps its
        // name.
        if (fills[k] >= 0) {
            if (fillAA >= 0)
                list[static_cast<std::size_t>(fillAA)].name = std::string(kFills[k]);
            list[static_cast<std::size_t>(fills[k])].name = "Fill In AA";
        }
        return true;
    }
    return false;
}

bool analyzeSMF::addMainAFromCandidate()
{
    std::vector<tSecCandi>& list = *secCandidates;
    std::vector<std::pair<uint32_t, std::size_t>> order;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].timeS < list[i].timeE && list[i].name.empty())
            order.emplace_back(list[i].timeE - list[i].timeS, i);
    // Longest first; the stable sort leaves equal lengths in list order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [len, i] : order) {
        // A start inside a candidate of kind 0 to 2 is already taken, so the next longest is
        // tried.
        if (inKinds(list, list[i].timeS, [](uint32_t k) { return k <= 2; }))
            continue;
        // Kind 4 is not among those limitLengthsByName trims, so the length is limited here.
        tSecCandi add{list[i].timeS, list[i].timeE, "Main A", 4, list[i].rule};
        limitFromStart(lengthsOf(config).main, add);
        list.push_back(std::move(add));
        return true;
    }
    return false;
}

bool analyzeSMF::addMainAFromBusiestBar()
{
    std::vector<tSecCandi>& list = *secCandidates;
    std::vector<std::pair<int32_t, int32_t>> counts;
    smfInfo->getNoteCountPerBar(counts);
    // Most notes first, and the earlier bar on equal counts.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto& [count, bar] : counts) {
        // The section spans one bar and needs the line after it, so a bar without a following line
        // is passed over.
        if (barLine(bar) == kNoTime || barLine(bar + 1) == kNoTime)
            continue;
        if (inKinds(list, barLine(bar), [](uint32_t k) { return k == 2; }))
            continue;
        list.push_back({barLine(bar), barLine(bar + 1), "Main A", 4, 0});
        return true;
    }
    return false;
}

void analyzeSMF::guaranteeMainA()
{
    const bool hasMainA = std::any_of(secCandidates->begin(), secCandidates->end(),
                                      [](const tSecCandi& c) { return c.name == "Main A"; });
    // hasMainA has to be tested first: renameToMainA also returns false when the name exists, and
    // the next fallback would then add a second one. Each fallback runs only if the one before it
    // failed.
    if (!hasMainA && !renameToMainA() && !addMainAFromCandidate())
        addMainAFromBusiestBar();
}

// Intros and fills keep their end and lose bars at the front; endings and mains keep their start.
// Name and kind must both fit, otherwise the range stays as it is.
void analyzeSMF::limitLengthsByName()
{
    const Lengths len = lengthsOf(config);
    for (tSecCandi& c : *secCandidates) {
        if (c.name.empty())
            continue;
        const std::string_view name = c.name;
        const uint32_t kind = c.kind & 0xFF;
        if (name.starts_with("Intro") && kind == 0)
            limitFromEnd(len.intro, c);
        else if (name.starts_with("Ending") && kind == 0)
            limitFromStart(len.ending, c);
        else if (name.starts_with("Main") && kind == 1)
            limitFromStart(len.main, c);
        else if (name.starts_with("Fill") && kind == 2)
            limitFromEnd(len.fill, c);
    }
}

} // namespace tess
