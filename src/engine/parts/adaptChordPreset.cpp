// Active conversions through the note transposition tables the style player
// shares with the chord adaptation.
#include "engine/parts/adaptChord.h"

#include "engine/CtabPresetTables.h"
#include "styleplayer/AccTranspose.h"
#include "styleplayer/NoteTransposeTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint8_t kPresetKinds = 13; // kinds 0-12 have a built-in "Ctb2" preset
constexpr uint8_t kFollowBass = 0x80;
// Offsets inside a range block of a preset record.
constexpr uint32_t kRangeBytes = 6;
constexpr uint32_t kNtr = 0, kNtt = 1, kHighKey = 2, kRtr = 5;
constexpr std::array<uint8_t, 12> kLetterPitch = {0, 0, 2, 4, 5, 7, 9, 11, 0, 0, 0, 0};
constexpr std::array<uint8_t, 7> kAccidental = {9, 10, 11, 0, 1, 2, 3};

} // namespace

uint8_t adaptChord::nttGuitarNote(uint8_t note, uint8_t ntt, uint8_t type, uint8_t root)
{
    // The style player's guitar lookup, as for the other notes.
    return acc_GuitarNote(note, ntt, type, root);
}

uint8_t adaptChord::nttConvertChordNote(const tNttRecord& r, uint8_t note)
{
    uint8_t root = r.targetRoot, type = r.targetType;
    uint8_t ntt = r.ntt;
    if (ntt & kFollowBass) {
        if (r.targetBassRoot != 127)
            root = r.targetBassRoot;
        if (r.targetBassType != 127)
            type = r.targetBassType;
        ntt &= 0x7F;
    }
    // The style player's own rule, so that a converted note plays back as
    // the song had it.
    int32_t result = 0;
    if (!acc_TransposeChordNote(note, r.chordRoot, r.chordType, root, type, r.ntr, ntt, r.highKey, result))
        return kNoNote;
    return acc_FoldNoteLimits(result, r.lowLimit, r.highLimit);
}

uint8_t adaptChord::nttConvertNote(const tNttRecord& r, uint8_t note)
{
    if (r.ntr == 0 || r.ntr == 1)
        return nttConvertChordNote(r, note);
    if (r.ntr != 2)
        return kNoNote;
    const auto n = static_cast<uint8_t>(r.ntt & 0x7F);
    if (n > 2)
        return kNoNote;
    if (!(r.ntt & kFollowBass))
        return nttGuitarNote(note, n, r.targetType, r.targetRoot);
    const auto p = static_cast<uint8_t>(note % 12);
    if (p > 1 || (r.targetBassRoot == r.targetRoot && r.targetBassType == r.targetType))
        return nttGuitarNote(note, n, r.targetType, r.targetRoot);
    return nttGuitarNote(static_cast<uint8_t>(note - p), n, r.targetBassType, r.targetBassRoot);
}

Result adaptChord::convertByPreset(uint8_t conv, const tChordInfo& chord, uint8_t org, uint8_t lo, uint8_t hi,
                                   uint8_t kind, uint8_t rangeCode, tAdaptNote& note)
{
    const tCtabPresetRecord* preset = kind < kPresetKinds ? findCtabPreset(tCtabPresetForm::Ctb2, kind) : nullptr;
    const uint8_t type = chord.type == 127 ? 0 : chord.type;
    uint8_t code = chord.root;
    if (preset) {
        const uint32_t block = ctabpreset::kRanges + std::min<uint32_t>(rangeCode, 2) * kRangeBytes;
        if (((*preset)[block + kNtt] & kFollowBass) && chord.bassRoot != 127)
            code = chord.bassRoot;
    }
    const unsigned letter = code & 0x0F;
    if (letter < 1 || letter > 7)
        return fail(1);
    const unsigned accidental = code >> 4;
    if (accidental >= kAccidental.size())
        return fail(2);
    const auto rootPc = static_cast<uint8_t>((kLetterPitch[letter] + kAccidental[accidental]) % 12);
    uint8_t targetType = 0;
    switch (conv) {
    case 5: targetType = 2; break;
    case 6: targetType = 8; break;
    case 7: targetType = 30; break;
    case 8: targetType = 31; break;
    default: break;
    }
    if (kind == 14)
        return fail(6);
    if (!preset)
        return fail(7);
    // The middle range's rule serves every range: the presets' three blocks
    // are equal.
    const uint32_t middle = ctabpreset::kRanges + kRangeBytes;
    tNttRecord r;
    r.chordRoot = rootPc;
    r.chordType = type;
    r.targetRoot = 0;
    r.targetType = targetType;
    r.ntr = (*preset)[middle + kNtr];
    r.ntt = (*preset)[middle + kNtt];
    r.highKey = (*preset)[middle + kHighKey];
    r.lowLimit = lo & 0x7F;
    r.highLimit = hi & 0x7F;
    r.rtr = (*preset)[middle + kRtr];
    const uint8_t o = nttConvertNote(r, org);
    if (o == kNoNote)
        return kOk;
    note.offset = 0;
    const int up = o > org ? o - org : o + 12 - org;
    const int down = o < org ? o - org : o - 12 - org;
    setCandidates(org, up, down, o == org, lo, hi, note);
    return kOk;
}

} // namespace tess
