/*
 * Turns one style note into the note, or pair of notes, that a part plays under its current chord.
 * acc_ConvertNote picks the table range for the note and goes by that range's rule byte: rules 0
 * and 1 lead to acc_ConvertChordNote, rule 2 to the guitar tables. The chord rules work on a plain
 * integer and fold it into the range's limits last. Nothing is kept between calls.
 */
#include "styleplayer/AccTranspose.h"

#include "styleplayer/NoteTransposeTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint8_t kNtrRootTrans = 0, kNtrRootFixed = 1, kNtrGuitar = 2;
constexpr uint8_t kBassBit = 0x80;

bool windowOpen(const AccPartChannel& p) noexcept
{
    // Without an engine state the window counts as closed.
    return p.pState && p.pState->lChordWindow < 0;
}

bool toRootRetrigger(uint8_t rtr) noexcept
{
    return rtr == 2 || rtr == 4;
}

// Chord values are checked here once, so that no table is indexed by
// anything the host or an image could make out of range.
uint8_t rootOf(uint8_t r) noexcept
{
    return r % 12;
}

uint8_t typeOf(uint8_t t) noexcept
{
    return t < kChordTypes ? t : kNoChordType;
}

} // namespace

const uint8_t* acc_NoteRange(const uint8_t* chunk, uint8_t note) noexcept
{
    // The compares are signed, so a bound of 0x80 or more is negative: as the low bound it matches
    // no note in 0..127, as the high bound it sends the rest to the third range.
    if (int8_t(note) < int8_t(chunk[ctb::kMidLow]))
        return chunk + ctb::kRange0;
    if (int8_t(note) > int8_t(chunk[ctb::kMidHigh]))
        return chunk + ctb::kRange0 + 2 * ctb::kRangeSize;
    return chunk + ctb::kRange0 + ctb::kRangeSize;
}

uint8_t acc_FoldNoteLimits(int32_t d, uint8_t low, uint8_t high) noexcept
{
    int32_t v = d;
    if (low & 0x80) {
        if (v < (low & 0x7F))
            return kNoNote;
    } else {
        while (v < low)
            v += 12;
    }
    // The high limit is applied last, so it wins when the limits span less than an octave: 58 with
    // limits 60 and 65 goes up to 70 and back to 58.
    if (high & 0x80) {
        if (v > (high & 0x7F))
            return kNoNote;
    } else {
        while (v > high)
            v -= 12;
    }
    return v < 0 || v > 127 ? kNoNote : uint8_t(v);
}

bool acc_TransposeChordNote(uint8_t note, uint8_t srcRoot, uint8_t srcType, uint8_t root, uint8_t type, uint8_t ntr,
                            uint8_t ntt, uint8_t highKey, int32_t& out) noexcept
{
    if (note > 127 || ntt >= kNttTables || srcRoot >= 12 || root >= 12 || srcType >= kChordTypes ||
        type >= kChordTypes)
        return false;
    const NoteTransposeTables& tb = noteTransposeTables();
    const uint8_t i = tb.interval[srcRoot][note];
    const uint8_t f = tb.noteClass[ntt][srcType][i];
    if (ntr == kNtrRootTrans) {
        // With source root 0 and chord root 7, note 60 moves to 67 plus the table offset; a high
        // key of 5 is below 7, so the result is 55 plus the offset.
        out = note + (root - srcRoot) + tb.offset[f][type][i];
        if (int8_t(highKey) < int8_t(root))
            out -= 12;
        return true;
    }
    if (ntr == kNtrRootFixed) {
        // Adding 12 keeps the index in 0..11 when the chord root is the lower one: root 2 over
        // source root 9 gives 5.
        const uint8_t g = tb.rotation[f][(root + 12 - srcRoot) % 12];
        out = note + tb.offset[g][type][tb.interval[root][note]];
        return true;
    }
    return false;
}

uint8_t acc_SecondVelocity(uint8_t v, const uint8_t* chunk) noexcept
{
    const uint8_t b = chunk[48];
    if (b == 0)
        return v;
    // 128 is the neutral value: velocity 100 with byte 148 gives 120. The floor of 1 matters
    // because MIDI reads a note-on with velocity 0 as a note-off.
    return uint8_t(std::clamp(int(v) + int(b) - 128, 1, 127));
}

uint8_t acc_GuitarNote(uint8_t n, uint8_t ntt, uint8_t type, uint8_t root) noexcept
{
    if (n < 48)
        return kNoNote;
    if (n >= 96)
        return n;
    if (ntt >= kGuitarTables || root >= 12 || type >= kChordTypes)
        return kNoNote;
    // Four octave blocks start at 48, each with one row per root: note 65 is block 1, position 5,
    // so root 2 reads row 14.
    const uint32_t block = uint32_t(n - 48) / 12, pos = uint32_t(n - 48) % 12;
    return noteTransposeTables().guitar[ntt][block * 12 + root][type][pos];
}

