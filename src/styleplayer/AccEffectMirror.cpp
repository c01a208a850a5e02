// The engine's mirror of the instrument's XG effect blocks (0xFF = no
// value), effect differences at section changes, and the replay of the
// style's stored setup events at a style start.
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccHost.h"

#include <cstring>
#include <initializer_list>

namespace tess {

namespace {

// Style setup blocks become XG parameter events here, while g_acc.effectMirror keeps the values
// that were set. The two setters write the mirror first and send only while bPrepState is 0;
// acc_MirrorEffectSetup and acc_SendEffectDiff both go through them, one to load a setup, the
// other to apply just the differences. acc_SendReverbChorusSetup bypasses both the mirror and that
// gate. Stored event lists take a second path: acc_ResendDrumSetups builds channel masks, sends
// the programs and then has acc_ReplaySetupEvents filter the lists by mask.
constexpr uint8_t kUnset = 0xFF;

uint8_t* insertion(uint8_t n) noexcept
{
    return g_acc.effectMirror + kInsertionBlockOfs + n * kInsertionBlockSize;
}

// A d2 of 0xFF means there is no second byte, so one word goes out. Otherwise ll and ll + 1 travel
// as one block, which keeps the two halves of a value together.
void sendPair(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t d1, uint8_t d2) noexcept
{
    if (d2 == kUnset) {
        acc_SendEvent(accParamWord(hh, mm, ll, d1 & 0x7F));
        return;
    }
    const uint32_t words[2] = {accParamWord(hh, mm, ll, d1 & 0x7F), accParamWord(hh, mm, uint8_t(ll + 1), d2 & 0x7F)};
    acc_SendEventBlock(words, 2);
}

// One entry (pair or single) of the style against the mirror.
void diffEffect(const uint8_t* style, uint8_t ll, bool pair) noexcept
{
    const uint8_t* m = g_acc.effectMirror;
    const bool same = m[ll] == style[ll] && (!pair || m[ll + 1] == style[ll + 1]);
    if (same)
        return;
    // The style gives no value but the mirror holds one, so the parameter is set to 0. The setter
    // stores that 0 in the mirror, so the unset mark has to be written after the call; otherwise
    // the next comparison would see a difference again and resend.
    if (style[ll] == kUnset) {
        acc_SetEffectParam(ll, 0, pair ? 0 : kUnset);
        g_acc.effectMirror[ll] = kUnset;
        if (pair)
            g_acc.effectMirror[ll + 1] = kUnset;
        return;
    }
    acc_SetEffectParam(ll, style[ll], pair ? style[ll + 1] : kUnset);
}

// Same scheme as diffEffect, with ll counted inside insertion block n. The style's blocks lie at
// the same offsets as the mirror's, so one index serves both.
void diffInsertion(const uint8_t* style, uint8_t n, uint8_t ll, bool pair) noexcept
{
    const uint8_t* m = insertion(n);
    const uint8_t* s = style + kInsertionBlockOfs + n * kInsertionBlockSize;
    if (m[ll] == s[ll] && (!pair || m[ll + 1] == s[ll + 1]))
        return;
    if (s[ll] == kUnset) {
        acc_SetInsertionParam(n, ll, 0, pair ? 0 : kUnset);
        insertion(n)[ll] = kUnset;
        if (pair)
            insertion(n)[ll + 1] = kUnset;
        return;
    }
    acc_SetInsertionParam(n, ll, s[ll], pair ? s[ll + 1] : kUnset);
}

// Checks that size bytes at ofs lie inside the style. The total is compared with size before the
// subtraction, which could otherwise wrap around: with a total of 100 and a size of 1, the highest
// accepted offset is 99. Offset 0 counts as absent.
bool inImage(const StyleHeader* style, uint32_t ofs, uint32_t size) noexcept
{
    return style && ofs != 0 && !(ofs & kAccGhostBit) && style->dwTotalSize >= size && ofs <= style->dwTotalSize - size;
}

} // namespace

void acc_SetEffectParam(uint8_t ll, uint8_t d1, uint8_t d2) noexcept
{
    // A pair also writes ll + 1, so its first byte may not be the last one of the effect block.
    if (ll >= kEffectBlockSize - 1 && d2 != kUnset)
        return;
    g_acc.effectMirror[ll] = d1;
    if (d2 != kUnset)
        g_acc.effectMirror[ll + 1] = d2;
    // The mirror is already updated at this point, so with bPrepState set the call still records
    // the value and merely stays silent.
    if (g_acc.state.bPrepState == 0)
        sendPair(0x02, 0x01, ll, d1, d2);
}

void acc_SetInsertionParam(uint8_t n, uint8_t ll, uint8_t d1, uint8_t d2) noexcept
{
    // A pair starting on a block's last byte is refused because its second half would land in the
    // next block. A single value there is still accepted.
    if (n >= kInsertionBlocks || ll >= kInsertionBlockSize || (d2 != kUnset && ll + 1u >= kInsertionBlockSize))
        return;
    insertion(n)[ll] = d1;
    if (d2 != kUnset)
        insertion(n)[ll + 1] = d2;
    if (g_acc.state.bPrepState == 0)
        sendPair(0x03, n, ll, d1, d2);
}

// Compares only the listed ranges. The pairs at 0x40 and at insertion offset 0, the singles 0x56
// to 0x5B and insertion offset 0x0C, all loaded by acc_MirrorEffectSetup, are not looked at here.
void acc_SendEffectDiff(const uint8_t* setup) noexcept
{
    if (!setup)
        return;
    for (uint8_t ll = 66; ll <= 84; ll = uint8_t(ll + 2))
        diffEffect(setup, ll, true);
    for (uint8_t ll = 112; ll <= 117; ++ll)
        diffEffect(setup, ll, false);
    for (uint8_t n = 0; n < kInsertionBlocks; ++n) {
        for (uint8_t ll = 2; ll <= 11; ++ll)
            diffInsertion(setup, n, ll, false);
        for (uint8_t ll = 48; ll <= 66; ll = uint8_t(ll + 2))
            diffInsertion(setup, n, ll, true);
        for (uint8_t ll = 32; ll <= 37; ++ll)
            diffInsertion(setup, n, ll, false);
    }
}

void acc_SendReverbChorusSetup(const uint8_t* e) noexcept
{
    if (!e)
        return;
    if (e[0] != kUnset && e[1] != kUnset)
        sendPair(0x02, 0x01, 0x00, e[0], e[1]);
    // Offsets 12, 13, 44, 45 and 46 get a fixed value when the style leaves them unset, so nothing
    // from an earlier style lingers there. Other unset bytes are simply skipped.
    if (e[12] == kUnset)
        acc_SendEvent(accParamWord(0x02, 0x01, 0x0C, 0x40));
    if (e[13] == kUnset)
        acc_SendEvent(accParamWord(0x02, 0x01, 0x0D, 0x40));
    for (uint8_t ll = 2; ll <= 21; ++ll)
        if (ll != 14 && ll != 15 && e[ll] != kUnset)
            acc_SendEvent(accParamWord(0x02, 0x01, ll, e[ll] & 0x7F));
    if (e[0x20] != kUnset && e[0x21] != kUnset)
        sendPair(0x02, 0x01, 0x20, e[0x20], e[0x21]);
    if (e[44] == kUnset)
        acc_SendEvent(accParamWord(0x02, 0x01, 0x2C, 0x40));
    if (e[45] == kUnset)
        acc_SendEvent(accParamWord(0x02, 0x01, 0x2D, 0x40));
    if (e[46] == kUnset)
        acc_SendEvent(accParamWord(0x02, 0x01, 0x2E, 0x00));
    for (uint8_t ll = 0x22; ll <= 0x35; ++ll)
        if (ll != 47 && e[ll] != kUnset)
            acc_SendEvent(accParamWord(0x02, 0x01, ll, e[ll] & 0x7F));
}

// Loads a setup through the setters, so bPrepState decides whether it is also sent. Unset entries
// leave the mirror as it was, and a pair counts only when both of its bytes are set. Offsets below
// 0x40 are left to acc_SendReverbChorusSetup.
void acc_MirrorEffectSetup(const uint8_t* e) noexcept
{
    if (!e)
        return;
    auto pair = [&](uint8_t ll) {
        if (e[ll] != kUnset && e[ll + 1] != kUnset)
            acc_SetEffectParam(ll, e[ll], e[ll + 1]);
    };
    auto single = [&](uint8_t ll) {
        if (e[ll] != kUnset)
            acc_SetEffectParam(ll, e[ll], kUnset);
    };
    pair(0x40);
    for (uint8_t ll = 0x42; ll <= 0x54; ll = uint8_t(ll + 2))
        pair(ll);
    for (uint8_t ll = 0x56; ll <= 0x5B; ++ll)
        single(ll);
    for (uint8_t ll = 0x70; ll <= 0x75; ++ll)
        single(ll);
    for (uint8_t n = 0; n < kInsertionBlocks; ++n) {
        const uint8_t* b = e + kInsertionBlockOfs + n * kInsertionBlockSize;
        auto ipair = [&](uint8_t ll) {
            if (b[ll] != kUnset && b[ll + 1] != kUnset)
                acc_SetInsertionParam(n, ll, b[ll], b[ll + 1]);
        };
        auto isingle = [&](uint8_t ll) {
            if (b[ll] != kUnset)
                acc_SetInsertionParam(n, ll, b[ll], kUnset);
        };
        ipair(0);
        for (uint8_t ll = 2; ll <= 11; ++ll)
            isingle(ll);
        isingle(0x0C);
        for (uint8_t ll = 0x20; ll <= 0x25; ++ll)
            isingle(ll);
        for (uint8_t ll = 0x30; ll <= 0x42; ll = uint8_t(ll + 2))
            ipair(ll);
    }
}

// Walks a list of three-byte controller events and F0 blocks until 0xFF, the end pointer or a
// malformed entry. Bits of mask are matched against the output MIDI channel for controllers, but
// against the low digit of hh for drum setup blocks.
void acc_ReplaySetupEvents(const uint8_t* p, const uint8_t* end, uint16_t mask) noexcept
{
    while (p && p < end && *p != 0xFF) {
        const uint8_t st = *p;
        if ((st & 0xF0) == 0xB0) {
            if (end - p < 3)
                return;
            AccPartChannel& part = g_acc.parts[st & 0x0F];
            const uint8_t cc = p[1], v = p[2];
            // The parameter number arrives in separate events before its data, so both halves are
            // parked in the part's setup, whatever the mask says, until controller 6 uses them.
            if (cc == 0x62)
                part.abSetup[acs::kNrpnLsb] = v;
            else if (cc == 0x63)
                part.abSetup[acs::kNrpnMsb] = v;
            else if (cc == 0x06 && part.pCtb2 && part.pOutCh && (mask >> part.pOutCh->bMidiCh & 1u)) {
                const uint8_t msb = part.abSetup[acs::kNrpnMsb];
                if (msb >= 0x14 && msb <= 0x1F) {
                    const uint8_t out = uint8_t(0xB0 | (part.pOutCh->bMidiCh & 0x0F));
                    const uint32_t words[3] = {accShortWord(out, 99, msb), accShortWord(out, 98, part.abSetup[acs::kNrpnLsb] & 0x7F),
                                               accShortWord(out, 6, v & 0x7F)};
                    acc_SendEventBlock(words, 3);
                }
            }
            p += 3;
            continue;
        }
        if (st != 0xF0 || end - p < 2)
            return; // nothing else is ever stored
        // The length is a single byte below 0x80, and the whole block must fit before end;
        // otherwise the walk stops, since the next event could not be located.
        const uint32_t len = p[1];
        if (len & 0x80 || uint32_t(end - p) < 2 + len)
            return;
        const uint8_t* d = p + 2;
        // 43 10 4C hh mm ll data... F7: a drum setup parameter.
        if (len >= 7 && d[0] == 0x43 && d[1] == 0x10 && d[2] == 0x4C && (d[3] & 0xF0) == 0x30 &&
            (mask >> (d[3] & 0x0F) & 1u)) {
            // Each data byte belongs to the next address. For 43 10 4C 30 24 02 50 F7, length 8,
            // ll starts at 2, 0x50 is sent to 30 24 02, and F7 ends the loop.
            uint8_t ll = d[5];
            for (uint32_t i = 6; i < len && d[i] != 0xF7; ++i, ++ll)
                if (ll <= 15 || ll == 0x41 || ll == 0x52)
                    acc_SendEvent(accParamWord(d[3], d[4], ll, d[i] & 0x7F));
        }
        p += 2 + len;
    }
}

void acc_ResendDrumSetups(const StyleHeader* style) noexcept
{
    if (!style || style->dwTotalSize == 0)
        return;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(style);
    const uint8_t* end = base + style->dwTotalSize;
    uint16_t voiceMask = 0, drumMask = 0;
    acc_RhythmVoiceHook(g_acc.outs[0], &voiceMask, &drumMask);
    acc_RhythmVoiceHook(g_acc.outs[1], &voiceMask, &drumMask);
    if (voiceMask && inImage(style, style->dwVoiceEventOfs, 1))
        acc_ReplaySetupEvents(base + style->dwVoiceEventOfs, end, voiceMask);
    if (!drumMask)
        return;
    // drumMask is used up by the loop to mark finished channels, so the replay needs its own copy.
    uint16_t replayMask = drumMask;
    for (int n = 15; n >= 0; --n) {
        AccPartChannel& p = g_acc.parts[n];
        if (!p.pCtb2 || !p.pOutCh)
            continue;
        const uint8_t ch = p.pOutCh->bMidiCh;
        if (!(drumMask >> ch & 1u))
            continue;
        // The mask carries the output channel and also a drum setup number: 1 for channel 8, 0 for
        // the others. Channel 8 gives 0x0102 and channel 9 gives 0x0201. Clearing these bits means
        // that when several parts share a channel, the highest-numbered one decides.
        const uint16_t bits = uint16_t(1u << ch | (ch == 8 ? 2u : 1u));
        drumMask = uint16_t(drumMask & ~bits);
        if (!p.pSetupSrc)
            continue;
        uint8_t msb = p.pSetupSrc[acs::kBankMsb], lsb = p.pSetupSrc[acs::kBankLsb], prog = p.pSetupSrc[acs::kProgram];
        uint8_t r1 = 0, r2 = 0, r3 = 0;
        AccHost* h = acc_Host();
        const AccMixerVerdict verdict =
            h ? h->filterMixerEvent(g_acc.state.bSectNum, p.bSrcCh, 0xC0, prog, 1, &r1, &r2, &r3) : AccMixerVerdict::Keep;
        if (verdict == AccMixerVerdict::Drop)
            continue;
        if (verdict == AccMixerVerdict::Replace) {
            msb = r1;
            lsb = r2;
            prog = r3;
        }
        acc_SendProgram(*p.pOutCh, msb, lsb, prog);
        if (msb == 62 && lsb == 0)
            replayMask = uint16_t(replayMask & ~bits);
    }
    // Replayed after the programs, so the stored drum values arrive on top of the selected kit.
    if (inImage(style, style->dwSetupEventOfs, 1))
        acc_ReplaySetupEvents(base + style->dwSetupEventOfs, end, replayMask);
}

} // namespace tess
