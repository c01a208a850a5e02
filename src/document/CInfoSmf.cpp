/*
 * Answers questions about a loaded song from its track records and resets its song-wide data. A
 * per-track query first finds the track through trk or trkWithBar, which give null out of range;
 * askTrk then either forwards the question to CTrkInfo or returns a neutral value. Song-wide
 * queries loop over trkInfo and combine the answers, with sumOverDrums doing so for drum voices
 * alone. Bars count from 0, and tracks may hold different numbers of them.
 */
#include "document/CInfoSmf.h"

#include <algorithm>
#include <type_traits>

namespace tess {

namespace {

// A track's answer, or `none` where there is no such track (or bar).
template <class R, class... P, class... A>
R askTrk(const CTrkInfo* t, std::type_identity_t<R> none, R (CTrkInfo::*query)(P...) const, A... args)
{
    // R is deduced from the queried method alone, since type_identity_t keeps `none` out of
    // deduction. That lets a plain 0 serve as the fallback for a method returning uint8_t.
    return t != nullptr ? (t->*query)(args...) : none;
}

// The sum of a count over the drum-voice tracks.
template <class... P, class... A>
int32_t sumOverDrums(const std::vector<CTrkInfo>& tracks, int32_t (CTrkInfo::*count)(P...) const, A... args)
{
    // Tracks that are not drum voices add nothing: drum counts of 3 and 5 beside a melodic 7 give
    // 8. Without a drum track the sum is 0.
    int32_t n = 0;
    for (const CTrkInfo& t : tracks)
        if (t.isDrumVoice())
            n += (t.*count)(args...);
    return n;
}

} // namespace

CInfoSmf::~CInfoSmf() = default;

// Leaves trkInfo alone, so the song-wide data can be rebuilt while the tracks stay; clear drops
// both.
void CInfoSmf::resetMaster()
{
    SongLength = 0;
    FirstNoteOnTime = 0;
    LastNoteOnTime = 0;
    LastNoteOffTime = 0;
    // Goes back to 960 rather than 0, keeping the rule that the division is never 0.
    division = kDefaultDivision;
    BarLine.clear();
    TS.clear();
    chord.clear();
    KS.clear();
    tempo.clear();
    marker.clear();
    sectionMarkers.clear();
    partMarkers.clear();
}

void CInfoSmf::clear()
{
    trkInfo.clear();
    resetMaster();
}

void CInfoSmf::getTimeSignatures(std::vector<tTimeSig>& out) const
{
    // With no signature stored, the caller still gets one entry, 4/4, instead of an empty list.
    if (TS.empty()) {
        out.push_back(tTimeSig{0, 4, 4});
        return;
    }
    // A caller may pass this object's own TS as out; there is nothing to copy then.
    if (&out != &TS)
        out = TS;
}

int32_t CInfoSmf::getMaxAreaCount() const
{
    // Tracks can differ in length, so the longest decides: 12, 16 and 8 bars give 16. No tracks
    // give 0.
    std::size_t most = 0;
    for (const CTrkInfo& t : trkInfo)
        most = std::max(most, t.agregate.CountNote.size());
    return static_cast<int32_t>(most);
}

int32_t CInfoSmf::getLastActiveBar() const
{
    // The test runs before the decrement, so with three bar lines b takes 2, 1, 0 and the unsigned
    // counter is never used after wrapping. The first hit from the end is the answer.
    for (std::size_t b = BarLine.size(); b-- > 0;) {
        for (const CTrkInfo& t : trkInfo) {
            if (t.hasTwoRhythmSteps(static_cast<int32_t>(b)))
                return static_cast<int32_t>(b);
        }
    }
    // This 0 also stands for "no active bar", so a caller cannot tell it from bar 0 being the last
    // active one.
    return 0;
}

void CInfoSmf::getNoteCountPerBar(std::vector<std::pair<int32_t, int32_t>>& out) const
{
    // Bounded by the tracks' CountNote, not by BarLine. Tracks with counts {4, 0} and {2, 1, 3}
    // append (6, 0), (1, 1) and (3, 2).
    for (std::size_t b = 0;; ++b) {
        bool any = false;
        int32_t sum = 0;
        for (const CTrkInfo& t : trkInfo) {
            if (b < t.agregate.CountNote.size()) {
                any = true;
                sum += t.agregate.CountNote[b].numNote;
            }
        }
        // A track that has bar b also has all bars before it, so the first bar found in no track
        // ends the list. A bar that exists but holds no notes is still appended, with a sum of 0.
        if (!any)
            return;
        out.emplace_back(sum, static_cast<int32_t>(b));
    }
}

bool CInfoSmf::hasNoteInBar(int32_t bar) const
{
    return std::any_of(trkInfo.begin(), trkInfo.end(),
                       [bar](const CTrkInfo& t) { return t.hasAttackInBar(bar); });
}

bool CInfoSmf::isDrumSilentInBar(int32_t bar) const
{
    // Bit 2 in any drum track's pattern settles the answer as false; otherwise one track with bit
    // 1 is enough for true. Patterns 1 and 0 give true, 1 and 2 give false. False also comes back
    // when no drum track reports either bit.
    bool emptyFirst = false;
    for (const CTrkInfo& t : trkInfo) {
        if (!t.isDrumVoice())
            continue;
        const int32_t pattern = t.getFirstStepPattern(bar);
        if (pattern & 2)
            return false;
        if (pattern & 1)
            emptyFirst = true;
    }
    return emptyFirst;
}

int32_t CInfoSmf::countDrumCellsInFirstSteps(int32_t bar, int32_t steps) const
{
    return sumOverDrums(trkInfo, &CTrkInfo::countCellsInFirstSteps, bar, steps);
}

int32_t CInfoSmf::countDrumCellsFromStep(int32_t bar, int32_t step) const
{
    return sumOverDrums(trkInfo, &CTrkInfo::countCellsFromStep, bar, step);
}

int32_t CInfoSmf::countDrumCellsInBar(int32_t bar) const
{
    return sumOverDrums(trkInfo, &CTrkInfo::countCellsInBar, bar);
}

Result CInfoSmf::resetTrkMix()
{
    // Only the first 16 records are reset; with 20 tracks, the last four keep their mix.
    const std::size_t n = std::min<std::size_t>(trkInfo.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        const Result r = trkInfo[i].resetMix();
        // The first failure ends the loop: tracks before it stay reset and those after it are not
        // touched.
        if (failed(r))
            return nest(r, 1);
    }
    return kOk;
}

// ---- per track ----

const CTrkInfo* CInfoSmf::trk(int32_t i) const
{
    // The pointer refers into trkInfo, so it must not be kept across a change of that vector's
    // size.
    if (i < 0 || static_cast<std::size_t>(i) >= trkInfo.size())
        return nullptr;
    return &trkInfo[static_cast<std::size_t>(i)];
}

CTrkInfo* CInfoSmf::trk(int32_t i)
{
    // The cast to const picks the other overload; without it this would call itself forever.
    // Dropping const from the result is allowed because this object is not const here.
    return const_cast<CTrkInfo*>(static_cast<const CInfoSmf*>(this)->trk(i));
}

const CTrkInfo* CInfoSmf::trkWithBar(int32_t i, int32_t bar) const
{
    const CTrkInfo* t = trk(i);
    // Guards the per-bar queries that follow: a bar at or past the end of this track's CountNote
    // gives null, and they answer 0 or false even if a longer track has that bar.
    if (t == nullptr || bar < 0 || static_cast<std::size_t>(bar) >= t->agregate.CountNote.size())
        return nullptr;
    return t;
}

int32_t CInfoSmf::getTrkAreaCount(int32_t i) const
{
    const CTrkInfo* t = trk(i);
    return t != nullptr ? static_cast<int32_t>(t->agregate.CountNote.size()) : 0;
}

int32_t CInfoSmf::getTrkNumNote(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), 0, &CTrkInfo::getNumNote, bar);
}

