/*
 * Holds the memory offset, defaults and limits of each part, drum and AD parameter row, and
 * translates incoming addresses into row numbers. Compact tables are expanded into descriptor
 * arrays once, at program start; afterwards everything here is read-only. A caller first turns a
 * map and index into a row with partRowOf(), drumRowOf() or adRowOf(), then takes the descriptor
 * from partRow(), drumRow() or adRow(). Several rows can share one memory byte, so different
 * addresses may reach the same value under different limits.
 */
#include "synth/control/ParameterTables.h"

#include <array>

namespace tess::kvsyn::pelmar {

namespace {

// A run of part rows: rows first..last at offsets firstOffset.., one range.
struct Run {
    int first, last, offset;
    // d0 to d2 become default slots 0 to 2 of each row in the run, and d2 also fills slot 3. lo
    // and hi are the limits for the whole run, so a row that needs its own range or default needs
    // its own run.
    std::uint8_t d0, d1, d2, lo, hi;
};

// The runs cover rows 0 to 189 without a gap; a row left out would keep a zeroed descriptor and
// point at offset 0. Rows that repeat an offset are aliases of one byte: rows 34, 142 and 157 all
// reach offset 42. Limits belong to the row and not to the byte, so row 24 accepts 0 at offset 32
// while rows 3 and 130 start at 1.
constexpr Run kPartRuns[] = {
    {0, 1, 16, 0, 0, 0, 0, 127},       {2, 2, 29, 100, 100, 100, 0, 127},  {3, 3, 32, 64, 64, 64, 1, 127},
    {4, 4, 35, 127, 127, 127, 0, 127}, {5, 5, 37, 40, 40, 40, 0, 127},     {6, 6, 36, 0, 0, 0, 0, 127},
    {7, 7, 38, 0, 0, 0, 0, 127},       {8, 9, 16, 0, 0, 0, 0, 127},        {10, 10, 18, 2, 2, 2, 0, 127},
    {11, 11, 19, 0, 0, 121, 0, 127},   {12, 14, 20, 0, 0, 0, 0, 127},      {15, 15, 23, 1, 1, 1, 0, 1},
    {16, 16, 24, 1, 1, 1, 0, 2},       {17, 17, 25, 0, 0, 0, 0, 9},        {18, 18, 26, 64, 64, 64, 40, 88},
    {19, 19, 27, 8, 8, 8, 0, 15},      {20, 20, 28, 0, 0, 0, 0, 15},       {21, 21, 29, 100, 100, 100, 0, 127},
    {22, 24, 30, 64, 64, 64, 0, 127},  {25, 25, 33, 0, 0, 0, 0, 127},      {26, 27, 34, 127, 127, 127, 0, 127},
    {28, 28, 36, 0, 0, 0, 0, 127},     {29, 29, 37, 40, 40, 40, 0, 127},   {30, 30, 38, 0, 0, 0, 0, 127},
    {31, 38, 39, 64, 64, 64, 0, 127},  {39, 39, 47, 64, 64, 64, 40, 88},   {40, 41, 48, 64, 64, 64, 0, 127},
    {42, 42, 50, 10, 10, 10, 0, 127},  {43, 44, 51, 0, 0, 0, 0, 127},      {45, 45, 53, 66, 66, 66, 40, 88},
    {46, 47, 54, 64, 64, 64, 0, 127},  {48, 50, 56, 0, 0, 0, 0, 127},      {51, 57, 59, 1, 1, 1, 0, 1},
    {58, 58, 66, 1, 0, 1, 0, 1},       {59, 66, 67, 1, 1, 1, 0, 1},        {67, 67, 75, 1, 0, 1, 0, 1},
    {68, 79, 76, 64, 64, 64, 0, 127},  {80, 80, 88, 64, 64, 64, 40, 88},   {81, 82, 89, 64, 64, 64, 0, 127},
    {83, 85, 91, 0, 0, 0, 0, 127},     {86, 86, 94, 64, 64, 64, 40, 88},   {87, 88, 95, 64, 64, 64, 0, 127},
    {89, 91, 97, 0, 0, 0, 0, 127},     {92, 92, 100, 16, 16, 16, 0, 95},   {93, 93, 101, 64, 64, 64, 40, 88},
    {94, 95, 102, 64, 64, 64, 0, 127}, {96, 98, 104, 0, 0, 0, 0, 127},     {99, 99, 107, 17, 17, 17, 0, 95},
    {100, 100, 108, 64, 64, 64, 40, 88}, {101, 102, 109, 64, 64, 64, 0, 127}, {103, 105, 111, 0, 0, 0, 0, 127},
    {106, 106, 114, 0, 0, 0, 0, 1},    {107, 107, 115, 0, 0, 0, 0, 127},   {108, 111, 116, 64, 64, 64, 0, 127},
    {112, 112, 120, 1, 1, 1, 1, 127},  {113, 113, 121, 127, 127, 127, 1, 127}, {114, 115, 122, 64, 64, 64, 0, 127},
    {116, 116, 124, 12, 12, 12, 4, 40}, {117, 117, 125, 54, 54, 54, 28, 58}, {118, 119, 126, 0, 0, 0, 0, 1},
    {120, 120, 128, 0, 0, 0, 0, 127},  {121, 121, 129, 64, 64, 64, 0, 127}, {122, 127, 130, 64, 64, 64, 0, 127},
    {128, 128, 115, 0, 0, 0, 0, 127},  {129, 129, 29, 0, 0, 0, 0, 127},    {130, 130, 32, 0, 0, 0, 1, 127},
    {131, 131, 136, 127, 127, 127, 0, 127}, {132, 135, 144, 0, 0, 0, 0, 127}, {136, 136, 137, 0, 0, 0, 0, 127},
    {137, 137, 114, 0, 0, 0, 0, 127},  {138, 138, 138, 0, 0, 0, 0, 127},   {139, 139, 43, 0, 0, 0, 0, 127},
    {140, 140, 46, 0, 0, 0, 0, 127},   {141, 141, 44, 0, 0, 0, 0, 127},    {142, 142, 42, 0, 0, 0, 0, 127},
    {143, 143, 45, 0, 0, 0, 0, 127},   {144, 146, 39, 0, 0, 0, 0, 127},    {147, 150, 148, 0, 0, 0, 0, 127},
    {151, 151, 37, 0, 0, 0, 0, 127},   {152, 152, 36, 0, 0, 0, 0, 127},    {153, 153, 38, 0, 0, 0, 0, 127},
    {154, 156, 39, 0, 0, 0, 0, 127},   {157, 158, 42, 0, 0, 0, 0, 127},    {159, 159, 129, 0, 0, 0, 0, 127},
    {160, 161, 122, 0, 0, 0, 0, 127},  {162, 162, 124, 0, 0, 0, 4, 40},    {163, 163, 125, 0, 0, 0, 28, 58},
    {164, 165, 44, 0, 0, 0, 0, 127},   {166, 166, 46, 0, 0, 0, 0, 127},    {167, 167, 53, 66, 66, 66, 40, 88},
    {168, 168, 139, 64, 64, 64, 0, 127}, {169, 169, 140, 0, 0, 0, 0, 127}, {170, 170, 141, 64, 64, 64, 40, 88},
    {171, 171, 142, 0, 0, 0, 0, 127},  {172, 172, 143, 64, 64, 64, 0, 127}, {173, 173, 152, 64, 64, 64, 0, 127},
    {174, 175, 153, 0, 0, 0, 0, 255},  {176, 176, 155, 0, 0, 0, 0, 127},   {177, 177, 156, 63, 63, 63, 52, 76},
    {178, 178, 157, 0, 0, 0, 0, 127},  {179, 179, 158, 20, 20, 20, 0, 127}, {180, 184, 159, 0, 0, 0, 0, 127},
    {185, 186, 164, 127, 127, 127, 0, 127}, {187, 187, 166, 64, 64, 64, 0, 127}, {188, 188, 167, 0, 0, 0, 0, 1},
    {189, 189, 16, 128, 0, 0, 0, 255},
};

// Tells whether a row has a default worth restoring. The excluded aliases carry placeholder
// defaults: restoring row 129 would put 0 into offset 29, where row 21 has a default of 100. A new
// alias row has to be added here for the same reason.
bool partRowResets(int row)
{
    // Alias rows without a reset of their own.
    if (row == 0 || row == 1 || row == 8 || row == 9 || row == 137)
        return false;
    if ((row >= 128 && row <= 130) || (row >= 139 && row <= 146) || (row >= 151 && row <= 166))
        return false;
    // Row 189 is left out as well; it shares offset 16 with rows 0 and 8, but with a range up to
    // 255.
    return row <= 188;
}

std::array<ParameterDescriptor, kPartRows> buildPartRows()
{
    std::array<ParameterDescriptor, kPartRows> t{};
    for (const Run& r : kPartRuns) {
        for (int row = r.first; row <= r.last; ++row) {
            ParameterDescriptor& d = t[static_cast<std::size_t>(row)];
            // Offsets rise with the rows inside a run: row 34 in the run 31..38 at offset 39 gets
            // 39 + 3 = 42.
            d.offset = static_cast<std::uint8_t>(r.offset + (row - r.first));
            d.defaults[0] = r.d0;
            d.defaults[1] = r.d1;
            d.defaults[2] = r.d2;
            // The fourth slot repeats the third default, so row 11 ends up with 0, 0, 121, 121.
            d.defaults[3] = r.d2;
            d.minimum = r.lo;
            d.maximum = r.hi;
            d.resets = partRowResets(row);
        }
    }
    return t;
}

// The position in kDrum is the row number and the address is only a search key. update is the
// number that drumUpdateCode() returns for the row.
struct DrumDef {
    std::uint8_t address, def, lo, hi, update;
};
// The addresses have gaps but the rows do not: 0x0F is row 15 and 0x20 is row 16. Since a row is
// also its offset in a note's drum bytes, inserting or moving an entry shifts the stored layout of
// all that follow.
constexpr DrumDef kDrum[kDrumRows] = {
    {0x00, 64, 0, 127, 7},    {0x01, 64, 0, 127, 7},    {0x02, 64, 0, 127, 0},    {0x03, 64, 0, 127, 255},
    {0x04, 64, 0, 127, 1},    {0x05, 64, 0, 127, 3},    {0x06, 64, 0, 127, 4},    {0x07, 127, 0, 127, 5},
    {0x08, 0, 0, 1, 255},     {0x09, 0, 0, 1, 255},     {0x0A, 1, 0, 1, 255},     {0x0B, 64, 0, 127, 8},
    {0x0C, 64, 0, 127, 9},    {0x0D, 64, 0, 127, 15},   {0x0E, 64, 0, 127, 16},   {0x0F, 64, 0, 127, 16},
    {0x20, 64, 0, 127, 21},   {0x21, 64, 0, 127, 21},   {0x24, 12, 4, 40, 21},    {0x25, 54, 28, 58, 21},
    {0x40, 0, 0, 103, 255},   {0x50, 64, 0, 127, 8},    {0x60, 64, 48, 80, 255},  {0x61, 64, 48, 80, 255},
};

std::array<ParameterDescriptor, kDrumRows> buildDrumRows()
{
    std::array<ParameterDescriptor, kDrumRows> t{};
    for (int row = 0; row < kDrumRows; ++row) {
        ParameterDescriptor& d = t[static_cast<std::size_t>(row)];
        d.offset = static_cast<std::uint8_t>(row);
        d.defaults[0] = d.defaults[1] = d.defaults[2] = kDrum[row].def;
        // Unlike the part rows, the fourth default slot is 0 here whatever the row's own default
        // is.
        d.defaults[3] = 0;
        d.minimum = kDrum[row].lo;
        d.maximum = kDrum[row].hi;
    }
    return t;
}

struct AdDef {
    std::uint8_t offset, def, lo, hi;
};
// Row numbers are positions in this list, and adRowOf() returns them as fixed numbers, so entries
// cannot be reordered on their own. Offsets repeat: rows 2, 13 and 30 share offset 29. Rows 3, 14
// and 31 share offset 32, yet row 31 allows 0 and defaults to it, while the other two start at 1
// and default to 64.
constexpr AdDef kAd[kAdRows] = {
    {16, 0, 0, 127},  {17, 0, 0, 127},  {29, 0, 0, 127},  {32, 64, 1, 127}, {35, 127, 0, 127}, {37, 0, 0, 127},
    {36, 0, 0, 127},  {38, 0, 0, 127},  {18, 0, 0, 1},    {19, 0, 0, 127},  {20, 0, 0, 127},   {21, 0, 0, 127},
    {22, 127, 0, 223}, {29, 0, 0, 127}, {32, 64, 1, 127}, {35, 127, 0, 127}, {36, 0, 0, 127},  {37, 0, 0, 127},
    {38, 0, 0, 127},  {61, 0, 0, 1},    {62, 1, 0, 1},    {64, 1, 0, 1},    {68, 1, 0, 1},     {69, 1, 0, 1},
    {70, 1, 0, 1},    {75, 0, 0, 1},    {100, 16, 0, 95}, {107, 17, 0, 95}, {108, 0, 0, 127},  {109, 0, 0, 127},
    {29, 0, 0, 127},  {32, 0, 0, 127},  {111, 0, 0, 127}, {37, 0, 0, 127},  {36, 0, 0, 127},   {38, 0, 0, 127},
    {114, 0, 0, 255}, {115, 255, 0, 255},
};

std::array<ParameterDescriptor, kAdRows> buildAdRows()
{
    std::array<ParameterDescriptor, kAdRows> t{};
    for (int row = 0; row < kAdRows; ++row) {
        ParameterDescriptor& d = t[static_cast<std::size_t>(row)];
        d.offset = kAd[row].offset;
        // An AD row has a single default, which is copied into all four slots.
        d.defaults[0] = d.defaults[1] = d.defaults[2] = d.defaults[3] = kAd[row].def;
        d.minimum = kAd[row].lo;
        d.maximum = kAd[row].hi;
        // Rows 0 and 1 are marked as not resetting; all later rows are.
        d.resets = row > 1;
    }
    return t;
}

// These three must stay above kPartOffset. Within one source file such objects are initialised in
// the order they are defined, and kPartOffset is filled from kPartTable.
const std::array<ParameterDescriptor, kPartRows> kPartTable = buildPartRows();
const std::array<ParameterDescriptor, kDrumRows> kDrumTable = buildDrumRows();
const std::array<ParameterDescriptor, kAdRows> kAdTable = buildAdRows();

} // namespace

const std::uint8_t kDefaultDrumNote[24] = {0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x7F, 0x00, 0x00, 0x01, 0x40,
                                           0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x0C, 0x36, 0x40, 0x00, 0x00, 0x00};

// The row is used as an index without a check, here and in drumRow() and adRow(). A result of
// partRowOf() must therefore be compared with kUnmapped before it is passed on.
const ParameterDescriptor& partRow(int row) { return kPartTable[static_cast<std::size_t>(row)]; }

namespace {
// Pulls the offsets out into a plain byte array, so that the inline PART_C::get() can find a
// value's place without going through the descriptors. get() treats offset 255 as "no byte"; the
// highest offset the runs produce is 167.
std::array<std::uint8_t, kPartRows> offsetsOf(const std::array<ParameterDescriptor, kPartRows>& t)
{
    std::array<std::uint8_t, kPartRows> o{};
    for (std::size_t i = 0; i < o.size(); ++i)
        o[i] = t[i].offset;
    return o;
}
} // namespace

const std::array<std::uint8_t, kPartRows> kPartOffset = offsetsOf(kPartTable);
const ParameterDescriptor& drumRow(int row) { return kDrumTable[static_cast<std::size_t>(row)]; }
const ParameterDescriptor& adRow(int row) { return kAdTable[static_cast<std::size_t>(row)]; }

// mapRow picks the address space and index is the address in it. Different spaces can lead to the
// same byte: map 1 index 0x4A gives row 142 and map 4 index 0x18 gives row 34, both at offset 42.
// An address without a row gives kUnmapped.
std::uint8_t partRowOf(int mapRow, int index)
{
    if (index < 0 || index > 255)
        return kUnmapped;
    switch (mapRow) {
    case 1: {
        switch (index) {
        case 0x05: return 128;
        case 0x07: return 129;
        case 0x0A: return 130;
        case 0x0B: return 131;
        case 0x40: return 136;
        case 0x41: return 137;
        case 0x43: return 138;
        case 0x5B: return 151;
        case 0x5D: return 152;
        case 0x5E: return 153;
        default: break;
        }
        // The three ranges below keep their order, so the distance from the first address is added
        // to the first row: 0x12 becomes 132 + 2 = 134.
        if (index >= 0x10 && index <= 0x13)
            return static_cast<std::uint8_t>(132 + index - 0x10);
        if (index >= 0x47 && index <= 0x4E)
            return static_cast<std::uint8_t>(139 + index - 0x47);
        if (index >= 0x50 && index <= 0x53)
            return static_cast<std::uint8_t>(147 + index - 0x50);
        return kUnmapped;
    }
    case 2: {
        // The position in the list decides the row, counted from 154. 0x20 is the fourth entry and
        // gives 157; moving or inserting an entry would change the rows of those after it.
        static constexpr std::uint8_t kLsb[13] = {0x08, 0x09, 0x0A, 0x20, 0x21, 0x24, 0x30,
                                                  0x31, 0x34, 0x35, 0x63, 0x64, 0x66};
        for (int i = 0; i < 13; ++i)
            if (kLsb[i] == index)
                return static_cast<std::uint8_t>(154 + i);
        return kUnmapped;
    }
    case 3:
        // The rows are not consecutive: 0x01 gives 168 but 0x02 gives 170, passing over row 169.
        switch (index) {
        case 0x00: return 167;
        case 0x01: return 168;
        case 0x02: return 170;
        case 0x05: return 171;
        default: return kUnmapped;
        }
    case 4:
        // Two address blocks join into one unbroken stretch of rows: 0x00..0x28 give 10..50 and
        // 0x30..0x6E give 51..113. The addresses between them, 0x29..0x2F, stay unmapped.
        if (index <= 0x28)
            return static_cast<std::uint8_t>(index + 10);
        if (index >= 0x30 && index <= 0x6E)
            return static_cast<std::uint8_t>(index + 3);
        switch (index) {
        case 0x72: return 114;
        case 0x73: return 115;
        case 0x76: return 116;
        case 0x77: return 117;
        default: return kUnmapped;
        }
    case 5:
        switch (index) {
        case 0x00: return 118;
        case 0x01: return 119;
        case 0x10: return 120;
        case 0x20: return 121;
        default: break;
        }
        if (index >= 0x40 && index <= 0x45)
            return static_cast<std::uint8_t>(122 + index - 0x40);
        return kUnmapped;
    // The index is already the row number here, which makes every row reachable, including those
    // that the other maps have no address for. From kPartRows upward it is unmapped.
    case 8: return index < kPartRows ? static_cast<std::uint8_t>(index) : kUnmapped;
    default: return kUnmapped;
    }
}

// Searches the whole list because the addresses have gaps. Address 0x24 is found at row 18, which
// is also its byte offset in the note's data. An unknown address gives kDrumUnsupported.
std::uint8_t drumRowOf(int address)
{
    for (int row = 0; row < kDrumRows; ++row)
        if (kDrum[row].address == address)
            return static_cast<std::uint8_t>(row);
    return kDrumUnsupported;
}

// Checks the row itself, unlike drumRow(), and answers 255 outside the table. Some valid rows
// carry 255 too, so that answer alone does not prove the row is wrong.
std::uint8_t drumUpdateCode(int row) { return row >= 0 && row < kDrumRows ? kDrum[row].update : 255; }

// Works like partRowOf() for the AD rows, with kAdUnsupported for an address that has none. Map 1
// index 0x07 gives row 30 and map 2 index 0x0B gives row 13, and both reach offset 29.
std::uint8_t adRowOf(int map, int index)
{
    switch (map) {
    case 1:
        switch (index) {
        case 0x07: return 30;
        case 0x0A: return 31;
        case 0x0B: return 32;
        case 0x5B: return 33;
        case 0x5D: return 34;
        case 0x5E: return 35;
        default: return kAdUnsupported;
        }
    case 2: {
        // The position counts from row 8: 0x0B is the sixth entry and gives 8 + 5 = 13, and the
        // last, 0x60, gives 27. The list has to stay in step with rows 8 to 27 of kAd.
        static constexpr std::uint8_t kAddr[20] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x0B, 0x0E, 0x11, 0x12, 0x13,
                                                   0x14, 0x32, 0x33, 0x35, 0x39, 0x3A, 0x3B, 0x40, 0x59, 0x60};
        for (int i = 0; i < 20; ++i)
            if (kAddr[i] == index)
                return static_cast<std::uint8_t>(8 + i);
        return kAdUnsupported;
    }
    case 3:
        switch (index) {
        case 0x00: return 28;
        case 0x10: return 29;
        case 0x80: return 36;
        default: return kAdUnsupported;
        }
    default: return kAdUnsupported;
    }
}

} // namespace tess::kvsyn::pelmar
