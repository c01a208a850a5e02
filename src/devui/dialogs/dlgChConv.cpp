/*
 * Edits a channel conversion in sixteen rows, one for each channel: an enable box, a style part,
 * and a pair of boxes that map an insertion source block to a target block. The chConv object
 * holds the state; handlers write a change straight into it, and updateRow reads it back into the
 * controls. The numbered slots only supply their row and pass on to partChanged, enableClicked,
 * updateRow or changeInsTo. Because setting a combo box from code emits the same signal as a
 * user's choice, m_updating marks the target box changes that changeInsTo must ignore.
 */
#include "devui/dialogs/dlgChConv.h"

#include "app/QMLDialog.h"
#include "devui/DevUi.h"
#include "document/chConv.h"
#include "model/NameTables.h"
#include "ui_dlgChConv.h"

namespace tess {

namespace {

// The part box lists parts from 8 on, so its index is the part number minus 8: part 10 is index 2,
// and kNoPart is index 16 - 8 = 8.
constexpr uint8_t kNoPart = 16;
constexpr uint8_t kFirstStylePart = 8;
constexpr int kTargetBlocks = 8;

// Blocks count from 0 in the data and from 1 on screen: block 2 is shown as "Ins3".
QString insName(int block)
{
    return QStringLiteral("Ins%1").arg(block + 1);
}

// Finds a control by its object name in the form, with rows counted from 1 there: stem "chkCh" and
// row 0 give "chkCh1". The result is null if name or type do not match, and the constructor uses
// it unchecked, so renaming a control in the form has to be matched here.
template <class W>
W* rowControl(QWidget* dlg, const char* stem, int row)
{
    return dlg->findChild<W*>(QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(row + 1));
}

} // namespace

// The constructor already reads from conv while it fills the rows, so the pointer must be valid
// and set up before the dialog is made.
dlgChConv::dlgChConv(chConv* conv, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgChConv>()), m_conv(conv)
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->labelCh, ui->labelPart, ui->labelInsEffect});
    for (int r = 0; r < kRows; ++r) {
        const auto i = static_cast<size_t>(r);
        m_enable[i] = rowControl<QCheckBox>(this, "chkCh", r);
        m_var[i] = rowControl<QLineEdit>(this, "editVar", r);
        m_from[i] = rowControl<QComboBox>(this, "cmbInsFrom", r);
        m_part[i] = rowControl<QComboBox>(this, "cmbCh", r);
        m_to[i] = rowControl<QComboBox>(this, "cmbInsTo", r);
        m_asgn[i] = rowControl<QLineEdit>(this, "editAsgn", r);
        // The variation fields keep the form's font.
        devui::applyPixelFont({rowControl<QLabel>(this, "labelCh", r), m_part[i], m_enable[i], m_asgn[i], m_from[i],
                               rowControl<QLabel>(this, "labelTo", r), m_to[i]});
        // Item 0 is part 8. partChanged and updateRow rely on this offset, so no item may be put
        // in front.
        for (size_t p = kFirstStylePart; p < kStylePartNames.size(); ++p)
            m_part[i]->addItem(devui::text(kStylePartNames[p]));
    }
    // Fills the rows before any signal is connected. Adding the first item to an empty combo box
    // already changes its index from -1 to 0, which would otherwise run the slots on half-filled
    // rows.
    for (int r = 0; r < kRows; ++r) {
        initInsCombos(r);
        updateRow(r);
    }
    // The signals carry an index or a state but no row, so each row has its own slot. The position
    // in the table is the row: entry 0 is the slot ending in 1. The three tables below follow the
    // same order.
    void (dlgChConv::*partSlots[kRows])(int) = {
        &dlgChConv::currentIndexChangedCh1,
        &dlgChConv::currentIndexChangedCh2,
        &dlgChConv::currentIndexChangedCh3,
        &dlgChConv::currentIndexChangedCh4,
        &dlgChConv::currentIndexChangedCh5,
        &dlgChConv::currentIndexChangedCh6,
        &dlgChConv::currentIndexChangedCh7,
        &dlgChConv::currentIndexChangedCh8,
        &dlgChConv::currentIndexChangedCh9,
        &dlgChConv::currentIndexChangedCh10,
        &dlgChConv::currentIndexChangedCh11,
        &dlgChConv::currentIndexChangedCh12,
        &dlgChConv::currentIndexChangedCh13,
        &dlgChConv::currentIndexChangedCh14,
        &dlgChConv::currentIndexChangedCh15,
        &dlgChConv::currentIndexChangedCh16,
};
    void (dlgChConv::*enableSlots[kRows])(bool) = {
        &dlgChConv::clickedChkCh1,
        &dlgChConv::clickedChkCh2,
        &dlgChConv::clickedChkCh3,
        &dlgChConv::clickedChkCh4,
        &dlgChConv::clickedChkCh5,
        &dlgChConv::clickedChkCh6,
        &dlgChConv::clickedChkCh7,
        &dlgChConv::clickedChkCh8,
        &dlgChConv::clickedChkCh9,
        &dlgChConv::clickedChkCh10,
        &dlgChConv::clickedChkCh11,
        &dlgChConv::clickedChkCh12,
        &dlgChConv::clickedChkCh13,
        &dlgChConv::clickedChkCh14,
        &dlgChConv::clickedChkCh15,
        &dlgChConv::clickedChkCh16,
};
    void (dlgChConv::*fromSlots[kRows])(int) = {
        &dlgChConv::currentIndexChangedInsFroms1,
        &dlgChConv::currentIndexChangedInsFroms2,
        &dlgChConv::currentIndexChangedInsFroms3,
        &dlgChConv::currentIndexChangedInsFroms4,
        &dlgChConv::currentIndexChangedInsFroms5,
        &dlgChConv::currentIndexChangedInsFroms6,
        &dlgChConv::currentIndexChangedInsFroms7,
        &dlgChConv::currentIndexChangedInsFroms8,
        &dlgChConv::currentIndexChangedInsFroms9,
        &dlgChConv::currentIndexChangedInsFroms10,
        &dlgChConv::currentIndexChangedInsFroms11,
        &dlgChConv::currentIndexChangedInsFroms12,
        &dlgChConv::currentIndexChangedInsFroms13,
        &dlgChConv::currentIndexChangedInsFroms14,
        &dlgChConv::currentIndexChangedInsFroms15,
        &dlgChConv::currentIndexChangedInsFroms16,
};
    void (dlgChConv::*toSlots[kRows])(int) = {
        &dlgChConv::currentIndexChangedInsTos1,
        &dlgChConv::currentIndexChangedInsTos2,
        &dlgChConv::currentIndexChangedInsTos3,
        &dlgChConv::currentIndexChangedInsTos4,
        &dlgChConv::currentIndexChangedInsTos5,
        &dlgChConv::currentIndexChangedInsTos6,
        &dlgChConv::currentIndexChangedInsTos7,
        &dlgChConv::currentIndexChangedInsTos8,
        &dlgChConv::currentIndexChangedInsTos9,
        &dlgChConv::currentIndexChangedInsTos10,
        &dlgChConv::currentIndexChangedInsTos11,
        &dlgChConv::currentIndexChangedInsTos12,
        &dlgChConv::currentIndexChangedInsTos13,
        &dlgChConv::currentIndexChangedInsTos14,
        &dlgChConv::currentIndexChangedInsTos15,
        &dlgChConv::currentIndexChangedInsTos16,
};
    // This signal also fires when updateRow sets a different index, in which case partChanged
    // writes the part shown back to the conversion.
    for (size_t i = 0; i < kRows; ++i)
        connect(m_part[i], &QComboBox::currentIndexChanged, this, partSlots[i]);
    // clicked, unlike toggled, is not emitted by setChecked, so the refresh in updateRow does not
    // come back as an edit.
    for (size_t i = 0; i < kRows; ++i)
        connect(m_enable[i], &QCheckBox::clicked, this, enableSlots[i]);
    for (size_t i = 0; i < kRows; ++i)
        connect(m_from[i], &QComboBox::currentIndexChanged, this, fromSlots[i]);
    for (size_t i = 0; i < kRows; ++i)
        connect(m_to[i], &QComboBox::currentIndexChanged, this, toSlots[i]);
    // Cleared before the selections below, because they reach syncInsTo through updateRow, and it
    // returns at once while the flag is set.
    m_updating = false;
    // Rows with sources open on the first one, which shows its target.
    for (size_t i = 0; i < kRows; ++i)
        m_from[i]->setCurrentIndex(m_sources[i].empty() ? 0 : 1);
}

