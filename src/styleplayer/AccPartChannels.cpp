// Part channels: binding a section's channel tables, the chord mute rule,
// the notes each part sounds (16 slots, oldest stolen first), releases and
// the hold and no-chord timers.
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccTranspose.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace tess {

AccEngine g_acc;

namespace {

constexpr uint32_t kFallbackChunks = 7;
constexpr uint32_t kFallbackSize = 55; // data length 47

struct Fallback {
    uint8_t bytes[kFallbackChunks * kFallbackSize + 4];
    Fallback()
    {
        struct Row {
            const char* name;
            uint8_t ch, typeMask0;
            uint8_t range[6];
        };
        static constexpr Row kRows[kFallbackChunks] = {
            {"Rhythm1 ", 8, 0x07, {1, 0, 6, 0, 127, 1}},  {"Rhythm2 ", 9, 0x07, {1, 0, 6, 0, 127, 1}},
            {"Bass    ", 10, 0x03, {0, 129, 3, 28, 127, 4}}, {"Chord1  ", 11, 0x03, {0, 2, 7, 0, 127, 3}},
            {"Chord2  ", 12, 0x03, {1, 2, 7, 0, 127, 1}},  {"Pad     ", 13, 0x03, {0, 2, 7, 0, 127, 1}},
            {"Phrase1 ", 14, 0x03, {0, 1, 7, 0, 127, 1}},
        };
        std::memset(bytes, 0, sizeof bytes);
        for (uint32_t i = 0; i < kFallbackChunks; ++i) {
            uint8_t* c = bytes + i * kFallbackSize;
            const Row& r = kRows[i];
            std::memcpy(c, "Ctb2", 4);
            c[7] = 47;
            c[ctb::kSrcCh] = r.ch;
            std::memcpy(c + ctb::kName, r.name, 8);
            c[ctb::kDstCh] = r.ch;
            c[ctb::kNoteMute] = 0x0F;
            c[ctb::kNoteMute + 1] = 0xFF;
            c[ctb::kChordMute] = r.typeMask0;
            std::memset(c + ctb::kChordMute + 1, 0xFF, 4);
            c[ctb::kSrcType] = 2;
            c[ctb::kMidHigh] = 127;
            for (uint32_t k = 0; k < 3; ++k)
                std::memcpy(c + ctb::kRange0 + k * ctb::kRangeSize, r.range, 6);
        }
        std::memcpy(bytes + kFallbackChunks * kFallbackSize, "none", 4); // ends the walk
    }
};

const Fallback& fallback() noexcept
{
    static const Fallback f;
    return f;
}

// The built-in setup records (channel 9 with bank MSB 127).
const uint8_t* defaultSetup(uint8_t ch) noexcept
{
    static const struct Defaults {
        uint8_t normal[kChannelSetupSize];
        uint8_t drum[kChannelSetupSize];
        Defaults()
        {
            std::memcpy(normal, kAccChannelSetupDefault, kChannelSetupSize);
            std::memcpy(drum, kAccChannelSetupDefault, kChannelSetupSize);
            drum[acs::kBankMsb] = 127;
        }
    } d;
    return ch == 9 ? d.drum : d.normal;
}

// Chord types 35-58 test the mask bit of a base type.
constexpr uint8_t kBaseType[24] = {3, 3, 17, 8, 25, 7, 25, 0, 8, 0, 32, 0, 0, 0, 19, 0, 33, 10, 8, 19, 0, 21, 19, 0};

bool chordPasses(const uint8_t* chunk, uint8_t root, uint8_t type) noexcept
{
    if (root >= 12 || type > 58)
        return false;
    const bool rootOk = root < 8 ? (chunk[20] >> root & 1) : (chunk[19] >> (root - 8) & 1);
    if (!rootOk)
        return false;
    const uint8_t t = type >= 35 ? kBaseType[type - 35] : type;
    if (t >= 32)
        return chunk[21] >> (t - 32) & 1;
    return chunk[25 - t / 8] >> (t % 8) & 1;
}

void unbind(AccPartChannel& p) noexcept
{
    p.pCtb2 = nullptr;
    p.pOutCh = nullptr;
    p.bInactive = kAccOn;
    p.bMute = 3;
    p.bBassRanges = 0;
    p.bSetupDirty = 0;
    p.bHoldCnt = 0;
    p.nHoldLen = 0;
    p.bNoChordOn = 0;
    p.nNoChordLen = 0;
}

bool isCtb2(const uint8_t* p) noexcept
{
    return std::memcmp(p, "Ctb2", 4) == 0;
}

uint32_t be32At(const uint8_t* p) noexcept
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void releaseSlot(const AccPartChannel& p, const AccNoteSlot& s) noexcept
{
    if (s.bOut != 255)
        accSendNote(p, s.bOut, 0);
    if (s.bOut2 != 255)
        accSendNote(p, s.bOut2, 0);
}

void removeSlot(AccPartChannel& p, uint32_t i) noexcept
{
    for (uint32_t k = i + 1; k < p.bNoteCnt; ++k)
        p.aSlot[k - 1] = p.aSlot[k];
    --p.bNoteCnt;
    p.aSlot[p.bNoteCnt] = AccNoteSlot{};
}

void soundSlot(AccPartChannel& p, AccNoteSlot& s) noexcept
{
    acc_ConvertNote(p, s.bSrc, &s.bOut, &s.bOut2);
    const uint8_t v = p.pOutCh->velocity ? p.pOutCh->velocity(*p.pOutCh, p.pState ? p.pState->dwSectTick : 0, s.bVel)
                                         : s.bVel;
    if (s.bOut != 255)
        accSendNote(p, s.bOut, v);
    if (s.bOut2 != 255) {
        if (s.bVel2 == 0)
            s.bVel2 = acc_SecondVelocity(v, p.pCtb2);
        accSendNote(p, s.bOut2, s.bVel2);
    }
}

bool playing() noexcept
{
    return g_acc.state.bPlay != 0;
}

void releaseHoldAndNoChord(AccPartChannel& p) noexcept
{
    for (uint8_t& h : p.abHoldOut) {
        if (h != 255 && h != 128)
            accSendNote(p, h, 0);
        h = 255;
    }
    p.nHoldTimer = 0;
    if (p.bNoChordOut != 255)
        accSendNote(p, p.bNoChordOut, 0);
    p.bNoChordOut = 255;
    p.nNoChordTimer = 0;
}

} // namespace

void accSendNote(const AccPartChannel& part, uint8_t note, uint8_t velocity) noexcept
{
    if (!part.pOutCh)
        return;
    acc_SendEvent(accShortWord(uint8_t(0x90 | (part.pOutCh->bMidiCh & 0x0F)), note & 0x7F, velocity & 0x7F));
}

void acc_ResetPartChannel(AccPartChannel& p, uint8_t index) noexcept
{
    p = AccPartChannel{};
    p.pState = &g_acc.state;
    p.bSrcCh = index & 0x0F;
    p.pSetupSrc = defaultSetup(p.bSrcCh);
    std::memcpy(p.abSetup, p.pSetupSrc, kChannelSetupSize);
}

void acc_BindCtb2(AccPartChannel& p, const uint8_t* chunk, uint16_t* usedMask) noexcept
{
    const uint8_t dst = chunk[ctb::kDstCh] & 0x0F;
    if (usedMask)
        *usedMask = uint16_t(*usedMask | 1u << dst);
    p.pCtb2 = chunk;
    p.bInactive = kAccOn;
    p.bMute = 3;
    p.pOutCh = &g_acc.outs[dst & 7];
    p.bBassRanges = uint8_t(((chunk[31] >> 7) & 1) | ((chunk[37] >> 7) & 1) << 1 | ((chunk[43] >> 7) & 1) << 2);
    p.bSetupDirty = 0;
    if (chunk[54] != 0 && chunk[7] >= 51) {
        p.bHoldCnt = uint8_t(std::min((chunk[7] - 49) / 2, 4));
        p.nHoldLen = (chunk[55] * 256 + chunk[56]) * 80;
    } else {
        p.bHoldCnt = 0;
        p.nHoldLen = 0;
    }
    p.bNoChordOn = chunk[49] != 0 ? 1 : 0;
    p.nNoChordLen = p.bNoChordOn ? (chunk[50] * 256 + chunk[51]) * 80 : 0;
}

void acc_SetupSectionTables(const StyleHeader* style, uint32_t s, uint16_t* usedMask) noexcept
{
    if (s >= kAccSections || !style)
        return;
    uint16_t mask = 0;
    for (AccPartChannel& p : g_acc.parts)
        unbind(p);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(style);
    const uint32_t total = style->dwTotalSize;
    // Image offsets are checked against the stored size before use.
    auto chunkAt = [&](uint32_t ofs) -> const uint8_t* {
        if (ofs == 0 || (ofs & kAccGhostBit) || total < kCtb2RecordSize || ofs > total - kCtb2RecordSize)
            return nullptr;
        return base + ofs;
    };
    bool own[16] = {};
    for (int n = 15; n >= 0; --n) {
        const uint32_t ofs = style->adwChanCtabOfs[s][n];
        if (ofs == 0)
            continue;
        own[n] = true;
        const uint8_t* c = chunkAt(ofs);
        if (c && isCtb2(c) && c[ctb::kSrcCh] == n)
            acc_BindCtb2(g_acc.parts[n], c, &mask);
    }
    const uint8_t* c = nullptr;
    const uint8_t* end = nullptr;
    if (style->adwSectCtabOfs[s] != 0) {
        c = chunkAt(style->adwSectCtabOfs[s]);
        end = base + total;
    } else {
        c = fallback().bytes;
        end = c + sizeof fallback().bytes;
    }
    for (uint32_t k = 0; c && k < 16 && c + 8 <= end && isCtb2(c); ++k) {
        const uint32_t len = be32At(c + 4);
        if (len < 47 || uint32_t(end - c) < 8 + len)
            break; // too short to hold the bytes a part channel reads
        const uint8_t src = c[ctb::kSrcCh], dst = c[ctb::kDstCh];
        if (src < 16 && dst >= 8 && dst <= 15 && !own[src])
            acc_BindCtb2(g_acc.parts[src], c, &mask);
        c += 8 + len;
    }
    if (usedMask)
        *usedMask = mask;
}

void acc_EvalPartMute(AccPartChannel& p) noexcept
{
    if (!p.pCtb2)
        return;
    const bool chordFails = !chordPasses(p.pCtb2, p.bRoot, p.bType);
    const bool bassFails = !chordPasses(p.pCtb2, p.bBassRoot, p.bBassType);
    if (p.bBassRanges == 0)
        p.bMute = chordFails ? 3 : 2;
    else if (p.bBassRanges == 7)
        p.bMute = bassFails ? 3 : 1;
    else
        p.bMute = uint8_t((chordFails ? 1 : 0) | (bassFails ? 2 : 0));
    p.bInactive = (p.bMute == 3 || !(p.pCtb2[ctb::kEditable] & 0x80)) ? kAccOn : 0;
}

void acc_SetChordAll(uint32_t chord) noexcept
{
    for (AccPartChannel& p : g_acc.parts) {
        if (!p.pCtb2)
            continue;
        p.bRoot = uint8_t(chord);
        p.bType = uint8_t(chord >> 8);
        p.bBassRoot = uint8_t(chord >> 16);
        p.bBassType = uint8_t(chord >> 24);
        acc_EvalPartMute(p);
    }
}

void acc_EvalChordMuteQuiet(uint8_t flag) noexcept
{
    for (AccPartChannel& p : g_acc.parts) {
        if (!p.pCtb2)
            continue;
        acc_EvalPartMute(p);
        if (flag == kAccOn && accSounds(p))
            acc_ResoundPart(p);
    }
}

void acc_EvalChordMute() noexcept
{
    acc_EvalChordMuteQuiet(kAccOn);
}

void acc_PartNoteOn(AccPartChannel& p, uint8_t note, uint8_t velocity) noexcept
{
    if (velocity == 0) {
        acc_PartNoteOff(p, note);
        return;
    }
    if (p.nHoldTimer != 0)
        return;
    const bool sounds = accSounds(p);
    while (p.bNoteCnt >= kAccSlots) {
        if (sounds)
            releaseSlot(p, p.aSlot[0]);
        removeSlot(p, 0);
    }
    AccNoteSlot& s = p.aSlot[p.bNoteCnt++];
    s = AccNoteSlot{note, 255, 255, velocity, 0};
    if (!sounds)
        return;
    if (p.bSetupDirty) {
        p.bSetupDirty = 0;
        acc_SendExpressionAndSetup(*p.pOutCh, p, g_acc.state.bSectNum);
    }
    soundSlot(p, s);
}

void acc_PartNoteOff(AccPartChannel& p, uint8_t note) noexcept
{
    if (p.nHoldTimer != 0)
        return;
    for (uint32_t i = 0; i < p.bNoteCnt; ++i) {
        if (p.aSlot[i].bSrc != note)
            continue;
        if (accSounds(p))
            releaseSlot(p, p.aSlot[i]);
        removeSlot(p, i);
        return;
    }
}

void acc_PartPortamento(AccPartChannel& p, uint8_t note) noexcept
{
    if (p.nHoldTimer != 0 || !accSounds(p))
        return;
    for (uint32_t i = 0; i < p.bNoteCnt; ++i) {
        const AccNoteSlot& s = p.aSlot[i];
        if (s.bSrc != note)
            continue;
        const uint8_t st = uint8_t(0xB0 | (p.pOutCh->bMidiCh & 0x0F));
        acc_SendEvent(accShortWord(st, 84, s.bOut & 0x7F));
        if (s.bOut2 != 255)
            acc_SendEvent(accShortWord(st, 84, s.bOut2 & 0x7F));
        return;
    }
}

void acc_ReleasePartNotes(AccPartChannel& p) noexcept
{
    if (!p.pCtb2 || !p.pOutCh || !playing())
        return;
    for (uint32_t i = 0; i < p.bNoteCnt; ++i)
        releaseSlot(p, p.aSlot[i]);
}

void acc_ChannelNotesOff(uint8_t ch) noexcept
{
    for (AccPartChannel& p : g_acc.parts)
        if (accSounds(p) && p.pOutCh->bMidiCh == ch) {
            acc_ReleasePartNotes(p);
            p.bNoteCnt = 0;
        }
}

namespace {

// Turns every active part off and mutes it; while playing, the sounding
// notes of an unmuted part are released, and its held and no-chord notes
// too when `withHeld`.
void deactivateAllParts(bool withHeld) noexcept
{
    for (AccPartChannel& p : g_acc.parts) {
        if (p.bInactive != 0 || !p.pOutCh)
            continue;
        const bool on = p.pOutCh->bOutMuted == 0;
        p.bInactive = kAccOn;
        p.bMute = 3;
        if (on && playing()) {
            for (uint32_t i = 0; i < p.bNoteCnt; ++i)
                releaseSlot(p, p.aSlot[i]);
            if (withHeld)
                releaseHoldAndNoChord(p);
        }
    }
}

} // namespace

void acc_StopAllParts() noexcept
{
    deactivateAllParts(true);
    // Notes left sounding by a muting pitch shift end with play too.
    if (playing())
        acc_ReleaseGlideNotes();
    for (AccPartChannel& p : g_acc.parts)
        p.bNoteCnt = 0;
}

void acc_ClearAllSlots() noexcept
{
    deactivateAllParts(false);
    for (AccPartChannel& p : g_acc.parts)
        p.bNoteCnt = 0;
}

void acc_ReleaseGlideNotes() noexcept
{
    for (AccPartChannel& p : g_acc.parts) {
        if (p.bGlideNote != 255)
            accSendNote(p, p.bGlideNote, 0);
        p.bGlideNote = 255;
    }
}

void acc_ResoundPart(AccPartChannel& p) noexcept
{
    if (!playing() || !p.pOutCh)
        return;
    const uint8_t ch = p.pOutCh->bMidiCh;
    if (ch <= 12 || p.bNoteCnt == 0) {
        p.bSetupDirty = kAccOn;
        p.bNoteCnt = 0;
        return;
    }
    p.bSetupDirty = 0;
    acc_SendExpressionAndSetup(*p.pOutCh, p, g_acc.state.bSectNum);
    for (uint32_t i = 0; i < p.bNoteCnt; ++i)
        soundSlot(p, p.aSlot[i]);
}

void acc_ExpireTimers() noexcept
{
    if (!playing())
        return;
    for (AccPartChannel& p : g_acc.parts) {
        if (!p.pCtb2 || !accSounds(p))
            continue;
        if (p.nHoldTimer <= 0) {
            for (uint8_t& h : p.abHoldOut) {
                if (h != 255 && h != 128)
                    accSendNote(p, h, 0);
                h = 255;
            }
            p.nHoldTimer = 0;
        }
        if (p.nNoChordTimer <= 0) {
            if (p.bNoChordOut != 255)
                accSendNote(p, p.bNoChordOut, 0);
            p.bNoChordOut = 255;
            p.nNoChordTimer = 0;
        }
    }
}

void acc_CountDownTimers(uint32_t step) noexcept
{
    const int32_t st = int32_t(std::min<uint32_t>(step, 0x7FFFFFFF));
    for (AccPartChannel& p : g_acc.parts) {
        if (!accSounds(p))
            continue;
        for (int32_t* t : {&p.nHoldTimer, &p.nNoChordTimer})
            if (*t > 0)
                *t = *t - st <= 0 ? -1 : *t - st;
    }
}

uint8_t acc_GrooveVelocity(const AccOutputChannel& out, uint32_t t, uint8_t v) noexcept
{
    int32_t c = 100;
    if (out.ppVelCurve) {
        const uint32_t p = t % 15360;
        c = out.ppVelCurve[p / 480][p % 480];
    }
    const int64_t x = ((int64_t(c) - 100) * out.wVelDepth + 65536) * v >> 16;
    const int64_t y = ((x - 64) * out.wVelScale1 + 2048) * out.wVelScale2 >> 10;
    return uint8_t(y < 1 ? 1 : y > 127 ? 127 : y);
}

} // namespace tess
