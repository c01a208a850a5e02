#pragma once
// Addresses (hh mm ll) of the XG parameters the setup state keeps.
#include <cstdint>

namespace tess::xg {

// High address hh.
inline constexpr uint8_t kSystem = 0x00;        // mm 00
inline constexpr uint8_t kEffect = 0x02;        // mm 01: reverb, chorus, variation
inline constexpr uint8_t kInsertion = 0x03;     // mm: the insertion block
inline constexpr uint8_t kVocalHarmony = 0x04;  // mm 00
inline constexpr uint8_t kMultiPart = 0x08;     // mm: the part
inline constexpr uint8_t kDrumSetupFirst = 0x30; // 30..33: drum setups 1..4, mm the note
inline constexpr uint8_t kDrumSetupLast = 0x33;

inline constexpr uint8_t kEffectMid = 0x01;
inline constexpr uint8_t kSystemMid = 0x00;

// System (00 00 ll).
inline constexpr uint8_t kSystemOn = 0x7E;

// Effect (02 01 ll); each type is two bytes, MSB then LSB.
inline constexpr uint8_t kReverbType = 0x00;
inline constexpr uint8_t kChorusType = 0x20;
inline constexpr uint8_t kVariationType = 0x40;
inline constexpr uint8_t kVariationConnection = 0x5A; // 0 insertion, 1 system
inline constexpr uint8_t kVariationPart = 0x5B;       // the part of an insertion variation

// Insertion block (03 bb ll).
inline constexpr uint8_t kInsertionType = 0x00;
inline constexpr uint8_t kInsertionPart = 0x0C;

// Vocal harmony (04 00 ll).
inline constexpr uint8_t kVocalHarmonyPart = 0x14;

// Multi part (08 pp ll).
inline constexpr uint8_t kPartBankMsb = 0x01;
inline constexpr uint8_t kPartBankLsb = 0x02;
inline constexpr uint8_t kPartProgram = 0x03;
inline constexpr uint8_t kPartMode = 0x07;
inline constexpr uint8_t kPartDryLevel = 0x11;
inline constexpr uint8_t kPartEqBassGain = 0x72;
inline constexpr uint8_t kPartEqTrebleGain = 0x73;
inline constexpr uint8_t kPartEqBassFrequency = 0x76;
inline constexpr uint8_t kPartEqTrebleFrequency = 0x77;

// The part's dry level and EQ: a part that sets one has effect settings of
// its own, and a style carries them to the part that plays the channel.
constexpr bool isPartEffectParam(uint8_t ll) noexcept
{
    return ll == kPartDryLevel || ll == kPartEqBassGain || ll == kPartEqTrebleGain || ll == kPartEqBassFrequency
        || ll == kPartEqTrebleFrequency;
}

} // namespace tess::xg
