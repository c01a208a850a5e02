#include "model/CNoteOnsetGroups.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace tess {

namespace {

// The counts are divided by the note-on count later; saturate rather than wrap.
void addCount(int32_t& count, size_t amount)
{
    constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    const size_t now = static_cast<size_t>(std::max<int32_t>(count, 0));
    count = static_cast<int32_t>(amount >= kMax - now ? kMax : now + amount);
}

void setBit(std::array<uint64_t, 2>& mask, unsigned n)
{
    mask[n >> 6] |= uint64_t{1} << (n & 63);
}

void clearBit(std::array<uint64_t, 2>& mask, unsigned n)
{
    mask[n >> 6] &= ~(uint64_t{1} << (n & 63));
}

// Calls f(n) for every set bit n of the mask, lowest first.
template <typename F>
void forEachBit(const std::array<uint64_t, 2>& mask, F&& f)
{
    for (unsigned w = 0; w < 2; ++w) {
        for (uint64_t bits = mask[w]; bits != 0; bits &= bits - 1)
            f(w * 64u + static_cast<unsigned>(std::countr_zero(bits)));
    }
}

} // namespace

void CNoteOnsetGroups::NoteBag::add(uint8_t note, size_t k)
{
    count[note] += k;
    total += k;
    if (count[note] != 0)
        setBit(used, note);
}

bool CNoteOnsetGroups::NoteBag::removeOne(uint8_t note)
{
    if (count[note] == 0) {
        return false;
    }
    if (--count[note] == 0)
        clearBit(used, note);
    --total;
    return true;
}

void CNoteOnsetGroups::NoteBag::remove(uint8_t note, size_t k)
{
    k = std::min(k, count[note]);
    count[note] -= k;
    total -= k;
    if (count[note] == 0)
        clearBit(used, note);
}

void CNoteOnsetGroups::NoteBag::clear()
{
    // Only the counts the mask names are not 0: most groups leave a bag empty.
    if (total == 0 && used[0] == 0 && used[1] == 0)
        return;
    forEachBit(used, [this](unsigned n) { count[n] = 0; });
    used = {};
    total = 0;
}

std::vector<uint8_t> CNoteOnsetGroups::NoteBag::list() const
{
    std::vector<uint8_t> out;
    out.reserve(total);
    forEachBit(used, [&](unsigned n) { out.insert(out.end(), count[n], static_cast<uint8_t>(n)); });
    return out;
}

CNoteOnsetGroups::CNoteOnsetGroups() = default;

void CNoteOnsetGroups::setWindow(int32_t ticks)
{
    window = ticks;
}

bool CNoteOnsetGroups::isPastWindow(uint32_t time) const
{
    // In 64 bits: a group starting near the top of the tick range must not
    // wrap its end round to a small time.
    const int64_t end = static_cast<int64_t>(groupStart) + std::max<int32_t>(window, 0);
    return static_cast<int64_t>(time) > end;
}

void CNoteOnsetGroups::noteOn(uint8_t note, uint32_t time)
{
    if (note >= kNoteCount) {
        return;
    }
    openOnTimes[note].push_back(time);
    setBit(openNotes, note);
    ++soundingTotal;

    if (!groupOpen) {
        startGroup(time);
    } else if (isPastWindow(time)) {
        evaluateGroup();
        startGroup(time);
    }

    addCount(noteOnCount, 1);
    struckNotes.add(note);
    beforeFirstNote = 0;
}

void CNoteOnsetGroups::noteOff(uint8_t note, uint32_t time)
{
    if (note >= kNoteCount) {
        return;
    }
    auto& times = openOnTimes[note];
    if (!times.empty()) {
        times.pop_back();
        if (times.empty())
            clearBit(openNotes, note);
        --soundingTotal;
    }
    heldNotes.removeOne(note);

    if (soundingTotal == 0) {
        evaluateGroup();
        startGroup(time);
    }
    // After a full release no group is open, so this starts one again and the
    // previous-group list ends up empty.
    if (!groupOpen) {
        startGroup(time);
    } else if (isPastWindow(time)) {
        evaluateGroup();
        startGroup(time);
    }

    if (!struckNotes.removeOne(note)) {
        releasedNotes.add(note);
    }
}

