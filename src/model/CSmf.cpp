#include "model/CSmf.h"

#include "model/CEvntAccessor.h"
#include "model/MidiBytes.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

namespace tess {

CSmf::~CSmf()
{
    discard(deleteTracks(m_tracks), "cleanup");
}

// Out of memory anywhere in reading (a list node, the track list, a raw
// chunk) ends it with 0x80000013; what was read stays, as on other failures.
Result CSmf::readFromBytes(const std::vector<uint8_t>& bytes) try {
    // Positions and sizes are 32-bit counts; a larger buffer cannot be a song.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return fail(1);
    const uint8_t* data = bytes.data();
    if (!data)
        return nest(fail(1), 2);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    if (const Result e = deleteTracks(m_tracks))
        return nest(nest(e, 4), 2);
    SmallBlockPool::tidy(); // the new events then lie together in memory

    uint32_t pos = 0;
    while (pos < size) {
        uint8_t code = kNoChunk;
        discard(readChunkId(data, size, &pos, &code), "unchecked");
        Result step = kOk;
        if (code == kChunkMThd) {
            if (const Result e = readHeadChunk(data, size, &pos, &m_head))
                step = nest(e, 6);
        } else if (code == kChunkMTrk) {
            if (const Result e = readTrackChunk(data, size, &pos, &m_tracks))
                step = nest(e, 7);
        } else {
            if (code == kNoChunk) {
                // Trailing bytes fewer than a chunk header are ignored.
                if (size - pos < 4)
                    return kOk;
                pos += 4;
            }
            // A raw chunk that cannot be kept ends reading; the rest is ignored.
            if (failed(storeRawChunk(data, size, &pos)))
                return kOk;
        }
        if (step)
            return nest(step, 2);
    }
    return kOk;
} catch (const std::bad_alloc&) {
    return fail(0x13);
}

// No memory for the output: 0x80000005, and the output is left empty.
Result CSmf::writeToBytes(std::vector<uint8_t>& out) const try {
    out.clear();
    std::vector<uint8_t> head;
    if (const Result e = writeHeadChunk(head, m_head))
        return nest(e, 3);
    std::vector<uint8_t> tracks;
    if (const Result e = writeTrackChunks(tracks, m_tracks, m_runningStatus))
        return nest(e, 4);
    out.reserve(head.size() + tracks.size());
    out = std::move(head);
    out.insert(out.end(), tracks.begin(), tracks.end());
    return kOk;
} catch (const std::bad_alloc&) {
    out.clear();
    return fail(5);
}

CTrk* CSmf::getTrack(uint32_t index) const
{
    return index < m_tracks.size() ? m_tracks[index] : nullptr;
}

Result CSmf::push(CTrk* track)
{
    if (!track)
        return fail(1);
    // Without memory the caller keeps the track.
    return noMemory(fail(2), [&] {
        m_tracks.push_back(track);
        return kOk;
    });
}

Result CSmf::clear()
{
    discard(deleteTracks(m_tracks), "cleanup");
    m_head = CHead();
    m_head.setDivision(480);
    m_rawChunks.clear();
    if (const Result e = clearSections())
        return nest(e, 5);
    return kOk;
}

Result CSmf::setHead(const CHead& head)
{
    m_head.setFormat(head.getFormat());
    m_head.setTrackCount(head.getTrackCount());
    m_head.setDivision(head.getDivision());
    return kOk;
}

Result CSmf::storeRawChunk(const uint8_t* data, uint32_t size, uint32_t* pos)
{
    uint32_t length = 0;
    if (const Result e = readU32(data, size, pos, &length))
        return nest(e, 2);
    if (*pos > size)
        return fail(3);
    if (length > size - *pos)
        return fail(4);
    m_rawChunks.insert(m_rawChunks.end(), data + *pos - 8, data + *pos + length);
    *pos += length;
    return kOk;
}

Result CSmf::mergeTracks()
{
    if (m_tracks.empty())
        return fail(1);
    std::unique_ptr<CTrk> merged(new (std::nothrow) CTrk);
    if (!merged)
        return fail(2);
    // The events move instead of being copied, since the old tracks go
    // anyway, and in the order CTrk::mergeTracks gives its copies (a stable
    // sort of all tracks in track order): each track in order, then merged
    // pairwise with the earlier tracks on the left, which wins ties.
    std::vector<CEvntList*> runs;
    runs.reserve(m_tracks.size());
    for (CTrk* track : m_tracks) {
        if (!track)
            continue;
        discard(track->sortByTime(), "infallible");
        runs.push_back(&track->getEvents());
    }
    const auto earlier = [](const CEvnt* a, const CEvnt* b) { return a->time() < b->time(); };
    for (std::size_t width = 1; width < runs.size(); width *= 2)
        for (std::size_t i = 0; i + width < runs.size(); i += 2 * width)
            runs[i]->merge(*runs[i + width], earlier);
    if (!runs.empty())
        merged->getEvents().splice(merged->getEvents().end(), *runs.front());
    discard(deleteTracks(m_tracks), "cleanup");
    if (const Result e = merged->setEndOfTrack())
        return nest(e, 4);
    m_tracks.push_back(merged.release());
    return kOk;
}

namespace {

// Moves a node of `from` into `into` after the last event whose time is not
// later than its own: where CTrk::insertEvent would put a copy.
void spliceByTime(CEvntList& into, CEvntList& from, CEvntList::iterator node)
{
    const uint32_t t = (*node)->time();
    auto pos = into.end();
    while (pos != into.begin()) {
        auto before = std::prev(pos);
        if ((*before)->time() <= t)
            break;
        pos = before;
    }
    into.splice(pos, from, node);
}

// Events made ahead of a move, so that the move itself cannot run out of
// memory halfway; those not taken are deleted with the list.
struct tSpareEvents {
    CEvntList events;
    tSpareEvents() = default;
    tSpareEvents(const tSpareEvents&) = delete;
    tSpareEvents& operator=(const tSpareEvents&) = delete;
    ~tSpareEvents()
    {
        for (CEvnt* e : events)
            delete e;
    }
    bool make(size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            std::unique_ptr<CEvnt> e(new (std::nothrow) CEvnt);
            if (!e || failed(noMemory(fail(1), [&] {
                    events.push_back(e.get());
                    return kOk;
                })))
                return false;
            e.release();
        }
        return true;
    }
    // Takes the next spare event, set up as a note-off.
    CEvntList::iterator noteOff(uint32_t time, uint8_t channel, uint8_t note)
    {
        CEvnt* off = events.front();
        discard(off->setStatus(midi::kNoteOff), "infallible");
        discard(off->setChannel(channel), "infallible");
        discard(off->setTime(time), "infallible");
        discard(off->setDataBytes(note, 0, 0, 0), "infallible");
        return events.begin();
    }
    CEvntList::iterator endOfTrack()
    {
        CEvnt* eot = events.front();
        discard(eot->setStatus(midi::kMeta), "infallible");
        discard(eot->setMetaType(midi::kMetaEndOfTrack), "infallible");
        return events.begin();
    }
};

} // namespace

