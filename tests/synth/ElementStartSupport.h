#pragma once

// Starts elements directly on a tone generator built from a tiny image, for
// the driver tests that look at one element's values.

#include "ToneGeneratorTestSupport.h"
#include "synth/control/PART_C.h"
#include "synth/control/RenderLink.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::synthtest {

using kvsyn::pelmar::ElementChoice;
using kvsyn::pelmar::ElementDriverSet;
using kvsyn::pelmar::NoteRequest;
using kvsyn::pelmar::PART_C;

// A low-pass at 9600 cents: the filter then takes the filter envelope.
inline void setLowPass(TinyImageOptions& o)
{
    o.cutoff = 9600;
    o.filterType = 0;
}

// Starts element 30 of part 0.
struct Started {
    explicit Started(const TinyImageOptions& o) : g(o) {}

    // Melodic voice (bank 0/0/0), or the drum kit (127/0/0).
    // selMask: the selection bits an entry with flags must meet; drumData:
    // the drum note's parameters in place of the kit's.
    ElementDriverSet* start(NoteRequest req, int element = 30, bool drum = false, std::uint16_t selMask = 0,
                            const std::uint8_t* drumData = nullptr)
    {
        auto& c = g.control();
        req.voice = drum ? c.bank().voice(127, 0, 0) : c.bank().voice(0, 0, 0);
        if (drum)
            req.drumData = drumData ? drumData : c.bank().drumRecord(127, 0, 0, req.note);
        ElementChoice choices[kvsyn::pelmar::PVD_C::kMaxChoices];
        if (c.bank().selectElements(req.voice, req.pitchNote, req.velocity, selMask, 0, choices) < 1)
            return nullptr;
        choice = choices[0];
        ElementDriverSet& e = c.element(element);
        const bool started = e.start(&c.key(element), &c.part(0), req, choice);
        c.link()->flush(); // the render applies what the control side published
        return started ? &e : nullptr;
    }
    PART_C& part() { return g.control().part(0); }

    ToneGenerator g;
    ElementChoice choice;
};

inline NoteRequest noteRequest(int note, int velocity = 100)
{
    NoteRequest r;
    r.note = r.pitchNote = r.glideFrom = static_cast<std::uint8_t>(note);
    r.velocity = static_cast<std::uint8_t>(velocity);
    return r;
}

} // namespace tess::synthtest
