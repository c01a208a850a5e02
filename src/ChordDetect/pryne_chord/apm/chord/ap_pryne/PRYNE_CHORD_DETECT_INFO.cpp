/*
 * Reduces chosen voice groups to pitch-class masks and tests whether notes in the remaining groups
 * clash with a chord. pryne_InfoOver records the chosen groups in S.competeGroups, and
 * pryne_CheckResultCompete later takes the complement of that field as the outside notes. The
 * record must therefore be built over the right groups, and its result chord filled in, before the
 * check runs.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {

PryneState& S = pryne_St;

bool isRotationOf(uint16_t c, uint16_t pattern)
{
    return pryne_FindRotation(pattern, c) != 0xFFFF;
}

uint16_t clashSet(uint16_t c, uint8_t variant)
{
    using M = std::initializer_list<int>;
    // Later lines of the rule list win, so they are tried first.
    if (c == pryne_Mask({0, 3, 7, 10}))
        return pryne_Mask(M{1, 4, 6, 8, 9, 11});
    if (c == pryne_Mask({0, 3, 7, 9}))
        return pryne_Mask(M{1, 4, 5, 6, 8, 10});
    // This is {0, 3, 7, 10} counted from its second tone, yet the two have different clash sets,
    // so both are compared exactly and not by rotation.
    if (c == pryne_Mask({0, 4, 7, 9}))
        return pryne_Mask(M{1, 3, 5, 6, 8, 10});
    if (c == pryne_Mask({0, 4, 8}))
        return pryne_Mask(M{1, 2, 3, 5, 6, 7, 9});
    if (isRotationOf(c, pryne_Mask({0, 3, 6})))
        return pryne_Mask(M{1, 2, 4, 5, 7, 8});
    if (isRotationOf(c, pryne_Mask({0, 4, 6})))
        return pryne_Mask(M{1, 2, 3, 5, 7, 8, 9});
    if (isRotationOf(c, pryne_Mask({0, 4, 7, 11})))
        return pryne_Mask(M{1, 3, 5, 6, 8, 10});
    if (isRotationOf(c, pryne_Mask({0, 4, 7, 10})))
        return pryne_Mask(M{3, 5, 6, 8, 11});
    if (isRotationOf(c, pryne_Mask({0, 3, 7})))
        return pryne_Mask(M{1, 4, 6, 8});
    // Variant 1 is stricter: it also counts interval 5 as a clash.
    if (isRotationOf(c, pryne_Mask({0, 4, 7})))
        return variant == 1 ? pryne_Mask(M{1, 3, 5, 6, 8}) : pryne_Mask(M{1, 3, 6, 8});
    switch (c) {
    case 0x001: return 0;
    case 0x009: return pryne_Mask(M{1, 4, 6, 8});
    case 0x011: return pryne_Mask(M{1, 3, 5, 6, 8});
    case 0x021: return pryne_Mask(M{10});
    case 0x081: return pryne_Mask(M{1, 6, 8});
    case 0x401: return pryne_Mask(M{1, 6, 8, 9, 11});
    case 0x801: return pryne_Mask(M{1, 5, 6, 8, 9, 10});
    // A chord with no rule clashes with any outside note.
    default: return 0xFFF;
    }
}

}  // namespace

void pryne_ClearResult(PryneChordDetectResult& r)
{
    r = PryneChordDetectResult{};
}

void pryne_MakeDetectInfo(uint8_t groups, PryneChordDetectInfo& info)
{
    info = PryneChordDetectInfo{};
    PryneKeys notes;
    pryne_GroupsNotes(groups, S.voicing, notes);
    info.notes = pryne_KeysToPcMask(notes);
    // Intervals count from the lowest sounding note, not from a root: keys 52, 60 and 67 give 0, 8
    // and 3, or 0x109. The outside notes are shifted by the same amount so both masks line up.
    info.bass = pryne_LowestKeyPcBit(notes);
    const auto shift = pryne_LowestPc(info.bass);
    info.intervals = pryne_RotateDown(info.notes, shift);
    const auto otherGroups = static_cast<uint8_t>(~groups & kPryneAllGroups);
    info.others = pryne_RotateDown(pryne_GroupsPcMask(otherGroups, S.voicing), shift);
    info.groups = groups;
}

PryneChordDetectInfo pryne_InfoOver(uint8_t groups)
{
    S.competeGroups = groups;
    PryneChordDetectInfo info;
    pryne_MakeDetectInfo(groups, info);
    return info;
}

uint8_t pryne_CompeteCheck(uint16_t c, uint16_t o, uint8_t variant)
{
    c &= 0xFFF;
    o &= 0xFFF;
    // Tested first, so even a chord with no rule passes when nothing sounds outside it.
    if (o == 0)
        return 0;
    return (o & clashSet(c, variant)) ? 1 : 0;
}

uint8_t pryne_CheckResultCompete(uint8_t variant, const PryneChordDetectInfo& info)
{
    const auto& ch = info.result.chord;
    const uint16_t other = pryne_GroupsPcMask(static_cast<uint8_t>(~S.competeGroups & kPryneAllGroups), S.voicing);
    // Here intervals count from the chord's root, and outside notes that merely double a chord
    // tone are dropped before the check.
    const uint16_t o = pryne_RotateDown(other, pryne_LowestPc(ch.root)) & static_cast<uint16_t>(~ch.intervals);
    return pryne_CompeteCheck(ch.intervals, o, variant);
}