bool CInfoSmf::isTrkNoteInFirstHalf(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), false, &CTrkInfo::isNoteInFirstHalf, bar);
}

bool CInfoSmf::isTrkNoteInSecondHalf(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), false, &CTrkInfo::isNoteInSecondHalf, bar);
}

bool CInfoSmf::hasTrkNoteAfterFirstStep(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), false, &CTrkInfo::hasNoteAfterFirstStep, bar);
}

bool CInfoSmf::isTrkBarSustained(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), false, &CTrkInfo::isBarSustained, bar);
}

bool CInfoSmf::isTrkBarSingleAttack(int32_t i, int32_t bar) const
{
    return askTrk(trkWithBar(i, bar), false, &CTrkInfo::isBarSingleAttack, bar);
}

uint8_t CInfoSmf::getTrkDistributeCell(int32_t i, int32_t bar, int32_t step, int32_t note) const
{
    // Only the track is checked here; bar, step and note reach CTrkInfo as given. The other cell
    // queries below work the same way.
    return askTrk(trk(i), 0, &CTrkInfo::getDistributeCell, bar, step, note);
}

int32_t CInfoSmf::getTrkDistributeBarCount(int32_t i) const
{
    return askTrk(trk(i), 0, &CTrkInfo::getDistributeBarCount);
}

