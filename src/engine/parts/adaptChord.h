#pragma once
// Rewrites the notes of one section image so that every channel carrying a
// style part plays over the style's source chord (root C) what it played
// over the song's chords: grouping, conversion by the channel's channel-table
// rules, collision resolution and the write-back into the channel's track.
// Lives on the caller's stack for one section; everything it builds is freed
// inside each call. GUI thread.
#include "document/CInfoSmf.h"
#include "document/CSecInfo.h"
#include "document/tTrkAssign.h"
#include "engine/OrvathConfig.h"
#include "engine/parts/tAdaptTypes.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

class adaptChord {
public:
    // `config` is the engine's; it must outlive the object.
    explicit adaptChord(const OrvathConfig* config);
    virtual ~adaptChord();

    // Grouping driver of a non-guitar channel: chord, grace and arpeggio
    // groups of the notes starting in [from, sectionLength), with their
    // portamento links, the low cut of "Stable min11 Low cut" and the
    // one-way overlap links.
    Result groupNotes(CEvntList& list, int32_t from, int32_t sectionLength, const CInfoSmf& master,
                      const tTrkAssign& asgn, tAdaptGroups& out, tPortamentoLinks& links) const;
    Result buildAdaptGroups(const tNoteIndex& index, const tNoteGroups& groups, int32_t from,
                            int32_t sectionLength, tAdaptGroups& out, tPortamentoLinks& links) const;
    // Every later note that starts while a note sounds joins its crossover
    // list (and, both ways, the other way round too).
    static void linkOverlaps(tAdaptGroups& groups, bool bothWays);
    // One portamento link per control 84 of the list, in list order.
    static void makePortamentoLinks(CEvntList& list, tPortamentoLinks& links);

private:
    const OrvathConfig* m_config; // not owned
};

} // namespace tess
