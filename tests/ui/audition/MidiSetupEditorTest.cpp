// The developers' MIDI set-up dialog: made through the meta-object system,
// its form, its keys, and the reset that refills every box.
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/MidiSetupEditor.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess {
namespace {

// Creates the MIDI set-up dialog by way of its meta-object and checks it without ever showing it.
// Each test takes its own dialog from makeDialog(), so no result or box content carries over. The
// form and key tests need no devices; the reset test first adds loopback ports and sets up the
// MIDI device and port mapper, because resetDevice() fills the boxes from them.
std::unique_ptr<MidiSetupEditor> makeDialog()
{
    // newInstance() finds only constructors marked invokable and gives null when none matches the
    // argument. The null parent leaves the returned unique_ptr as the sole owner.
    QObject* made = MidiSetupEditor::staticMetaObject.newInstance(Q_ARG(QWidget*, nullptr));
    return std::unique_ptr<MidiSetupEditor>(qobject_cast<MidiSetupEditor*>(made));
}

TEST(MidiSetupEditor, FormAsDesigned)
{
    auto dialog = makeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(QMetaType::fromName("MidiSetupEditor*").isValid());
    EXPECT_EQ(dialog->objectName(), QStringLiteral("MidiSetupEditor"));
    EXPECT_EQ(dialog->size(), QSize(380, 300));
    // The width is fixed at 380; only the height can change, from 180 up to the 300 it opens with.
    EXPECT_EQ(dialog->minimumSize(), QSize(380, 180));
    EXPECT_EQ(dialog->maximumSize(), QSize(380, 300));
    // Positions are relative to the parent widget. Only the first and last input box are listed:
    // five boxes 30 pixels apart run from y 20 to 140. The combo boxes have no text, and the loop
    // compares text for buttons and group boxes only.
    const struct {
        const char* name;
        QRect geometry;
        const char* text;
    } widgets[] = {
        {"m_pCancelButton", {290, 260, 81, 23}, "Cancel"},
        {"m_pOkButton", {190, 260, 81, 23}, "OK"},
        {"m_pMidiResetButton", {10, 260, 75, 23}, "Reset"},
        {"m_pMidiOutputDeviceGroupBox", {10, 190, 360, 51}, "MIDI Output Device"},
        {"m_pMidiOutBox", {100, 20, 246, 22}, nullptr},
        {"m_pMidiInputDeviceGroupBox", {10, 10, 360, 171}, "MIDI Input Device"},
        {"m_pMidiInBox_0", {100, 20, 246, 22}, nullptr},
        {"m_pMidiInBox_4", {100, 140, 246, 22}, nullptr},
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        auto* widget = dialog->findChild<QWidget*>(QLatin1String(w.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), w.geometry);
        EXPECT_EQ(widget->font().family(), QStringLiteral("Sans Serif"));
        // pixelSize() is -1 for a font set in points, so this also requires the size to be given
        // in pixels.
        EXPECT_EQ(widget->font().pixelSize(), 12);
        if (auto* b = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(b->text(), QLatin1String(w.text));
        }
        if (auto* g = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(g->title(), QLatin1String(w.text));
        }
    }
    EXPECT_EQ(dialog->midiInBoxes().size(), 5);
    const Ui_MidiSetupEditor& ui = dialog->form();
    EXPECT_EQ(ui.m_pOkButton->nextInFocusChain(), ui.m_pCancelButton);
    EXPECT_EQ(ui.m_pCancelButton->nextInFocusChain(), ui.m_pMidiOutBox);
    EXPECT_EQ(ui.m_pMidiOutBox->nextInFocusChain(), ui.m_pMidiResetButton);
}

TEST(MidiSetupEditor, EscapeCancelsAndReturnAccepts)
{
    const struct {
        int key;
        int result;
    } keys[] = {{Qt::Key_Escape, QDialog::Rejected}, {Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Enter, QDialog::Accepted}};
    for (const auto& k : keys) {
        auto dialog = makeDialog();
        // A new QDialog already has the result 0, which is Rejected; without -1 the Escape case
        // could not tell a handled key from an ignored one.
        dialog->setResult(-1);
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QTest::keyClick(dialog.get(), static_cast<Qt::Key>(k.key));
        ASSERT_EQ(finished.count(), 1) << k.key;
        EXPECT_EQ(dialog->result(), k.result) << k.key;
    }
}

TEST(MidiSetupEditor, ResetRefillsEveryBox)
{
    auto loopback = DeviceFactory::instance()->loopbackMidi();
    loopback->addInputPort("Keys");
    loopback->addInputPort("Pads");
    loopback->addOutputPort("Synth");
    ASSERT_EQ(MidiDevice::createInstance(), kOk);
    ASSERT_EQ(midiPortMapperInit(3), 0);
    auto dialog = makeDialog();
    // The exact count of 2 below holds only if the reset empties a box before filling it.
    dialog->midiInBoxes().at(0)->addItem(QStringLiteral("stale"));
    dialog->resetDevice();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QComboBox* box = dialog->midiInBoxes().at(i);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("Keys"));
        EXPECT_EQ(box->itemText(1), QStringLiteral("Pads"));
        // Three input ports were set up and none has a device, so boxes 0 to 2 select nothing.
        // Boxes 3 and 4 have no port to follow and stay at 0, which QComboBox selects by itself
        // when the first item enters an empty box.
        EXPECT_EQ(box->currentIndex(), i < 3 ? -1 : 0) << "boxes past the ports keep the first device";
    }
    EXPECT_EQ(dialog->form().m_pMidiOutBox->itemText(0), QStringLiteral("Synth"));
    EXPECT_EQ(dialog->form().m_pMidiOutBox->currentIndex(), -1);
}

} // namespace
} // namespace tess