int32_t CInfoSmf::getTrkDistributeStepCount(int32_t i, int32_t bar) const
{
    return askTrk(trk(i), 0, &CTrkInfo::getDistributeStepCount, bar);
}

int32_t CInfoSmf::countTrkCellsInFirstSteps(int32_t i, int32_t bar, int32_t steps) const
{
    return askTrk(trk(i), 0, &CTrkInfo::countCellsInFirstSteps, bar, steps);
}

int32_t CInfoSmf::countTrkCellsFromStep(int32_t i, int32_t bar, int32_t step) const
{
    return askTrk(trk(i), 0, &CTrkInfo::countCellsFromStep, bar, step);
}

int32_t CInfoSmf::countTrkNoteCellsInBar(int32_t i, int32_t note, int32_t bar) const
{
    return askTrk(trk(i), 0, &CTrkInfo::countNoteCellsInBar, note, bar);
}

bool CInfoSmf::existTrkNote(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::existNote);
}

bool CInfoSmf::isTrkEnable(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::isEnable);
}

void CInfoSmf::setTrkEnable(int32_t i, bool on)
{
    // A missing track is skipped silently, as in the other setters.
    if (CTrkInfo* t = trk(i))
        t->setEnable(on);
}

bool CInfoSmf::isTrkMelo(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::isMelo);
}

void CInfoSmf::setTrkMelo(int32_t i, bool on)
{
    if (CTrkInfo* t = trk(i))
        t->setMelo(on);
}

uint8_t CInfoSmf::getTrkAtri(int32_t i) const
{
    const CTrkInfo* t = trk(i);
    return t != nullptr ? t->asgn.atri : 0;
}

void CInfoSmf::setTrkAtri(int32_t i, uint8_t atri)
{
    if (CTrkInfo* t = trk(i))
        t->asgn.atri = atri;
}

bool CInfoSmf::isTrkAtriDrum(int32_t i) const
{
    return trk(i) != nullptr && getTrkAtri(i) == 1;
}

bool CInfoSmf::isTrkAtriAccompaniment(int32_t i) const
{
    if (trk(i) == nullptr)
        return false;
    const uint8_t a = getTrkAtri(i);
    // Accepts 3 to 7 and 11. The value 1 tested by isTrkAtriDrum lies outside, so no track passes
    // both tests.
    return (a >= 3 && a <= 7) || a == 11;
}

uint8_t CInfoSmf::getTrkRole(int32_t i) const
{
    const CTrkInfo* t = trk(i);
    // A missing track answers 3, not 0, and so looks the same as a track whose role is 3.
    return t != nullptr ? t->role : 3;
}

void CInfoSmf::getTrkProgram(int32_t i, uint8_t& msb, uint8_t& lsb, uint8_t& program) const
{
    // Without a track the three outputs keep what the caller put in them, so set them beforehand.
    if (const CTrkInfo* t = trk(i)) {
        msb = t->asgn.pro[0];
        lsb = t->asgn.pro[1];
        program = t->asgn.pro[2];
    }
}

tQntData CInfoSmf::getTrkQuantize(int32_t i) const
{
    return askTrk(trk(i), tQntData{}, &CTrkInfo::getQuantize);
}

void CInfoSmf::setTrkQuantize(int32_t i, const tQntData& q)
{
    if (CTrkInfo* t = trk(i))
        t->setQuantize(q);
}

bool CInfoSmf::isTrkIgnored(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::isIgnored);
}

bool CInfoSmf::isTrkDrumVoice(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::isDrumVoice);
}

bool CInfoSmf::isTrkDrumBank(int32_t i) const
{
    const CTrkInfo* t = trk(i);
    if (t == nullptr)
        return false;
    const uint8_t msb = t->asgn.pro[0];
    // The other two bytes must be valid 7-bit MIDI values as well: 127, 0, 0 passes, while 127, 0,
    // 255 does not. This looks at the stored program alone, whereas isTrkDrumVoice leaves the
    // decision to CTrkInfo.
    return t->asgn.pro[1] < 128 && t->asgn.pro[2] < 128 &&
           (msb == 54 || msb == 62 || msb == 120 || msb == 127);
}

bool CInfoSmf::isTrkDrumOrSfxVoice(int32_t i) const
{
    return askTrk(trk(i), false, &CTrkInfo::isDrumOrSfxVoice);
}

} // namespace tess
