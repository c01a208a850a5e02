// Channel setup cache: what each part wants (abSetup), what was last sent
// on each output channel (abSent) and what the user forces there (the
// override, 0xFF = none). Controller events send only what is not
// overridden; a part that becomes audible sends its whole setup.
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccHost.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tess {

namespace {

// Doubles as the mark for an unknown sent value in abSent: it lies outside the 7-bit MIDI range,
// so differs() then reports a change.
constexpr uint8_t kUnset = 0xFF;

uint8_t section() noexcept
{
    return g_acc.state.bSectNum;
}

bool overridden(const AccOutputChannel& o, uint32_t e) noexcept
{
    return o.pOverride && o.pOverride[e] != kUnset;
}

// The override wins entry by entry; the part's own value stays in abSetup and counts again once
// the override is gone.
uint8_t valueFor(const AccOutputChannel& o, const AccPartChannel& p, uint32_t e) noexcept
{
    return overridden(o, e) ? o.pOverride[e] : p.abSetup[e];
}

uint8_t volumeOf(const AccOutputChannel& o, uint8_t v) noexcept
{
    return o.volume ? o.volume(v & 0x7F) : uint8_t(v & 0x7F);
}

void sendCc(const AccOutputChannel& o, uint8_t cc, uint8_t v) noexcept
{
    accSendControl(o.bMidiCh, cc, v & 0x7F);
}

// Three controllers as one group (parameter selection and data entry).
void sendParamGroup(const AccOutputChannel& o, uint8_t msbCc, uint8_t msb, uint8_t lsbCc, uint8_t lsb,
                    uint8_t v) noexcept
{
    const uint8_t st = uint8_t(0xB0 | (o.bMidiCh & 0x0F));
    // The selection goes along with each value, as data entry acts on whatever parameter the
    // receiver last selected and acc_ControlChange only stores the selections it reads.
    const uint32_t words[3] = {accShortWord(st, msbCc, msb), accShortWord(st, lsbCc, lsb),
                               accShortWord(st, 6, v & 0x7F)};
    acc_SendEventBlock(words, 3);
}

AccMixerVerdict askMixer(const AccPartChannel& p, uint8_t status, uint8_t d1, uint8_t d2, uint8_t* o1,
                         uint8_t* o2, uint8_t* o3) noexcept
{
    AccHost* h = acc_Host();
    if (!h)
        return AccMixerVerdict::Keep;
    return h->filterMixerEvent(section(), p.bSrcCh, status, d1, d2, o1, o2, o3);
}

// The common checks of the storing handlers: false when nothing is to be
// sent (silent part, or the whole setup went instead).
bool commonChecks(AccPartChannel& p) noexcept
{
    if (!accSounds(p))
        return false;
    // A dirty part has outdated settings on its channel, so the whole setup is sent in place of
    // the one event. Callers store the new value before this check, so the setup already contains
    // it. The setup goes out only with pState set, while the flag is cleared either way.
    if (p.bSetupDirty) {
        p.bSetupDirty = 0;
        if (p.pState)
            acc_SendExpressionAndSetup(*p.pOutCh, p, section());
        return false;
    }
    return true;
}

// Stores entry `e` and, where it is to be sent, marks it sent on the part's
// output channel and returns that channel; null when nothing is to be sent.
AccOutputChannel* storeForSending(AccPartChannel& p, uint8_t e, uint8_t v) noexcept
{
    // Stored first and in all cases: a silent or overridden part must still know the value, since
    // the next whole setup is built from abSetup.
    p.abSetup[e] = v;
    if (!commonChecks(p))
        return nullptr;
    AccOutputChannel& o = *p.pOutCh;
    if (overridden(o, e))
        return nullptr;
    o.abSent[e] = v;
    return &o;
}

void storeAndSend(AccPartChannel& p, uint8_t e, uint8_t cc, uint8_t v) noexcept
{
    if (AccOutputChannel* o = storeForSending(p, e, v))
        sendCc(*o, cc, v);
}

// Entry of a data entry under the current parameter selection, or 255.
uint8_t dataEntryTarget(const uint8_t* s) noexcept
{
    if (s[acs::kRpnMsb] == 0 && s[acs::kRpnLsb] <= 2)
        return uint8_t(acs::kRpn0 + s[acs::kRpnLsb]);
    if (s[acs::kNrpnMsb] != 1)
        return 255;
    switch (s[acs::kNrpnLsb]) {
    case 8: return acs::kNrpn8;
    case 9: return acs::kNrpn9;
    case 10: return acs::kNrpn10;
    case 0x20: return acs::kCc74;
    case 0x21: return acs::kCc71;
    case 0x63: return acs::kCc73;
    case 0x64: return acs::kNrpn100;
    case 0x66: return acs::kCc72;
    default: return 255;
    }
}

void sendDataEntry(const AccOutputChannel& o, uint8_t e, uint8_t v) noexcept
{
    // The reverse of dataEntryTarget; the two must stay in step, or a stored value would go out
    // under another parameter.
    switch (e) {
    case acs::kRpn0: case acs::kRpn1: case acs::kRpn2:
        sendParamGroup(o, 101, 0, 100, uint8_t(e - acs::kRpn0), v);
        return;
    case acs::kNrpn8: sendParamGroup(o, 99, 1, 98, 8, v); return;
    case acs::kNrpn9: sendParamGroup(o, 99, 1, 98, 9, v); return;
    case acs::kNrpn10: sendParamGroup(o, 99, 1, 98, 10, v); return;
    case acs::kNrpn100: sendParamGroup(o, 99, 1, 98, 0x64, v); return;
    case acs::kCc74: sendParamGroup(o, 99, 1, 98, 0x20, v); return;
    case acs::kCc71: sendParamGroup(o, 99, 1, 98, 0x21, v); return;
    case acs::kCc73: sendParamGroup(o, 99, 1, 98, 0x63, v); return;
    case acs::kCc72: sendParamGroup(o, 99, 1, 98, 0x66, v); return;
    default: return;
    }
}

void dataEntry(AccPartChannel& p, uint8_t v) noexcept
{
    const uint8_t e = dataEntryTarget(p.abSetup);
    if (e == 255)
        return;
    if (AccOutputChannel* o = storeForSending(p, e, v))
        sendDataEntry(*o, e, v);
}

// The part keeps the track's value, whatever the mixer decides. The mixer sees the value before
// the channel's volume function, which is applied last, and abSent also holds the value before
// that function.
void volume(AccPartChannel& p, uint8_t v) noexcept
{
    p.abSetup[acs::kVolume] = v;
    if (!commonChecks(p))
        return;
    AccOutputChannel& o = *p.pOutCh;
    if (overridden(o, acs::kVolume))
        return;
    uint8_t r1 = 0, r2 = 0, r3 = 0;
    const AccMixerVerdict verdict = askMixer(p, 0xB0, 7, v, &r1, &r2, &r3);
    if (verdict == AccMixerVerdict::Drop)
        return;
    if (verdict == AccMixerVerdict::Replace)
        v = r1 & 0x7F;
    o.abSent[acs::kVolume] = v;
    sendCc(o, 7, volumeOf(o, v));
}

bool differs(const AccOutputChannel& o, uint32_t e, uint8_t v) noexcept
{
    return o.abSent[e] != v;
}

// Steps 3 and 5 of a whole setup: XG part parameters sent only on change.
void sendXgIfChanged(AccOutputChannel& o, uint8_t e, uint8_t ll) noexcept
{
    // Taken from the part with the output channel's number, not from the part whose setup is being
    // sent, so the same XG values go out whichever part sounds on the channel.
    const uint8_t v = overridden(o, e) ? o.pOverride[e] : g_acc.parts[o.bMidiCh & 0x1F].abSetup[e];
    if (!differs(o, e, v))
        return;
    o.abSent[e] = v;
    acc_SendEvent(accParamWord(0x08, o.bMidiCh, ll, v & 0x7F));
}

// Volume-to-attenuation and back, for the style's velocity adjustment.
struct VolumeCurves {
    uint8_t toAtt[128];
    uint8_t toVol[256];
    VolumeCurves()
    {
        // Attenuation counts steps of 0.375 dB. Volume 64 gives 11.9 dB or 32 steps, and toVol[32]
        // is 64 again; volume 1 gives 224, so 255 is left for silence.
        toAtt[0] = 255;
        for (int v = 1; v < 128; ++v) {
            const double a = -40.0 * std::log10(v / 127.0) / 0.375;
            toAtt[v] = uint8_t(a > 255 ? 255 : std::lround(a));
        }
        for (int a = 0; a < 256; ++a)
            toVol[a] = uint8_t(std::lround(127.0 * std::pow(10.0, -a * 0.375 / 40.0)));
        // The formula would round this entry to 1, but a silent volume must come back as 0.
        toVol[255] = 0;
    }
};

const VolumeCurves& volumeCurves() noexcept
{
    static const VolumeCurves c;
    return c;
}

} // namespace

// Lowers a volume by bVelocityAdjust steps. With an adjustment of 8 (3 dB), volume 100 becomes 11
// steps, then 19, and returns as 84. The sum stops at 255, which is silence; an adjustment of 0
// returns v as given.
uint8_t acc_StyleVolume(uint8_t v) noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    const uint8_t adjust = s && s->dwTotalSize ? s->bVelocityAdjust : 0;
    if (adjust == 0)
        return v;
    const VolumeCurves& c = volumeCurves();
    const uint32_t att = std::min<uint32_t>(255, uint32_t(c.toAtt[v & 0x7F]) + adjust);
    return c.toVol[att];
}

