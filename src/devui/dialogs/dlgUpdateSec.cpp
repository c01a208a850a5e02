/*
 * Fills two combo boxes with the section kind names in table order, so that an index is a kind,
 * and hands the widgets to the caller.
 */
#include "devui/dialogs/dlgUpdateSec.h"

#include "devui/DevUi.h"
#include "model/NameTables.h"
#include "ui_dlgUpdateSec.h"

namespace tess {

dlgUpdateSec::dlgUpdateSec(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::dlgUpdateSec>())
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->cmbSec1, ui->cmbSec2});
    // A caller that wants two kinds must show this box itself.
    ui->cmbSec2->hide();
    devui::addItems(ui->cmbSec1, kSecKindNames);
    devui::addItems(ui->cmbSec2, kSecKindNames);
    ui->cmbSec1->setCurrentIndex(0);
    ui->cmbSec2->setCurrentIndex(-1);
}

// Defined here, where Ui::dlgUpdateSec is complete, because unique_ptr needs the full type to
// delete it.
dlgUpdateSec::~dlgUpdateSec() = default;

QComboBox* dlgUpdateSec::cmbSec1() const
{
    return ui->cmbSec1;
}

QComboBox* dlgUpdateSec::cmbSec2() const
{
    return ui->cmbSec2;
}

QLabel* dlgUpdateSec::label() const
{
    return ui->label;
}

void dlgUpdateSec::accept()
{
    QDialog::accept();
}

void dlgUpdateSec::reject()
{
    QDialog::reject();
}

} // namespace tess
