// The instrument check's place in the window: it runs once after the first
// show and again after every OK of the device sheet.
#include "app/MainWindow.h"

#include "app/MidiDeviceConnectionDialog.h"
#include "app/MidiDeviceWindow.h"
#include "app/STYUiLogicLoad.h"

namespace tess {

void MainWindow::initMidiConnection()
{
    m_midiConnectionDialog =
        std::make_unique<MidiDeviceConnectionDialog>(&m_modelModeEditor, &m_screenArrangement, m_core);
    MidiDeviceConnectionDialog* check = m_midiConnectionDialog.get();
    // A check waits out an analysis or a load, whose progress runs timers,
    // and any command or question in progress: its offer could switch the
    // family under them.
    check->setBusyCheck([this] { return isInsideEngineWork() || STYUiLogic_IsLoading() || busy(); });
    connect(this, &MainWindow::signalFirstMidiConnection, check, &MidiDeviceConnectionDialog::onStartMIDIConnection);
    if (m_midiDeviceWindow)
        connect(m_midiDeviceWindow.get(), &MidiDeviceWindow::onFinishedOKButtonTap, check,
                &MidiDeviceConnectionDialog::onStartMIDIConnection);
}

} // namespace tess
