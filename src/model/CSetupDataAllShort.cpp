/*
 * Remembers the latest controller and pressure values per channel and the master volume, splitting
 * controllers between the base class and a table kept here. isBlockController makes that split for
 * both setControlChange and getRawControlValue, so a controller is read from where it was written.
 * kUnset marks a value that has not been seen, and the pressure and volume getters replace it with
 * a default only while fallbackToDefaults() holds.
 */
#include "model/CSetupDataAllShort.h"

namespace tess {

CSetupDataAllShort::CSetupDataAllShort(bool withDefaults) : CSetupData(withDefaults)
{
    // The base constructor's reset ran before this class existed.
    setDefaults();
}

CSetupDataAllShort::CSetupDataAllShort(const CSetupDataAllShort& other)
    : CSetupData(other),
      m_controller(other.m_controller),
      m_channelPressure(other.m_channelPressure),
      m_masterVolume(other.m_masterVolume)
{
}

void CSetupDataAllShort::reset()
{
    setDefaults();
}

void CSetupDataAllShort::clearExtras()
{
    // The tables start zero-filled, and 0 is a real value, so this fill is what marks entries as
    // not seen.
    for (auto& ch : m_controller)
        ch.fill(kUnset);
    m_channelPressure.fill(kUnset);
    m_masterVolume = kUnset;
}

void CSetupDataAllShort::setDefaults()
{
    clearExtras();
    CSetupData::setDefaults();
}

bool CSetupDataAllShort::isBlockController(uint8_t cc)
{
    switch (cc) {
    case 0: case 1: case 6: case 7: case 10: case 11: case 16: case 32: case 38:
    case 80: case 81: case 82: case 91: case 93: case 94:
        return true;
    default:
        return (cc >= 71 && cc <= 78) || (cc >= 98 && cc <= 101);
    }
}

void CSetupDataAllShort::setControlChange(uint8_t ch, uint8_t cc, uint8_t value)
{
    if (isBlockController(cc)) {
        CSetupData::setControlChange(ch, cc, value);
        return;
    }
    // 84 (portamento control) and the channel mode messages are not state.
    if (ch >= kChannels || cc >= 128 || cc == 84 || cc >= 120)
        return;
    m_controller[ch][cc] = value;
}

uint8_t CSetupDataAllShort::getRawControlValue(uint8_t ch, uint8_t cc) const
{
    if (isBlockController(cc))
        return CSetupData::getRawControlValue(ch, cc);
    // Numbers that setControlChange drops, such as 84, pass this check but still read as kUnset.
    if (ch >= kChannels || cc >= 128)
        return kUnset;
    return m_controller[ch][cc];
}

void CSetupDataAllShort::setChannelPressure(uint8_t ch, uint8_t value)
{
    if (ch < kChannels)
        m_channelPressure[ch] = value;
}

uint8_t CSetupDataAllShort::getChannelPressure(uint8_t ch) const
{
    const uint8_t v = ch < kChannels ? m_channelPressure[ch] : kUnset;
    return (v == kUnset && fallbackToDefaults()) ? 0 : v;
}

uint8_t CSetupDataAllShort::getMasterVolume() const
{
    return (m_masterVolume == kUnset && fallbackToDefaults()) ? 127 : m_masterVolume;
}

bool CSetupDataAllShort::isChannelPressureChanged(uint8_t ch, uint8_t value) const
{
    if (!fallbackToDefaults())
        return true;
    const uint8_t v = ch < kChannels ? m_channelPressure[ch] : kUnset;
    // An unset pressure counts as 0, so a first value of 0 is no change while 5 is one.
    return v == kUnset ? value != 0 : value != v;
}

} // namespace tess
