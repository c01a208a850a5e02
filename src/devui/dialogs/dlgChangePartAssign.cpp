/*
 * Shows one picker dialog that can be filled in two ways, with part names or with channel numbers.
 * The constructor leaves only the first combo box and the label in view. A caller fills the lists,
 * adjusts the widgets through the accessors, runs the dialog and reads the chosen indexes.
 */
#include "devui/dialogs/dlgChangePartAssign.h"

#include "devui/DevUi.h"
#include "devui/timeline/PartNames.h"
#include "ui_dlgChangePartAssign.h"

namespace tess {

dlgChangePartAssign::dlgChangePartAssign(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgChangePartAssign>())
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->cmbPart1, ui->cmbPart2, ui->edit1, ui->edit2});
    // Hidden, not removed: a caller that needs a second choice or a text field shows it through
    // its accessor.
    ui->cmbPart2->hide();
    ui->edit1->hide();
    ui->edit2->hide();
}

dlgChangePartAssign::~dlgChangePartAssign() = default;

void dlgChangePartAssign::fillPartList()
{
    ui->cmbPart1->clear();
    // Drops channel numbers left by an earlier fillChannelNumbers().
    ui->cmbPart2->clear();
    ui->cmbPart1->addItem(QStringLiteral("-"));
    for (int code = 0; code < 16; ++code)
        ui->cmbPart1->addItem(devui::partLabel(code));
    // Set after filling, because an index is valid only once its item exists. Item 9 is part code
    // 8, as "-" takes item 0.
    ui->cmbPart1->setCurrentIndex(kAddDrumItem);
}

void dlgChangePartAssign::fillChannelNumbers()
{
    ui->cmbPart1->clear();
    ui->cmbPart2->clear();
    // The index is one less than the number shown: item 0 reads "1", item 15 reads "16".
    for (int i = 1; i <= 16; ++i) {
        ui->cmbPart1->addItem(QString::number(i));
        ui->cmbPart2->addItem(QString::number(i));
    }
    ui->cmbPart1->setCurrentIndex(0);
    ui->cmbPart2->setCurrentIndex(0);
}

QComboBox* dlgChangePartAssign::cmbPart1() const
{
    return ui->cmbPart1;
}

QComboBox* dlgChangePartAssign::cmbPart2() const
{
    return ui->cmbPart2;
}

QLabel* dlgChangePartAssign::label() const
{
    return ui->label;
}

QLineEdit* dlgChangePartAssign::edit1() const
{
    return ui->edit1;
}

QLineEdit* dlgChangePartAssign::edit2() const
{
    return ui->edit2;
}

void dlgChangePartAssign::accept()
{
    QDialog::accept();
}

void dlgChangePartAssign::reject()
{
    QDialog::reject();
}

} // namespace tess
