/*
 * Turns held keys into a chord name by looking up the set of sounding pitch classes, a 12-bit
 * mask, in tables built at compile time. Key events pass through a ring into sorted held-note
 * lists; once the ring is drained, a key press triggers one reading of the list pressed last. A
 * reading picks up to six notes, branches on the number of distinct pitch classes and may rename
 * the table's chord according to the bass. The result stays in the shared state, where the getters
 * find it, until a later reading replaces it or the state is cleared.
 */
#include "ChordDetect/ChordRecognizer.h"

#include <initializer_list>

namespace {

// Chord-type codes the rules produce.
constexpr uint8_t kMaj = 0, kMaj6 = 1, kMaj7 = 2, kSixNine = 6, kAug = 7, kMin = 8, kMin6 = 9, kMin7 = 10,
                  kMin7b5 = 11, kMin11 = 14, kDim7 = 18, kSeven = 19, kSeven7b5 = 21, kSevenNine = 22,
                  kSevenThirteen = 24, kOctave = 30, kFifth = 31, kSus4 = 32, kOneTwoFive = 33, kMajb5 = 36,
                  kInha5 = 40;

// One type may have several patterns, mostly with tones left out. Table order matters, because the
// first pattern to claim a mask keeps it.
struct Pattern {
    uint8_t type;
    std::initializer_list<uint8_t> degrees;
};

// The fingered-chord dictionary, degrees above the root.
constexpr Pattern kDictionary[] = {
    {0, {0, 4, 7}},
    {1, {0, 4, 7, 9}},          {1, {0, 7, 9}},
    {2, {0, 4, 7, 11}},         {2, {0, 4, 11}},
    {3, {0, 2, 4, 6, 7, 11}},   {3, {0, 2, 4, 6, 11}},   {3, {0, 4, 6, 7, 11}},
    {4, {0, 2, 4, 7}},
    {5, {0, 2, 4, 7, 11}},      {5, {0, 2, 4, 11}},
    {6, {0, 2, 4, 7, 9}},       {6, {0, 2, 4, 9}},
    {7, {0, 4, 8}},
    {8, {0, 3, 7}},
    {11, {0, 3, 6, 10}},
    {12, {0, 2, 3, 7}},
    {13, {0, 2, 3, 7, 10}},     {13, {0, 2, 3, 10}},     {13, {2, 3, 10}},
    {14, {0, 2, 3, 5, 7}},      {14, {0, 2, 3, 5, 7, 10}},
    {15, {0, 3, 7, 11}},        {15, {0, 3, 11}},
    {16, {0, 2, 3, 7, 11}},     {16, {0, 2, 3, 11}},
    {17, {0, 3, 6}},
    {18, {0, 3, 6, 9}},
    {19, {0, 4, 7, 10}},        {19, {0, 4, 10}},        {19, {0, 7, 10}},
    {20, {0, 5, 7, 10}},
    {21, {0, 4, 6, 10}},
    {22, {0, 2, 4, 7, 10}},     {22, {0, 2, 4, 10}},
    {23, {0, 2, 4, 6, 7, 10}},  {23, {0, 2, 4, 6, 10}},  {23, {0, 4, 6, 7, 10}},
    {24, {0, 4, 7, 9, 10}},     {24, {0, 4, 9, 10}},
    {25, {0, 1, 4, 7, 10}},     {25, {0, 1, 4, 10}},
    {26, {0, 4, 7, 8, 10}},
    {27, {0, 3, 4, 7, 10}},     {27, {0, 3, 4, 10}},
    {28, {0, 4, 8, 11}},        {28, {0, 8, 11}},
    {29, {0, 4, 8, 10}},
    {32, {0, 5, 7}},
    {34, {0, 1, 2}},
    {35, {0, 4, 6, 11}},
    {36, {0, 4, 6}},
    {37, {0, 3, 6, 11}},
    {38, {0, 1, 3}},
    {39, {0, 1, 6}},
    {40, {0, 1, 7}},
    {41, {0, 1, 10}},
    {42, {0, 2, 4}},
};

constexpr uint16_t kMaskCount = 0x1000;

// The type entry decides whether a set is recognised. The root entry alone is not enough, since it
// also carries a count for sets of one or two pitch classes that have no type.
struct Tables {
    std::array<uint8_t, kMaskCount> root{};
    std::array<uint8_t, kMaskCount> type{};
};

// Each step clears the lowest set bit, so the loop runs once per pitch class.
constexpr uint32_t countBits(uint32_t m)
{
    uint32_t n = 0;
    for (; m; m &= m - 1)
        ++n;
    return n;
}

// Roots are tried upwards, so a symmetric set ("aug", "dim7", "7b5") keeps
// its lowest root.
constexpr Tables buildTables()
{
    Tables t{};
    for (uint32_t m = 0; m < kMaskCount; ++m) {
        const uint32_t size = countBits(m);
        // Sets of one or two pitch classes get 0x10 or 0x20, which lets a reading branch on the
        // count although the dictionary does not name them.
        t.root[m] = size >= 1 && size <= 2 ? static_cast<uint8_t>(size << 4) : kChordRecognizerNotRecognised;
        t.type[m] = kChordRecognizerNotRecognised;
    }
    for (const Pattern& p : kDictionary) {
        for (uint32_t r = 0; r < 12; ++r) {
            uint32_t m = 0;
            for (uint8_t d : p.degrees)
                m |= 1u << ((d + r) % 12);
            // The first claim wins: C, E and G sharp give 0x111 for roots 0, 4 and 8, and only
            // root 0 is stored.
            if (t.type[m] != kChordRecognizerNotRecognised)
                continue;
            t.type[m] = p.type;
            // G Maj sets bits 7, 11 and 2, mask 0x884, and stores 0x37: three pitch classes, root
            // 7.
            t.root[m] = static_cast<uint8_t>(countBits(m) << 4 | r);
        }
    }
    return t;
}

constexpr Tables kTables = buildTables();

static_assert(kTables.type[0x091] == 0 && kTables.root[0x091] == 0x30, "C Maj");
static_assert(kTables.type[0x111] == kAug && (kTables.root[0x111] & 0x0F) == 0, "aug keeps its lowest root");
static_assert(kTables.root[0] == kChordRecognizerNotRecognised && kTables.type[0] == kChordRecognizerNotRecognised);
// A bare fifth has a count but no type; twoTones() names it.
static_assert(kTables.root[0x081] == 0x20 && kTables.type[0x081] == kChordRecognizerNotRecognised);

struct Entry {
    uint8_t list;
    uint8_t note;
    uint8_t velocity;
};

// Notes are sorted from high to low without duplicates, and places from `count` on hold
// kChordRecognizerNoNote. Choosing the notes and finding the bass both rely on this order.
struct HeldList {
    std::array<uint8_t, kChordRecognizerMaxHeld> notes;
    uint8_t count;
};

// Equal ring indices mean an empty ring, so at most 63 entries can wait. The four chord and bass
// bytes are the last result and outlive the keys that made it.
struct State {
    std::array<Entry, kChordRecognizerRingSize> ring;
    uint8_t writeIndex;
    uint8_t readIndex;
    std::array<HeldList, kChordRecognizerListCount> lists;
    std::array<uint8_t, 6> chosen; // working selection
    uint8_t chosenCount;
    uint16_t chosenMask;
    uint8_t chordType;
    uint8_t bassType;
    uint8_t chordRoot;
    uint8_t bassRoot;
    uint8_t mode;
};

// One recogniser per process; guarded by ChordRecognizer_mutex().
State g_state{};

// The remainder of a negative number is negative in C++, hence the added 12: pc(-7) is 5.
uint8_t pc(int value)
{
    return static_cast<uint8_t>(((value % 12) + 12) % 12);
}

void emptyLists()
{
    for (HeldList& l : g_state.lists) {
        l.notes.fill(kChordRecognizerNoNote);
        l.count = 0;
    }
}

struct Reading {
    uint8_t root;
    uint8_t type;
};

// Two pitch classes: the bass b and the other one at interval i above it.
Reading twoTones(uint8_t b, uint8_t i)
{
    struct Row {
        uint8_t rootOffset;
        uint8_t type;
    };
    static constexpr Row kRows[12] = {
        {0, kMaj},  {1, kMaj7}, {2, kMaj},   {0, kMin},  {0, kMaj},   {5, kMaj},
        {0, kMajb5}, {0, kFifth}, {8, kMaj}, {9, kMin},  {0, kSeven}, {0, kMaj7},
    };
    const Row& r = kRows[i % 12];
    return {pc(b + r.rootOffset), r.type};
}

// An unknown set gives root 0 and kMaj, which looks like a real reading; recognised() tells the
// two apart.
Reading lookup(uint16_t mask)
{
    const uint8_t type = kTables.type[mask & 0x0FFF];
    if (type == kChordRecognizerNotRecognised)
        return {0, kMaj};
    return {static_cast<uint8_t>(kTables.root[mask & 0x0FFF] & 0x0F), type};
}

bool recognised(uint16_t mask)
{
    return kTables.type[mask & 0x0FFF] != kChordRecognizerNotRecognised;
}

// `d` is the bass in a direct reading, but the lowest of the three highest notes when called from
// fallback().
void adjustTriad(Reading& c, uint8_t d)
{
    const uint8_t a = c.root;
    switch (c.type) {
    case kMaj6:
        // For C, G, A the table says root C. With A lowest, 0 equals pc(9 + 3) and the root
        // becomes A; with G lowest, 0 equals pc(7 + 5) and pc(7 + 2) gives A again. With C lowest
        // the reading stays kMaj6.
        if (a == pc(d + 3))
            c = {d, kMin7};
        else if (a == pc(d + 5))
            c = {pc(d + 2), kMin7};
        break;
    case kAug:
        c.root = d;
        break;
    case kSus4:
        // C, F, G with F lowest is renamed to root F, since C lies seven semitones above it.
        if (a == pc(d + 7))
            c = {d, kOneTwoFive};
        break;
    case kMajb5:
        // C, E, F sharp with F sharp lowest becomes root D: pc(6 + 8) is 2, a root that is not
        // itself held.
        if (a == pc(d + 6))
            c = {pc(d + 8), kSevenNine};
        break;
    case kInha5:
        // Applies whatever the lowest note is: C, C sharp, G becomes root D sharp, three semitones
        // above the table's root.
        c = {pc(a + 3), kSevenThirteen};
        break;
    default:
        break;
    }
}

// The dictionary has no pattern for kMin7 or kMin6, because their tones equal those of a kMaj6 or
// kMin7b5 on another root. Only the bass separates them, so those names arise in these
// adjustments.
void adjustTetrad(Reading& c, uint8_t b)
{
    const uint8_t a = c.root;
    switch (c.type) {
    case kMaj6:
        // C, E, G, A stays kMaj6 over C. Over A, G or E the three tests each give root A with
        // kMin7.
        if (a == pc(b + 3))
            c = {b, kMin7};
        else if (a == pc(b + 5))
            c = {pc(b + 2), kMin7};
        else if (a == pc(b + 8))
            c = {pc(b + 5), kMin7};
        break;
    case kSixNine:
        if (a == pc(b + 10))
            c = {pc(b + 7), kMin11};
        else if (a == pc(b + 8))
            c = {pc(b + 5), kMin11};
        else if (a == pc(b + 3))
            c = {b, kMin11};
        break;
    case kMin7b5:
        // C, D sharp, F sharp, A sharp over D sharp: 0 equals pc(3 + 9), so it becomes kMin6 on D
        // sharp.
        if (a == pc(b + 9))
            c = {b, kMin6};
        break;
    case kMin11:
        if (a == pc(b + 9))
            c = {b, kSixNine};
        break;
    case kSeven7b5:
        // The set repeats at the tritone, so two roots fit and the table holds the lower. For C,
        // E, F sharp, A sharp, bass F sharp becomes the root itself, and bass E gives root pc(4 +
        // 2), also F sharp. Over C or A sharp the root stays C.
        if (a == pc(b + 6))
            c.root = b;
        else if (a == pc(b + 8))
            c.root = pc(b + 2);
        break;
    case kAug:
    case kDim7:
        // These sets divide the octave evenly, so the bass can serve as root.
        c.root = b;
        break;
    default:
        break;
    }
}

void setBass(const Reading& c, uint8_t b)
{
    g_state.chordRoot = c.root;
    g_state.chordType = c.type;
    g_state.bassRoot = b;
    // The bass takes the chord's type only when it is the root. C Maj over E stores bass 4 with
    // kOctave.
    g_state.bassType = c.root == b ? c.type : kOctave;
}

// The five highest held notes, and the lowest as a sixth when six or more
// are held; the last chosen note is the bass.
void buildMask(const HeldList& l)
{
    uint8_t n = 0;
    for (uint8_t i = 0; i < l.count && i < 5; ++i)
        g_state.chosen[n++] = l.notes[i];
    // With exactly five notes the lowest is already chosen, so it is added only from six on. With
    // seven held, the sixth highest is left out.
    if (l.count >= 6)
        g_state.chosen[n++] = l.notes[l.count - 1];
    g_state.chosenCount = n;
    uint16_t mask = 0;
    for (uint8_t i = 0; i < n; ++i)
        mask = static_cast<uint16_t>(mask | (1u << (g_state.chosen[i] % 12)));
    g_state.chosenMask = mask;
}

// One pitch class in two octaves names "1+8"; a single key changes nothing.
void octave(uint8_t n, uint8_t b)
{
    // `n` counts chosen notes, not pitch classes. Three or more octaves of one note therefore
    // leave the earlier chord standing too.
    if (n != 2)
        return;
    g_state.chordRoot = b;
    g_state.bassRoot = b;
    g_state.chordType = kOctave;
    g_state.bassType = kOctave;
}

// The three highest notes decide when the whole set is not in the dictionary.
void fallback(uint8_t b)
{
    uint16_t mask = 0;
    for (uint8_t i = 0; i < 3 && i < g_state.chosenCount; ++i)
        mask = static_cast<uint16_t>(mask | (1u << (g_state.chosen[i] % 12)));
    Reading c{0, kMaj};
    // The three notes must be three different pitch classes. F below C, E and G is not in the
    // dictionary as a whole, but the upper three give C Maj, stored over bass F. If the upper
    // three fail as well, the chord is C Maj over the actual bass.
    if (countBits(mask) == 3 && recognised(mask) && g_state.chosenCount >= 3) {
        c = lookup(mask);
        adjustTriad(c, pc(g_state.chosen[2]));
    }
    setBass(c, b);
}

} // namespace

