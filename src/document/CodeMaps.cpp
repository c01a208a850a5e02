/*
 * Converts between compact codes and plain values with constant tables and small switch rules,
 * keeping no state between calls. The inverse section tables are built from the forward ones at
 * compile time, so both directions follow an edit to kKindGrid or kKindOrder. Table lookups check
 * the index first and return a fallback instead of reading past the end. For quantizing, a length
 * index becomes a step in ticks, which fillWindow scales by strength and direction into two
 * capture distances.
 */
#include "document/CodeMaps.h"

#include <array>

namespace tess {

namespace {

// Pitch class of the letters C..B (low nibble 1..7).
constexpr std::array<uint8_t, 8> kLetterPitch = {0, 0, 2, 4, 5, 7, 9, 11};
// Accidental offsets bbb..### (high nibble 0..6), taken mod 12.
constexpr std::array<uint8_t, 7> kAccidentalShift = {9, 10, 11, 0, 1, 2, 3};
// Indexed by pitch class, with the black keys spelt as sharps. rootCodeToPitchClass leads back to
// the index: 0x46 is letter 6 (9) plus a shift of 1, which is 10.
constexpr std::array<uint8_t, 12> kPitchRootCode = {
    0x31, 0x41, 0x32, 0x42, 0x33, 0x34, 0x44, 0x35, 0x45, 0x36, 0x46, 0x37,
};

// Quantize lengths in ticks at 480 per quarter: triplet, plain and dotted
// from the sixteenth to the half note.
constexpr std::array<uint32_t, 12> kQntLen480 = {
    80, 120, 180, 160, 240, 360, 320, 480, 720, 640, 960, 1440,
};

constexpr int kSecKinds = 20;
constexpr int kSecGrids = 24;

// Section kind -> grid code and -> place in the sequence order.
constexpr std::array<uint8_t, kSecKinds> kKindGrid = {
    0, 6, 12, 18, 1, 7, 13, 19, 3, 9, 15, 21, 4, 10, 16, 22, 2, 8, 14, 20,
};
// Has to stay a permutation of 0..19. A repeated place would leave another slot of kOrderGrid at
// 0, which reads as a real grid code.
constexpr std::array<uint8_t, kSecKinds> kKindOrder = {
    2, 4, 6, 8, 1, 3, 5, 7, 0, 11, 13, 15, 10, 12, 14, 19, 16, 9, 17, 18,
};

constexpr std::array<int8_t, kSecGrids> makeGridKind()
{
    std::array<int8_t, kSecGrids> t{};
    // Zero is a real kind, so the four grid codes without a kind need -1 to stand apart from it.
    t.fill(-1);
    for (int k = 0; k < kSecKinds; ++k)
        t[kKindGrid[k]] = static_cast<int8_t>(k);
    return t;
}
constexpr auto kGridKind = makeGridKind();

constexpr std::array<uint8_t, kSecKinds> makeOrderGrid()
{
    std::array<uint8_t, kSecKinds> t{};
    for (int k = 0; k < kSecKinds; ++k)
        t[kKindOrder[k]] = kKindGrid[k];
    return t;
}
constexpr auto kOrderGrid = makeOrderGrid();

static_assert(kGridKind[5] == -1 && kGridKind[11] == -1 && kGridKind[17] == -1);
static_assert(kGridKind[23] == -1 && kGridKind[22] == 15);
static_assert(kOrderGrid[0] == 3 && kOrderGrid[19] == 22);

// Capture offset of a quantize direction: center, backward, forward; larger
// values act as backward.
double quantizeOffset(uint8_t direction) noexcept
{
    switch (direction) {
    case 0: return 0.0;
    case 2: return 0.9;
    default: return -0.9;
    }
}

// The offset shifts the window without changing its total width, apart from truncation to whole
// ticks. With step 120, ratio 0.4 and direction 2, early is 0.1 * 0.4 * 120 = 4.8, stored as 4,
// and late is 1.9 * 0.4 * 120 = 91.2, stored as 91.
void fillWindow(uint16_t step, const tQntData& setting, tQntWindow& out) noexcept
{
    const double r = quantizeRatio(setting.qntSlitRatio);
    const double e = quantizeOffset(setting.qntOffsetRatio);
    out.qntEnable = setting.qntEnable;
    out.step = step;
    out.early = static_cast<int32_t>((1.0 - e) * r * step);
    out.late = static_cast<int32_t>((1.0 + e) * r * step);
}

} // namespace

// Adds the letter's pitch and the accidental's shift modulo 12: 0x21 is C with a flat, 0 + 11, so
// 11. A letter nibble outside 1..7 counts as pitch 0 but still takes the accidental.
uint8_t rootCodeToPitchClass(uint8_t rootCode) noexcept
{
    const unsigned letter = rootCode & rootcode::kLetterMask;
    const unsigned accidental = rootCode >> rootcode::kAccidentalShift;
    if (accidental >= kAccidentalShift.size())
        return 0;
    const unsigned n = letter < kLetterPitch.size() ? kLetterPitch[letter] : 0;
    return static_cast<uint8_t>((n + kAccidentalShift[accidental] + 12) % 12);
}

uint8_t pitchClassToRootCode(uint8_t pitchClass) noexcept
{
    return pitchClass < kPitchRootCode.size() ? kPitchRootCode[pitchClass] : 0;
}

uint16_t quantizeStepTicks(uint16_t division, uint8_t lengthIndex) noexcept
{
    uint32_t d = division;
    if (d < 48)
        d = 48;
    if (d > 1920)
        d = 1920;
    if (lengthIndex >= kQntLen480.size())
        return static_cast<uint16_t>(d / 4);
    // The clamp bounds the product at 1440 * 1920, which fits 32 bits, and the step at 5760, which
    // fits the return type. Fractions are dropped: length 0 at division 100 gives 16.
    return static_cast<uint16_t>(kQntLen480[lengthIndex] * d / 480);
}

double quantizeRatio(uint8_t strength) noexcept
{
    return strength == 0 ? 0.13 : 0.4;
}

void calcQuantizeWindow(uint16_t division, const tQntData& setting, tQntWindow& out) noexcept
{
    fillWindow(quantizeStepTicks(division, setting.qntLen), setting, out);
}

void calcQuantizeHalfWindow(uint16_t division, const tQntData& setting, tQntWindow& out) noexcept
{
    // The halved step is also what ends up in out.step; an odd step loses its half tick, so 25
    // becomes 12.
    fillWindow(static_cast<uint16_t>(quantizeStepTicks(division, setting.qntLen) >> 1), setting, out);
}

uint32_t ticksPer50ms(uint16_t division, uint32_t tempo) noexcept
{
    // A zero tempo would divide by zero; the product is formed in 64 bits so
    // that a very fast tempo at a large division cannot wrap.
    if (tempo == 0)
        tempo = 1;
    // The tempo is first cut to whole beats per minute, and a minute holds 1200 spans of 50 ms.
    // Tempo 500000 at division 480 gives 120 * 480 / 1200 = 48; a tempo above 60000000 gives 0.
    const uint64_t ticks = (uint64_t{60000000u / tempo} * division) / 1200u;
    return ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(ticks);
}

uint8_t defaultConvForCtab(uint8_t ctab, uint8_t isMain, uint8_t format, uint8_t majorMinor) noexcept
{
    if (format > 1)
        return 0;
    const bool f0 = format == 0;
    // Tested before isMain, so kind 0 gets its rule for main and other records alike.
    if (ctab == 0)
        return f0 ? 3 : 7;
    if (!isMain)
        return 0;
    switch (ctab) {
    case 1:
    case 4: return majorMinor ? 12 : 0;
    case 2:
    case 3:
    case 10: return f0 ? 1 : 5;
    case 9: return f0 ? 9 : 6;
    case 11: return 11;
    case 12: return 10;
    default: return 0;
    }
}

bool isValidLoConv(uint8_t split, uint8_t conv) noexcept
{
    if (!split)
        return conv == 0;
    return conv == 3 || conv == 5 || conv == 13;
}

// The extended flag widens the choice for kinds 2, 3 and 10 and has no effect on the others.
bool isValidMainConv(uint8_t extended, uint8_t ctab, uint8_t conv) noexcept
{
    switch (ctab) {
    case 0: return conv == 3 || conv == 5 || conv == 13;
    case 2: return conv == 1 || conv == 5 || (extended && (conv == 9 || conv == 14 || conv == 15));
    case 3:
    case 10:
        return conv == 1 || conv == 3 || conv == 4 || conv == 5 || conv == 7 || conv == 8
            || (extended && conv == 14);
    case 9: return conv == 9;
    case 11: return conv == 11;
    case 12: return conv == 10;
    default: return conv == 0;
    }
}

// A grid code can miss in two ways with the same result: 5 finds a stored -1, while 24 fails the
// bounds check.
int32_t secGridToKind(uint8_t grid) noexcept
{
    return grid < kGridKind.size() ? kGridKind[grid] : -1;
}

uint8_t secKindToGrid(uint32_t kind) noexcept
{
    return kind < kKindGrid.size() ? kKindGrid[kind] : 255;
}

uint8_t secKindToOrder(uint8_t kind) noexcept
{
    return kind < kKindOrder.size() ? kKindOrder[kind] : 255;
}

uint8_t secOrderToGrid(uint8_t place) noexcept
{
    return place < kOrderGrid.size() ? kOrderGrid[place] : 255;
}

} // namespace tess