// The Ui type is complete only in this source file, and unique_ptr needs that to delete it.
dlgChConv::~dlgChConv() = default;

void dlgChConv::accept()
{
    QDialog::accept();
}

// Edits have gone into the conversion as they were made, and neither closing path takes them back.
// A caller that wants the former state has to keep it.
void dlgChConv::reject()
{
    QDialog::reject();
}

// Fills both insertion boxes of a row and m_sources, which runs parallel to the source box behind
// its leading "-". Blocks 2 and 5 give the items "-", "Ins3", "Ins6" and the sources 2, 5. The
// items are appended without clearing the boxes, so it runs once for a row.
void dlgChConv::initInsCombos(int row)
{
    const auto i = static_cast<size_t>(row);
    m_sources[i].clear();
    m_from[i]->addItem(QStringLiteral("-"));
    std::vector<int32_t> blocks;
    m_conv->getInsAssgnChannels(static_cast<uint32_t>(row), blocks);
    for (int32_t b : blocks) {
        m_from[i]->addItem(insName(b));
        m_sources[i].push_back(static_cast<uint8_t>(b));
    }
    m_to[i]->addItem(QStringLiteral("-"));
    // A row without sources offers only "-" as target, as there is nothing to map.
    if (!m_sources[i].empty())
        for (int t = 0; t < kTargetBlocks; ++t)
            m_to[i]->addItem(insName(t));
}

