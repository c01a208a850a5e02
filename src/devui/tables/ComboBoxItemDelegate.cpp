/*
 * Supplies the editors and click handling for table cells. Several delegates share reportThenEdit,
 * which signals the cell and then opens the standard editor, and differ in how many leading
 * columns they report. The section delegate also offers combo boxes of fixed names, which
 * setEditorData presets from the cell's text. The SecCandi delegate works on mouse events instead
 * and signals a click near the top centre of a cell.
 */
#include "devui/tables/ComboBoxItemDelegate.h"

#include "devui/DevUi.h"
#include "model/NameTables.h"

#include <QComboBox>
#include <QMouseEvent>

namespace tess {

ComboBoxItemDelegate::ComboBoxItemDelegate(tblViewCtrl* owner, QObject* parent)
    : QStyledItemDelegate(parent), m_owner(owner)
{
}

QWidget* ComboBoxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    return QStyledItemDelegate::createEditor(parent, option, index);
}

// Reports columns 0 to columns - 1; other columns just get the editor. The signal goes out first,
// so directly connected slots run before the editor exists. The cast is needed because Qt declares
// createEditor const while the signal is not.
QWidget* ComboBoxItemDelegate::reportThenEdit(int columns, QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    if (index.column() >= 0 && index.column() < columns)
        emit const_cast<ComboBoxItemDelegate*>(this)->signalDoubleClicked(index.row(), index.column());
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ComboBoxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int found = combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A text that is not in the list leaves the combo box at its current item.
        if (found >= 0)
            combo->setCurrentIndex(found);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ComboBoxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // For a combo box the base class writes the current text, not the index, which is why
    // setEditorData searches by text.
    QStyledItemDelegate::setModelData(editor, model, index);
}

QWidget* ComboBoxItemDelegateTrk::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    return reportThenEdit(2, parent, option, index);
}

QWidget* ComboBoxItemDelegateChordInfo::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    return reportThenEdit(5, parent, option, index);
}

QWidget* ComboBoxItemDelegateMixerInfo::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    return reportThenEdit(18, parent, option, index);
}

QWidget* ComboBoxItemDelegateSection::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const
{
    // Only column 0 is reported; the two combo box columns open without a signal.
    switch (index.column()) {
    case 0:
        return reportThenEdit(1, parent, option, index);
    case 1: {
        auto* combo = new QComboBox(parent);
        devui::addItems(combo, kStylePartNames);
        return combo;
    }
    case 2: {
        auto* combo = new QComboBox(parent);
        devui::addItems(combo, kCtabNames);
        return combo;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

bool ComboBoxItemDelegateSecCandi::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                               const QModelIndex& index)
{
    // Every path returns true, so the base class handling of the event is never reached.
    if (event->type() != QEvent::MouseButtonRelease)
        return true;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QRect r = option.rect;
    // The active area is measured from the cell's middle and top edge, with the limits themselves
    // excluded. A cell 100 wide with its left edge at 0 has its centre at 50, so x 36..64 and
    // 1..19 below the top count as a click.
    const int centre = r.left() + (r.right() - r.left() + 1) / 2;
    if (centre - 15 < at.x() && at.x() < centre + 15 && r.top() < at.y() && at.y() < r.top() + 20)
        emit signalsButtonClicked(index.row(), index.column());
    return true;
}

} // namespace tess
