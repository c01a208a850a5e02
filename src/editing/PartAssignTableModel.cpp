/*
 * Fills a grid of part abbreviations, one row per track and one column per section name, and a
 * parallel list of grey marks. update blanks both lists, then walks a copy of the core's sections
 * and writes the cells that have a style part. The parts to grey come from
 * setRemoveScheduledColor, which has to be called before update for them to show. A click is
 * turned back from a cell number into row and column.
 */
#include "editing/PartAssignTableModel.h"

#include "editing/DetailColumns.h"
#include "engine/VelbrookCore.h"
#include "model/NameTables.h"

namespace tess {

namespace {
constexpr int kFirstPart = 8;
constexpr int kLastPart = 15;

// part must lie in 8..15, as the table is indexed from part 8; update checks this before both
// calls.
QString abbreviation(int part)
{
    const std::string_view v = kPartAbbreviations[static_cast<size_t>(part - kFirstPart)];
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}
} // namespace

PartAssignTableModel::PartAssignTableModel(VelbrookCore* core) : m_core(core)
{
    for (int i = 0; i < DetailEdit::kCells; ++i) {
        m_table.append(QString());
        m_scheduled.append(false);
    }
}

void PartAssignTableModel::setPartAssignTable(const QStringList& v)
{
    m_table = v;
    emit partAssignTableChanged();
}

void PartAssignTableModel::setIsRemoveScheduledColor(const QList<bool>& v)
{
    if (v == m_scheduled)
        return;
    m_scheduled = v;
    emit isRemoveScheduledColorChanged();
}

void PartAssignTableModel::setRemoveScheduledColor(const QList<int>& removeScheduledList)
{
    m_removeScheduled = removeScheduledList;
}

void PartAssignTableModel::update()
{
    for (int i = 0; i < DetailEdit::kCells; ++i) {
        m_table[i] = QString();
        m_scheduled[i] = false;
    }
    QStringList scheduledNames;
    for (int part : m_removeScheduled)
        if (part >= kFirstPart && part <= kLastPart)
            scheduledNames.append(abbreviation(part));
    const CFabricateSec sections = m_core->getAnadInfo()->fabriSec; // a copy, as the table reads it
    for (int32_t pos = 0; pos < static_cast<int32_t>(sections.sections.size()); ++pos) {
        const int32_t tracks = sections.getTrkInfoCount(pos);
        if (tracks <= 0)
            continue;
        for (int column = 0; column < DetailEdit::kColumns; ++column) {
            // compareSecName gives 0 for a match, so a nonzero result passes over this column.
            if (sections.compareSecName(pos, kStyleSecDisplayNames[static_cast<size_t>(column)]))
                continue;
            for (int32_t row = 0; row < tracks; ++row) {
                const CTrkInfo* trk = sections.getTrkInfo(pos, row);
                // Cells run row by row: column 2 of row 9 is 2 + 15 * 9 = 137. A seventeenth track
                // would start at 240 and is skipped by the bound below.
                const int cell = column + DetailEdit::kColumns * row;
                if (!trk || trk->asgn.part < kFirstPart || trk->asgn.part > kLastPart || cell >= DetailEdit::kCells)
                    continue;
                m_table[cell] = abbreviation(trk->asgn.part);
                m_scheduled[cell] = scheduledNames.contains(m_table.at(cell));
            }
        }
    }
    emit partAssignTableChanged();
    emit isRemoveScheduledColorChanged();
}

void PartAssignTableModel::onClickTbl(int index)
{
    if (index < 0 || index >= DetailEdit::kCells)
        return;
    // The inverse of update's numbering, with the row counted from 1: cell 137 gives row 10,
    // column 2.
    emit signalClickTbl(index / DetailEdit::kColumns + 1, index % DetailEdit::kColumns);
}

} // namespace tess