// Translates the box index to a block: with sources 2 and 5, index 2 gives m_sources[1], which is
// 5. Index 0 is "-" and -1 is no selection; both give kNoBlock, as does an index beyond the list.
uint8_t dlgChConv::selectedSource(int row) const
{
    const auto i = static_cast<size_t>(row);
    const int index = m_from[i]->currentIndex();
    if (index <= 0 || static_cast<size_t>(index) > m_sources[i].size())
        return kNoBlock;
    return m_sources[i][static_cast<size_t>(index - 1)];
}

// Brings one row in line with the conversion. It leaves the source box alone, so the slots of that
// box can call it without setting themselves off again.
void dlgChConv::updateRow(int row)
{
    const auto i = static_cast<size_t>(row);
    const auto ch = static_cast<uint32_t>(row);
    const uint8_t p = m_conv->getRecommendPart(ch, false);
    // Parts below 8 are not in the list and are shown at the kNoPart position.
    m_part[i]->setCurrentIndex(p >= kFirstStylePart ? p - kFirstStylePart : kNoPart - kFirstStylePart);
    m_enable[i]->setChecked(m_conv->isEnable(ch) != 0);
    QString var;
    // The trailing space separates the two words when both apply, giving "Var Multi".
    if (ch == m_conv->getVarPart())
        var += QStringLiteral("Var ");
    if (m_conv->isMulti(ch))
        var += QStringLiteral("Multi");
    m_var[i]->setText(var);
    syncInsTo(row);
    updateAsgnText(row);
}

// Shows the stored target of the selected source. With no source selected the target box keeps
// what it shows.
void dlgChConv::syncInsTo(int row)
{
    if (m_updating)
        return;
    const uint8_t s = selectedSource(row);
    if (s == kNoBlock)
        return;
    // The argument is a source block, not the row's channel; the answer is its target block or
    // kNoBlock.
    const uint8_t t = m_conv->getInsByCh(s);
    // setCurrentIndex emits at once. Without the flag changeInsTo would run, find the target
    // already in use by this very source, and show its error message.
    m_updating = true;
    // Index 0 is "-", so block 3 sits at index 4.
    m_to[static_cast<size_t>(row)]->setCurrentIndex(t == kNoBlock ? 0 : t + 1);
    m_updating = false;
}

// Applies a choice in the target box: "-" removes the mapping, a free block is assigned, and a
// block already in use is refused with a message. The conversion is asked for the state each time,
// so a block taken in another row counts as used too.
void dlgChConv::changeInsTo(int row)
{
    if (m_updating)
        return;
    const auto i = static_cast<size_t>(row);
    const int j = m_to[i]->currentIndex();
    const uint8_t s = selectedSource(row);
    if (s == kNoBlock) {
        // No source chosen: nothing to convert, and the box goes back to "-".
        m_updating = true;
        m_to[i]->setCurrentIndex(0);
        m_updating = false;
    } else if (j <= 0) {
        // Removal takes the pair of source and present target, so the target is looked up before
        // the mapping goes.
        m_conv->removeIns(s, m_conv->getInsByCh(s));
    } else if (m_conv->getChByIns(static_cast<uint32_t>(j - 1)) == kNoBlock) {
        // Index 4 stands for block 3, and getChByIns(3) has just reported that no source uses it.
        m_conv->setIns(s, static_cast<uint8_t>(j - 1));
    } else {
        QMLDialog::ShowMessageDialog(QMLDialog::kError, "Insertion conversion",
                                     "This number is already used by other Insertion.", "OK", "OK");
    }
    // Needed after a refusal as well: the conversion is unchanged, and syncInsTo puts the box back
    // to the stored target.
    updateRow(row);
}

