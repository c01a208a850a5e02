/*
 * Walks the note-ons in order and lets each one gather the notes struck near the same grid point.
 * groupFrom finds the grid point, collects the joining note-ons, and then decides by the next
 * note-on whether they stay together or are written as singles. It reports through next where the
 * walk goes on, so each note-on ends up in one group.
 */
#include "engine/parts/groupingNoteChord.h"

#include <algorithm>
#include <array>

namespace tess {

// The window already holds the division's grid: the master values are not read.
Result groupingNoteChord::group(CEvntList& list, const CInfoSmf& /*master*/, const tQntWindow& window,
                                tNoteGroups& out) const
{
    const tNoteIndex index(list);
    return group(index, window, out);
}

Result groupingNoteChord::group(const tNoteIndex& index, const tQntWindow& window, tNoteGroups& out) const
{
    size_t i = 0;
    while (i < index.size()) {
        if (!index.isNoteOn(i)) {
            ++i;
            continue;
        }
        size_t next = i + 1;
        if (const Result a = groupFrom(index, i, next, window, out))
            return nest(a, 2);
        // Guarantees progress by at least one event even if next did not move.
        i = std::max(next, i + 1);
    }
    return kOk;
}

Result groupingNoteChord::groupFrom(const tNoteIndex& index, size_t start, size_t& next,
                                    const tQntWindow& window, tNoteGroups& out) const
{
    if (start >= index.size() || !index.event(start))
        return fail(6);
    const uint64_t t0 = index.event(start)->time();
    const uint64_t step = window.step;
    const uint64_t early = static_cast<uint64_t>(std::max(window.early, 0));
    const uint64_t late = static_cast<uint64_t>(std::max(window.late, 0));
    bool captured = true;
    uint64_t s = t0;
    if (step > 0) {
        const uint64_t r = t0 % step;
        // Past the middle of a step the next grid point is taken, otherwise the previous one. With
        // step 120, early 20 and late 15, a note at 470 goes to 480 and is captured since 460 <=
        // 470; one at 490 is captured since 490 <= 495.
        if (r > step / 2) {
            s = t0 - r + step;
            captured = s - early <= t0;
        } else if (r > 0) {
            s = t0 - r;
            captured = t0 <= s + late;
        }
    }

    uint64_t maxOff = t0;
    size_t lastJoined = start;
    if (captured) {
        maxOff = index.offTime(start);
        // Counts only the notes that joined after the start note, whose own note-off therefore
        // changes nothing here.
        std::array<uint32_t, 128> count{};
        uint32_t sounding = 0;
        for (size_t k = start + 1; k < index.size(); ++k) {
            CEvnt* e = index.event(k);
            if (!e)
                return fail(6);
            if (e->time() > s + late)
                break;
            const uint8_t note = e->data1() & 0x7F;
            if (index.isNoteOn(k)) {
                ++count[note];
                ++sounding;
                lastJoined = k;
                maxOff = std::max<uint64_t>(maxOff, index.offTime(k));
                continue;
            }
            if (index.isNoteOff(k) && count[note] > 0) {
                --count[note];
                --sounding;
            }
            // While no joined note is sounding, the first event that is not a note-on ends the
            // gathering, even inside the window.
            if (sounding == 0)
                break;
        }
    }
    next = lastJoined + 1;

    // Without a later note-on this stays equal to maxOff, so the test below keeps the group whole.
    uint64_t nextOn = maxOff;
    for (size_t k = next; k < index.size(); ++k) {
        if (!index.event(k))
            return fail(0xB);
        if (index.isNoteOn(k)) {
            nextOn = index.event(k)->time();
            break;
        }
    }
    std::vector<size_t> ons;
    for (size_t k = start; k < next; ++k) {
        if (!index.event(k))
            return fail(0xC);
        if (index.isNoteOn(k))
            ons.push_back(k);
    }
    // The notes stay together only if all have ended when the next note-on comes: with the last
    // end at 600 and a note-on at 580 they become singles.
    if (maxOff <= nextOn || next >= index.size()) {
        tNoteGroup g;
        g.kind = ons.size() >= 2 ? tGroupKind::chord : tGroupKind::single;
        g.notes = std::move(ons);
        out.push_back(std::move(g));
    } else {
        for (size_t k : ons)
            out.push_back(tNoteGroup{tGroupKind::single, {k}});
    }
    return kOk;
}

} // namespace tess
