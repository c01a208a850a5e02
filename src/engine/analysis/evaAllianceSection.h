#pragma once
// How much two main-like section candidates sound alike: every pair of
// candidates of kinds 1, 4, 7 and 9 is compared note by note over the
// non-melody channels, and the similarities are turned into standard scores.
// Does its whole work in the constructor; lives on its caller's stack.
#include "document/CInfoSmf.h"
#include "engine/analysis/tSecPairEval.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/tSecCandidate.h"

#include <string>
#include <vector>

namespace tess {

class evaAllianceSection {
public:
    // `song` is split by channel (track c = channel c). The output list is
    // appended to; a broken track ends the evaluation with the pairs so far.
    evaAllianceSection(const CSmf& song, const CInfoSmf& info, const std::vector<tSecCandi>& secCandidates,
                       std::vector<tSecPairEval>& out, std::vector<std::string>* trace = nullptr);
    virtual ~evaAllianceSection() = default;

    // A channel's note events in time order, for seeking to a window.
    struct NoteEvent {
        uint32_t time;
        uint8_t note;
        uint8_t on; // 1 note-on with velocity, 0 note-off
    };
    using Events = std::vector<NoteEvent>;

    static Result readChannel(const CSmf& song, uint32_t channel, Events& events);
    // The notes sounding in [s, e), sorted by start; 0x80000001 for a note
    // number above 127 inside the window.
    static Result collectWindowNotes(const Events& events, uint32_t s, uint32_t e, std::vector<tWindowNote>& out);
    static void mergeChords(std::vector<tWindowNote>& notes);
    static tChCompare compareWindowNotes(const std::vector<tWindowNote>& a, const std::vector<tWindowNote>& b,
                                         int32_t window);
    static void scorePair(tSecPairEval& rec);
    static void scoreAllPairs(std::vector<tSecPairEval>& recs);
};

} // namespace tess
