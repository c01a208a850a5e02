#pragma once
// Field, address and tag tables of the channel setup state. The tags are also
// the element names of the "InitialSetup" element, in the order it writes them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tess {

// Fields of a channel block, in block order.
enum tSetupField : uint8_t {
    kFldVol, kFldMod, kFldPan, kFldExp, kFldRev, kFldCho, kFldDsp, kFldDry,
    kFldHrmContent, kFldReleaseTime, kFldAttackTime, kFldBrightness,
    kFldBankMsb, kFldBankLsb, kFldPrgChg, kFldPbSense, kFldFineTuning, kFldCoarseTuning,
    kFldVibratoRate, kFldVibratoDepth, kFldVibratoDelay, kFldEgDecay,
    kFldPitchBend, kFldPbLsb, kFldEqHi, kFldEqLo, kFldEqHiFreq, kFldEqLoFreq,
    kFldArt1, kFldArt2, kFldArt3, kFldCc16, kFldPMod, kFldFMod, kFldAMod,
    kFldDummy1, kFldDummy2, kFldDummy3, kFldNrpnMsb, kFldNrpnLsb, kFldRpnMsb, kFldRpnLsb,
    kSetupFieldCount
};

inline constexpr std::array<const char*, kSetupFieldCount> kSetupChannelTags = {
    "Vol", "Mod", "Pan", "Exp", "Rev", "Cho", "DSP", "Dry",
    "HrmContent", "ReleaseTime", "AttackTime", "Brightness",
    "BankMSB", "BankLSB", "PrgChg", "PBSense", "FineTuning", "CoarseTuning",
    "VibratoRate", "VibratoDepth", "VibratoDelay", "EGDecay",
    "PitchBend", "Pb_LSB", "EQHi", "EQLo", "EQHiFreq", "EQLoFreq",
    "ART1", "ART2", "ART3", "CC16", "PMod", "FMod", "AMod",
    "Dummy1", "Dummy2", "Dummy3", "NrpnMsb", "NrpnLsb", "RpnMsb", "RpnLsb",
};

// The power-on value of each field; BankMSB is 127 on channel 9 instead.
inline constexpr std::array<uint8_t, kSetupFieldCount> kSetupFieldDefaults = {
    100, 0, 64, 127, 40, 0, 0, 127,
    64, 64, 64, 64,
    0, 0, 0, 2, 64, 64,
    64, 64, 64, 64,
    64, 0, 64, 64, 54, 12,
    0, 0, 0, 0, 10, 0, 0,
    0, 0, 0, 127, 127, 127, 127,
};

// A byte of an XG parameter block: its low address byte and its tag.
struct tSetupTag {
    uint8_t addr;
    const char* tag;
};

// System effect block 02 01 ll: main tags, then parameters 11..16.
inline constexpr std::array<tSetupTag, 20> kSetupReverbTags = {{
    {0x00, "XgRevTypeMsb"}, {0x01, "XgRevTypeLsb"}, {0x02, "XgRevPrm1"}, {0x03, "XgRevPrm2"},
    {0x04, "XgRevPrm3"}, {0x05, "XgRevPrm4"}, {0x06, "XgRevPrm5"}, {0x07, "XgRevPrm6"},
    {0x08, "XgRevPrm7"}, {0x09, "XgRevPrm8"}, {0x0A, "XgRevPrm9"}, {0x0B, "XgRevPrm10"},
    {0x0C, "XgRevReturn"}, {0x0D, "XgRevPan"},
    {0x10, "XgRevPrm11"}, {0x11, "XgRevPrm12"}, {0x12, "XgRevPrm13"}, {0x13, "XgRevPrm14"},
    {0x14, "XgRevPrm15"}, {0x15, "XgRevPrm16"},
}};

inline constexpr std::array<tSetupTag, 21> kSetupChorusTags = {{
    {0x20, "XgChoTypeMsb"}, {0x21, "XgChoTypeLsb"}, {0x22, "XgChoPrm1"}, {0x23, "XgChoPrm2"},
    {0x24, "XgChoPrm3"}, {0x25, "XgChoPrm4"}, {0x26, "XgChoPrm5"}, {0x27, "XgChoPrm6"},
    {0x28, "XgChoPrm7"}, {0x29, "XgChoPrm8"}, {0x2A, "XgChoPrm9"}, {0x2B, "XgChoPrm10"},
    {0x2C, "XgChoReturn"}, {0x2D, "XgChoPan"}, {0x2E, "XgChoToRev"},
    {0x30, "XgChoPrm11"}, {0x31, "XgChoPrm12"}, {0x32, "XgChoPrm13"}, {0x33, "XgChoPrm14"},
    {0x34, "XgChoPrm15"}, {0x35, "XgChoPrm16"},
}};

