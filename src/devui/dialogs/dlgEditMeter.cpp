/*
 * Runs two small dialogs that write through the caller's pointers as the user changes a value.
 * Each constructor sets ranges and start values first, then connects its handlers and clears
 * `m_initialising`, so opening a dialog changes nothing in the caller's variables. Null pointers
 * are accepted: the controls work but store nothing.
 */
#include "devui/dialogs/dlgEditMeter.h"

#include "devui/DevUi.h"
#include "ui_dlgEditMeter.h"
#include "ui_dlgEditTempo.h"

#include <array>

namespace tess {

namespace {

constexpr std::array<uint8_t, 6> kNoteValues = {1, 2, 4, 8, 16, 32};
// Index of 4 in `kNoteValues`, the choice when the denominator is null or not in the list.
constexpr int kQuarterItem = 2;

} // namespace

dlgEditMeter::dlgEditMeter(uint8_t* numerator, uint8_t* denominator, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgEditMeter>()), m_numerator(numerator), m_denominator(denominator)
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->cmbDominator, ui->spinNumeric});
    ui->spinNumeric->setRange(1, 128);
    for (uint8_t v : kNoteValues)
        ui->cmbDominator->addItem(QString::number(v));
    const uint8_t num = m_numerator ? *m_numerator : 4;
    // A numerator of 200 shows as 4, and 0 is raised to 1 by the range; the variable keeps its
    // value until the user changes the box.
    ui->spinNumeric->setValue(num <= 128 ? num : 4);
    int item = kQuarterItem;
    for (size_t i = 0; i < kNoteValues.size(); ++i)
        if (m_denominator && *m_denominator == kNoteValues[i])
            item = static_cast<int>(i);
    ui->cmbDominator->setCurrentIndex(item);
    connect(ui->spinNumeric, &QSpinBox::valueChanged, this, &dlgEditMeter::valueChangedNumeric);
    connect(ui->cmbDominator, &QComboBox::currentIndexChanged, this, &dlgEditMeter::currentIndexChangedDominator);
    m_initialising = false;
}

dlgEditMeter::~dlgEditMeter() = default;

void dlgEditMeter::accept()
{
    QDialog::accept();
}

// Restores nothing: changes are already in the caller's variable.
void dlgEditMeter::reject()
{
    QDialog::reject();
}

void dlgEditMeter::valueChangedNumeric(int value)
{
    if (!m_initialising && m_numerator)
        *m_numerator = static_cast<uint8_t>(value);
}

// The combo index is the position in `kNoteValues`, so item 3 stores 8.
void dlgEditMeter::currentIndexChangedDominator(int index)
{
    if (m_initialising || !m_denominator || index < 0 || index >= static_cast<int>(kNoteValues.size()))
        return;
    *m_denominator = kNoteValues[static_cast<size_t>(index)];
}

dlgEditTempo::dlgEditTempo(int16_t* tempo, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::dlgEditTempo>()), m_tempo(tempo)
{
    ui->setupUi(this);
    devui::applyPixelFont({ui->spinTempo});
    // A stored tempo outside 5 to 500 is only shown clamped.
    ui->spinTempo->setRange(5, 500);
    if (m_tempo)
        ui->spinTempo->setValue(*m_tempo);
    connect(ui->spinTempo, &QSpinBox::valueChanged, this, &dlgEditTempo::valueChanged);
    m_initialising = false;
}

dlgEditTempo::~dlgEditTempo() = default;

void dlgEditTempo::accept()
{
    QDialog::accept();
}

void dlgEditTempo::reject()
{
    QDialog::reject();
}

void dlgEditTempo::valueChanged(int value)
{
    if (!m_initialising && m_tempo)
        *m_tempo = static_cast<int16_t>(value);
}

} // namespace tess
