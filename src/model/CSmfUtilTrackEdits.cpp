/*
 * Writes a song's chords into track 0 as sequencer-specific meta events and keeps the end-of-track
 * event behind them. Each event is filled in completely, time included, before it is inserted,
 * because its place depends on that time. After each insertion the track's final event is checked,
 * and moveEndOfTrack runs only when a chord has landed there.
 */
#include "model/CSmfUtilTrackEdits.h"

#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"

#include <algorithm>
#include <memory>
#include <new>

namespace tess {

Result CSmfUtilTrackEdits::addChordMetas(const std::vector<tChordInfo>& chords, CSmf& song)
{
    if (song.getTrackCount() == 0)
        return fail(1);
    CTrk* track = song.getTrack(0);
    if (!track)
        return fail(2);
    for (const tChordInfo& c : chords) {
        std::unique_ptr<CEvnt> e(new (std::nothrow) CEvnt);
        if (!e)
            return fail(4);
        // Root 0, bass 0 and bass type 127 give bass byte 127; with bass type 5 the byte stays 0.
        const bool sameBass = c.bassRoot == c.root && c.bassType == tChordInfo::kUnset;
        const uint8_t bass = sameBass ? tChordInfo::kUnset : c.bassRoot;
        const uint8_t data[7] = {CEvntAccessor::kMakerManufacturerId, CEvntAccessor::kChordMetaId,
                                 CEvntAccessor::kChordMetaVersion, c.root, c.type, bass, c.bassType};
        if (Result r = e->setStatus(midi::kMeta))
            return nest(r, 5);
        if (Result r = e->setMetaType(midi::kMetaSequencerSpecific))
            return nest(r, 6);
        if (Result r = e->setData(data, sizeof data))
            return nest(r, 7);
        if (Result r = e->setTime(c.time))
            return nest(r, 8);
        if (Result r = track->insertEvent(e.get()))
            return nest(r, 9);
        // Until insertion succeeds, every early return frees the event; from here the track holds
        // it.
        e.release();
        // A chord past the end of the track would be lost to every reader:
        // the end moves behind it.
        const CEvnt* last = track->getEvents().back();
        // Tick 0 requests the earliest end allowed: a chord at 1920 behind an end at 1440 moves
        // the end to 1920.
        if (last->status() != midi::kMeta || last->metaType() != midi::kMetaEndOfTrack)
            discard(moveEndOfTrack(0, track), "infallible");
    }
    return kOk;
}

Result CSmfUtilTrackEdits::moveEndOfTrack(uint32_t tick, CTrk* track)
{
    if (!track)
        return fail(1);
    auto& list = track->getEvents();
    CEvnt* eot = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        CEvnt* e = *it;
        if (e && e->status() == midi::kMeta && e->metaType() == midi::kMetaEndOfTrack) {
            eot = e;
            break;
        }
    }
    if (!eot)
        return kOk;
    // Detached first so its old time doesn't count below; otherwise the end could never move
    // earlier.
    list.remove(eot);
    // The end of the track cannot come before an event it follows: the file
    // writer would refuse the track.
    uint32_t latest = 0;
    for (const CEvnt* e : list)
        latest = std::max(latest, e->time());
    discard(eot->setTime(std::max(tick, latest)), "infallible");
    list.push_back(eot);
    return kOk;
}

} // namespace tess