// Builds the row's summary from the conversion, not from the controls. For the variation channel
// in row 2 with sources 2 and 5, where only 2 has a target, block 0, it reads "Var < ch3 , Ins3 >
// Ins1 , Ins6 > x", followed by " : " and the names of the assigned parts if there are any.
void dlgChConv::updateAsgnText(int row)
{
    const auto i = static_cast<size_t>(row);
    const auto ch = static_cast<uint32_t>(row);
    QString text;
    // "x" stands for a missing destination, here a variation channel without a part and below a
    // source without a target.
    if (ch == m_conv->getVarPart())
        text += m_conv->getRecommendPart(ch, false) == kNoPart ? QStringLiteral("Var x")
                                                               : QStringLiteral("Var < ch%1").arg(row + 1);
    for (uint8_t b : m_sources[i]) {
        if (!text.isEmpty())
            text += QStringLiteral(" , ");
        const uint8_t t = m_conv->getInsByCh(b);
        text += t == kNoBlock ? QStringLiteral("%1 > x").arg(insName(b))
                              : QStringLiteral("%1 > %2").arg(insName(b), insName(t));
    }
    std::vector<uint8_t> parts;
    m_conv->getPartAssgn(ch, parts);
    if (!parts.empty()) {
        text += QStringLiteral(" : ");
        QStringList names;
        // nameOf gets "-" as the text to fall back on.
        for (uint8_t p : parts)
            names << devui::nameOf(kStylePartNames, p, QStringLiteral("-"));
        text += names.join(QStringLiteral(", "));
    }
    m_asgn[i]->setText(text);
}

// Reverses the offset of the list: index 2 stores part 10, and index 8 stores 16, which is
// kNoPart. The last argument has to match the one updateRow passes to getRecommendPart, so that
// both work on the same setting.
void dlgChConv::partChanged(int row, int index)
{
    m_conv->setRecommendPart(static_cast<uint32_t>(row), static_cast<uint8_t>(index + kFirstStylePart), false);
}

// No refresh follows, since the check box already shows the new state and the row's texts do not
// depend on it.
void dlgChConv::enableClicked(int row, bool state)
{
    m_conv->setEnable(static_cast<uint32_t>(row), state);
}

// In this and the following slots the number in the name is one more than the row passed on.
void dlgChConv::currentIndexChangedCh1(int index)
{
    partChanged(0, index);
}

void dlgChConv::currentIndexChangedCh2(int index)
{
    partChanged(1, index);
}

void dlgChConv::currentIndexChangedCh3(int index)
{
    partChanged(2, index);
}

void dlgChConv::currentIndexChangedCh4(int index)
{
    partChanged(3, index);
}

void dlgChConv::currentIndexChangedCh5(int index)
{
    partChanged(4, index);
}

void dlgChConv::currentIndexChangedCh6(int index)
{
    partChanged(5, index);
}

void dlgChConv::currentIndexChangedCh7(int index)
{
    partChanged(6, index);
}

void dlgChConv::currentIndexChangedCh8(int index)
{
    partChanged(7, index);
}

void dlgChConv::currentIndexChangedCh9(int index)
{
    partChanged(8, index);
}

void dlgChConv::currentIndexChangedCh10(int index)
{
    partChanged(9, index);
}

void dlgChConv::currentIndexChangedCh11(int index)
{
    partChanged(10, index);
}

void dlgChConv::currentIndexChangedCh12(int index)
{
    partChanged(11, index);
}

void dlgChConv::currentIndexChangedCh13(int index)
{
    partChanged(12, index);
}

void dlgChConv::currentIndexChangedCh14(int index)
{
    partChanged(13, index);
}

void dlgChConv::currentIndexChangedCh15(int index)
{
    partChanged(14, index);
}

void dlgChConv::currentIndexChangedCh16(int index)
{
    partChanged(15, index);
}

// The state is the one after the click, so it is stored as it comes.
void dlgChConv::clickedChkCh1(bool state)
{
    enableClicked(0, state);
}

void dlgChConv::clickedChkCh2(bool state)
{
    enableClicked(1, state);
}

void dlgChConv::clickedChkCh3(bool state)
{
    enableClicked(2, state);
}

void dlgChConv::clickedChkCh4(bool state)
{
    enableClicked(3, state);
}

void dlgChConv::clickedChkCh5(bool state)
{
    enableClicked(4, state);
}

