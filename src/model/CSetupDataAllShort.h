#pragma once
// The playback side's setup state: the base setup plus every controller that
// the channel block does not keep, the channel pressure and the master volume,
// so a chase after a jump can resend all of them. Owned by one sequencer
// thread at a time.
#include <array>
#include <cstdint>

#include "model/CSetupData.h"

namespace tess {

class CSetupDataAllShort : public CSetupData {
public:
    explicit CSetupDataAllShort(bool withDefaults);
    // Copies the base as CSetupData's copy does, and the extra tables whole.
    CSetupDataAllShort(const CSetupDataAllShort& other);
    CSetupDataAllShort(CSetupDataAllShort&& other) noexcept = default;
    CSetupDataAllShort& operator=(const CSetupDataAllShort&) = delete;
    ~CSetupDataAllShort() override = default;

    // Keeps tempo, signatures and chord: only setDefaults.
    void reset() override;
    void setControlChange(uint8_t ch, uint8_t cc, uint8_t value) override;
    void setDefaults() override;
    uint8_t getRawControlValue(uint8_t ch, uint8_t cc) const override;

    void setChannelPressure(uint8_t ch, uint8_t value);
    void setMasterVolume(uint8_t value) { m_masterVolume = value; }
    uint8_t getChannelPressure(uint8_t ch) const;
    uint8_t getMasterVolume() const;
    bool isChannelPressureChanged(uint8_t ch, uint8_t value) const;

    // True for the controllers that the base channel block handles.
    static bool isBlockController(uint8_t cc);

private:
    void clearExtras();

    std::array<std::array<uint8_t, 128>, kChannels> m_controller{};
    std::array<uint8_t, kChannels> m_channelPressure{};
    uint8_t m_masterVolume = kUnset;
};

} // namespace tess
