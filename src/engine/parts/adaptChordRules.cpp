// Note conversion rules of the chord adaptation.
#include "engine/parts/adaptChord.h"

#include "engine/parts/groupingNoteGtrNTT.h"

#include <algorithm>
#include <set>

namespace tess {

namespace {

using tTargets = std::array<bool, 12>;

constexpr tTargets targetsOf(std::initializer_list<int> pcs)
{
    tTargets t{};
    for (int p : pcs)
        t[static_cast<size_t>(p)] = true;
    return t;
}

// Keep flags and intervals to the nearest targets strictly above and below.
constexpr adaptChord::tNoteRow makeRow(const tTargets& t)
{
    adaptChord::tNoteRow r{};
    for (int i = 0; i < 12; ++i) {
        r.keep[static_cast<size_t>(i)] = t[static_cast<size_t>(i)] ? 1 : 0;
        int u = 1;
        while (!t[static_cast<size_t>((i + u) % 12)])
            ++u;
        int d = 1;
        while (!t[static_cast<size_t>((i - d + 12) % 12)])
            ++d;
        r.up[static_cast<size_t>(i)] = static_cast<int8_t>(u);
        r.down[static_cast<size_t>(i)] = static_cast<int8_t>(-d);
    }
    return r;
}

constexpr auto kRowStable = makeRow(targetsOf({4, 7, 11}));
constexpr auto kRowMinor = makeRow(targetsOf({0, 3, 7}));
constexpr auto kRowRoot = makeRow(targetsOf({0}));
constexpr auto kRowRootFifth = makeRow(targetsOf({0, 7}));
constexpr auto kRowMin11 = makeRow(targetsOf({3, 5, 10}));
constexpr auto kRowSemiBass = makeRow(targetsOf({0, 4, 7}));
static_assert(kRowStable.down[0] == -1 && kRowStable.up[0] == 4 && kRowStable.up[2] == 2);

constexpr adaptChord::tShapeRow kShape1 = {-1, -2, 2, 1, 0, -1, 1, 0, -1, 2, 1, 0};
constexpr adaptChord::tShapeRow kShape2 = {0, -1, 1, 0, -1, -2, 1, 0, -1, -2, 2, 1};
constexpr adaptChord::tShapeRow kShape9 = {-2, 2, 1, 0, -1, 0, -1, -2, 2, 1, 0, -1};
constexpr adaptChord::tShapeRow kShape13 = {0, -1, -2, 1, 0, -1, 1, 0, -1, -2, 2, 1};

// Each row maps every pitch class to its string's target by the shift
// ((T - i + 6) mod 12) - 6.
constexpr adaptChord::tGuitarTable makeGuitar(std::array<int, 6> targets)
{
    adaptChord::tGuitarTable g{};
    for (size_t row = 0; row < 6; ++row)
        for (int i = 0; i < 12; ++i)
            g[row][static_cast<size_t>(i)] = static_cast<int8_t>(((targets[row] - i + 6 + 24) % 12) - 6);
    return g;
}
constexpr auto kGuitarArpeggio = makeGuitar({11, 9, 7, 5, 1, 0});
constexpr auto kGuitarStroke = makeGuitar({11, 9, 7, 5, 4, 2});

int mod12(int x)
{
    return ((x % 12) + 12) % 12;
}

bool inRange(int n, uint8_t lo, uint8_t hi)
{
    return n >= lo && n <= hi;
}

// The notes a shape or guitar rule works on: present, not removed, inside
// the range, starting in the slice.
std::vector<tAdaptNote*> sliceNotes(const std::vector<tAdaptNote*>& notes, int32_t from, int32_t to, uint8_t lo,
                                    uint8_t hi)
{
    std::vector<tAdaptNote*> out;
    for (tAdaptNote* n : notes) {
        if (!n || n->adapt == kAdaptRemoved || !inRange(n->org, lo, hi) || n->timeOn < from)
            continue;
        if (n->timeOn >= to)
            break;
        out.push_back(n);
    }
    return out;
}

} // namespace

bool adaptChord::noteRow(uint8_t conv, tNoteRow& row)
{
    switch (conv) {
    case 0:
        for (size_t i = 0; i < 12; ++i) {
            row.keep[i] = 1;
            row.up[i] = 12;
            row.down[i] = -12;
        }
        return true;
    case 1: row = kRowStable; return true;
    case 2:
    case 12: row = kRowMinor; return true;
    case 3: row = kRowRoot; return true;
    case 4: row = kRowRootFifth; return true;
    case 9: row = kRowMin11; return true;
    case 13: row = kRowSemiBass; return true;
    default: return false;
    }
}

bool adaptChord::shapeRow(uint8_t conv, tShapeRow& row)
{
    switch (conv) {
    case 1: row = kShape1; return true;
    case 2:
    case 12: row = kShape2; return true;
    case 9: row = kShape9; return true;
    case 13: row = kShape13; return true;
    default: return false;
    }
}

const adaptChord::tGuitarTable& adaptChord::guitarTable(uint8_t conv)
{
    return conv == 10 ? kGuitarArpeggio : kGuitarStroke;
}

void adaptChord::setCandidates(uint8_t org, int32_t upInterval, int32_t downInterval, bool keep, uint8_t lo,
                               uint8_t hi, tAdaptNote& note)
{
    const int n = org + note.offset;
    int u = n + upInterval;
    int d = n + downInterval;
    bool hasUp = true;
    int shift = 0;
    if (keep) {
        if (n > hi) {
            if (inRange(n - 12, lo, hi))
                shift = -12;
            else
                keep = false;
        } else if (n < lo) {
            if (inRange(n + 12, lo, hi))
                shift = 12;
            else
                keep = false;
        }
    } else if (-downInterval >= upInterval) {
        if (u < lo) {
            if (inRange(u + 12, lo, hi))
                shift = 12;
            else
                hasUp = false;
        } else if (u > hi && inRange(u - 12, lo, hi)) {
            shift = -12;
        }
    } else {
        if (d > hi && inRange(d - 12, lo, hi))
            shift = -12;
        else if (d < lo && inRange(d + 12, lo, hi))
            shift = 12;
    }
    u += shift;
    d += shift;
    note.up = hasUp && inRange(u, lo, hi) ? static_cast<uint8_t>(u) : tAdaptNote::kNoNote;
    note.low = inRange(d, lo, hi) ? static_cast<uint8_t>(d) : tAdaptNote::kNoNote;
    note.upDist = note.up != tAdaptNote::kNoNote ? static_cast<uint8_t>(note.up - n) : 0;
    note.lowDist = note.low != tAdaptNote::kNoNote ? static_cast<uint8_t>(n - note.low) : 0;
    // A kept pitch outside the note range keeps its octave; one that is no
    // note number at all cannot be kept.
    if (keep && inRange(n, 0, 127))
        note.adapt = kAdaptKeep;
    else if (note.up != tAdaptNote::kNoNote && (note.low == tAdaptNote::kNoNote || note.lowDist >= note.upDist))
        note.adapt = kAdaptUp;
    else if (note.low != tAdaptNote::kNoNote)
        note.adapt = kAdaptLow;
    else
        note.adapt = kAdaptUndecided;
}

void adaptChord::setMove(uint8_t org, int32_t delta, uint8_t lo, uint8_t hi, tAdaptNote& note)
{
    const int n = org + note.offset;
    int b = n + delta;
    if (b < lo && inRange(b + 12, lo, hi))
        b += 12;
    else if (b > hi && inRange(b - 12, lo, hi))
        b -= 12;
    // A target that is no note number leaves the note as it was.
    if (!inRange(b, 0, 127)) {
        note.adapt = kAdaptUndecided;
        note.up = note.low = tAdaptNote::kNoNote;
        note.upDist = note.lowDist = 0;
        return;
    }
    const auto target = static_cast<uint8_t>(b);
    if (b == n) {
        note.adapt = kAdaptKeep;
        note.up = note.low = target;
        note.upDist = note.lowDist = 0;
    } else if (b < n) {
        note.adapt = kAdaptLow;
        note.low = target;
        note.up = tAdaptNote::kNoNote;
        note.lowDist = static_cast<uint8_t>(n - b);
        note.upDist = 0;
    } else {
        note.adapt = kAdaptUp;
        note.up = target;
        note.low = tAdaptNote::kNoNote;
        note.upDist = static_cast<uint8_t>(b - n);
        note.lowDist = 0;
    }
}

Result adaptChord::convertByShape(const tShapeRow& row, int32_t offset, int32_t from, int32_t to, uint8_t lo,
                                  uint8_t hi, int8_t adjust, const std::vector<tAdaptNote*>& notes)
{
    const int z = static_cast<int>(std::count(row.begin(), row.end(), int8_t{0}));
    const std::vector<tAdaptNote*> l = sliceNotes(notes, from, to, lo, hi);
    if (l.empty() || z == 0)
        return kOk;
    int top = 0;
    for (const tAdaptNote* n : l)
        top = std::max<int>(top, n->org);
    std::set<int> classes;
    for (const tAdaptNote* n : l)
        classes.insert(mod12(top - n->org));
    auto isTarget = [&](int x) { return row[static_cast<size_t>(mod12(x))] == 0; };
    const int m = offset + top;
    int o = m + row[static_cast<size_t>(mod12(m))];
    for (int k = 0; k < (adjust > 0 ? adjust % z : 0); ++k)
        do
            ++o;
        while (!isTarget(o));
    for (int k = 0; k < (adjust < 0 ? (-adjust) % z : 0); ++k)
        do
            --o;
        while (!isTarget(o));
    std::array<int, 12> shift{};
    bool first = true;
    for (int d : classes) {
        if (!first)
            do
                --o;
            while (!isTarget(o));
        shift[static_cast<size_t>(d)] = first ? o - m : o - (top - d + offset);
        first = false;
    }
    for (tAdaptNote* n : l) {
        n->offset = offset;
        setMove(n->org, shift[static_cast<size_t>(mod12(top - n->org))], lo, hi, *n);
    }
    return kOk;
}

Result adaptChord::convertGuitarArpeggio(const tGuitarTable& table, int32_t offset, int32_t from, int32_t to,
                                         uint8_t lo, uint8_t hi, int8_t adjust, const std::vector<tAdaptNote*>& notes)
{
    if (notes.empty())
        return fail(1);
    const std::vector<tAdaptNote*> l = sliceNotes(notes, from, to, lo, hi);
    std::vector<int> e;
    for (const tAdaptNote* n : l)
        e.push_back(n->org);
    std::sort(e.begin(), e.end(), std::greater<>());
    e.erase(std::unique(e.begin(), e.end()), e.end());
    if (e.empty())
        return kOk;
    std::vector<int> target(e.size());
    const int h = offset + e[0] + table[0][static_cast<size_t>(mod12(offset + e[0]))];
    target[0] = h;
    const size_t count = e.size();
    for (size_t j = 1; j < count; ++j) {
        size_t rowIndex = j;
        if (count > 6 && j > 4)
            rowIndex = j == count - 2 ? 4 : j == count - 1 ? 5 : j % 4;
        const int x = offset + e[j] + table[rowIndex][static_cast<size_t>(mod12(offset + e[j]))];
        target[j] = mod12(x) + 12 * (h >= 0 ? h / 12 : 0);
    }
    for (int& t : target)
        t += 12 * adjust;
    for (tAdaptNote* n : l) {
        const size_t j = static_cast<size_t>(std::find(e.begin(), e.end(), int{n->org}) - e.begin());
        n->offset = offset;
        setMove(n->org, target[j] - offset - n->org, lo, hi, *n);
    }
    return kOk;
}

Result adaptChord::convertGuitarStroke(const tGuitarTable& table, int32_t offset, int32_t from, int32_t to,
                                       uint8_t lo, uint8_t hi, const std::vector<tAdaptNote*>& notes)
{
    if (notes.empty())
        return fail(1);
    const std::vector<tAdaptNote*> l = sliceNotes(notes, from, to, lo, hi);
    if (l.empty())
        return kOk;
    groupingNoteGtrNTT().assignFreeString(lo, hi, l);
    int top = 0;
    for (const tAdaptNote* n : l)
        top = std::max<int>(top, n->org);
    const int k = top / 12;
    for (tAdaptNote* n : l) {
        n->offset = offset;
        if (n->strings == 0) {
            n->adapt = kAdaptRemoved;
            continue;
        }
        size_t rowIndex = 0;
        if (!(n->strings & 1)) {
            rowIndex = 5;
            if (!(n->strings & 0x20))
                for (size_t s = 1; s <= 4; ++s)
                    if (n->strings & (1u << s)) {
                        rowIndex = s;
                        break;
                    }
        }
        const int target = 12 * k + mod12(n->org + table[rowIndex][static_cast<size_t>(mod12(n->org + offset))]);
        setMove(n->org, target - n->org, lo, hi, *n);
    }
    return kOk;
}

} // namespace tess
