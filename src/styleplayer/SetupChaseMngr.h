#pragma once
// The set-up chase: follows the set-up let through to the output and tells,
// message by message, whether a set-up message would change anything.
// Guarded by the style sequencer's chase mutex.
#include "model/CSetupData.h"

#include <cstdint>

namespace tess {

class SetupChaseMngr {
public:
    SetupChaseMngr();
    virtual ~SetupChaseMngr() = default;

    void reset();
    bool chaseChannelMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
    bool chaseTempo(uint32_t tempo);
    bool chaseXgParameter(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data, uint32_t length);
    void getVoice(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* program) const;
    void getRpn(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* value) const;
    void getNrpn(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* value) const;

private:
    CSetupData m_setup{true};
};

} // namespace tess
