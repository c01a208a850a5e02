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

    // Adapts every part-carrying channel of the section image (track i =
    // channel i, times from the section start).
    Result adapt(const CInfoSmf& master, CSecInfo& section, CSmf& image) const;

    // The conversion record of the shared note transposition tables.
    struct tNttRecord {
        uint8_t chordRoot = 0, chordType = 0, targetRoot = 0, targetType = 0;
        uint8_t targetBassRoot = 127, targetBassType = 127;
        uint8_t ntr = 0, ntt = 0, highKey = 7, lowLimit = 0, highLimit = 127, rtr = 0;
    };
    static uint8_t nttConvertNote(const tNttRecord& r, uint8_t note);
    static uint8_t nttConvertChordNote(const tNttRecord& r, uint8_t note);
    static uint8_t nttGuitarNote(uint8_t note, uint8_t ntt, uint8_t type, uint8_t root);
    // An Active conversion (5-8) of one note through the preset of `kind`.
    static Result convertByPreset(uint8_t conv, const tChordInfo& chord, uint8_t org, uint8_t lo, uint8_t hi,
                                  uint8_t kind, uint8_t rangeCode, tAdaptNote& note);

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

    // Conversion rules (targets are pitch classes of the source chord, root C).
    struct tNoteRow {
        std::array<uint8_t, 12> keep{};
        std::array<int8_t, 12> up{};
        std::array<int8_t, 12> down{};
    };
    using tShapeRow = std::array<int8_t, 12>;
    using tGuitarTable = std::array<std::array<int8_t, 12>, 6>;
    // Per-note row of a conversion code; false for codes without one.
    static bool noteRow(uint8_t conv, tNoteRow& row);
    static bool shapeRow(uint8_t conv, tShapeRow& row);
    // conv 10 (arpeggio) or 11 (stroke).
    static const tGuitarTable& guitarTable(uint8_t conv);

    static void setCandidates(uint8_t org, int32_t upInterval, int32_t downInterval, bool keep, uint8_t lo,
                              uint8_t hi, tAdaptNote& note);
    static void setMove(uint8_t org, int32_t delta, uint8_t lo, uint8_t hi, tAdaptNote& note);
    static Result convertByShape(const tShapeRow& row, int32_t offset, int32_t from, int32_t to, uint8_t lo,
                                 uint8_t hi, int8_t adjust, const std::vector<tAdaptNote*>& notes);
    static Result convertGuitarArpeggio(const tGuitarTable& table, int32_t offset, int32_t from, int32_t to,
                                        uint8_t lo, uint8_t hi, int8_t adjust, const std::vector<tAdaptNote*>& notes);
    static Result convertGuitarStroke(const tGuitarTable& table, int32_t offset, int32_t from, int32_t to,
                                      uint8_t lo, uint8_t hi, const std::vector<tAdaptNote*>& notes);

    // Resolution and write-back.
    static Result resolve(tAdaptGroups& groups, int32_t sectionEnd, CEvntList& list, tPortamentoLinks& links);
    static Result resolveAndApply(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links);
    static void resolveCollisions(const std::vector<tAdaptNote*>& flat);
    static Result applyPitches(const std::vector<tAdaptNote*>& flat);
    static Result applyRemovals(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links);
    static Result cleanPortamento(CEvntList& list, const std::vector<tAdaptNote*>& flat, tPortamentoLinks& links);
    // At one time a note-off sorts before a note-on.
    static bool compareEventOrder(const CEvnt* a, const CEvnt* b);

private:
    static void handleCollisions(tAdaptNote& n);
    Result adaptChannel(const std::vector<tChordInfo>& chords, uint8_t key, int32_t timeS, int32_t timeE,
                        CTrkInfo& trk, const CInfoSmf& master, CTrk& track) const;
    Result convertRange(const std::vector<tChordInfo>& chords, int32_t timeS, int32_t timeE, tAdaptGroups& groups,
                        const tCTabPrm& prm, uint8_t lo, uint8_t hi, int32_t offset, uint8_t rangeCode) const;
    Result convertSegment(const tChordInfo& chord, const tCTabPrm& prm, uint8_t lo, uint8_t hi, int32_t offset,
                          uint8_t rangeCode, int32_t from, int32_t to, const std::vector<tAdaptNote*>& notes) const;

    const OrvathConfig* m_config; // not owned
};

} // namespace tess