// A function-local static is constructed on first use, and C++ makes that thread-safe. The mutex
// is not recursive and no function here locks it, so the caller takes it once.
std::mutex& ChordRecognizer_mutex()
{
    static std::mutex m;
    return m;
}

void ChordRecognizer_clearState()
{
    // Zeroing also drops queued entries. The note arrays are refilled afterwards because 0 is a
    // valid MIDI note and cannot mark an empty place.
    g_state = State{};
    g_state.chosen.fill(kChordRecognizerNoNote);
    emptyLists();
}

void ChordRecognizer_prepare(uint8_t mode)
{
    // Entries still in the ring survive this and are applied by the next processing call.
    emptyLists();
    g_state.mode = mode;
}

void ChordRecognizer_writeInput(uint8_t list, uint8_t note, uint8_t velocity)
{
    g_state.ring[g_state.writeIndex % kChordRecognizerRingSize] = {list, note, velocity};
    g_state.writeIndex = static_cast<uint8_t>((g_state.writeIndex + 1) % kChordRecognizerRingSize);
}

// The reading waits until the ring is empty, so keys queued together are read as one chord. If
// several lists received presses, only the last of them is read.
void ChordRecognizer_processInput()
{
    bool pressed = false;
    uint8_t pressedList = kChordRecognizerLiveList;
    while (g_state.readIndex != g_state.writeIndex) {
        const Entry e = g_state.ring[g_state.readIndex % kChordRecognizerRingSize];
        // Advanced before the list check, so an entry with a bad list number is skipped and cannot
        // stall the loop.
        g_state.readIndex = static_cast<uint8_t>((g_state.readIndex + 1) % kChordRecognizerRingSize);
        if (e.list >= kChordRecognizerListCount)
            continue;
        if (e.velocity > 0) {
            ChordRecognizer_insertNote(e.list, e.note);
            // Set even when the note was already held and the insertion did nothing, so striking
            // it again still makes a reading.
            pressed = true;
            pressedList = e.list;
        } else {
            ChordRecognizer_removeNote(e.list, e.note);
        }
    }
    if (pressed)
        ChordRecognizer_recognize(pressedList);
}

