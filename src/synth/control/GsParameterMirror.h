#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// Translates GS messages into XG messages (or passes channel messages on),
// keeping a small mirror of the GS part state. Each output message goes to
// the output callback at once; the message being translated is a copy, so
// the callback may reuse the caller's buffer.
class GsParameterMirror {
public:
    using Output = void (*)(void* user, const std::uint8_t* bytes, int length);
    static constexpr int kMaxMessage = 128;

    void attach(Output output, void* user);
    void setDeviceNumber(int n);
    void reset();
    void input(const std::uint8_t* bytes, int length);

    std::uint8_t partMode(int block) const { return m_partMode[block]; }
    std::uint8_t receiveChannel(int block) const { return m_receiveChannel[block]; }
    std::uint8_t bankMsb(int block) const { return m_bankMsb[block]; }

private:
    void controlChange();
    void programChange();
    void exclusive();
    void system(std::uint8_t low);
    void patchCommon(std::uint8_t low);
    void part(int block, std::uint8_t low);
    void partController(int block, std::uint8_t low);
    void drumSetup(std::uint8_t mid, std::uint8_t note);
    void reverbRow(int row, bool store);
    void sendXg(std::uint8_t nibble, std::uint8_t high, std::uint8_t mid, std::uint8_t low, const std::uint8_t* data,
                int count);
    void sendXg1(std::uint8_t high, std::uint8_t mid, std::uint8_t low, std::uint8_t value);
    void pass();

    Output m_output = nullptr;
    void* m_user = nullptr;
    std::uint8_t m_msg[kMaxMessage] = {};
    int m_length = 0;
    std::uint8_t m_nibble = 0; // device nibble of the XG output
    std::uint8_t m_bankMsb[16] = {};
    std::uint8_t m_partMode[16] = {};
    std::uint8_t m_receiveChannel[16] = {};
    std::uint8_t m_receiveProgram[16] = {};
    std::uint8_t m_receiveControl[16] = {};
    std::uint8_t m_receiveBank[16] = {};
    std::uint8_t m_reverbMacro = 4;
    std::uint8_t m_reverbPreLpf = 0;
    std::uint8_t m_reverbLevel = 64;
    std::uint8_t m_reverbTime = 64;
    std::uint8_t m_device = 255;
};

} // namespace tess::kvsyn::pelmar