void CNoteOnsetGroups::getStats(int32_t& noteOns, int32_t& multiMelo, int32_t& mono,
                                int32_t& meloSeq) const
{
    noteOns = noteOnCount;
    multiMelo = multiMeloCount;
    mono = monoCount;
    meloSeq = meloSeqCount;
}

bool CNoteOnsetGroups::isSounding(uint8_t note) const
{
    return note < kNoteCount && !openOnTimes[note].empty();
}

int32_t CNoteOnsetGroups::countSounding() const
{
    constexpr auto kMax = static_cast<size_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::min(soundingTotal, kMax));
}

void CNoteOnsetGroups::startGroup(uint32_t time)
{
    groupOpen = soundingTotal > 0;
    groupStart = groupOpen ? time : kNoGroup;
    if (releasedNotes.empty())
        prevReleasedNotes.clear();
    else
        prevReleasedNotes = releasedNotes;
    heldNotes.clear();
    struckNotes.clear();
    releasedNotes.clear();
    if (!groupOpen) {
        return;
    }
    // Held are the note-ons before the group start; the one that opens the
    // group has time == groupStart and is not held. Times come in order, so
    // the later ones sit at the back of each list.
    forEachBit(openNotes, [this](unsigned n) {
        const auto& times = openOnTimes[n];
        size_t held = times.size();
        while (held > 0 && times[held - 1] >= groupStart) {
            --held;
        }
        heldNotes.add(static_cast<uint8_t>(n), held);
    });
}

void CNoteOnsetGroups::evaluateGroup()
{
    cancelRestrikes();
    countGroupShape();
    countMeloSteps(releasedNotes);
    countMeloSteps(prevReleasedNotes);
}

void CNoteOnsetGroups::cancelRestrikes()
{
    if (struckNotes.empty() || releasedNotes.empty())
        return;
    const tNoteMask both{struckNotes.used[0] & releasedNotes.used[0], struckNotes.used[1] & releasedNotes.used[1]};
    forEachBit(both, [this](unsigned v) {
        const size_t p = struckNotes.count[v];
        const size_t q = releasedNotes.count[v];
        // A note struck and released equally often keeps one pair.
        const size_t k = p == q ? p - 1 : std::min(p, q);
        struckNotes.remove(static_cast<uint8_t>(v), k);
        releasedNotes.remove(static_cast<uint8_t>(v), k);
    });
}

void CNoteOnsetGroups::countGroupShape()
{
    const size_t s = struckNotes.total;
    const size_t r = releasedNotes.total;
    if (!heldNotes.empty()) {
        addCount(multiMeloCount, s);
        return;
    }
    switch (s) {
    case 0:
        break;
    case 1:
        if (r <= 1) {
            addCount(monoCount, 1);
        } else {
            addCount(multiMeloCount, 1);
        }
        break;
    case 2:
        if (r != 0 && r != 2) {
            addCount(multiMeloCount, 2);
        }
        break;
    default:
        addCount(multiMeloCount, s);
        break;
    }
}

void CNoteOnsetGroups::countMeloSteps(const NoteBag& released)
{
    if (struckNotes.empty() || released.empty()) {
        return;
    }
    // Struck notes in ascending order each take the lowest released note
    // still free within two semitones; a partner must lie in 3..124.
    std::array<size_t, kNoteCount> freeReleased = released.count;
    forEachBit(struckNotes.used, [&](unsigned note) {
        const int x = static_cast<int>(note);
        for (size_t copy = 0; copy < struckNotes.count[note]; ++copy) {
            const int lo = std::max(x - 2, 3);
            const int hi = std::min(x + 2, 124);
            int y = lo;
            while (y <= hi && freeReleased[static_cast<size_t>(y)] == 0) {
                ++y;
            }
            if (y > hi) {
                break; // no partner for this note, nor for its other copies
            }
            --freeReleased[static_cast<size_t>(y)];
            addCount(meloSeqCount, 1);
        }
    });
}

} // namespace tess
