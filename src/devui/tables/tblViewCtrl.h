#pragma once
// Controllers that fill the developers' table views from the analysis state
// and turn clicks in them into signals; nothing here changes the analysis.
// Each owns its model and installs its own delegate on the view. GUI thread only.
#include "devui/timeline/SmfView.h"

#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdint>
#include <vector>

class QComboBox;

namespace tess {

class CInfoSmf;
class VelbrookCore;
struct tChordInfo;

class tblViewCtrl : public QObject {
    Q_OBJECT
public:
    tblViewCtrl(int rows, int columns, QTableView* view);
    ~tblViewCtrl() override;

    QStandardItemModel* model() const { return m_model; }
    QTableView* view() const { return m_view; }

    virtual void updateTable();

    // A header item keeps the text it was first given.
    static void setHeaderText(QStandardItemModel* model, int column, const QString& text);
    static void setCellText(QStandardItemModel* model, int row, int column, const QString& text,
                            Qt::Alignment alignment, int role = Qt::DisplayRole);

signals:
    void signalsVerticalScrollBar(int value);
    void signalDoubleClicked(int row, int column);

public slots:
    void OnVerticalScrollBarChanged(int value);
    void OnDoubleClicked(int row, int column);
    void onDoubleClicked(int row, int column);

protected:
    // Column widths as fractions of the view's width now; the old delegate
    // gives way to `delegate`, whose double clicks reach onDoubleClicked.
    void setUpView(std::initializer_list<double> widths, class ComboBoxItemDelegate* delegate);
    void setRowHeights(int height);

    QPointer<QTableView> m_view;
    QStandardItemModel* m_model; // owned
};

// Right and vertically centred; vertically centred alone.
inline constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment kLeft = Qt::AlignVCenter;

class tblViewCtrl_Trk : public tblViewCtrl {
    Q_OBJECT
public:
    tblViewCtrl_Trk(int rows, QTableView* view, CInfoSmf* info);
    void updateTable() override;

signals:
    void signalItemChanged(int row, int column, bool checked);

public slots:
    void onItemChanged(QStandardItem* item);

private:
    CInfoSmf* m_info;
};

class tblViewCtrl_Sec : public tblViewCtrl {
    Q_OBJECT
public:
    tblViewCtrl_Sec(int rows, QTableView* view, VelbrookCore* core, QComboBox* sectionCombo);
    void updateTable() override;

private:
    VelbrookCore* m_core;
    QComboBox* m_sectionCombo;
};

class tblViewCtrl_SecCandi : public tblViewCtrl {
    Q_OBJECT
public:
    // What a button cell asks for.
    enum Action : int { Play = 0, Assign = 1 };
    static constexpr int kPlayColumn = 4;
    static constexpr int kAssignColumn = 5;

    tblViewCtrl_SecCandi(QTableView* view, VelbrookCore* core);
    void updateTable() override;

signals:
    void signalsButtonClicked(const ulng start, const ulng end, int action, int row);

public slots:
    void onButtonClicked(int row, int column);
    // Row -1 recolours every row.
    void onChangeIndicate_SecCandi(int row, int column, bool on);

private:
    VelbrookCore* m_core;
};

class tblViewCtrl_ChordInfo : public tblViewCtrl {
    Q_OBJECT
public:
    // The chord times are relative to `sectionStart`; the list is not owned.
    tblViewCtrl_ChordInfo(QTableView* view, CInfoSmf* info, uint32_t sectionStart, std::vector<tChordInfo>* chords);
    void updateTable() override;

private:
    CInfoSmf* m_info;
    uint32_t m_sectionStart;
    std::vector<tChordInfo>* m_chords;
};

// The song mixer dialog's channel table: only its double clicks are relayed
// so far; it shows nothing of its own.
class tblViewCtrl_MixerInfo : public tblViewCtrl {
    Q_OBJECT
public:
    tblViewCtrl_MixerInfo(int rows, int columns, QTableView* view);
};

} // namespace tess
