#pragma once
// Item delegates of the developers' tables: drop-down editors for the
// section table, double clicks reported for the others, and the candidate
// table's play and assign buttons.
#include <QStyledItemDelegate>

namespace tess {

class tblViewCtrl;

class ComboBoxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ComboBoxItemDelegate(tblViewCtrl* owner, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // A combo box opens on the entry with the cell's text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void signalCommitData(int value);
    void signalDoubleClicked(int row, int column);

protected:
    // Columns below `columns` report the double click before the default editor opens.
    QWidget* reportThenEdit(int columns, QWidget* parent, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const;

    tblViewCtrl* m_owner; // not owned
};

class ComboBoxItemDelegateTrk : public ComboBoxItemDelegate {
    Q_OBJECT
public:
    using ComboBoxItemDelegate::ComboBoxItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

class ComboBoxItemDelegateSection : public ComboBoxItemDelegate {
    Q_OBJECT
public:
    using ComboBoxItemDelegate::ComboBoxItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

class ComboBoxItemDelegateSecCandi : public ComboBoxItemDelegate {
    Q_OBJECT
public:
    using ComboBoxItemDelegate::ComboBoxItemDelegate;
    // A release inside the 30 x 20 button area at the top centre of a cell
    // presses it; every event counts as handled, so no editor ever opens.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void signalsButtonClicked(int row, int column);
};

class ComboBoxItemDelegateChordInfo : public ComboBoxItemDelegate {
    Q_OBJECT
public:
    using ComboBoxItemDelegate::ComboBoxItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

class ComboBoxItemDelegateMixerInfo : public ComboBoxItemDelegate {
    Q_OBJECT
public:
    using ComboBoxItemDelegate::ComboBoxItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

} // namespace tess
