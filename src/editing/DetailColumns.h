#pragma once
// The detail windows' 15 section columns: Intro A-C, Main A-D, Fill In AA-DD,
// Fill In BA (the break), Ending A-C, and the section kind each stands for.
// The part-assignment table is 15 columns by 16 channel rows, cell = column
// + 15 x row.
#include <array>

namespace tess::DetailEdit {

inline constexpr int kColumns = 15;
inline constexpr int kRows = 16;
inline constexpr int kCells = kColumns * kRows;
inline constexpr std::array<int, kColumns> kColumnKinds = {8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14};

// The kind of a column; -1 outside 0..14.
inline constexpr int kindOfColumn(int column)
{
    return column >= 0 && column < kColumns ? kColumnKinds[static_cast<size_t>(column)] : -1;
}

// The column of a kind; -1 for kinds without one (11, 15, 16, 18, 19).
inline constexpr int columnOfKind(int kind)
{
    for (int c = 0; c < kColumns; ++c)
        if (kColumnKinds[static_cast<size_t>(c)] == kind)
            return c;
    return -1;
}

inline constexpr bool isChannel(int channel)
{
    return channel >= 0 && channel < kRows;
}

} // namespace tess::DetailEdit
