#pragma once
// The engine's host hooks: everything the style player says to the outside.
// One process-wide host (the main window, or a test's recorder); without one
// every hook does nothing and those with a result give their neutral value.
// Hooks run on the thread that called the accompaniment wrapper, with the
// wrapper's lock held: a host must not call the wrapper again from them.
#include <cstdint>

namespace tess {

// The mixer's answer about a section part's controller or program change.
enum class AccMixerVerdict : uint8_t { Keep, Drop, Replace };

class AccHost {
public:
    virtual ~AccHost() = default;
    // data3 packs (bank MSB, LSB, program) for program changes.
    virtual AccMixerVerdict filterMixerEvent(uint8_t section, uint8_t part, uint8_t status, uint8_t data1,
                                             uint8_t data2, uint8_t* out1, uint8_t* out2, uint8_t* out3)
    {
        (void)section, (void)part, (void)status, (void)data1, (void)data2, (void)out1, (void)out2, (void)out3;
        return AccMixerVerdict::Keep;
    }
    virtual void sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2) = 0;
    virtual void sendSysEx(const uint8_t* payload, uint32_t length) = 0;
    virtual void sendParameterChange(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data,
                                     uint32_t count) = 0;
    virtual bool isSongSequenceMode() { return false; }
    virtual uint8_t monitorMessage(uint8_t status, uint8_t data1, uint8_t data2)
    {
        (void)data1, (void)data2;
        return status;
    }
    virtual void notifySectionReserve(uint8_t current, uint8_t next) { (void)current, (void)next; }
    virtual void updatePlayTime(uint32_t sectTick, uint32_t beatTick, uint32_t beatLen, uint32_t barTick,
                                uint32_t barLen)
    {
        (void)sectTick, (void)beatTick, (void)beatLen, (void)barTick, (void)barLen;
    }
    virtual void notifyStylePlay(uint8_t section) { (void)section; }
    virtual void setTempo(uint32_t microsPerQuarter) { (void)microsPerQuarter; }
    // End of the notifications the engine posts (ending finished); 0 here.
    virtual void notify(uint32_t code) { (void)code; }
};

void acc_SetHost(AccHost* host) noexcept;
AccHost* acc_Host() noexcept;

} // namespace tess
