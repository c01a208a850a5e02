/*
 * Runs two settings dialogs that share their quantize lists but save differently. dlgConfigAll
 * shows one record and writes the quantize fields back only on accept. dlgConfigTrk shows one
 * channel's record at a time and writes each change into it at once, through the handlers of its
 * boxes. In both, a combo box index is itself the stored value, and an index of -1 stands for a
 * value the list cannot show. Either dialog opens without a record and then stores nothing.
 */
#include "devui/dialogs/dlgConfigAll.h"

#include "devui/DevUi.h"
#include "model/NameTables.h"
#include "ui_dlgConfigAll.h"
#include "ui_dlgConfigTrk.h"

namespace tess {

namespace {

// A box showing no entry (a stored value out of range) leaves the field as it was.
template <class T>
void storeIndex(const QComboBox* combo, T& field)
{
    if (combo->currentIndex() >= 0)
        field = static_cast<T>(combo->currentIndex());
}

// Past the list: no entry shown.
int itemFor(int value, const QComboBox* combo)
{
    // With a list of 5 items, 4 gives item 4, while 5 and -1 both give -1.
    return value >= 0 && value < combo->count() ? value : -1;
}

} // namespace

// Used by both dialogs so that an index means the same setting in each. Since the index is what
// gets stored, the order of the name tables is part of the data format.
void fillQuantizeCombos(QComboBox* length, QComboBox* splitRatio, QComboBox* offsetRatio)
{
    devui::addItems(length, kQntLenNames);
    devui::addItems(splitRatio, kQntStrengthNames);
    devui::addItems(offsetRatio, kQntOffsetNames);
}

dlgConfigAll::dlgConfigAll(tConfigAll* record, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgConfigAll>()), m_record(record)
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->cmbQntLen, ui->cmbQntSlitRatio, ui->cmbQntOffsetRatio, ui->btnAnalyze});
    fillQuantizeCombos(ui->cmbQntLen, ui->cmbQntSlitRatio, ui->cmbQntOffsetRatio);
    devui::addItems(ui->cmbKeySig, kKeyNames);
    // The lists are filled before this point: itemFor() checks against the item count, and an
    // empty box would turn every value into -1.
    if (!m_record)
        return;
    const tQntData& q = m_record->qntData;
    ui->chkQnt->setChecked(q.qntEnable != 0);
    ui->cmbQntLen->setCurrentIndex(itemFor(q.qntLen, ui->cmbQntLen));
    ui->cmbQntSlitRatio->setCurrentIndex(itemFor(q.qntSlitRatio, ui->cmbQntSlitRatio));
    ui->cmbQntOffsetRatio->setCurrentIndex(itemFor(q.qntOffsetRatio, ui->cmbQntOffsetRatio));
    ui->cmbKeySig->setCurrentIndex(itemFor(m_record->keySig, ui->cmbKeySig));
}

dlgConfigAll::~dlgConfigAll() = default;

void dlgConfigAll::accept()
{
    if (m_record) {
        tQntData& q = m_record->qntData;
        // A box left at -1 is skipped, so an out-of-range value survives OK unless the user picks
        // an entry.
        storeIndex(ui->cmbQntLen, q.qntLen);
        storeIndex(ui->cmbQntSlitRatio, q.qntSlitRatio);
        storeIndex(ui->cmbQntOffsetRatio, q.qntOffsetRatio);
        q.qntEnable = ui->chkQnt->isChecked() ? 1 : 0;
    }
    QDialog::accept();
}

void dlgConfigAll::reject()
{
    QDialog::reject();
}