void ChordRecognizer_insertNote(uint8_t list, uint8_t note)
{
    if (list >= kChordRecognizerListCount || note == kChordRecognizerNoNote || ChordRecognizer_hasNote(list, note))
        return;
    HeldList& l = g_state.lists[list];
    uint8_t at = 0;
    while (at < l.count && l.notes[at] > note)
        ++at;
    if (at >= kChordRecognizerMaxHeld)
        return; // lower than all sixteen held notes
    // The slot that gets filled: a new one at the end, or the last one when the list is full,
    // which pushes out the lowest note. Inserting 64 into 67, 60 finds place 1, moves 60 to place
    // 2 and writes 64 between them.
    const uint8_t last = l.count < kChordRecognizerMaxHeld ? l.count : kChordRecognizerMaxHeld - 1;
    for (uint8_t i = last; i > at; --i)
        l.notes[i] = l.notes[i - 1];
    l.notes[at] = note;
    if (l.count < kChordRecognizerMaxHeld)
        ++l.count;
}

void ChordRecognizer_removeNote(uint8_t list, uint8_t note)
{
    if (list >= kChordRecognizerListCount)
        return;
    HeldList& l = g_state.lists[list];
    for (uint8_t i = 0; i < l.count; ++i) {
        if (l.notes[i] != note)
            continue;
        // Closing the gap keeps the descending order, so the last entry remains the bass. A note
        // that is not in the list changes nothing.
        for (uint8_t k = i; k + 1 < l.count; ++k)
            l.notes[k] = l.notes[k + 1];
        --l.count;
        l.notes[l.count] = kChordRecognizerNoNote;
        return;
    }
}