void acc_SendDrumProgram(const AccOutputChannel& o, uint8_t msb, uint8_t lsb, uint8_t program) noexcept
{
    const uint8_t st = uint8_t(0xB0 | (o.bMidiCh & 0x0F));
    const uint32_t words[3] = {accShortWord(st, 0, msb & 0x7F), accShortWord(st, 32, lsb & 0x7F),
                               accShortWord(uint8_t(0xC0 | (o.bMidiCh & 0x0F)), program & 0x7F)};
    acc_SendEventBlock(words, 3);
}

void acc_SendVoiceProgram(const AccOutputChannel& o, uint8_t msb, uint8_t lsb, uint8_t program) noexcept
{
    // Drum and effect banks need the XG part mode first.
    if (msb == 62 || msb == 120 || msb == 126 || msb == 127)
        acc_SendEvent(accParamWord(0x08, o.bMidiCh, 0x07, 0x01));
    acc_SendDrumProgram(o, msb, lsb, program);
}

void acc_SendProgram(const AccOutputChannel& o, uint8_t msb, uint8_t lsb, uint8_t program) noexcept
{
    // Channels count from 0, so these are MIDI channels 9 and 10; they get no part mode message.
    if (o.bMidiCh == 8 || o.bMidiCh == 9)
        acc_SendDrumProgram(o, msb, lsb, program);
    else
        acc_SendVoiceProgram(o, msb, lsb, program);
}

