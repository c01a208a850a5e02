/*
 * Maps a section column to its colour group and picks that group's entry from the start or the end
 * gradient list, so both colours of a column come from the same table.
 */
#include "editing/SectionPlayerModel.h"

#include <array>

#include "editing/DetailColumns.h"

namespace tess::DetailEdit {

namespace {
// Colour group of each column: intros, mains, fills, the break, endings.
constexpr std::array<int, kColumns> kGroups = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 4, 4, 4};

QString colourOf(const QStringList& list, int index)
{
    const QString black = QStringLiteral("#000000");
    // Checked before the cast, which would turn a negative index into a huge one far past the
    // table.
    if (index < 0 || index >= kColumns)
        return black;
    // Column 11, "BK", is in group 3: its gradient runs from "#4281ad" to "#313c53".
    const int group = kGroups[static_cast<size_t>(index)];
    return group < list.size() ? list.at(group) : black;
}
} // namespace

SectionPlayerModel::SectionPlayerModel()
    : m_sectionNames{"I1", "I2", "I3", "MA", "MB", "MC", "MD", "FA", "FB", "FC", "FD", "BK", "E1", "E2", "E3"},
      m_sectionNames2Variation{"I", "I", "I", "MA", "MB", "MC", "MD", "FA", "FB", "FC", "FD", "BK", "E", "E", "E"},
      m_startGradients{"#44837d", "#f78752", "#eba554", "#4281ad", "#8f49d6"},
      m_endGradients{"#06261f", "#691506", "#504419", "#313c53", "#3a2a48"}
{
}

QString SectionPlayerModel::getSectionColorStart(int index) const
{
    return colourOf(m_startGradients, index);
}

QString SectionPlayerModel::getSectionColorEnd(int index) const
{
    return colourOf(m_endGradients, index);
}

} // namespace tess::DetailEdit
