#pragma once
// Song images and master values for the part-assignment and note-conversion
// tests, made from the test composer's bytes or from events built by hand.
#include "document/CInfoSmf.h"
#include "model/CEvntAccessor.h"
#include "model/CSmf.h"
#include "support/EventBuilders.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tess::test {

inline std::unique_ptr<CSmf> readSong(const Bytes& bytes)
{
    auto smf = std::make_unique<CSmf>();
    EXPECT_EQ(smf->readFromBytes(bytes), kOk);
    return smf;
}

// Master values of an image: division, bar lines every `barTicks` up to the
// last event, first and last note-on.
inline CInfoSmf masterOf(const CSmf& smf, uint32_t barTicks)
{
    CInfoSmf m;
    m.division = smf.getHead().getDivision();
    uint32_t end = 0;
    bool any = false;
    for (const CTrk* t : smf.getTracks())
        for (CEvnt* e : t->getEvents()) {
            end = std::max(end, e->time());
            if (CEvntAccessor(e).isNoteOn()) {
                const auto time = static_cast<int32_t>(e->time());
                m.FirstNoteOnTime = any ? std::min(m.FirstNoteOnTime, time) : time;
                m.LastNoteOnTime = std::max(m.LastNoteOnTime, time);
                any = true;
            }
        }
    for (uint32_t b = 0; b <= end; b += barTicks)
        m.BarLine.push_back(b);
    return m;
}

// A note-on / note-off pair (note-off as note-on velocity 0) on a track.
inline void addNote(CTrk& trk, uint32_t on, uint32_t off, uint8_t note, uint8_t ch = 0, uint8_t vel = 100)
{
    EXPECT_EQ(trk.insertEvent(newEvent(on, 0x90, ch, note, vel)), kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(off, 0x90, ch, note, 0)), kOk);
}

// The note-on times of a track, in list order.
inline std::vector<uint32_t> onTimes(const CTrk& trk)
{
    std::vector<uint32_t> out;
    for (CEvnt* e : trk.getEvents())
        if (CEvntAccessor(e).isNoteOn())
            out.push_back(e->time());
    return out;
}

} // namespace tess::test
