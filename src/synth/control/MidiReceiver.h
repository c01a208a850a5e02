#pragma once

#include <cstdint>

#include "synth/control/GsParameterMirror.h"
#include "synth/control/MidiMsg.h"

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;

// The synthesizer's MIDI input: keeps the XG / GM / GS mode, classifies each
// message and hands it to the one parser that understands it (in GS mode to
// the GS translator first). Before that, a message that starts with a data
// byte takes the last channel status (running status), and a system-exclusive
// message without its F7 is held until the rest arrives. Audio thread only.
class MidiReceiver {
public:
    static constexpr int kBufferSize = 4096;
    static constexpr std::uint8_t kModeXg = 0;
    static constexpr std::uint8_t kModeGm = 1;
    static constexpr std::uint8_t kModeGs = 2;

    MidiReceiver();
    MidiReceiver(const MidiReceiver&) = delete;
    MidiReceiver& operator=(const MidiReceiver&) = delete;

    void prepare(std::uint8_t deviceNumber);
    void attach(ToneGeneratorControl* control) { m_control = control; }

    // The host's entry: one message, or a piece of a system-exclusive message.
    void input(const std::uint8_t* bytes, int length);
    // The GS translator's output: one complete message, no mode update.
    void receiveConverted(const std::uint8_t* bytes, int length);

    std::uint8_t byteAt(int position) const
    {
        return position >= 0 && position < m_length ? m_buffer[position] : 255;
    }
    int length() const { return m_length; }
    std::uint8_t mode() const { return m_mode; }
    std::uint8_t deviceNumber() const { return m_device; }
    ToneGeneratorControl* control() const { return m_control; }
    int exclusiveClass() const { return m_class; }
    // The parser that took the last message (its events stay until the next one).
    const MidiMsg* lastParser() const { return m_lastParser; }

    // The last class computed (tests).
    static int classify(const std::uint8_t* bytes, int length);

private:
    void receive(const std::uint8_t* bytes, int length);
    void updateMode();
    void dispatch(bool allowMirror);
    void resetMessage();
    static void mirrorOutput(void* user, const std::uint8_t* bytes, int length);

    std::uint8_t m_buffer[kBufferSize] = {};
    int m_length = 0;
    int m_kind = 2;   // 0 channel/system, 1 exclusive, 2 none
    int m_class = 0;
    std::uint8_t m_mode = kModeXg;
    std::uint8_t m_device = 127;
    ToneGeneratorControl* m_control = nullptr;
    const MidiMsg* m_lastParser = nullptr;

    MidiChMsg m_channel;
    XgExcData m_xg;
    GmExcData m_gm;
    ModelExcData m_model;
    EditorExcData m_editor;
    GsParameterMirror m_mirror;

    // Stream assembly in front of the one-message entry.
    std::uint8_t m_runningStatus = 0;     // last 80..EF status, 0 for none
    std::uint8_t m_pending[kBufferSize] = {}; // an unfinished exclusive message
    int m_pendingLength = 0;
    bool m_pendingActive = false;
    bool m_pendingOverflow = false;
    std::uint8_t m_assembled[kBufferSize] = {};
};

} // namespace tess::kvsyn::pelmar
