/*
 * Builds voicing records from key sets, answers queries over selected groups, and keeps a
 * three-row ring of note-on counts by pitch class. The fields derived from a group's notes are
 * computed in pryne_SetGroup alone, which keeps them in step.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {
PryneState& S = pryne_St;
}

void pryne_SetGroup(PryneVoicingGroup& g, const PryneKeys& notes)
{
    g.notes = notes;
    g.hi = pryne_HighestKey(notes, kNoNote);
    g.lo = pryne_LowestKey(notes, kNoNote);
    g.pcMask = pryne_KeysToPcMask(notes);
    g.pcCount = pryne_PcCount(g.pcMask);
    g.loBit = pryne_LowestKeyPcBit(notes);
}

void pryne_InitVoicingInfo(PryneVoicingInfo& rec)
{
    rec.flags = 0;
    for (auto& g : rec.group)
        pryne_SetGroup(g, PryneKeys{});
}

void pryne_CopyVoicingInfo(PryneVoicingInfo& dst, const PryneVoicingInfo& src)
{
    dst = src;
}

// All four groups are rebuilt whatever the flags say, so keys left in an unflagged working group
// still reach the record.
void pryne_SaveVoicing(PryneVoicingInfo& rec)
{
    rec.flags = S.wFlags & kPryneAllGroups;
    for (int g = 0; g < 4; ++g)
        pryne_SetGroup(rec.group[g], S.wg[g]);
}

uint16_t pryne_GroupsPcMask(uint8_t sel, const PryneVoicingInfo& rec)
{
    uint16_t m = 0;
    for (int g = 0; g < 4; ++g)
        if (sel & (1 << g))
            m |= rec.group[g].pcMask;
    return m;
}

uint8_t pryne_GroupsNotes(uint8_t sel, const PryneVoicingInfo& rec, PryneKeys& out)
{
    out = PryneKeys{};
    for (int g = 0; g < 4; ++g)
        if (sel & (1 << g))
            out = pryne_KeysUnion(out, rec.group[g].notes);
    return pryne_CountKeys(out);
}

uint16_t pryne_GroupsLowestBassBit(uint8_t sel, const PryneVoicingInfo& rec)
{
    // 255 lies above every MIDI note, so empty groups never win, and it doubles as the sign that
    // nothing was found.
    uint8_t best = kNoNote;
    for (int g = 3; g >= 0; --g)
        if ((sel & (1 << g)) && rec.group[g].lo < best)
            best = rec.group[g].lo;
    return best == kNoNote ? 0 : pryne_PcBitOfKey(best);
}

void pryne_CountNoteOn(uint8_t note)
{
    // Note 64 counts in column 4; a full counter stays at 65535 instead of wrapping to 0.
    uint16_t& c = S.hist[S.histRow % 3][note % 12];
    if (c < 0xFFFF)
        ++c;
}

void pryne_NextHistoryBar()
{
    // Step first, then clear: the oldest row is reused and the two latest bars survive.
    S.histRow = static_cast<uint8_t>((S.histRow + 1) % 3);
    for (auto& c : S.hist[S.histRow])
        c = 0;
}

void pryne_ClearHistory()
{
    for (auto& row : S.hist)
        for (auto& c : row)
            c = 0;
    S.histRow = 0;
}