inline constexpr std::array<tSetupTag, 39> kSetupVariationTags = {{
    {0x40, "XgVarTypeMsb"}, {0x41, "XgVarTypeLsb"},
    {0x42, "XgVarPrm1Msb"}, {0x43, "XgVarPrm1Lsb"}, {0x44, "XgVarPrm2Msb"}, {0x45, "XgVarPrm2Lsb"},
    {0x46, "XgVarPrm3Msb"}, {0x47, "XgVarPrm3Lsb"}, {0x48, "XgVarPrm4Msb"}, {0x49, "XgVarPrm4Lsb"},
    {0x4A, "XgVarPrm5Msb"}, {0x4B, "XgVarPrm5Lsb"}, {0x4C, "XgVarPrm6Msb"}, {0x4D, "XgVarPrm6Lsb"},
    {0x4E, "XgVarPrm7Msb"}, {0x4F, "XgVarPrm7Lsb"}, {0x50, "XgVarPrm8Msb"}, {0x51, "XgVarPrm8Lsb"},
    {0x52, "XgVarPrm9Msb"}, {0x53, "XgVarPrm9Lsb"}, {0x54, "XgVarPrm10Msb"}, {0x55, "XgVarPrm10Lsb"},
    {0x56, "XgVarReturn"}, {0x57, "XgVarPan"}, {0x58, "XgVarToRev"}, {0x59, "XgVarToCho"},
    {0x5A, "XgVarConnect"}, {0x5B, "XgVarPartCh"}, {0x5C, "XgVarMwDpt"}, {0x5D, "XgVarPbDpt"},
    {0x5E, "XgVarCatDpt"}, {0x5F, "XgVarAc1Dpt"}, {0x60, "XgVarAc2Dpt"},
    {0x70, "XgVarPrm11"}, {0x71, "XgVarPrm12"}, {0x72, "XgVarPrm13"}, {0x73, "XgVarPrm14"},
    {0x74, "XgVarPrm15"}, {0x75, "XgVarPrm16"},
}};

// Insertion block 03 nn ll: the 18 main tags, parameters 11..16, then the
// MSB/LSB pairs of parameters 1..10.
inline constexpr std::array<tSetupTag, 44> kSetupInsertionTags = {{
    {0x00, "TypeMsb"}, {0x01, "TypeLsb"}, {0x02, "Prm1"}, {0x03, "Prm2"}, {0x04, "Prm3"},
    {0x05, "Prm4"}, {0x06, "Prm5"}, {0x07, "Prm6"}, {0x08, "Prm7"}, {0x09, "Prm8"},
    {0x0A, "Prm9"}, {0x0B, "Prm10"}, {0x0C, "Part"}, {0x0D, "MwDpt"}, {0x0E, "PbDpt"},
    {0x0F, "CatDpt"}, {0x10, "Ac1Dpt"}, {0x11, "Ac2Dpt"},
    {0x20, "Prm11"}, {0x21, "Prm12"}, {0x22, "Prm13"}, {0x23, "Prm14"}, {0x24, "Prm15"}, {0x25, "Prm16"},
    {0x30, "Prm1M"}, {0x31, "Prm1L"}, {0x32, "Prm2M"}, {0x33, "Prm2L"}, {0x34, "Prm3M"},
    {0x35, "Prm3L"}, {0x36, "Prm4M"}, {0x37, "Prm4L"}, {0x38, "Prm5M"}, {0x39, "Prm5L"},
    {0x3A, "Prm6M"}, {0x3B, "Prm6L"}, {0x3C, "Prm7M"}, {0x3D, "Prm7L"}, {0x3E, "Prm8M"},
    {0x3F, "Prm8L"}, {0x40, "Prm9M"}, {0x41, "Prm9L"}, {0x42, "Prm10M"}, {0x43, "Prm10L"},
}};

// Drum setup parameters 3n rr pp, in index order; nrpn is the drum NRPN MSB
// that also sets the parameter, kNoDrumNrpn for none.
inline constexpr uint8_t kNoDrumNrpn = 0xFF;
struct tDrumParam {
    uint8_t pp;
    const char* tag;
    uint8_t nrpn;
};
inline constexpr size_t kDrumParamCount = 21;
inline constexpr std::array<tDrumParam, kDrumParamCount> kSetupDrumParams = {{
    {0x0B, "LpFreq", 0x14}, {0x0C, "Reso", 0x15}, {0x0E, "Decay", 0x17},
    {0x00, "PitchCoarse", 0x18}, {0x01, "PitchFine", 0x19}, {0x02, "Level", 0x1A},
    {0x04, "Pan", 0x1C}, {0x05, "Rev", 0x1D}, {0x06, "Cho", 0x1E}, {0x07, "Var", 0x1F},
    {0x50, "HpFreq", 0x24}, {0x20, "EqLoGain", 0x30}, {0x21, "EqHiGain", 0x31},
    {0x24, "EqLoFreq", 0x34}, {0x25, "EqHiFreq", 0x35}, {0x03, "AltGrp", kNoDrumNrpn},
    {0x08, "KeyAsgn", kNoDrumNrpn}, {0x09, "RcvNoteOff", kNoDrumNrpn}, {0x0A, "RcvNoteOn", kNoDrumNrpn},
    {0x0D, "Attack", 0x16}, {0x0F, "Decay2", kNoDrumNrpn},
}};

// Index of a drum parameter by XG address or by drum NRPN MSB; -1 when none.
constexpr int drumParamByAddress(uint8_t pp)
{
    for (size_t i = 0; i < kDrumParamCount; ++i)
        if (kSetupDrumParams[i].pp == pp)
            return static_cast<int>(i);
    return -1;
}

constexpr int drumParamByNrpn(uint8_t msb)
{
    if (msb == kNoDrumNrpn)
        return -1;
    for (size_t i = 0; i < kDrumParamCount; ++i)
        if (kSetupDrumParams[i].nrpn == msb)
            return static_cast<int>(i);
    return -1;
}

} // namespace tess