void dlgChConv::clickedChkCh6(bool state)
{
    enableClicked(5, state);
}

void dlgChConv::clickedChkCh7(bool state)
{
    enableClicked(6, state);
}

void dlgChConv::clickedChkCh8(bool state)
{
    enableClicked(7, state);
}

void dlgChConv::clickedChkCh9(bool state)
{
    enableClicked(8, state);
}

void dlgChConv::clickedChkCh10(bool state)
{
    enableClicked(9, state);
}

void dlgChConv::clickedChkCh11(bool state)
{
    enableClicked(10, state);
}

void dlgChConv::clickedChkCh12(bool state)
{
    enableClicked(11, state);
}

void dlgChConv::clickedChkCh13(bool state)
{
    enableClicked(12, state);
}

void dlgChConv::clickedChkCh14(bool state)
{
    enableClicked(13, state);
}

void dlgChConv::clickedChkCh15(bool state)
{
    enableClicked(14, state);
}

void dlgChConv::clickedChkCh16(bool state)
{
    enableClicked(15, state);
}

// The index is ignored because updateRow reads the selection itself through selectedSource.
// Choosing another source changes no mapping; it only shows the target that source already has.
void dlgChConv::currentIndexChangedInsFroms1(int)
{
    updateRow(0);
}

void dlgChConv::currentIndexChangedInsFroms2(int)
{
    updateRow(1);
}

void dlgChConv::currentIndexChangedInsFroms3(int)
{
    updateRow(2);
}

void dlgChConv::currentIndexChangedInsFroms4(int)
{
    updateRow(3);
}

void dlgChConv::currentIndexChangedInsFroms5(int)
{
    updateRow(4);
}

void dlgChConv::currentIndexChangedInsFroms6(int)
{
    updateRow(5);
}

void dlgChConv::currentIndexChangedInsFroms7(int)
{
    updateRow(6);
}

void dlgChConv::currentIndexChangedInsFroms8(int)
{
    updateRow(7);
}

void dlgChConv::currentIndexChangedInsFroms9(int)
{
    updateRow(8);
}

void dlgChConv::currentIndexChangedInsFroms10(int)
{
    updateRow(9);
}

void dlgChConv::currentIndexChangedInsFroms11(int)
{
    updateRow(10);
}

void dlgChConv::currentIndexChangedInsFroms12(int)
{
    updateRow(11);
}

void dlgChConv::currentIndexChangedInsFroms13(int)
{
    updateRow(12);
}

void dlgChConv::currentIndexChangedInsFroms14(int)
{
    updateRow(13);
}

void dlgChConv::currentIndexChangedInsFroms15(int)
{
    updateRow(14);
}

void dlgChConv::currentIndexChangedInsFroms16(int)
{
    updateRow(15);
}

// The index is ignored here too: changeInsTo reads the box, and first checks whether the change
// came from the code.
void dlgChConv::currentIndexChangedInsTos1(int)
{
    changeInsTo(0);
}

void dlgChConv::currentIndexChangedInsTos2(int)
{
    changeInsTo(1);
}

void dlgChConv::currentIndexChangedInsTos3(int)
{
    changeInsTo(2);
}

void dlgChConv::currentIndexChangedInsTos4(int)
{
    changeInsTo(3);
}

void dlgChConv::currentIndexChangedInsTos5(int)
{
    changeInsTo(4);
}

void dlgChConv::currentIndexChangedInsTos6(int)
{
    changeInsTo(5);
}

void dlgChConv::currentIndexChangedInsTos7(int)
{
    changeInsTo(6);
}

void dlgChConv::currentIndexChangedInsTos8(int)
{
    changeInsTo(7);
}

void dlgChConv::currentIndexChangedInsTos9(int)
{
    changeInsTo(8);
}

void dlgChConv::currentIndexChangedInsTos10(int)
{
    changeInsTo(9);
}

void dlgChConv::currentIndexChangedInsTos11(int)
{
    changeInsTo(10);
}

void dlgChConv::currentIndexChangedInsTos12(int)
{
    changeInsTo(11);
}

void dlgChConv::currentIndexChangedInsTos13(int)
{
    changeInsTo(12);
}

void dlgChConv::currentIndexChangedInsTos14(int)
{
    changeInsTo(13);
}

void dlgChConv::currentIndexChangedInsTos15(int)
{
    changeInsTo(14);
}

void dlgChConv::currentIndexChangedInsTos16(int)
{
    changeInsTo(15);
}

} // namespace tess
