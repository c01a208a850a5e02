#pragma once
// The developers' MIDI set-up dialog: one MIDI output and the inputs of up
// to five logical ports, with a rescan. It applies nothing itself; OK and
// Cancel only close it. Made only through the meta-object system (no menu
// opens it). GUI thread.
#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace tess {

// The form, as a designer file would describe it.
class Ui_MidiSetupEditor {
public:
    QPushButton* m_pCancelButton = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pMidiResetButton = nullptr;
    QGroupBox* m_pMidiOutputDeviceGroupBox = nullptr;
    QComboBox* m_pMidiOutBox = nullptr;
    QGroupBox* m_pMidiInputDeviceGroupBox = nullptr;
    QComboBox* m_pMidiInBox[5] = {};

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class MidiSetupEditor : public QDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit MidiSetupEditor(QWidget* parent = nullptr);

    const Ui_MidiSetupEditor& form() const { return m_ui; }
    const QList<QComboBox*>& midiInBoxes() const { return m_midiInBoxes; }

public slots:
    void currentMidiInBoxChanged(int index);
    void currentMidiOutBoxChanged(int index);
    void clickedCancel();
    void clickedOk();
    void resetDevice();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui_MidiSetupEditor m_ui;
    QList<QComboBox*> m_midiInBoxes; // found by name, in port order
};

} // namespace tess

Q_DECLARE_METATYPE(tess::MidiSetupEditor*)