void acc_ControlChange(AccPartChannel& p, uint8_t cc, uint8_t v) noexcept
{
    uint8_t* s = p.abSetup;
    switch (cc) {
    // A bank is only stored here and goes out with the next program change or whole setup.
    case 0: s[acs::kBankMsb] = v; return;
    case 32: s[acs::kBankLsb] = v; return;
    case 1: storeAndSend(p, acs::kModulation, cc, v); return;
    case 10: storeAndSend(p, acs::kPan, cc, v); return;
    case 11: storeAndSend(p, acs::kExpression, cc, v); return;
    case 16: storeAndSend(p, acs::kCc16, cc, v); return;
    case 71: storeAndSend(p, acs::kCc71, cc, v); return;
    case 72: storeAndSend(p, acs::kCc72, cc, v); return;
    case 73: storeAndSend(p, acs::kCc73, cc, v); return;
    case 74: storeAndSend(p, acs::kCc74, cc, v); return;
    case 80: storeAndSend(p, acs::kCc80, cc, v); return;
    case 81: storeAndSend(p, acs::kCc81, cc, v); return;
    case 82: storeAndSend(p, acs::kCc82, cc, v); return;
    case 91: storeAndSend(p, acs::kReverb, cc, v); return;
    case 93: storeAndSend(p, acs::kChorus, cc, v); return;
    case 94: storeAndSend(p, acs::kVariation, cc, v); return;
    case 6: dataEntry(p, v); return;
    case 7: volume(p, v); return;
    case 84: acc_PartPortamento(p, v); return;
    // Choosing one kind of parameter sets the other pair to 127, the null selection. Without it an
    // older RPN 0/0 would still be found first by dataEntryTarget and take data meant for an NRPN.
    case 98: s[acs::kNrpnLsb] = v; s[acs::kRpnMsb] = s[acs::kRpnLsb] = 127; return;
    case 99: s[acs::kNrpnMsb] = v; s[acs::kRpnMsb] = s[acs::kRpnLsb] = 127; return;
    case 100: s[acs::kRpnLsb] = v; s[acs::kNrpnMsb] = s[acs::kNrpnLsb] = 127; return;
    case 101: s[acs::kRpnMsb] = v; s[acs::kNrpnMsb] = s[acs::kNrpnLsb] = 127; return;
    default: return;
    }
}

