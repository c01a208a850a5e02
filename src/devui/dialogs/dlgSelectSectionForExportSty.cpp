/*
 * Builds a dialog of two rows, each a combo box of main section kinds beside a read-only field,
 * and keeps the field in step with its box. An index change runs the slot of that box, which hands
 * box and field to showFill; this turns the chosen text back into a kind and asks the CVariConvert
 * record for its fill. The record is read again on each change, so a non-null one must stay alive
 * while the dialog is in use.
 */
#include "devui/dialogs/dlgSelectSectionForExportSty.h"

#include "devui/DevUi.h"
#include "document/CVariConvert.h"
#include "model/NameTables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tess {

dlgSelectSectionForExportSty::dlgSelectSectionForExportSty(const CVariConvert* vari, QWidget* parent)
    : QDialog(parent), m_mainA(new QComboBox(this)), m_mainB(new QComboBox(this)), m_fillA(new QLineEdit(this)),
      m_fillB(new QLineEdit(this)), m_vari(vari)
{
    setWindowTitle(QStringLiteral("Select Sections for Style"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Main A"), this), 0, 0);
    grid->addWidget(m_mainA, 0, 1);
    grid->addWidget(m_fillA, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Main B"), this), 1, 0);
    grid->addWidget(m_mainB, 1, 1);
    grid->addWidget(m_fillB, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &dlgSelectSectionForExportSty::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &dlgSelectSectionForExportSty::reject);
    for (QLineEdit* e : {m_fillA, m_fillB})
        e->setReadOnly(true);
    // showFill looks the chosen text up among these same four names, so both loops must cover the
    // same range.
    for (size_t i = 0; i < 4; ++i) {
        m_mainA->addItem(devui::text(kSecKindNames[i]));
        m_mainB->addItem(devui::text(kSecKindNames[i]));
    }
    connect(m_mainA, &QComboBox::currentIndexChanged, this, &dlgSelectSectionForExportSty::currentIndexChangedMainA);
    connect(m_mainB, &QComboBox::currentIndexChanged, this, &dlgSelectSectionForExportSty::currentIndexChangedMainB);
    // Runs the Main B slot, as the connection exists already. Main A took index 0 with its first
    // item, before it was connected, so its field needs the direct call below.
    m_mainB->setCurrentIndex(1);
    showFill(m_mainA, m_fillA);
    showFill(m_mainB, m_fillB);
}

void dlgSelectSectionForExportSty::accept()
{
    QDialog::accept();
}

void dlgSelectSectionForExportSty::reject()
{
    QDialog::reject();
}

void dlgSelectSectionForExportSty::showFill(const QComboBox* main, QLineEdit* fill) const
{
    const QString chosen = main->currentText();
    fill->setText(QStringLiteral("-"));
    for (int32_t i = 0; i < 4; ++i) {
        if (chosen != devui::text(kSecKindNames[static_cast<size_t>(i)]))
            continue;
        const int32_t k = m_vari ? m_vari->findFillOfMain(i) : -1;
        // With no record, with -1 or with a kind above 19, the dash set above stays.
        if (k != -1 && k <= 19)
            fill->setText(devui::nameOf(kSecKindNames, static_cast<size_t>(k), QStringLiteral("-")));
        return;
    }
}

void dlgSelectSectionForExportSty::currentIndexChangedMainA(int)
{
    showFill(m_mainA, m_fillA);
}

void dlgSelectSectionForExportSty::currentIndexChangedMainB(int)
{
    showFill(m_mainB, m_fillB);
}

} // namespace tess
