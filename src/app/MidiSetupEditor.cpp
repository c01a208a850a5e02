/*
 * Lays out a fixed form in code, connects its buttons and fills its device boxes on request. The
 * form creates and names the widgets; the dialog's constructor then finds the input boxes by those
 * names and keeps them in port order. The boxes start empty, and resetDevice is what puts device
 * names into them. Keyboard and mouse both end in the same button clicks.
 */
#include "app/MidiSetupEditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include "app/MidiDeviceWindow.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess {

namespace {

// The size is in pixels, like the form's hard-coded geometry, so the text keeps its proportion to
// the boxes.
QFont formFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(12);
    return font;
}

// Registers the pointer type at program start under its name without the namespace, so a lookup by
// that plain name finds it.
const int kRegistered = qRegisterMetaType<MidiSetupEditor*>("MidiSetupEditor*");

} // namespace

// Every widget gets the dialog or a group box as parent, so Qt deletes them with the dialog and
// the members here own nothing.
void Ui_MidiSetupEditor::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("MidiSetupEditor"));
    dialog->resize(380, 300);
    dialog->setMinimumSize(380, 180);
    // Minimum and maximum width are equal, so only the height can change, from 180 to 300.
    dialog->setMaximumSize(380, 300);
    const QFont font = formFont();
    auto button = [&](const char* name, int x, int w) {
        auto* b = new QPushButton(dialog);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 260, w, 23);
        b->setFont(font);
        return b;
    };
    m_pCancelButton = button("m_pCancelButton", 290, 81);
    m_pOkButton = button("m_pOkButton", 190, 81);
    m_pMidiResetButton = button("m_pMidiResetButton", 10, 75);

    m_pMidiOutputDeviceGroupBox = new QGroupBox(dialog);
    m_pMidiOutputDeviceGroupBox->setObjectName(QStringLiteral("m_pMidiOutputDeviceGroupBox"));
    m_pMidiOutputDeviceGroupBox->setGeometry(10, 190, 360, 51);
    m_pMidiOutputDeviceGroupBox->setFont(font);
    m_pMidiOutBox = new QComboBox(m_pMidiOutputDeviceGroupBox);
    m_pMidiOutBox->setObjectName(QStringLiteral("m_pMidiOutBox"));
    // Positions inside a group box count from that box's corner, not the dialog's.
    m_pMidiOutBox->setGeometry(100, 20, 246, 22);
    m_pMidiOutBox->setFont(font);

    m_pMidiInputDeviceGroupBox = new QGroupBox(dialog);
    m_pMidiInputDeviceGroupBox->setObjectName(QStringLiteral("m_pMidiInputDeviceGroupBox"));
    m_pMidiInputDeviceGroupBox->setGeometry(10, 10, 360, 171);
    m_pMidiInputDeviceGroupBox->setFont(font);
    for (int i = 0; i < 5; ++i) {
        m_pMidiInBox[i] = new QComboBox(m_pMidiInputDeviceGroupBox);
        // The dialog's constructor searches for exactly these names, "m_pMidiInBox_0" to
        // "m_pMidiInBox_4"; change both together.
        m_pMidiInBox[i]->setObjectName(QStringLiteral("m_pMidiInBox_%1").arg(i));
        // Rows are 30 pixels apart: the last starts at 20 + 30 * 4 = 140 and ends at 162, inside
        // the group's 171.
        m_pMidiInBox[i]->setGeometry(100, 20 + 30 * i, 246, 22);
    }
    // Each call links one pair, so the second widget must be the first of the next call for the
    // chain to hold.
    QWidget::setTabOrder(m_pOkButton, m_pCancelButton);
    QWidget::setTabOrder(m_pCancelButton, m_pMidiOutBox);
    QWidget::setTabOrder(m_pMidiOutBox, m_pMidiResetButton);
    retranslateUi(dialog);
}

// Sets every visible text and creates nothing, so it can run again after a language change. The
// context string is part of each translation's key.
void Ui_MidiSetupEditor::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("MidiSetupEditor", "MidiSetupEditor"));
    m_pCancelButton->setText(QCoreApplication::translate("MidiSetupEditor", "Cancel"));
    m_pOkButton->setText(QCoreApplication::translate("MidiSetupEditor", "OK"));
    m_pMidiResetButton->setText(QCoreApplication::translate("MidiSetupEditor", "Reset"));
    m_pMidiOutputDeviceGroupBox->setTitle(QCoreApplication::translate("MidiSetupEditor", "MIDI Output Device"));
    m_pMidiInputDeviceGroupBox->setTitle(QCoreApplication::translate("MidiSetupEditor", "MIDI Input Device"));
}

MidiSetupEditor::MidiSetupEditor(QWidget* parent) : QDialog(parent)
{
    (void)kRegistered;
    // Has to come first: the connections and the search by name below need the widgets to exist.
    m_ui.setupUi(this);
    connect(m_ui.m_pCancelButton, &QPushButton::clicked, this, &MidiSetupEditor::clickedCancel);
    connect(m_ui.m_pOkButton, &QPushButton::clicked, this, &MidiSetupEditor::clickedOk);
    connect(m_ui.m_pMidiResetButton, &QPushButton::clicked, this, &MidiSetupEditor::resetDevice);
    connect(m_ui.m_pMidiOutBox, &QComboBox::currentIndexChanged, this, &MidiSetupEditor::currentMidiOutBoxChanged);
    QMetaObject::connectSlotsByName(this);
    const QFont font = formFont();
    // Stops at the first missing number, here 5; a gap in the numbering would drop the boxes after
    // it.
    for (int i = 0;; ++i) {
        auto* box = findChild<QComboBox*>(QStringLiteral("m_pMidiInBox_%1").arg(i));
        if (!box)
            break;
        box->setFont(font);
        m_midiInBoxes.append(box);
    }
}

void MidiSetupEditor::currentMidiInBoxChanged(int) {}

void MidiSetupEditor::currentMidiOutBoxChanged(int) {}

void MidiSetupEditor::clickedCancel()
{
    reject();
}

// Closing only hides the dialog by default, so its selections can still be read through form() and
// midiInBoxes().
void MidiSetupEditor::clickedOk()
{
    accept();
}

void MidiSetupEditor::resetDevice()
{
    (void)rescanMidiDevices(); // the holder's own refresh result
    const QStringList inputs = MidiDeviceWindow::midiDeviceNames(kMidiIn);
    for (QComboBox* box : std::as_const(m_midiInBoxes)) {
        box->clear();
        box->addItems(inputs);
    }
    m_ui.m_pMidiOutBox->clear();
    // Lists every output, the synthesizer's port included even without a wave table, unlike the
    // list of the device sheet.
    m_ui.m_pMidiOutBox->addItems(MidiDeviceWindow::midiDeviceNames(kMidiOut));
    // With three port slots only boxes 0 to 2 are deselected. Filling an empty box selects its
    // first item, which is why the index is set to -1 afterwards.
    const qsizetype ports = std::min<qsizetype>(midiPortMapperSlotCount(), m_midiInBoxes.size());
    for (qsizetype p = 0; p < ports; ++p)
        m_midiInBoxes.at(p)->setCurrentIndex(-1);
    m_ui.m_pMidiOutBox->setCurrentIndex(-1);
}

void MidiSetupEditor::keyPressEvent(QKeyEvent* event)
{
    // Return is handled here and not passed on, since QDialog would press its default button,
    // which depends on the focus.
    switch (event->key()) {
    case Qt::Key_Escape:
        m_ui.m_pCancelButton->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_ui.m_pOkButton->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tess