void acc_ProgramChange(AccPartChannel& p, uint8_t program) noexcept
{
    p.abSetup[acs::kProgram] = program;
    if (!commonChecks(p))
        return;
    AccOutputChannel& o = *p.pOutCh;
    if (overridden(o, acs::kBankMsb) && overridden(o, acs::kBankLsb) && overridden(o, acs::kProgram))
        return;
    uint8_t msb = p.abSetup[acs::kBankMsb], lsb = p.abSetup[acs::kBankLsb];
    uint8_t r1 = 0, r2 = 0, r3 = 0;
    const AccMixerVerdict verdict = askMixer(p, 0xC0, program, 0, &r1, &r2, &r3);
    if (verdict == AccMixerVerdict::Drop)
        return;
    if (verdict == AccMixerVerdict::Replace) {
        msb = r1;
        lsb = r2;
        program = r3;
    }
    // Records the voice as sent, replacement included, so that the next whole setup compares
    // against what the channel was last given.
    o.abSent[acs::kBankMsb] = msb;
    o.abSent[acs::kBankLsb] = lsb;
    o.abSent[acs::kProgram] = program;
    acc_SendProgram(o, msb, lsb, program);
    sendCc(o, 1, o.abSent[acs::kModulation]);
}

void acc_PitchBend(AccPartChannel& p, uint8_t lsb, uint8_t msb) noexcept
{
    p.abSetup[acs::kBendLsb] = lsb;
    p.abSetup[acs::kBendMsb] = msb;
    if (!commonChecks(p))
        return;
    AccOutputChannel& o = *p.pOutCh;
    // The two bytes form one 14-bit value, so an override counts only when it covers both.
    if (overridden(o, acs::kBendMsb) && overridden(o, acs::kBendLsb))
        return;
    o.abSent[acs::kBendLsb] = lsb;
    o.abSent[acs::kBendMsb] = msb;
    acc_SendEvent(accShortWord(uint8_t(0xE0 | (o.bMidiCh & 0x0F)), lsb & 0x7F, msb & 0x7F));
}

void acc_XgPartParam(AccPartChannel& p, uint8_t ll, uint8_t v) noexcept
{
    uint8_t e = 255;
    switch (ll) {
    case 0x11: e = acs::kXg11; break;
    case 0x20: e = acs::kXg20; break;
    case 0x21: e = acs::kXg21; break;
    case 0x22: e = acs::kXg22; break;
    case 0x72: e = acs::kXg72; break;
    case 0x73: e = acs::kXg73; break;
    case 0x76: e = acs::kXg76; break;
    case 0x77: e = acs::kXg77; break;
    default: return;
    }
    p.abSetup[e] = v;
    // Goes to the output numbered by the lower three bits of the source channel, so source
    // channels 2 and 10 share outs[2]. Unlike the storing handlers above, this one does not ask
    // whether the part sounds; only a muted output or an override holds the value back.
    AccOutputChannel& o = g_acc.outs[p.bSrcCh & 7];
    if (o.bOutMuted != 0 || overridden(o, e))
        return;
    o.abSent[e] = v;
    acc_SendEvent(accParamWord(0x08, o.bMidiCh, ll, v & 0x7F));
}