uint8_t acc_ConvertChordNote(const AccPartChannel& part, uint8_t n, const uint8_t* range) noexcept
{
    const NoteTransposeTables& tb = noteTransposeTables();
    // Read without a null check; acc_ConvertNote has already made sure that a table is bound.
    const uint8_t* chunk = part.pCtb2;
    const uint8_t ntr = range[ctb::kNtr], nttByte = range[ctb::kNtt], highKey = range[ctb::kHighKey];
    uint8_t r = 0, t = 0;
    // Bit 7 of the table byte selects the bass chord and its own mute bit, so one part can mute
    // the two kinds of range separately.
    if (nttByte & kBassBit) {
        if (part.bMute & 2)
            return kNoNote;
        r = rootOf(part.bBassRoot);
        t = typeOf(part.bBassType);
    } else {
        if (part.bMute & 1)
            return kNoNote;
        r = rootOf(part.bRoot);
        t = typeOf(part.bType);
    }
    const uint8_t ntt = nttByte & 0x7F;
    if (ntt >= kNttTables)
        return kNoNote;
    const uint8_t s = rootOf(chunk[ctb::kSrcRoot]), st = typeOf(chunk[ctb::kSrcType]);
    const uint8_t note = n & 0x7F;
    int32_t d = 0;
    if (windowOpen(part) && toRootRetrigger(range[ctb::kRtr])) {
        const int32_t y = tb.interval[r][note];
        if (ntr == kNtrRootFixed) {
            // A note 67 at interval 7 goes up to 72, one at interval 4 goes down; an interval of 6
            // goes up.
            d = note - (y >= 6 ? y - 12 : y);
        } else {
            d = note - y;
            // Keeps the octave of the plain rule: source root 0, root 7 and note 60 at interval 5
            // give 55, then 67, the same as 60 + 7.
            if (int8_t(s) < int8_t(r))
                d += 12;
            if (int8_t(highKey) < int8_t(r))
                d -= 12;
        }
    } else if (!acc_TransposeChordNote(note, s, st, r, t, ntr == kNtrRootTrans ? kNtrRootTrans : kNtrRootFixed, ntt,
                                       highKey, d)) {
        return kNoNote;
    }
    return acc_FoldNoteLimits(d, range[ctb::kLowLimit], range[ctb::kHighLimit]);
}

uint8_t acc_ConvertNote(const AccPartChannel& part, uint8_t n, uint8_t* out, uint8_t* out2) noexcept
{
    *out = *out2 = kNoNote;
    const uint8_t* chunk = part.pCtb2;
    if (!chunk)
        return kNoNote;
    n &= 0x7F;
    const uint8_t* range = acc_NoteRange(chunk, n);
    const uint8_t ntr = range[ctb::kNtr];
    if (ntr == kNtrRootTrans || ntr == kNtrRootFixed) {
        *out = acc_ConvertChordNote(part, n, range);
        const NoteTransposeTables& tb = noteTransposeTables();
        const uint8_t type = typeOf(part.bType);
        // The compare with 2 takes the whole byte, so ranges with the bass bit get no second note.
        // Byte 48 is the one acc_SecondVelocity reads.
        if (chunk[48] != 0 && ntr == kNtrRootFixed && range[ctb::kNtt] == 2 && type < 36 &&
            tb.secondNoteType[type] && !(part.bMute & 1)) {
            const uint8_t s = rootOf(chunk[ctb::kSrcRoot]), root = rootOf(part.bRoot);
            const uint8_t f = tb.noteClass[2][typeOf(chunk[ctb::kSrcType])][tb.interval[s][n]];
            if (tb.rotation[f][(root + 12 - s) % 12] == 4)
                *out2 = acc_FoldNoteLimits(n + tb.offset[4][8][tb.interval[root][n]],
                                           range[ctb::kLowLimit], range[ctb::kHighLimit]);
        }
        return *out;
    }
    if (ntr != kNtrGuitar)
        return kNoNote;
    const uint8_t nttByte = range[ctb::kNtt];
    if (part.bMute & ((nttByte & kBassBit) ? 2 : 1))
        return kNoNote;
    const uint8_t ntt = nttByte & 0x7F;
    if (ntt >= kGuitarTables)
        return kNoNote;
    // Position 0 of the same octave stands in for the note while the window is open: 65 becomes
    // 60.
    if (windowOpen(part) && toRootRetrigger(range[ctb::kRtr]) && n >= 48 && n <= 95)
        n = uint8_t(n - n % 12);
    uint8_t root = rootOf(part.bRoot), type = typeOf(part.bType);
    // Only positions 0 and 1 follow a differing bass chord, both through position 0; the other
    // positions keep the main chord.
    if ((nttByte & kBassBit) && n % 12 <= 1 && (part.bBassRoot != part.bRoot || part.bBassType != part.bType)) {
        n = uint8_t(n - n % 12);
        root = rootOf(part.bBassRoot);
        type = typeOf(part.bBassType);
    }
    *out = acc_GuitarNote(n, ntt, type, root);
    return *out;
}

} // namespace tess
