// The window's side of the style player's host hooks: what the player sends
// goes out through the MIDI accessor, its questions are answered from the
// audition state. These run on the thread inside the player (style
// sequencer, MIDI input or GUI), with the player's lock held.
#include "app/MainWindow.h"

#include <QThread>

#include <algorithm>
#include <cstring>

#include "devices/sequencer/CMidiAccessor.h"
#include "engine/VelbrookCore.h"

namespace tess {

bool MainWindow::acmpFilterMixerEvent(uint8_t section, uint8_t channel, uint8_t status, uint8_t data1,
                                      uint8_t data2, int32_t* outAction, int32_t* outValue)
{
    uint8_t kind = 0;
    uint32_t replacement = 0;
    const bool answered = m_core->checkMixerOverride(section, channel, status, data1, data2 != 0, kind, replacement);
    if (outAction)
        *outAction = kind;
    if (outValue)
        *outValue = static_cast<int32_t>(replacement);
    return answered;
}

Result MainWindow::acmpSendShortMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2)
{
    // Counted first, sent second: a note the accessor holds back (its part
    // is off) is still in the table, so a later stop ends it.
    const uint8_t message[3] = {static_cast<uint8_t>(status | channel), data1, data2};
    m_engineNoteTable.update(message, sizeof message);
    return CMidiAccessor::instance().sendChannelMessage(status, channel, 0, data1, data2);
}

Result MainWindow::acmpSendSysEx(int32_t port, const uint8_t* bytes, uint32_t length)
{
    return CMidiAccessor::instance().sendSysEx(bytes, static_cast<int32_t>(length), static_cast<uint64_t>(port));
}

void MainWindow::acmpSendParameterChange(int32_t port, uint8_t high, uint8_t mid, uint8_t low, const uint8_t* values,
                                         uint32_t length)
{
    discard(CMidiAccessor::instance().sendXgParameterChange(high, mid, low, values, static_cast<int32_t>(length),
                                                            static_cast<uint64_t>(port)),
            "hook");
}

void MainWindow::acmpSetTempo(uint32_t microsPerQuarter)
{
    // The program's tempo range, as a song's tempos and the tempo editor
    // have it: a value past it would not even fit the 16 bits it is kept in.
    constexpr double kSlowest = 5.0;
    constexpr double kFastest = 500.0;
    const uint16_t tempo =
        microsPerQuarter == 0
            ? uint16_t{120}
            : static_cast<uint16_t>(
                  std::clamp(60000000.0 / static_cast<double>(microsPerQuarter) + 0.5, kSlowest, kFastest));
    discard(CMidiAccessor::instance().setTempo(tempo), "hook");
    // The page's copy belongs to the GUI thread: from the style sequencer
    // the change is handed over there.
    auto show = [this, tempo] {
        if (m_sectionPlayInfo.tempo == tempo)
            return;
        m_sectionPlayInfo.tempo = tempo;
        emit m_sectionPlayInfo.tempoChanged();
    };
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void MainWindow::acmpDebugPrint(const char* text)
{
    // The player's trace stays silent: it is taken and dropped.
    char kept[1024];
    std::strncpy(kept, text ? text : "", sizeof kept - 1);
    kept[sizeof kept - 1] = '\0';
}

bool MainWindow::acmpIsStyleChannelEnabled(int channel) const
{
    return channel >= 8 && channel <= 15 && m_enableState.stylePartEnabled[static_cast<size_t>(channel & 7)];
}

uint8_t MainWindow::acmpIsExternalSeqMode() const
{
    return m_seqMode.load() == 2 ? 1 : 0;
}

} // namespace tess