bool ChordRecognizer_hasNote(uint8_t list, uint8_t note)
{
    if (list >= kChordRecognizerListCount)
        return false;
    const HeldList& l = g_state.lists[list];
    for (uint8_t i = 0; i < l.count; ++i)
        if (l.notes[i] == note)
            return true;
    return false;
}

// Returns a copy, so later key events don't alter what the caller holds.
std::array<uint8_t, kChordRecognizerMaxHeld> ChordRecognizer_heldNotes(uint8_t list, uint8_t& count)
{
    if (list >= kChordRecognizerListCount) {
        count = 0;
        std::array<uint8_t, kChordRecognizerMaxHeld> none{};
        none.fill(kChordRecognizerNoNote);
        return none;
    }
    count = g_state.lists[list].count;
    return g_state.lists[list].notes;
}

void ChordRecognizer_recognize(uint8_t list)
{
    if (list >= kChordRecognizerListCount)
        return;
    buildMask(g_state.lists[list]);
    const uint8_t n = g_state.chosenCount;
    if (n == 0)
        return;
    const uint16_t mask = g_state.chosenMask;
    const uint8_t b = pc(g_state.chosen[n - 1]);
    const uint8_t rootEntry = kTables.root[mask];
    // An unknown set has at least three pitch classes, so using the note count here leads to the
    // three-note case or, from four notes on, to fallback().
    const uint8_t k = rootEntry == kChordRecognizerNotRecognised ? n : static_cast<uint8_t>(rootEntry >> 4);

    switch (k) {
    case 0:
        return;
    case 1:
        octave(n, b);
        return;
    case 2: {
        uint8_t other = b;
        // Exactly two bits are set, so this finds the one that is not the bass. With G lowest and
        // C above, pc(0 - 7) is 5, which names C Maj over G.
        for (uint8_t p = 0; p < 12; ++p)
            if ((mask >> p & 1u) && p != b)
                other = p;
        setBass(twoTones(b, pc(other - b)), b);
        return;
    }
    case 3: {
        Reading c = lookup(mask);
        if (recognised(mask))
            adjustTriad(c, b);
        setBass(c, b);
        return;
    }
    default:
        break;
    }
    if (!recognised(mask)) {
        fallback(b);
        return;
    }
    Reading c = lookup(mask);
    if (k == 4) {
        // Only the bass can rename a four-tone set; six-tone sets keep the table's reading.
        adjustTetrad(c, b);
    } else if (k == 5 && c.type == kSixNine) {
        // A five-tone "6_9" over some basses reads as "min11".
        if (c.root == pc(b + 10))
            c = {pc(b + 7), kMin11};
        else if (c.root == pc(b + 8))
            c = {pc(b + 5), kMin11};
        else if (c.root == pc(b + 5))
            c = {pc(b + 2), kMin11};
        else if (c.root == pc(b + 3))
            c = {b, kMin11};
    }
    setBass(c, b);
}

uint8_t ChordRecognizer_rootEntry(uint16_t mask)
{
    return kTables.root[mask & 0x0FFF];
}

uint8_t ChordRecognizer_typeEntry(uint16_t mask)
{
    return kTables.type[mask & 0x0FFF];
}

// The four result getters belong to one reading, so fetch them under a single lock to avoid mixing
// two chords.
uint8_t ChordRecognizer_chordRoot()
{
    return g_state.chordRoot;
}

uint8_t ChordRecognizer_chordType()
{
    return g_state.chordType;
}

uint8_t ChordRecognizer_bassRoot()
{
    return g_state.bassRoot;
}

uint8_t ChordRecognizer_bassType()
{
    return g_state.bassType;
}
