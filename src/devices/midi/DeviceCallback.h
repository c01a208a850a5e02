#pragma once
// The object through which every message received on one MIDI input port
// enters the program. The port's input device calls it on the driver's
// thread: it drops timing clock (F8) and active sensing (FE), stamps the
// time where asked, passes the message to the process-wide MIDI-in callbacks
// while the holder exists, and emits it as a signal (queued to receivers in
// other threads).
#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/midi/MidiDeviceIF.h"

namespace DududaDezor {

class CloopTimerCallbackIF {
public:
    virtual ~CloopTimerCallbackIF() = default;
    virtual bool onLoopTimer() = 0;
};

} // namespace DududaDezor

namespace tess {

class MidiDevice;

class DeviceCallback : public QObject,
                       public DududaDezor::CmidiInCallbackIF,
                       public DududaDezor::CloopTimerCallbackIF {
    Q_OBJECT
public:
    DeviceCallback(std::weak_ptr<MidiDevice> holder, int32_t port);

    bool onShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) override;
    bool onLongMessage(const uint8_t* data, uint32_t length, uint64_t time) override;
    // No loop timer calls it; it only checks that the holder is there.
    bool onLoopTimer() override;

    int32_t port() const { return m_port; }
    bool isTimeStampEnabled() const;
    size_t clockStampCount() const;
    double clockRatio() const;

signals:
    void signalShortMessage(quint8 byStatus, quint8 byData1, quint8 byData2, quint64 ullMicroseconds);
    void signalLongMessage(QByteArray qByteArray, quint64 ullMicroseconds);
    void signalSection(int iCurSection, int iNxtSection);
    void signalTempo(int iMicroseconds);

public slots:
    void setMidiTimeStamp(bool bEnabled);
    void setSectionType(int iType);
    void setMidiClockNum(int iBufferSize);
    void setThresholdBPM(int iThresholdBPM);
    void resetTempo();
    // Puts the instrument's section-volume message into the input path as if
    // the port had received it; nothing is sent to any output.
    void sendSectionVolume(int iSection, int iVolume);

private:
    // Serialises every operation: the process-wide callbacks are never
    // entered twice at once through the same port.
    mutable std::mutex m_lock;
    std::weak_ptr<MidiDevice> m_holder;
    std::vector<uint64_t> m_clockStamps = std::vector<uint64_t>(24, 0); // reserved for MIDI clock stamps
    int32_t m_port;
    int32_t m_clockIndex = 0;
    double m_clockRatio = 1.0;
    int32_t m_thresholdBpm = 1;
    bool m_stampEnabled = false;
    int32_t m_sectionType = 0;
    int32_t m_tempo = 0;
};

} // namespace tess