// Brings an output channel to the state this part wants, in a fixed order. Pan, sends,
// controllers, parameter groups and bend go out without a comparison, while XG parameters and the
// voice are sent only when abSent shows a difference.
void acc_SendChannelSetup(AccOutputChannel& o, AccPartChannel& p, uint8_t sect) noexcept
{
    if (!accSounds(p))
        return;
    (void)sect;
    uint8_t r1 = 0, r2 = 0, r3 = 0;
    // 1. Volume through the mixer.
    {
        const uint8_t v = volumeOf(o, valueFor(o, p, acs::kVolume));
        const AccMixerVerdict verdict = askMixer(p, 0xB0, 7, v, &r1, &r2, &r3);
        if (verdict != AccMixerVerdict::Drop) {
            const uint8_t sent = verdict == AccMixerVerdict::Replace ? uint8_t(r1 & 0x7F) : v;
            o.abSent[acs::kVolume] = valueFor(o, p, acs::kVolume);
            sendCc(o, 7, sent);
        }
    }
    // 2. Pan, expression, controller 16 and the sends.
    static constexpr uint8_t kStep2[6][2] = {{10, acs::kPan},    {11, acs::kExpression}, {16, acs::kCc16},
                                             {91, acs::kReverb}, {93, acs::kChorus},     {94, acs::kVariation}};
    for (const auto& [cc, e] : kStep2) {
        o.abSent[e] = valueFor(o, p, e);
        sendCc(o, cc, o.abSent[e]);
    }
    // 3. XG part parameters.
    sendXgIfChanged(o, acs::kXg11, 0x11);
    sendXgIfChanged(o, acs::kXg73, 0x73);
    sendXgIfChanged(o, acs::kXg72, 0x72);
    sendXgIfChanged(o, acs::kXg77, 0x77);
    sendXgIfChanged(o, acs::kXg76, 0x76);
    // 4. Bank and program, when they change.
    if (!(overridden(o, acs::kBankMsb) && overridden(o, acs::kBankLsb) && overridden(o, acs::kProgram))) {
        uint8_t msb = valueFor(o, p, acs::kBankMsb), lsb = valueFor(o, p, acs::kBankLsb);
        uint8_t prog = valueFor(o, p, acs::kProgram);
        const AccMixerVerdict verdict = askMixer(p, 0xC0, prog, 1, &r1, &r2, &r3);
        if (verdict == AccMixerVerdict::Replace) {
            msb = r1;
            lsb = r2;
            prog = r3;
        }
        // Compared after the mixer's answer, since that may name another voice; a voice the
        // channel already has is not sent again.
        if (verdict != AccMixerVerdict::Drop &&
            (differs(o, acs::kBankMsb, msb) || differs(o, acs::kBankLsb, lsb) || differs(o, acs::kProgram, prog))) {
            o.abSent[acs::kBankMsb] = msb;
            o.abSent[acs::kBankLsb] = lsb;
            o.abSent[acs::kProgram] = prog;
            acc_SendProgram(o, msb, lsb, prog);
        }
    }
    // 5. More XG part parameters.
    sendXgIfChanged(o, acs::kXg20, 0x20);
    sendXgIfChanged(o, acs::kXg21, 0x21);
    sendXgIfChanged(o, acs::kXg22, 0x22);
    // 6. Modulation and the sound controllers.
    static constexpr uint8_t kStep6[8][2] = {{1, acs::kModulation}, {71, acs::kCc71}, {72, acs::kCc72},
                                             {73, acs::kCc73},      {74, acs::kCc74}, {80, acs::kCc80},
                                             {81, acs::kCc81},      {82, acs::kCc82}};
    for (const auto& [cc, e] : kStep6) {
        o.abSent[e] = valueFor(o, p, e);
        sendCc(o, cc, o.abSent[e]);
    }
    // 7. Parameter groups.
    for (uint8_t e : {acs::kRpn1, acs::kRpn2, acs::kNrpn8, acs::kNrpn9, acs::kNrpn10, acs::kNrpn100, acs::kRpn0}) {
        // RPN 0, the pitch bend range, closes the list and so stays the selected parameter on the
        // channel.
        o.abSent[e] = valueFor(o, p, e);
        sendDataEntry(o, e, o.abSent[e]);
    }
    // 8. Pitch bend.
    const bool bothOver = overridden(o, acs::kBendMsb) && overridden(o, acs::kBendLsb);
    // With only half an override both bytes come from the part, so the bend does not mix two
    // sources.
    const uint8_t m = bothOver ? o.pOverride[acs::kBendMsb] : p.abSetup[acs::kBendMsb];
    const uint8_t l = bothOver ? o.pOverride[acs::kBendLsb] : p.abSetup[acs::kBendLsb];
    o.abSent[acs::kBendMsb] = m;
    o.abSent[acs::kBendLsb] = l;
    acc_SendEvent(accShortWord(uint8_t(0xE0 | (o.bMidiCh & 0x0F)), l & 0x7F, m & 0x7F));
}

