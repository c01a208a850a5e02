/*
 * Holds interval tables and matches a set of pitch classes against them. Sets are bit masks
 * counted up from the bass, so bit 4 is a note four semitones above it. Exact tables compare the
 * mask as it stands and state where the root lies, while rotated patterns find the root by being
 * turned until they fit. A matcher returns 1 with info.result filled, or 0, and some hits must
 * first pass a compete check against the other voices. The shared state also supplies the previous
 * bass, which influences the result kind.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PATTERN_MATCHING.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"

#include <span>

namespace {

PryneState& S = pryne_St;

// The played set must equal match, while the notes of other groups need just contain required. So
// {0, 7, 9} played with a 4 among the others is reported as {0, 4, 7, 9}.
struct Pat {
    uint16_t match;      // intervals above the bass (or the rotated set)
    uint16_t required;   // other notes that must be present, 0 = none
    uint16_t result;     // chord intervals above the root
    uint8_t rootUp;      // root above the bass, exact tables only
};

constexpr uint16_t m(std::initializer_list<int> i)
{
    return pryne_Mask(i);
}

// The bass is the root in each entry. The result may drop played notes, as {0, 2, 4, 7} becomes
// {0, 4, 7}, or name notes that were not played, as {0, 2, 4, 9, 10} becomes {0, 4, 7, 10}.
constexpr Pat kRootA[] = {
    {m({0, 5, 7}), 0, m({0, 5, 7}), 0},           {m({0, 4, 7, 9}), 0, m({0, 4, 7, 9}), 0},
    {m({0, 3, 7, 9}), 0, m({0, 3, 7, 9}), 0},     {m({0, 3, 6, 9}), 0, m({0, 3, 6, 9}), 0},
    {m({0, 4, 6, 10}), 0, m({0, 4, 6, 10}), 0},   {m({0, 4, 8, 10}), 0, m({0, 4, 8, 10}), 0},
    {m({0, 1, 4, 8, 10}), 0, m({0, 4, 8, 10}), 0}, {m({0, 4, 8}), 0, m({0, 4, 8}), 0},
    {m({0, 2, 4, 7}), 0, m({0, 4, 7}), 0},        {m({0, 1, 4, 7}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 7, 11}), 0, m({0, 4, 7}), 0},    {m({0, 1, 4, 7, 11}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 9}), 0, m({0, 4, 7}), 0},        {m({0, 2, 4, 7, 9}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 7, 10}), 0, m({0, 4, 7, 10}), 0}, {m({0, 2, 5, 7, 10}), 0, m({0, 4, 7, 10}), 0},
    {m({0, 2, 4, 9, 10}), 0, m({0, 4, 7, 10}), 0}, {m({0, 4, 9, 10}), 0, m({0, 4, 7, 10}), 0},
    {m({0, 4, 6, 7, 10}), 0, m({0, 4, 7, 10}), 0}, {m({0, 1, 4, 7, 10}), 0, m({0, 4, 7, 10}), 0},
    {m({0, 2, 4, 10}), 0, m({0, 4, 10}), 0},      {m({0, 1, 4, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 7, 9, 10}), 0, m({0, 7, 10}), 0},      {m({0, 2, 4, 6, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 2, 6, 10}), 0, m({0, 10}), 0},         {m({0, 2, 10}), 0, m({0, 10}), 0},
    {m({0, 6, 11}), 0, m({0, 6}), 0},             {m({0, 2, 4, 8, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 2, 3, 7}), 0, m({0, 3, 7}), 0},        {m({0, 2, 3, 7, 9}), 0, m({0, 3, 7}), 0},
    {m({0, 2, 3, 7, 10}), 0, m({0, 3, 7, 10}), 0}, {m({0, 2, 3, 5, 10}), 0, m({0, 3, 7, 10}), 0},
    {m({0, 3, 5, 10}), 0, m({0, 3, 7, 10}), 0},   {m({0, 2, 3, 7, 11}), 0, m({0, 3, 7, 11}), 0},
    {m({0, 2, 6, 7, 11}), 0, m({0, 7}), 0},       {m({0, 2, 7, 9}), 0, m({0, 7}), 0},
};
static_assert(std::size(kRootA) == 36);

// Not a subset of kRootA: {0, 2, 10} yields the bare root here but {0, 10} there.
constexpr Pat kRootB[] = {
    {m({0, 7, 9}), 0, m({0, 7}), 0},          {m({0, 4, 9}), 0, m({0, 4}), 0},
    {m({0, 3, 9}), 0, m({0, 3}), 0},          {m({0, 1, 7}), 0, m({0, 7}), 0},
    {m({0, 2, 7}), 0, m({0, 7}), 0},          {m({0, 2, 7, 11}), 0, m({0, 7}), 0},
    {m({0, 1, 7, 11}), 0, m({0, 7}), 0},      {m({0, 2, 7, 10}), 0, m({0, 7, 10}), 0},
    {m({0, 1, 7, 10}), 0, m({0, 7, 10}), 0},  {m({0, 2, 4, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 1, 4, 10}), 0, m({0, 4, 10}), 0},  {m({0, 2, 3, 10}), 0, m({0, 3, 10}), 0},
    {m({0, 2, 10}), 0, m({0}), 0},            {m({0, 2, 5, 7}), 0, m({0, 7}), 0},
};
static_assert(std::size(kRootB) == 14);

// Leaves out five matches of kRootA, such as {0, 4, 9, 10} and {0, 6, 11}. The order is binding:
// pryne_MatchRootC may stop before index 7, so {0, 4, 8} at index 6 is still tried and {0, 1, 4,
// 8, 10} is not.
constexpr Pat kRootC[] = {
    {m({0, 5, 7}), 0, m({0, 5, 7}), 0},           {m({0, 4, 7, 9}), 0, m({0, 4, 7, 9}), 0},
    {m({0, 3, 7, 9}), 0, m({0, 3, 7, 9}), 0},     {m({0, 3, 6, 9}), 0, m({0, 3, 6, 9}), 0},
    {m({0, 4, 6, 10}), 0, m({0, 4, 6, 10}), 0},   {m({0, 4, 8, 10}), 0, m({0, 4, 8, 10}), 0},
    {m({0, 4, 8}), 0, m({0, 4, 8}), 0},           {m({0, 1, 4, 8, 10}), 0, m({0, 4, 8, 10}), 0},
    {m({0, 2, 4, 7}), 0, m({0, 4, 7}), 0},        {m({0, 1, 4, 7}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 7, 11}), 0, m({0, 4, 7}), 0},    {m({0, 1, 4, 7, 11}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 9}), 0, m({0, 4, 7}), 0},        {m({0, 2, 4, 7, 9}), 0, m({0, 4, 7}), 0},
    {m({0, 2, 4, 7, 10}), 0, m({0, 4, 7, 10}), 0}, {m({0, 2, 5, 7, 10}), 0, m({0, 4, 7, 10}), 0},
    {m({0, 2, 4, 9, 10}), 0, m({0, 4, 7, 10}), 0}, {m({0, 1, 4, 7, 10}), 0, m({0, 4, 7, 10}), 0},
    {m({0, 2, 4, 10}), 0, m({0, 4, 10}), 0},      {m({0, 1, 4, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 2, 4, 6, 10}), 0, m({0, 4, 10}), 0},   {m({0, 2, 6, 10}), 0, m({0, 10}), 0},
    {m({0, 2, 10}), 0, m({0, 10}), 0},            {m({0, 2, 4, 8, 10}), 0, m({0, 4, 10}), 0},
    {m({0, 2, 3, 7}), 0, m({0, 3, 7}), 0},        {m({0, 2, 3, 7, 9}), 0, m({0, 3, 7}), 0},
    {m({0, 2, 3, 7, 10}), 0, m({0, 3, 7, 10}), 0}, {m({0, 2, 3, 5, 10}), 0, m({0, 3, 7, 10}), 0},
    {m({0, 2, 3, 7, 11}), 0, m({0, 3, 7, 11}), 0}, {m({0, 2, 6, 7, 11}), 0, m({0, 7}), 0},
    {m({0, 2, 7, 9}), 0, m({0, 7}), 0},
};
static_assert(std::size(kRootC) == 31);

// Several entries share a match, and the first whose required note is present wins. For {0, 7, 9}
// with both 3 and 4 among the others, the 4 comes first and gives {0, 4, 7, 9}.
constexpr Pat kAdd[] = {
    {m({0, 7, 9}), m({4}), m({0, 4, 7, 9}), 0},     {m({0, 4, 9}), m({7}), m({0, 4, 7, 9}), 0},
    {m({0, 7, 9}), m({3}), m({0, 3, 7, 9}), 0},     {m({0, 3, 9}), m({7}), m({0, 3, 7, 9}), 0},
    {m({0, 4, 6}), m({10}), m({0, 4, 6, 10}), 0},   {m({0, 6, 10}), m({4}), m({0, 4, 6, 10}), 0},
    {m({0, 3, 9}), m({6}), m({0, 3, 6, 9}), 0},     {m({0, 6, 9}), m({3}), m({0, 3, 6, 9}), 0},
    {m({0, 3, 6}), m({9}), m({0, 3, 6, 9}), 0},     {m({0, 1, 7}), m({4}), m({0, 4, 7}), 0},
    {m({0, 2, 7}), m({4}), m({0, 4, 7}), 0},        {m({0, 3, 7, 9}), m({2}), m({0, 3, 7}), 0},
    {m({0, 2, 7, 11}), m({4}), m({0, 4, 7}), 0},    {m({0, 1, 7, 11}), m({4}), m({0, 4, 7}), 0},
    {m({0, 4, 9}), m({2}), m({0, 4, 7}), 0},        {m({0, 4, 7, 9}), m({2}), m({0, 4, 7}), 0},
    {m({0, 2, 7, 10}), m({4}), m({0, 4, 7, 10}), 0}, {m({0, 1, 7, 10}), m({4}), m({0, 4, 7, 10}), 0},
    {m({0, 2, 4, 10}), m({7}), m({0, 4, 7, 10}), 0}, {m({0, 1, 4, 10}), m({7}), m({0, 4, 7, 10}), 0},
    {m({0, 2, 7, 10}), m({3}), m({0, 3, 7, 10}), 0}, {m({0, 2, 3, 10}), m({7}), m({0, 3, 7, 10}), 0},
    {m({0, 7, 9}), m({2}), m({0, 7}), 0},           {m({0, 3, 9}), m({8}), m({0, 3, 6, 9}), 0},
    {m({0, 9, 11}), m({4}), m({0, 4, 11}), 0},
};
static_assert(std::size(kAdd) == 25);

// Tried at any rotation. Sets such as {0, 4, 8}, which fit themselves at several rotations, are
// left to the exact tables, where the bass settles the root.
constexpr uint16_t kInversion[] = {
    m({0, 4, 7}),     m({0, 3, 7}),     m({0, 4, 7, 10}), m({0, 4, 7, 11}),
    m({0, 3, 7, 10}), m({0, 3, 7, 11}), m({0, 3, 6, 10}), m({0, 5, 7, 10}),
};

constexpr uint16_t kInversionB[] = {
    m({0, 3, 10}), m({0, 4, 10}),    m({0, 7, 10}),    m({0, 7, 11}),    m({0, 4, 11}), m({0, 3, 11}),
    m({0, 3, 6}),  m({0, 4, 8, 10}), m({0, 4, 8, 11}), m({0, 3, 6, 11}), m({0, 4, 6}),  m({0, 4, 6, 11}),
};

// Three played notes plus one from the other groups, where required is counted from the chord
// root, not the bass. The last entry lacks its root and needs it from the others.
constexpr Pat kTriadAdd[] = {
    {m({0, 3, 6}), m({10}), m({0, 3, 6, 10}), 0},  {m({0, 3, 10}), m({6}), m({0, 3, 6, 10}), 0},
    {m({0, 3, 10}), m({7}), m({0, 3, 7, 10}), 0},  {m({0, 3, 11}), m({7}), m({0, 3, 7, 11}), 0},
    {m({0, 4, 10}), m({7}), m({0, 4, 7, 10}), 0},  {m({0, 4, 11}), m({7}), m({0, 4, 7, 11}), 0},
    {m({0, 6, 10}), m({3}), m({0, 3, 6, 10}), 0},  {m({0, 5, 7}), m({10}), m({0, 5, 7, 10}), 0},
    {m({0, 5, 10}), m({7}), m({0, 5, 7, 10}), 0},  {m({0, 7, 10}), m({4}), m({0, 4, 7, 10}), 0},
    {m({0, 7, 10}), m({3}), m({0, 3, 7, 10}), 0},  {m({0, 7, 11}), m({4}), m({0, 4, 7, 11}), 0},
    {m({0, 7, 11}), m({3}), m({0, 3, 7, 11}), 0},  {m({4, 7, 10}), m({0}), m({0, 4, 7, 10}), 0},
};
static_assert(std::size(kTriadAdd) == 14);

// The root lies above the bass. {0, 2, 5, 10} with rootUp 10 is a major triad on 10: its notes 0,
// 4, 7 land on 10, 2 and 5, and the bass is not part of the chord.
constexpr Pat kUpper[] = {
    {m({0, 2, 5, 10}), 0, m({0, 4, 7}), 10},        {m({0, 1, 6, 10}), 0, m({0, 4, 7}), 6},
    {m({0, 2, 5, 9, 10}), 0, m({0, 4, 7, 11}), 10}, {m({0, 2, 5, 8, 10}), 0, m({0, 4, 7, 10}), 10},
    {m({0, 2, 7, 10}), 0, m({0, 3, 7}), 7},         {m({0, 7, 10}), 0, m({0, 3}), 7},
    {m({0, 2, 5, 7, 10}), 0, m({0, 3, 7, 10}), 7},  {m({0, 5, 7, 10}), 0, m({0, 3, 10}), 7},
    {m({0, 2, 5, 7}), 0, m({0, 3, 7, 10}), 7},
};
static_assert(std::size(kUpper) == 9);

// Order decides here too: {0, 2, 10} becomes a major triad on 10 if a 5 is among the others, and
// otherwise a minor triad on 7 if a 7 is.
constexpr Pat kUpperAdd[] = {
    {m({0, 5, 8, 10}), m({2}), m({0, 4, 7, 10}), 10}, {m({0, 2, 8, 10}), m({5}), m({0, 4, 7, 10}), 10},
    {m({0, 2, 5, 8}), m({10}), m({0, 4, 7, 10}), 10}, {m({0, 2, 5}), m({10}), m({0, 4, 7}), 10},
    {m({0, 5, 10}), m({2}), m({0, 4, 7}), 10},        {m({0, 2, 10}), m({5}), m({0, 4, 7}), 10},
    {m({0, 2, 10}), m({7}), m({0, 3, 7}), 7},         {m({0, 7, 10}), m({2}), m({0, 3, 7}), 7},
    {m({0, 2, 7}), m({10}), m({0, 3, 7}), 7},         {m({0, 2, 5, 10}), m({7}), m({0, 3, 7, 10}), 7},
    {m({0, 5, 7, 10}), m({2}), m({0, 3, 7, 10}), 7},  {m({0, 2, 5, 7}), m({10}), m({0, 3, 7, 10}), 7},
    {m({0, 3, 6}), m({8}), m({0, 4, 7, 10}), 8},      {m({0, 4, 7}), m({9}), m({0, 3, 7, 10}), 9},
};
static_assert(std::size(kUpperAdd) == 14);

// The first entry supplies a fifth that was not played.
constexpr Pat kSus[] = {
    {m({0, 5, 10}), 0, m({0, 5, 7, 10}), 0},
    {m({0, 5, 7}), 0, m({0, 5, 7}), 0},
};

// Turned by 6 this set becomes itself (0, 4, 6, 10 goes to 6, 10, 0, 4), so two roots six
// semitones apart fit, and the shift pryne_FindRotation returns decides between them.
constexpr uint16_t kSeventhFlat5 = m({0, 4, 6, 10});

// Covers each second note from 1 to 11. Distances 1, 2, 8 and 9 are reduced to the root alone.
constexpr Pat kDyad[] = {
    {m({0, 1}), 0, m({0}), 0},      {m({0, 2}), 0, m({0}), 0},      {m({0, 3}), 0, m({0, 3}), 0},
    {m({0, 4}), 0, m({0, 4}), 0},   {m({0, 5}), 0, m({0, 5}), 0},   {m({0, 6}), 0, m({0, 6}), 0},
    {m({0, 7}), 0, m({0, 7}), 0},   {m({0, 8}), 0, m({0}), 0},      {m({0, 9}), 0, m({0}), 0},
    {m({0, 10}), 0, m({0, 10}), 0}, {m({0, 11}), 0, m({0, 11}), 0},
};

constexpr Pat kDyadAddA[] = {
    {m({0, 3}), m({7}), m({0, 3, 7}), 0},    {m({0, 3}), m({6}), m({0, 3, 6}), 0},
    {m({0, 4}), m({7}), m({0, 4, 7}), 0},    {m({0, 6}), m({3}), m({0, 3, 6}), 0},
    {m({0, 7}), m({4}), m({0, 4, 7}), 0},    {m({0, 7}), m({3}), m({0, 3, 7}), 0},
    {m({0, 10}), m({3}), m({0, 3, 10}), 0},  {m({0, 10}), m({4}), m({0, 4, 10}), 0},
    {m({0, 10}), m({7}), m({0, 7, 10}), 0},
};

// Like kDyadAddA, but a played {0, 6} finds no entry here.
constexpr Pat kDyadAddB[] = {
    {m({0, 3}), m({7}), m({0, 3, 7}), 0},    {m({0, 3}), m({6}), m({0, 3, 6}), 0},
    {m({0, 4}), m({7}), m({0, 4, 7}), 0},    {m({0, 7}), m({4}), m({0, 4, 7}), 0},
    {m({0, 7}), m({3}), m({0, 3, 7}), 0},    {m({0, 10}), m({3}), m({0, 3, 10}), 0},
    {m({0, 10}), m({4}), m({0, 4, 10}), 0},  {m({0, 10}), m({7}), m({0, 7, 10}), 0},
};

// rootUp is counted from the bass, so info.bass must be set before a matcher is called.
void setResult(PryneChordDetectInfo& info, uint16_t intervals, uint8_t rootUp, uint8_t kind)
{
    info.result.chord.intervals = intervals;
    info.result.chord.root = pryne_RotateUp(info.bass, rootUp);
    info.result.chord.bass = info.bass;
    info.result.chord.tension = 0;
    info.result.kind = kind;
}

bool hasRequired(uint16_t others, uint16_t required)
{
    return (others & required) == required;
}

// Exact match (plus required other notes): first entry that fits.
// withCompete: a failing compete check moves on to the next entry.
uint8_t matchExact(PryneChordDetectInfo& info, std::span<const Pat> table, bool needOthers, bool withCompete,
                   uint8_t kind, int stopBefore = -1)
{
    if (needOthers && info.others == 0)
        return 0;
    for (size_t i = 0; i < table.size(); ++i) {
        // Reached just when no earlier entry was accepted. Lowest notes one or two semitones apart
        // then end the search; the default of -1 never equals an index.
        if (static_cast<int>(i) == stopBefore) {
            const int gap = S.slot[1] - S.slot[0];
            if (S.slot[1] != kNoNote && (gap == 1 || gap == 2))
                return 0;
        }
        const Pat& p = table[i];
        if (info.intervals != p.match || !hasRequired(info.others, p.required))
            continue;
        setResult(info, p.result, p.rootUp, kind);
        // A rejected hit is cleared, not restored. If no later entry fits, the caller gets 0 and a
        // cleared info.result, losing what it held before.
        if (withCompete && pryne_CheckResultCompete(1, info)) {
            pryne_ClearResult(info.result);
            continue;
        }
        return 1;
    }
    return 0;
}

// First pattern of the table that is a rotation of the intervals.
int findRotated(const uint16_t* table, size_t n, uint16_t intervals, uint8_t& shift)
{
    for (size_t i = 0; i < n; ++i) {
        const uint16_t s = pryne_FindRotation(table[i], intervals);
        if (s != 0xFFFF) {
            // Written on a hit alone, so callers must check the index before using the shift.
            shift = static_cast<uint8_t>(s);
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// Returns 6 when the bass has moved down one or two semitones from the bass of the last chord, and
// 4 otherwise. From 48 to 46 gives 6; from 48 to 50 gives -2 and so 4. pryne_DetectAndApply turns
// these kinds into different pryne_SetBass calls.
uint8_t pryne_DecideBassKind()
{
    const uint8_t L = S.last8.group[0].lo;
    const uint8_t C = S.voicing.group[0].lo;
    if (L == kNoNote || C == kNoNote)
        return 4;
    if (S.lastChord.bass != pryne_PcBitOfKey(L))
        return 4;
    const int d = L - C;
    if (d != 1 && d != 2)
        return 4;
    // A bass group that contains the previous step's legato note does not count as a step down.
    if ((S.legatoFlag & 0xF0) && pryne_IsKeyOn(S.voicing.group[0].notes, S.prevLegatoNote))
        return 4;
    return 6;
}

uint8_t pryne_MatchRootA(PryneChordDetectInfo& info)
{
    return matchExact(info, kRootA, false, true, 6);
}

uint8_t pryne_MatchAdd(PryneChordDetectInfo& info)
{
    return matchExact(info, kAdd, false, false, 6);
}

uint8_t pryne_MatchInversion(PryneChordDetectInfo& info)
{
    uint8_t s = 0;
    // The shift is also the distance from bass to root. Intervals {0, 3, 8} fit {0, 4, 7} turned
    // up by 8, so the root is 8 above the bass.
    const int i = findRotated(kInversion, std::size(kInversion), info.intervals, s);
    if (i < 0)
        return 0;
    uint8_t kind = pryne_DecideBassKind();
    // A wide spread changes the kind: with bass 36, a slot[3] of 72 is 36 above and gives 6, while
    // 71 leaves it at 4.
    if ((S.voicing.flags & kPryneBassBit) && kind == 4 && S.voicing.group[0].lo != kNoNote && S.slot[3] != kNoNote &&
        S.slot[3] - S.voicing.group[0].lo > 35)
        kind = 6;
    setResult(info, kInversion[i], s, kind);
    return 1;
}

uint8_t pryne_MatchTriadAdd(PryneChordDetectInfo& info)
{
    if (pryne_PcCount(info.intervals) != 3)
        return 0;
    for (const Pat& p : kTriadAdd) {
        const uint16_t s = pryne_FindRotation(p.match, info.intervals);
        if (s == 0xFFFF)
            continue;
        // The others are turned to the candidate root before the test. {0, 5, 10} first fits {0,
        // 5, 7} turned up by 5, which needs a note 3 above the bass; without it the search goes on
        // to the {0, 5, 10} entry, which needs a 7.
        if (!hasRequired(pryne_RotateDown(info.others, static_cast<uint8_t>(s)), p.required))
            continue;
        setResult(info, p.result, static_cast<uint8_t>(s), pryne_DecideBassKind());
        return 1;
    }
    return 0;
}

uint8_t pryne_MatchUpper(PryneChordDetectInfo& info)
{
    return matchExact(info, kUpper, false, true, 6);
}

uint8_t pryne_MatchUpperAdd(PryneChordDetectInfo& info)
{
    return matchExact(info, kUpperAdd, true, false, 6);
}

uint8_t pryne_MatchRootB(PryneChordDetectInfo& info)
{
    return matchExact(info, kRootB, false, false, 6);
}

uint8_t pryne_MatchInversionB(PryneChordDetectInfo& info, bool compete)
{
    uint8_t s = 0;
    const int i = findRotated(kInversionB, std::size(kInversionB), info.intervals, s);
    if (i < 0)
        return 0;
    // Kept so that a hit lost to the compete check leaves info.result as the caller had it, unlike
    // matchExact, which clears it.
    const PryneChordDetectResult saved = info.result;
    setResult(info, kInversionB[i], s, pryne_DecideBassKind());
    if (compete && pryne_CheckResultCompete(1, info)) {
        info.result = saved;
        return 0;
    }
    return 1;
}

uint8_t pryne_MatchSus(PryneChordDetectInfo& info, bool compete)
{
    const PryneChordDetectResult saved = info.result;
    // The rotated seventh pattern goes first; the kSus entries are compared unrotated, with the
    // bass as root. A hit rejected by the compete check ends the method without trying anything
    // else.
    const uint16_t s = pryne_FindRotation(kSeventhFlat5, info.intervals);
    bool found = false;
    if (s != 0xFFFF) {
        setResult(info, kSeventhFlat5, static_cast<uint8_t>(s), pryne_DecideBassKind());
        found = true;
    } else {
        for (const Pat& p : kSus) {
            if (info.intervals == p.match) {
                setResult(info, p.result, 0, pryne_DecideBassKind());
                found = true;
                break;
            }
        }
    }
    if (!found)
        return 0;
    if (compete && pryne_CheckResultCompete(1, info)) {
        info.result = saved;
        return 0;
    }
    return 1;
}

uint8_t pryne_MatchRootC(PryneChordDetectInfo& info)
{
    // Seven is the index in kRootC where the search may stop, so moving entries across it changes
    // which sets survive a close low pair.
    return matchExact(info, kRootC, false, true, 6, 7);
}

uint8_t pryne_MatchDyad(PryneChordDetectInfo& info)
{
    // The caller picks the kind by storing it in info.result beforehand; it is passed by value, so
    // setResult can overwrite the field. The two dyad matchers below work the same way.
    return matchExact(info, kDyad, false, false, info.result.kind);
}

uint8_t pryne_MatchDyadAddA(PryneChordDetectInfo& info)
{
    return matchExact(info, kDyadAddA, true, false, info.result.kind);
}

uint8_t pryne_MatchDyadAddB(PryneChordDetectInfo& info)
{
    return matchExact(info, kDyadAddB, true, false, info.result.kind);
}
