/*
 * Reduces the note events of a song to one merged track and a list of times for chord judgement.
 * collectChordJudgeTimes drives the work: for each masked channel groupNoteOns finds the onset
 * groups, CEvntListAccessor uses them to fill a temporary track, and copyNoteEventsByMask gathers
 * the temporary tracks into one sorted track. The times are read from that merged track, so the
 * merge has to be finished first.
 */
#include "model/CSmfUtilChordJudge.h"

#include "model/CEvnt.h"
#include "model/CEvntListAccessor.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>

namespace tess {

namespace {

bool isNoteStatus(uint8_t status)
{
    return status == midi::kNoteOff || status == midi::kNoteOn;
}

// Owns the temporary tracks of one collection, whatever way it ends.
struct TrackSet {
    std::vector<CTrk*> tracks;
    TrackSet() = default;
    TrackSet(const TrackSet&) = delete;
    TrackSet& operator=(const TrackSet&) = delete;
    ~TrackSet() { discard(CSmf::deleteTracks(tracks), "cleanup"); }
};

} // namespace

bool CSmfUtilChordJudge::lessByTime(const CEvnt* a, const CEvnt* b)
{
    return a->time() < b->time();
}

Result CSmfUtilChordJudge::groupNoteOns(const CTrk& track, uint16_t step, std::vector<std::vector<CEvnt*>>& groups)
{
    // The window runs from the group's first note, not its latest. With step 480 it is 120 ticks:
    // after a start at 1000 a note at 1119 can still join, while one at 1120 opens a new group.
    const uint64_t window = step / 4;
    groups.emplace_back();
    std::optional<uint64_t> start;
    for (CEvnt* e : track.getEvents()) {
        if (!e || !isNoteStatus(e->status()))
            continue;
        if (e->status() != midi::kNoteOn || e->data2() == 0)
            continue;
        const uint64_t t = e->time();
        auto& last = groups.back();
        last.push_back(e);
        if (!start) {
            start = t;
            continue;
        }
        bool split = false;
        if (t < *start + window) {
            const uint8_t n = e->data1();
            // The new note is already in the group, so a count of 1 is the note itself and 2 means
            // its number was there before.
            split = std::count_if(last.begin(), last.end(), [n](const CEvnt* x) { return x->data1() == n; }) > 1;
        } else {
            split = last.size() > 1;
        }
        if (split) {
            last.pop_back();
            groups.push_back({e});
            start = t;
        } else if (t >= *start + window) {
            start = t;
        }
    }
    return kOk;
}

Result CSmfUtilChordJudge::copyNoteEventsByMask(const CTrk& source, uint16_t mask, CTrk& target)
{
    for (const CEvnt* e : source.getEvents()) {
        // The channel is tested before the shift, so the mask moves by 0 to 15 bits at most. Mask
        // 0x0005 keeps channels 0 and 2.
        if (!e || !isNoteStatus(e->status()) || e->channel() > midi::kChannelMask || !(mask >> e->channel() & 1u))
            continue;
        CEvnt* copy = new (std::nothrow) CEvnt;
        if (!copy)
            return fail(1);
        discard(copy->copyFrom(*e), "infallible");
        discard(target.appendEvent(copy), "infallible");
    }
    auto& list = target.getEvents();
    list.sort(lessByTime); // std::list::sort is stable
    return kOk;
}

Result CSmfUtilChordJudge::collectChordJudgeTimes(const CSmf& song, uint16_t mask, uint16_t step, uint16_t division,
                                                  const std::vector<tTimeSig>& sigs, CSmf& out,
                                                  std::vector<uint32_t>& times)
{
    TrackSet temp;
    for (int i = 0; i < 16; ++i) {
        CTrk* t = new (std::nothrow) CTrk;
        if (!t)
            return fail(1);
        temp.tracks.push_back(t);
    }
    for (uint32_t ch = 0; ch < 16; ++ch) {
        const CTrk* source = song.getTrack(ch);
        // The track index serves as the channel number here. A skipped channel keeps its temporary
        // track, so the indexes still match.
        if (!(mask >> ch & 1u) || !source)
            continue;
        std::vector<std::vector<CEvnt*>> groups;
        if (Result r = groupNoteOns(*source, step, groups))
            return nest(r, 2);
        if (Result r = CEvntListAccessor(&temp.tracks[ch]->getEvents()).removeRepeatedGroups(source->getEvents(), groups))
            return nest(r, 3);
    }
    std::unique_ptr<CTrk> merged(new (std::nothrow) CTrk);
    if (!merged)
        return fail(4);
    for (CTrk* t : temp.tracks) {
        if (!t)
            return fail(5);
        if (Result r = copyNoteEventsByMask(*t, mask, *merged))
            return nest(r, 6);
    }
    if (Result r = CEvntListAccessor(&merged->getEvents()).collectImportantTimes(step / 4, division, sigs, times))
        return nest(r, 7);
    // Ownership passes to out only after the last step that can fail, so an early return frees the
    // merged track and leaves out unchanged.
    discard(out.push(merged.release()), "infallible");
    return kOk;
}

} // namespace tess