// The mask makes the channel non-negative before the remainder, so -1 becomes 255 first and the
// result is always a valid index below kChannels.
dlgConfigTrk::dlgConfigTrk(tTrkCfgPrm* records, int channel, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgConfigTrk>()), m_records(records),
      m_channel((channel & 0xFF) % kChannels)
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->cmbTrk, ui->cmbQntLen, ui->cmbQntSlitRatio, ui->cmbQntOffsetRatio, ui->btnAnalyze});
    for (int i = 1; i <= kChannels; ++i)
        ui->cmbTrk->addItem(QString::number(i));
    connect(ui->cmbTrk, &QComboBox::currentIndexChanged, this, &dlgConfigTrk::currentIndexChangedCmbTrk);
    connect(ui->cmbAtri, &QComboBox::currentIndexChanged, this, &dlgConfigTrk::currentIndexChangedCmbAtri);
    connect(ui->cmbQntLen, &QComboBox::currentIndexChanged, this, &dlgConfigTrk::currentIndexChangedCmbQntLen);
    connect(ui->cmbQntSlitRatio, &QComboBox::currentIndexChanged, this,
            &dlgConfigTrk::currentIndexChangedCmbQntSlitRatio);
    connect(ui->cmbQntOffsetRatio, &QComboBox::currentIndexChanged, this,
            &dlgConfigTrk::currentIndexChangedCmbQntOffsetRatio);
    connect(ui->chkQnt, &QCheckBox::clicked, this, &dlgConfigTrk::checkedChkQnt);
    // Kept in a local because moving the box calls currentIndexChangedCmbTrk(), which writes
    // m_channel.
    const int first = m_channel;
    ui->cmbTrk->setCurrentIndex(first);
    m_channel = first;
    devui::addItems(ui->cmbAtri, kAtriNames);
    fillQuantizeCombos(ui->cmbQntLen, ui->cmbQntSlitRatio, ui->cmbQntOffsetRatio);
    showRecord();
    // Cleared last. Adding the first item to an empty combo box moves its index from -1 to 0, and
    // with the flag already off the connected handlers would store that 0 in the record before it
    // was shown.
    m_updating = false;
}

dlgConfigTrk::~dlgConfigTrk() = default;

void dlgConfigTrk::showRecord()
{
    const tTrkCfgPrm* r = current();
    if (!r)
        return;
    ui->cmbAtri->setCurrentIndex(itemFor(r->atri, ui->cmbAtri));
    // setChecked() does not emit clicked(), so checkedChkQnt() runs for the user's clicks and not
    // for this call.
    ui->chkQnt->setChecked(r->qntEnable != 0);
    ui->cmbQntLen->setCurrentIndex(itemFor(r->qntLen, ui->cmbQntLen));
    ui->cmbQntSlitRatio->setCurrentIndex(itemFor(r->qntSlitRatio, ui->cmbQntSlitRatio));
    ui->cmbQntOffsetRatio->setCurrentIndex(itemFor(r->qntOffsetRatio, ui->cmbQntOffsetRatio));
}

// Nothing is left to store, as the handlers have already written each change. OK and Cancel leave
// the records alike and differ only in the dialog's result, which the caller has to act on.
void dlgConfigTrk::accept()
{
    QDialog::accept();
}

void dlgConfigTrk::reject()
{
    QDialog::reject();
}

void dlgConfigTrk::currentIndexChangedCmbTrk(int index)
{
    if (index < 0 || index >= kChannels)
        return;
    // Switched before showRecord(), so that the handlers it sets off write to the new channel's
    // record and not to the previous one.
    m_channel = index;
    // Shown unguarded: each box's handler writes what it shows back into
    // the same record, which changes nothing.
    if (!m_updating)
        showRecord();
}

// This and the next three handlers ignore their argument, because storeIndex() reads the box
// itself and skips -1. They do nothing while the dialog is being built or when there is no record.
void dlgConfigTrk::currentIndexChangedCmbAtri(int)
{
    if (!m_updating && current())
        storeIndex(ui->cmbAtri, current()->atri);
}

void dlgConfigTrk::currentIndexChangedCmbQntLen(int)
{
    if (!m_updating && current())
        storeIndex(ui->cmbQntLen, current()->qntLen);
}

void dlgConfigTrk::currentIndexChangedCmbQntSlitRatio(int)
{
    if (!m_updating && current())
        storeIndex(ui->cmbQntSlitRatio, current()->qntSlitRatio);
}

void dlgConfigTrk::currentIndexChangedCmbQntOffsetRatio(int)
{
    if (!m_updating && current())
        storeIndex(ui->cmbQntOffsetRatio, current()->qntOffsetRatio);
}

void dlgConfigTrk::checkedChkQnt(bool checked)
{
    // Stored as exactly 1 or 0, though showRecord() treats any non-zero value as on.
    if (!m_updating && current())
        current()->qntEnable = checked ? 1 : 0;
}

} // namespace tess
