/*
 * Lays out a QDialog as sixteen rows of widgets kept in parallel arrays, so that one row index
 * picks the matching check box, fields and combo boxes in each of them. Signals arrive in slots
 * that exist once per row, while the private methods take the row as an argument. The conversion
 * table is reached through a plain pointer, and one updating flag is shared by the whole dialog.
 */
#pragma once
// The developers' channel-conversion dialog: per song channel what the
// conversion table holds (use, recommended part, variation and multi-part
// marks, the song's insertion effects, a summary) and, as the one edit, which
// style insertion block each of the channel's insertion effects becomes.
// Every change goes into the given table at once; the caller keeps it only
// after OK.
#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
namespace Ui {
class dlgChConv;
}

namespace tess {

class chConv;

class dlgChConv : public QDialog {
    Q_OBJECT
public:
    // Sizes every per-row array below. The numbered slots are written out by hand for 1 to 16, so
    // changing this value means changing their number too.
    static constexpr int kRows = 16;
    // An in-band marker: it shares the uint8_t range with real block numbers, so a block numbered
    // 255 could not be told from "none".
    static constexpr uint8_t kNoBlock = 255;

    // The table is the caller's and outlives the dialog.
    explicit dlgChConv(chConv* conv, QWidget* parent = nullptr);
    // Ui::dlgChConv is only forward-declared here, and unique_ptr needs the complete type to
    // delete it. The destructor therefore has to be defined where the generated ui header is
    // included.
    ~dlgChConv() override;

    // These accessors do no range check: row must be 0 to 15, since a negative row would turn into
    // a huge index through the cast. The dialog keeps the widgets; callers only borrow the
    // pointers.
    QComboBox* sourceBox(int row) const { return m_from[static_cast<size_t>(row)]; }
    QComboBox* targetBox(int row) const { return m_to[static_cast<size_t>(row)]; }
    QComboBox* partBox(int row) const { return m_part[static_cast<size_t>(row)]; }
    QCheckBox* enableBox(int row) const { return m_enable[static_cast<size_t>(row)]; }
    QLineEdit* variationField(int row) const { return m_var[static_cast<size_t>(row)]; }
    QLineEdit* summaryField(int row) const { return m_asgn[static_cast<size_t>(row)]; }

public slots:
    void accept() override;
    void reject() override;
    // Slots in this block count from 1 but the arrays from 0. The signal's argument carries no
    // row, so the slot that is called is what tells the rows apart.
    void currentIndexChangedCh1(int index);
    void currentIndexChangedCh2(int index);
    void currentIndexChangedCh3(int index);
    void currentIndexChangedCh4(int index);
    void currentIndexChangedCh5(int index);
    void currentIndexChangedCh6(int index);
    void currentIndexChangedCh7(int index);
    void currentIndexChangedCh8(int index);
    void currentIndexChangedCh9(int index);
    void currentIndexChangedCh10(int index);
    void currentIndexChangedCh11(int index);
    void currentIndexChangedCh12(int index);
    void currentIndexChangedCh13(int index);
    void currentIndexChangedCh14(int index);
    void currentIndexChangedCh15(int index);
    void currentIndexChangedCh16(int index);
    void clickedChkCh1(bool state);
    void clickedChkCh2(bool state);
    void clickedChkCh3(bool state);
    void clickedChkCh4(bool state);
    void clickedChkCh5(bool state);
    void clickedChkCh6(bool state);
    void clickedChkCh7(bool state);
    void clickedChkCh8(bool state);
    void clickedChkCh9(bool state);
    void clickedChkCh10(bool state);
    void clickedChkCh11(bool state);
    void clickedChkCh12(bool state);
    void clickedChkCh13(bool state);
    void clickedChkCh14(bool state);
    void clickedChkCh15(bool state);
    void clickedChkCh16(bool state);
    void currentIndexChangedInsFroms1(int);
    void currentIndexChangedInsFroms2(int);
    void currentIndexChangedInsFroms3(int);
    void currentIndexChangedInsFroms4(int);
    void currentIndexChangedInsFroms5(int);
    void currentIndexChangedInsFroms6(int);
    void currentIndexChangedInsFroms7(int);
    void currentIndexChangedInsFroms8(int);
    void currentIndexChangedInsFroms9(int);
    void currentIndexChangedInsFroms10(int);
    void currentIndexChangedInsFroms11(int);
    void currentIndexChangedInsFroms12(int);
    void currentIndexChangedInsFroms13(int);
    void currentIndexChangedInsFroms14(int);
    void currentIndexChangedInsFroms15(int);
    void currentIndexChangedInsFroms16(int);
    void currentIndexChangedInsTos1(int);
    void currentIndexChangedInsTos2(int);
    void currentIndexChangedInsTos3(int);
    void currentIndexChangedInsTos4(int);
    void currentIndexChangedInsTos5(int);
    void currentIndexChangedInsTos6(int);
    void currentIndexChangedInsTos7(int);
    void currentIndexChangedInsTos8(int);
    void currentIndexChangedInsTos9(int);
    void currentIndexChangedInsTos10(int);
    void currentIndexChangedInsTos11(int);
    void currentIndexChangedInsTos12(int);
    void currentIndexChangedInsTos13(int);
    void currentIndexChangedInsTos14(int);
    void currentIndexChangedInsTos15(int);
    void currentIndexChangedInsTos16(int);

private:
    void initInsCombos(int row);
    void updateRow(int row);
    void syncInsTo(int row);
    void updateAsgnText(int row);
    void changeInsTo(int row);
    void partChanged(int row, int index);
    void enableClicked(int row, bool state);
    // The block of the row's chosen source, or kNoBlock.
    uint8_t selectedSource(int row) const;

    std::unique_ptr<Ui::dlgChConv> ui;
    chConv* m_conv;
    // Starts true, so it is already set when the constructor body begins.
    bool m_updating = true;
    // One list of byte values per row; the lists can differ in length and start empty.
    std::array<std::vector<uint8_t>, kRows> m_sources;
    // The braces make these pointers null until they are assigned. The arrays do not delete what
    // they point to.
    std::array<QCheckBox*, kRows> m_enable{};
    std::array<QLineEdit*, kRows> m_var{};
    std::array<QComboBox*, kRows> m_from{};
    std::array<QComboBox*, kRows> m_part{};
    std::array<QComboBox*, kRows> m_to{};
    std::array<QLineEdit*, kRows> m_asgn{};
};

} // namespace tess
