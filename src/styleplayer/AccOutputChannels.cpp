// Output channel controls: initial values, the reasons a channel is switched
// off, glide permission, the style's voice overrides, the switch hook, and
// the resets of the effect mirror.
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"

#include <cstring>

namespace tess {

namespace {

constexpr uint8_t kReasonVoice = 0x01, kReasonSwitch = 0x02, kReasonMaskB = 0x08, kReasonReceive = 0x10;

// The built-in velocity curve: 100 % at every position, behind all 32 slots.
struct VelocityCurves {
    uint16_t curve[480];
    const uint16_t* slots[32];
    VelocityCurves()
    {
        for (uint16_t& c : curve)
            c = 100;
        for (const uint16_t*& s : slots)
            s = curve;
    }
};

const VelocityCurves& curves() noexcept
{
    static const VelocityCurves c;
    return c;
}

void setReason(uint16_t mask, uint8_t reason) noexcept
{
    for (int k = 7; k >= 0; --k) {
        AccOutputChannel& o = g_acc.outs[k];
        if (mask >> (8 + k) & 1u)
            o.bOutMuted = uint8_t(o.bOutMuted & ~reason);
        else
            o.bOutMuted = uint8_t(o.bOutMuted | reason);
    }
}

} // namespace

void acc_InitOutputChannel(AccOutputChannel& o, uint8_t m) noexcept
{
    const uint32_t k = uint32_t(m - 8) & 7;
    std::memcpy(o.abSent, kAccChannelSetupDefault, kChannelSetupSize);
    if (m == 9)
        o.abSent[acs::kBankMsb] = 127;
    o.pOverride = g_acc.overrides[k];
    std::memset(o.pOverride, 0xFF, kChannelSetupSize);
    o.bMidiCh = m;
    o.bOutMuted = 0;
    o.bGlideOk = kAccOn;
    o.ppVelCurve = curves().slots;
    o.wVelDepth = 656;
    o.wVelScale1 = 32;
    o.wVelScale2 = 32;
    o.velocity = acc_GrooveVelocity;
    o.volume = acc_StyleVolume;
    o.preSetupSoundOff = false;
}

void acc_SetVoicePartMask(uint16_t mask) noexcept
{
    setReason(mask, kReasonVoice);
}

void acc_SetPartSwitchMask(uint16_t mask) noexcept
{
    setReason(mask, kReasonSwitch);
}

void acc_SetPartMaskB(uint16_t mask) noexcept
{
    setReason(mask, kReasonMaskB);
}

void acc_SetReceiveMask(uint16_t mask) noexcept
{
    setReason(mask, kReasonReceive);
}

void acc_SetGlideMask(uint16_t mask) noexcept
{
    for (uint32_t k = 0; k < kAccOutputChannels; ++k)
        g_acc.outs[k].bGlideOk = (mask >> (8 + k) & 1u) ? 0 : kAccOn;
}

void acc_BindOverrides(const StyleHeader* style) noexcept
{
    const uint32_t ofs = style ? style->dwVoiceSetupOfs : 0;
    const bool valid = ofs != 0 && style->dwTotalSize >= kVoiceSetupAreaSize &&
                       ofs <= style->dwTotalSize - kVoiceSetupAreaSize;
    for (uint32_t k = 0; k < kAccOutputChannels; ++k) {
        AccOutputChannel& o = g_acc.outs[k];
        if (!valid) {
            o.pOverride = g_acc.overrides[k];
            std::memset(o.pOverride, 0xFF, kChannelSetupSize);
            continue;
        }
        // The area runs in reverse channel order: MIDI channel 15 first.
        const uint8_t* area = reinterpret_cast<const uint8_t*>(style) + ofs;
        std::memcpy(g_acc.overrides[k], area + (7 - k) * kChannelSetupSize, kChannelSetupSize);
        o.pOverride = g_acc.overrides[k];
    }
}

void acc_VArmSwitchHook() noexcept
{
    for (AccOutputChannel& o : g_acc.outs)
        o.preSetupSoundOff = true;
}

void acc_VDisarmSwitchHook() noexcept
{
    for (AccOutputChannel& o : g_acc.outs)
        o.preSetupSoundOff = false;
}

void acc_MuteVariationSends() noexcept
{
    for (int k = 7; k >= 0; --k) {
        const AccOutputChannel& o = g_acc.outs[k];
        if (o.abSent[acs::kVariation] != 0)
            accSendControl(o.bMidiCh, 94, 0);
    }
}

void acc_ResendPadVolume(uint8_t) noexcept
{
    const AccOutputChannel& o = g_acc.outs[13 - 8];
    const uint8_t v = o.pOverride && o.pOverride[acs::kVolume] != 0xFF ? o.pOverride[acs::kVolume]
                                                                       : o.abSent[acs::kVolume];
    accSendControl(o.bMidiCh, 7, o.volume ? o.volume(v & 0x7F) : uint8_t(v & 0x7F));
}

void acc_RhythmVoiceHook(AccOutputChannel& o, uint16_t* voiceMask, uint16_t* drumMask) noexcept
{
    const uint8_t ch = o.bMidiCh;
    acc_SendEvent(accParamWord(0x08, ch, 0x07, uint8_t(11 - ch)));
    const uint16_t bits = uint16_t(1u << ch | 1u << (9 - ch));
    const uint8_t* ov = o.pOverride;
    if (ov && ov[acs::kBankMsb] != 0xFF && ov[acs::kBankLsb] != 0xFF && ov[acs::kProgram] != 0xFF) {
        acc_SendProgram(o, ov[acs::kBankMsb], ov[acs::kBankLsb], ov[acs::kProgram]);
        accSendControl(ch, 1, o.abSent[acs::kModulation] & 0x7F);
        *voiceMask = uint16_t(*voiceMask | bits);
    } else {
        *drumMask = uint16_t(*drumMask | bits);
    }
}

void acc_ResetReverbMirror() noexcept
{
    std::memset(g_acc.effectMirror, 0xFF, 32);
}

void acc_ResetChorusMirror() noexcept
{
    std::memset(g_acc.effectMirror + 32, 0xFF, 32);
}

void acc_ResetVariationMirror() noexcept
{
    std::memset(g_acc.effectMirror + 64, 0xFF, 64);
}

void acc_ResetInsertionMirror(uint8_t n) noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    if (!s || s->dwTotalSize < kSetupAreaSize || s->dwSetupOfs == 0 || s->dwSetupOfs > s->dwTotalSize - kSetupAreaSize)
        return;
    const uint8_t* setup = reinterpret_cast<const uint8_t*>(s) + s->dwSetupOfs;
    for (uint32_t b = 0; b < kInsertionBlocks; ++b)
        if (setup[kInsertionBlockOfs + b * kInsertionBlockSize + 0x0C] == n) {
            std::memset(g_acc.effectMirror + kInsertionBlockOfs, 0xFF, kInsertionBlocks * kInsertionBlockSize);
            return;
        }
}

} // namespace tess
