#include "model/CSmfWrapper.h"

#include "model/MidiBytes.h"

#include <memory>
#include <new>
#include <vector>

namespace tess {

uint16_t CSmfWrapper::getDivision() const noexcept
{
    return m_image ? m_image->getHead().getDivision() : 0;
}

Result CSmfWrapper::copyFrom(const CSmf& source)
{
    if (!m_image || m_image == &source)
        return m_image ? kOk : fail(1);
    discard(m_image->clear(), "unchecked");
    std::vector<uint8_t> bytes;
    if (const Result e = source.writeToBytes(bytes))
        return nest(e, 1);
    if (const Result e = m_image->readFromBytes(bytes))
        return nest(e, 2);
    return kOk;
}

Result CSmfWrapper::toSingleTrack(CSmf& destination) const
{
    // The flat track is built before the destination is cleared, so that
    // flattening an image into itself does not first delete its own tracks.
    std::unique_ptr<CTrk> track;
    const Result r = buildSingleTrack(track);
    const uint16_t division = m_image ? m_image->getHead().getDivision() : 0;
    discard(destination.clear(), "unchecked");
    if (r)
        return r;
    discard(destination.push(track.release()), "infallible");
    discard(destination.setHead(CHead(0, 1, division)), "infallible");
    return kOk;
}

Result CSmfWrapper::buildSingleTrack(std::unique_ptr<CTrk>& out) const
{
    if (!m_image || m_image->getTracks().empty())
        return fail(1);
    std::unique_ptr<CTrk> track(new (std::nothrow) CTrk);
    if (!track)
        return fail(3);
    track->mergeTracks(m_image->getTracks());
    if (const Result e = track->setEndOfTrack())
        return nest(e, 4);
    discard(track->sortByTime(), "infallible");
    uint32_t end = 0;
    if (const Result c = track->getLastTime(&end))
        return nest8(c, 0x15);
    // One filler per 240 ticks: a stray event near tick 2^32 would ask for
    // 18 million of them. Refuse songs longer than kMaxFillers steps.
    if (end / kFillerStep >= kMaxFillers)
        return fail(0x45);
    // Each filler goes after the events already at its time, exactly where a
    // stable sort of appended fillers would put it, in one walk.
    CEvntList& events = track->getEvents();
    auto at = events.begin();
    for (uint64_t t = 0; t < end; t += kFillerStep) {
        CEvnt* filler = new (std::nothrow) CEvnt;
        if (!filler)
            return fail(0x35);
        discard(filler->setStatus(midi::kMeta), "infallible");
        discard(filler->setTime(static_cast<uint32_t>(t)), "infallible");
        while (at != events.end() && (*at)->time() <= t)
            ++at;
        events.insert(at, filler);
    }
    out = std::move(track);
    return kOk;
}

Result CSmfWrapper::clampDivision()
{
    if (!m_image)
        return fail(1);
    const uint16_t old = m_image->getHead().getDivision();
    // Zero, or a time-code division (top bit set): no ticks per quarter to
    // rescale from.
    if (old == 0 || (old & kTimeCodeDivisionBit) != 0)
        return fail(2);
    if (old >= kMinDivision && old <= kMaxDivision)
        return kOk;
    const uint16_t now = old < kMinDivision ? kMinDivision : kMaxDivision;
    const double factor = double(now) / double(old);
    for (CTrk* track : m_image->getTracks()) {
        if (!track)
            continue;
        for (CEvnt* ev : track->getEvents()) {
            // Saturate: a stretched time beyond 32 bits cannot be stored.
            const double scaled = double(ev->time()) * factor;
            discard(ev->setTime(scaled >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled)), "infallible");
        }
    }
    m_image->getHead().setDivision(now);
    return kOk;
}

} // namespace tess