void acc_SendExpressionAndSetup(AccOutputChannel& o, AccPartChannel& p, uint8_t sect) noexcept
{
    const uint8_t e = valueFor(o, p, acs::kExpression);
    if (o.preSetupSoundOff)
        sendCc(o, 120, 0); // armed by a reservation: silence before the new setup
    o.abSent[acs::kExpression] = e;
    sendCc(o, 11, e);
    acc_SendChannelSetup(o, p, sect);
}

// Sends one setup per output channel: parts are searched from 15 down, and the first that sounds
// there wins. If parts 12 and 3 both play on channel 10, part 12 sets it up. Parts 16 and above
// are not searched, and bSetupDirty is left as it is.
void acc_SendAllSetups() noexcept
{
    for (uint8_t ch = 8; ch <= 15; ++ch)
        for (int n = 15; n >= 0; --n) {
            AccPartChannel& p = g_acc.parts[n];
            if (!accSounds(p) || p.pOutCh->bMidiCh != ch)
                continue;
            if (p.pOutCh->preSetupSoundOff) {
                const uint8_t e = valueFor(*p.pOutCh, p, acs::kExpression);
                p.pOutCh->abSent[acs::kExpression] = e;
                sendCc(*p.pOutCh, 120, 0);
                sendCc(*p.pOutCh, 11, e);
            }
            acc_SendChannelSetup(*p.pOutCh, p, section());
            break;
        }
}

// Sends nothing itself. A part that sounds sends its whole setup at its next event that passes
// through commonChecks, and the unset kProgram makes bank and program go out even if unchanged. XG
// entries are not reset, so those are still sent only on change.
void acc_InvalidateChannelSetup() noexcept
{
    for (AccPartChannel& p : g_acc.parts)
        p.bSetupDirty = kAccOn;
    for (AccOutputChannel& o : g_acc.outs)
        for (uint8_t e : {acs::kVolume, acs::kPan, acs::kReverb, acs::kChorus, acs::kVariation, acs::kProgram})
            o.abSent[e] = kUnset;
}

// The pointer is to the channel records, not to the setup area, hence the subtraction. Channel 15
// comes first at offset 0, channel 9 lies at 240 and channel 0 at 600. Parts c and 16 + c share a
// record. pSetupSrc points into the given memory, which must stay in place for later reloads; null
// leaves the old sources.
void acc_InstallSetupSources(const uint8_t* records) noexcept
{
    if (!records)
        return;
    for (uint32_t c = 0; c < 16; ++c)
        for (AccPartChannel* p : {&g_acc.parts[c], &g_acc.parts[16 + c]}) {
            p->pSetupSrc = records + accChannelSetupOffset(c) - kChannelSetupOfs;
            std::memcpy(p->abSetup, p->pSetupSrc, kChannelSetupSize);
            p->bNoteCnt = 0;
        }
}

// Undoes what the tracks changed, parameter selections included. A part without a source keeps its
// values, but its note count is cleared too.
void acc_ReloadAllSetups() noexcept
{
    for (AccPartChannel& p : g_acc.parts) {
        if (p.pSetupSrc)
            std::memcpy(p.abSetup, p.pSetupSrc, kChannelSetupSize);
        p.bNoteCnt = 0;
    }
}

} // namespace tess
