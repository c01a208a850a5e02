/*
 * Builds strokes from overlapping notes and works out which of six strings each note may use.
 * groupStrokes makes the groups and their notes; assignStrings then derives a string mask from the
 * notes sounding above and below, and assignFreeString tries again for notes whose mask stayed
 * empty. The crossover links between notes have to be filled in after the grouping and before the
 * two string passes, as both count through them.
 */
#include "engine/parts/groupingNoteGtrNTT.h"

#include <algorithm>
#include <limits>

namespace tess {

namespace {

std::unique_ptr<tAdaptNote> makeNote(const tNoteIndex& index, size_t i)
{
    auto n = std::make_unique<tAdaptNote>();
    CEvnt* e = index.event(i);
    n->on = index.pos(i);
    n->org = e->data1();
    // Tick times are unsigned, so they are capped at the int32_t maximum to keep them from turning
    // negative.
    n->timeOn = static_cast<int32_t>(std::min<uint32_t>(e->time(), std::numeric_limits<int32_t>::max()));
    const size_t off = index.offOf(i);
    n->hasOff = off != tNoteIndex::kNone;
    if (n->hasOff)
        n->off = index.pos(off);
    n->timeOff = static_cast<int32_t>(std::min<uint32_t>(index.offTime(i), std::numeric_limits<int32_t>::max()));
    n->timeRef = n->timeOff;
    return n;
}

bool inRange(uint8_t note, uint8_t lo, uint8_t hi)
{
    return note >= lo && note <= hi;
}

} // namespace

Result groupingNoteGtrNTT::groupStrokes(const tNoteIndex& index, tAdaptGroups& out) const
{
    // Which group holds each note-on; a note joins one group only.
    std::vector<size_t> owner(index.size(), tNoteIndex::kNone);
    std::vector<bool> held(index.size(), false);
    for (size_t i = 0; i < index.size(); ++i) {
        if (!index.event(i))
            return fail(1);
        if (!index.isNoteOn(i))
            continue;
        if (!held[i]) {
            tAdaptGroup g;
            g.kind = tGroupKind::single;
            g.notes.push_back(makeNote(index, i));
            out.push_back(std::move(g));
            held[i] = true;
            owner[i] = out.size() - 1;
        }
        // A note taken in by an earlier group still extends that group, which makes the chain:
        // with notes at 0-100, 50-150 and 120-200 the third joins through the second, though it
        // never meets the first.
        const size_t before = out[owner[i]].notes.size();
        if (const Result a = extendGroup(index, i, out[owner[i]], held))
            return nest(a, 3);
        // The newcomers need their owner recorded before the outer loop reaches them, because they
        // are already held and get no group of their own.
        for (size_t k = before; k < out[owner[i]].notes.size(); ++k) {
            const size_t at = index.indexOf(out[owner[i]].notes[k]->on);
            if (at != tNoteIndex::kNone)
                owner[at] = owner[i];
        }
    }
    return kOk;
}

Result groupingNoteGtrNTT::extendGroup(const tNoteIndex& index, size_t start, tAdaptGroup& group,
                                       std::vector<bool>& held) const
{
    const uint64_t t0 = index.event(start)->time();
    const uint64_t t1 = index.offTime(start);
    for (size_t k = start + 1; k < index.size(); ++k) {
        CEvnt* e = index.event(k);
        if (!e)
            return fail(5);
        if (!index.isNoteOn(k) || held[k])
            continue;
        // Ending the scan here relies on events in time order. A note that starts just as this one
        // ends does not overlap it.
        if (e->time() >= t1)
            break;
        if (e->time() >= t0) {
            group.notes.push_back(makeNote(index, k));
            held[k] = true;
        }
    }
    return kOk;
}

// Tests one moment per crossing note r: the earliest end of a higher note within r's span, or else
// r's own end. For note 60 with 64 at 0-100 and 67 at 50-150, the moment 100 finds both sounding,
// so above is 2. The two maxima may come from different moments, and notes of equal pitch count on
// neither side.
std::pair<int, int> groupingNoteGtrNTT::countAboveBelow(const tAdaptNote& n, uint8_t lo, uint8_t hi) const
{
    int above = 0;
    int below = 0;
    for (const tAdaptNote* r : n.crossover) {
        int32_t m = r->timeOff;
        bool found = false;
        for (const tAdaptNote* c : n.crossover) {
            if (!inRange(c->org, lo, hi) || c->org <= n.org)
                continue;
            if (c->timeOff > r->timeOn && c->timeOff <= r->timeOff && (!found || c->timeOff < m)) {
                m = c->timeOff;
                found = true;
            }
        }
        int a = 0;
        int b = 0;
        for (const tAdaptNote* c : n.crossover) {
            if (!inRange(c->org, lo, hi) || !(c->timeOn < m && m <= c->timeOff))
                continue;
            if (c->org > n.org)
                ++a;
            else if (c->org < n.org)
                ++b;
        }
        above = std::max(above, a);
        below = std::max(below, b);
    }
    return {above, below};
}

void groupingNoteGtrNTT::assignStrings(uint8_t lo, uint8_t hi, tAdaptGroups& groups) const
{
    for (tAdaptGroup& g : groups)
        for (auto& n : g.notes) {
            if (!inRange(n->org, lo, hi))
                continue;
            const auto [above, below] = countAboveBelow(*n, lo, hi);
            uint8_t bits = 0;
            // Each note above needs a higher string and each note below a lower one: 2 above and 1
            // below leave strings 2, 3 and 4, the mask 0x1C. With more than five in total the loop
            // does not run and the mask is 0.
            for (int s = above; s <= kStrings - 1 - below; ++s)
                bits = static_cast<uint8_t>(bits | (1u << s));
            n->strings = bits;
        }
}

// A second chance for notes left with mask 0, so it has to follow assignStrings. A note gets the
// string just under those above it, but only if no crossing note has that string in its mask;
// masks set here already count for later notes in the list.
void groupingNoteGtrNTT::assignFreeString(uint8_t lo, uint8_t hi, const std::vector<tAdaptNote*>& notes) const
{
    for (tAdaptNote* n : notes) {
        if (!inRange(n->org, lo, hi) || n->strings != 0 || n->crossover.empty())
            continue;
        const int above = countAboveBelow(*n, lo, hi).first;
        if (above >= kStrings)
            continue;
        const auto bit = static_cast<uint8_t>(1u << above);
        const bool taken = std::any_of(n->crossover.begin(), n->crossover.end(),
                                       [&](const tAdaptNote* c) { return (c->strings & bit) != 0; });
        if (!taken)
            n->strings = bit;
    }
}

} // namespace tess
