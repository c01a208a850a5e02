/*
 * Computes the lookup tables that lead a note written for one chord to a tone of another. The role
 * helpers pick a chord's third, fifth, sixth and seventh from its template row; buildClasses
 * labels source intervals with them and buildOffsets aims at the same roles in the target chord,
 * so both sides agree on each role. buildRotation lets some classes trade places by root distance,
 * while buildGuitar lays out string voicings. The builders read only the chord templates and write
 * separate members, so their order is free.
 */
#include "styleplayer/NoteTransposeTables.h"

#include "model/CSmfUtilChordNames.h"

#include <memory>

namespace tess {

namespace {

using Templates = decltype(CSmfUtilChordNames::kChordTemplates);

// Chord tone k semitones above the root.
bool isTone(const Templates& t, uint32_t type, int k) noexcept
{
    // The second modulo folds negative k as well, so -1 reads entry 11; nearest() searches below
    // interval 0 and depends on this.
    return t[type][uint32_t((k % 12 + 12) % 12)] == 1;
}

// Role tones of a chord type, as intervals above its root.
int thirdOf(const Templates& t, uint32_t type) noexcept
{
    // The order settles chords with several candidates: a major third beats a minor one, and a
    // fourth or second stands in only when neither is there. With no match the role falls on the
    // root.
    for (int k : {4, 3, 5, 2})
        if (isTone(t, type, k))
            return k;
    return 0;
}

// Prefers the perfect fifth, so a chord holding both 6 and 7 gives 7; 0, the root, stands in when
// there is no fifth.
int fifthOf(const Templates& t, uint32_t type) noexcept
{
    for (int k : {7, 6, 8})
        if (isTone(t, type, k))
            return k;
    return 0;
}

int sixthOf(const Templates& t, uint32_t type) noexcept
{
    if (isTone(t, type, 9))
        return 9;
    // A chord without interval 9 still needs a sixth: 8 beside a minor third, otherwise 9.
    return thirdOf(t, type) == 3 ? 8 : 9;
}

int seventhOf(const Templates& t, uint32_t type) noexcept
{
    if (isTone(t, type, 11))
        return 11;
    if (isTone(t, type, 10))
        return 10;
    // Reached only when the chord holds neither 11 nor 10; the fallback by third below must not
    // apply to this type.
    if (type == 18)
        return 9;
    return thirdOf(t, type) == 3 ? 10 : 11;
}

// The tone that takes the root's place in a chord's voicing: the seventh or
// ninth for the chords whose voicing leaves the root to the bass.
int rootPlaceOf(uint32_t type) noexcept
{
    switch (type) {
    case 2: case 3: return 11;
    case 4: case 5: case 6: case 12: case 13: case 22: return 2;
    case 10: case 11: case 14: case 19: case 20: case 21: case 23: case 29: return 10;
    case 18: case 24: return 9;
    case 25: return 1;
    case 26: return 8;
    case 27: return 3;
    default: return 0;
    }
}

// Offset to the nearest interval accepted by `accept`, downwards on a tie.
template <class Accept>
int8_t nearest(int i, Accept accept) noexcept
{
    // Six steps each way reach all twelve intervals, so the final 0 is returned only when nothing
    // is accepted. Testing i - d first is what makes ties go down.
    for (int d = 0; d <= 6; ++d) {
        if (accept(i - d))
            return int8_t(-d);
        if (accept(i + d))
            return int8_t(d);
    }
    return 0;
}

// Offset from interval i to target tone t, inside [lo, lo + 11].
int8_t toward(int i, int t, int lo) noexcept
{
    // The lower bound decides the direction of wide moves: from i = 5 to t = 0, lo = -6 gives -5,
    // while lo = -4 gives 7.
    return int8_t(((t - i - lo) % 12 + 12) % 12 + lo);
}

void buildClasses(NoteTransposeTables& n, const Templates& t)
{
    for (uint32_t type = 0; type < kChordTypes; ++type) {
        const int third = thirdOf(t, type), fifth = fifthOf(t, type);
        const int sixth = sixthOf(t, type), seventh = seventhOf(t, type);
        for (int i = 0; i < 12; ++i) {
            const int8_t tmpl = t[type][uint32_t(i)];
            n.noteClass[0][type][i] = 0;
            n.noteClass[1][type][i] = uint8_t(tmpl);
            uint8_t chord = tmpl == 2 ? 2 : 3;
            // The tests run in order of priority: an interval that is both the seventh and 9 gets
            // class 12, not 10, and a role that fell back to 0 leaves the root in class 4.
            if (tmpl == 1) {
                chord = i == 0 ? 4 : i == third ? 5 : i == fifth ? 6 : i == seventh ? 12 : i == 9 ? 10 : 2;
            }
            n.noteClass[2][type][i] = type == kNoChordType ? 3 : chord;
        }
        // NTT 3-10: which of third (9), fifth (11), sixth (10), seventh (12)
        // are moved; every other note is kept (class 0).
        static constexpr uint8_t kRoles[8] = {0b0001, 0b0011, 0b0101, 0b0111, 0b1101, 0b1111, 0b1001, 0b1011};
        for (uint32_t ntt = 3; ntt < kNttTables; ++ntt) {
            uint8_t* row = n.noteClass[ntt][type];
            for (int i = 0; i < 12; ++i)
                row[i] = 0;
            if (type == kNoChordType)
                continue;
            const uint8_t roles = kRoles[ntt - 3];
            // Later writes win where two roles share an interval, so the third is written last.
            // Bit 0 is set in all eight masks, which is why the third needs no test.
            if (roles & 0b1000)
                row[seventh] = 12;
            if (roles & 0b0100)
                row[sixth] = 10;
            if (roles & 0b0010)
                row[fifth] = 11;
            row[third] = 9;
        }
    }
}

// Fills, for a target chord type, the move from each interval to the tone its class asks for.
// Classes 4 to 6 move by -4 to 7 semitones and classes 7 to 12 by -6 to 5. Classes 8 and 11 hold
// equal offsets but differ in buildRotation(), where only 8 changes.
void buildOffsets(NoteTransposeTables& n, const Templates& t)
{
    for (uint32_t type = 0; type < kChordTypes; ++type) {
        const bool none = type == kNoChordType;
        const int third = thirdOf(t, type), fifth = fifthOf(t, type);
        const int sixth = sixthOf(t, type), seventh = seventhOf(t, type);
        for (int i = 0; i < 12; ++i) {
            int8_t* o[kNoteClasses];
            for (uint32_t c = 0; c < kNoteClasses; ++c)
                o[c] = &n.offset[c][type][i];
            // Without a chord there is no tone to aim at, so each class leaves the note where it
            // is.
            if (none) {
                for (auto* p : o)
                    *p = 0;
                continue;
            }
            *o[0] = 0;
            *o[1] = nearest(i, [&](int k) { return isTone(t, type, k); });
            *o[2] = nearest(i, [&](int k) { return t[type][uint32_t((k % 12 + 12) % 12)] <= 2; });
            *o[3] = isTone(t, type, i) ? int8_t(-1) : int8_t(0);
            *o[4] = toward(i, rootPlaceOf(type), -4);
            *o[5] = toward(i, third, -4);
            *o[6] = toward(i, fifth, -4);
            *o[7] = toward(i, 0, -6);
            *o[8] = toward(i, fifth, -6);
            *o[9] = toward(i, third, -6);
            *o[10] = toward(i, sixth, -6);
            *o[11] = toward(i, fifth, -6);
            *o[12] = toward(i, seventh, -6);
        }
    }
}

// Classes 4, 5 and 6 trade roles among themselves, and 7 and 8 swap, depending on the root
// distance. Class 4 at distance 5 becomes 6, so a source root is led to the target's fifth; the
// other classes map to themselves.
void buildRotation(NoteTransposeTables& n)
{
    static constexpr uint8_t kRotating[5][12] = {
        {4, 4, 4, 6, 6, 6, 6, 5, 5, 5, 5, 4}, {5, 5, 5, 4, 4, 4, 4, 6, 6, 6, 6, 5}, {6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 6},
        {7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 7, 7}, {8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 8, 8},
    };
    for (uint32_t c = 0; c < kNoteClasses; ++c)
        for (uint32_t d = 0; d < 12; ++d)
            n.rotation[c][d] = c >= 4 && c <= 8 ? kRotating[c - 4][d] : uint8_t(c);
}

// Guitar voicings in standard tuning: slot 0 the root in the bass, 1 the
// fifth in the bass, 2, 4, 5, 7, 9, 11 strings six to one; a block moves the
// voicing up by a major third.
void buildGuitar(NoteTransposeTables& n, const Templates& t)
{
    static constexpr int kOpen[6] = {40, 45, 50, 55, 59, 64};
    static constexpr int kSlot[6] = {2, 4, 5, 7, 9, 11};
    for (uint32_t g = 0; g < kGuitarTables; ++g)
        for (uint32_t block = 0; block < kGuitarBlocks; ++block)
            for (uint32_t root = 0; root < 12; ++root)
                for (uint32_t type = 0; type < kChordTypes; ++type) {
                    uint8_t* out = n.guitar[g][block * 12 + root][type];
                    // Slots 3, 6, 8 and 10 are not written below and keep this value, as do
                    // strings that stay silent.
                    for (int p = 0; p < 12; ++p)
                        out[p] = kNoNote;
                    if (type == kNoChordType)
                        continue;
                    auto tone = [&](int note) { return isTone(t, type, note - int(root)); };
                    auto atOrAbove = [&](int from, auto accept) {
                        // Ends only if some note is accepted, so each type except kNoChordType
                        // must have at least one chord tone.
                        while (!accept(from))
                            ++from;
                        return from;
                    };
                    const int lift = int(4 * block);
                    const int fifthPc = (int(root) + fifthOf(t, type)) % 12;
                    // The root bass ignores the lift and stays within 40 to 51 in each block; root
                    // 0 gives 48. The fifth in slot 1 does move with the block.
                    out[0] = uint8_t(atOrAbove(40, [&](int k) { return k % 12 == int(root); }));
                    out[1] = uint8_t(atOrAbove(40 + lift, [&](int k) { return k % 12 == fifthPc; }));
                    if (g == 0) {
                        for (int s = 0; s < 6; ++s) {
                            // Each string takes the first chord tone at or above its open pitch.
                            // With root 0, tones 0, 4 and 7 and block 0, the sixth string finds
                            // 40, which is no root and stays silent; the others give 48, 52, 55,
                            // 60 and 64.
                            const int note = atOrAbove(kOpen[s] + lift, tone);
                            // The sixth string sounds only with the root.
                            if (s > 0 || note % 12 == int(root))
                                out[kSlot[s]] = uint8_t(note);
                        }
                    } else {
                        // Close voicings on the upper strings: four from the
                        // fourth string, or three from the third.
                        const int strings = g == 2 ? 4 : 3;
                        int note = atOrAbove((g == 2 ? 52 : 55) + lift, tone);
                        for (int s = 6 - strings; s < 6; ++s) {
                            out[kSlot[s]] = uint8_t(note);
                            // Starting one semitone higher keeps two strings from sharing a note.
                            // Root 0 with tones 0, 4 and 7 gives 52, 55, 60, 64 on four strings.
                            note = atOrAbove(note + 1, tone);
                        }
                    }
                }
}

std::unique_ptr<NoteTransposeTables> build()
{
    auto n = std::make_unique<NoteTransposeTables>();
    const Templates& t = CSmfUtilChordNames::kChordTemplates;
    // Adding 12 before subtracting keeps the unsigned value from wrapping: note 0 over root 11
    // gives 1.
    for (uint32_t r = 0; r < 12; ++r)
        for (uint32_t note = 0; note < 128; ++note)
            n->interval[r][note] = uint8_t((note + 12 - r) % 12);
    buildClasses(*n, t);
    buildOffsets(*n, t);
    buildRotation(*n);
    // Only types 0 to 35 have an entry, so a reader must check the type before indexing.
    for (uint32_t type = 0; type < 36; ++type)
        n->secondNoteType[type] = uint8_t(type == 4 || type == 6 || (type >= 10 && type <= 14) ||
                                          (type >= 18 && type <= 27) || type == 29);
    buildGuitar(*n, t);
    return n;
}

} // namespace

const NoteTransposeTables& noteTransposeTables() noexcept
{
    // The tables live until the program ends, so callers may keep the reference.
    static const std::unique_ptr<NoteTransposeTables> tables = build();
    return *tables;
}

} // namespace tess