Result CSmf::splitByChannel()
{
    std::array<std::unique_ptr<CTrk>, midi::kChannels> split;
    for (auto& t : split) {
        t.reset(new (std::nothrow) CTrk);
        if (!t)
            return fail(1);
    }
    // The events move into the channel tracks instead of being copied, since
    // the old tracks go anyway; what the split leaves out goes with them.
    // First the plan, which needs no memory per event beyond one byte: what
    // becomes of each event, and how many note-offs and end events to make.
    enum : uint8_t { kLeave, kMove, kEndThenMove };
    std::vector<uint8_t> plan;
    size_t eventCount = 0;
    for (const CTrk* track : m_tracks)
        eventCount += track ? track->getEvents().size() : 0;
    if (failed(noMemory(fail(1), [&] {
            plan.reserve(eventCount);
            return kOk;
        })))
        return fail(1);
    // Sounding count per channel and note, and each channel's latest time.
    std::vector<uint32_t> sounding(midi::kChannels * midi::kNotes, 0);
    uint32_t latest[midi::kChannels] = {};
    std::array<bool, midi::kChannels> filled{};
    size_t restruck = 0;
    for (const CTrk* track : m_tracks) {
        if (!track)
            continue;
        for (CEvnt* ev : track->getEvents()) {
            uint32_t time = 0;
            uint8_t ch = 0, status = 0, note = 0, vel = 0;
            if (!CEvntAccessor(ev).getChannelMessage(&time, &ch, &status, &note, &vel))
                return fail(3);
            uint32_t& count = sounding[ch * midi::kNotes + note];
            latest[ch] = std::max(latest[ch], time);
            uint8_t step = kMove;
            if (status == midi::kNoteOn && vel > 0) {
                // Already sounding: end it just before it starts again.
                if (++count > 1) {
                    step = kEndThenMove;
                    ++restruck;
                }
            } else if (status == midi::kNoteOff || status == midi::kNoteOn) {
                if (count == 0 || --count > 0)
                    step = kLeave;
            }
            filled[ch] = filled[ch] || step != kLeave;
            plan.push_back(step);
        }
    }
    size_t unended = 0;
    for (uint8_t ch = 0; ch < midi::kChannels; ++ch)
        for (uint8_t note = 0; note < midi::kNotes; ++note)
            if (sounding[ch * midi::kNotes + note] > 0) {
                ++unended;
                filled[ch] = true;
            }
    const auto empty = static_cast<size_t>(std::count(filled.begin(), filled.end(), false));
    tSpareEvents restrikeOffs, endOffs, ends;
    if (!restrikeOffs.make(restruck))
        return fail(1);
    if (!endOffs.make(unended))
        return fail(4);
    if (!ends.make(empty))
        return fail(5);

    // Then the move, which cannot fail.
    size_t i = 0;
    for (CTrk* track : m_tracks) {
        if (!track)
            continue;
        CEvntList& from = track->getEvents();
        for (auto it = from.begin(); it != from.end(); ++i) {
            const auto node = it++;
            if (plan[i] == kLeave)
                continue;
            CEvntList& into = split[(*node)->channel()]->getEvents();
            if (plan[i] == kEndThenMove)
                spliceByTime(into, restrikeOffs.events,
                             restrikeOffs.noteOff((*node)->time(), (*node)->channel(), (*node)->data1()));
            spliceByTime(into, from, node);
        }
    }
    for (uint8_t ch = 0; ch < midi::kChannels; ++ch)
        for (uint8_t note = 0; note < midi::kNotes; ++note)
            if (sounding[ch * midi::kNotes + note] > 0)
                spliceByTime(split[ch]->getEvents(), endOffs.events, endOffs.noteOff(latest[ch], ch, note));
    for (auto& t : split)
        if (t->isEmpty())
            spliceByTime(t->getEvents(), ends.events, ends.endOfTrack());

    discard(deleteTracks(m_tracks), "cleanup");
    for (auto& t : split)
        m_tracks.push_back(t.release());
    return kOk;
}

} // namespace tess
