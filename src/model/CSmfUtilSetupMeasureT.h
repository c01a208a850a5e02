/*
 * Writes one channel's voice, controllers, registered and non-registered parameters and pitch
 * bend, and carries the song's XG blocks over to a style's numbering. The channel writers weigh
 * the target setup against a base, against a reference for what was written before, and against
 * the mixer's overrides; they send through putChannel and then update `out` themselves. The XG
 * writers read the mixer's song setup, look up part and block numbers in the channel conversion
 * and send through putXg, putXg2 and the range writers, which take `out` along. They share one
 * cursor, so the order of calls is the order in time.
 */
#pragma once
// Template bodies of CSmfUtilSetupMeasure; included by its header only.
#include "model/CSetupData.h"
#include "model/MidiBytes.h"
#include "model/ResultCode.h"
#include "model/XgAddresses.h"

#include <array>
#include <cstdint>

namespace tess {

template <class Conv>
bool CSmfUtilSetupMeasure::uniquePart(const Conv& conv, uint8_t ch, uint8_t& part)
{
    // Set before the lookups, so a caller that gets false holds kNoPart and not a stale or
    // half-found number.
    part = kNoPart;
    uint8_t p = kNoPart;
    // The result is checked even when the lookup succeeds, since a part of 16 or more is no valid
    // number to put in a message.
    if (!conv.hasPartAssgn(ch) || !conv.getUniquePartAssgn(ch, p) || p >= kNoPart)
        return false;
    part = p;
    return true;
}

// The checks run in a fixed order: an override may suppress the voice, an incomplete song voice
// stops the write, and only a voice without override is compared with the base. Nothing is written
// and `out` stays as it was when one of them ends the call.
template <class Mixer>
Result CSmfUtilSetupMeasure::addVoiceSelectEvents(bool useOverride, uint32_t secKind, const CSetupData& base,
                                                  const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                                  Mixer& mixer, CTrk* track, CSetupData& out, uint32_t& cursor)
{
    bool overridden = false;
    tVoice voice;
    // kNoPart is 16, so a channel without a style part skips the override lookup and uses the
    // song's voice.
    if (useOverride && part < kNoPart) {
        uint8_t kind = 0;
        uint32_t value = 0;
        mixer.getEventOverride(secKind, part, midi::kProgramChange, uint8_t(0), true, kind, value);
        // Kind 1 means that nothing is to be sent for this part, not even the song's own voice.
        if (kind == 1)
            return kOk;
        if (kind == 2) {
            overridden = true;
            // The override packs three bytes into one number: 0x017005 gives MSB 0x01, LSB 0x70
            // and program 0x05.
            voice = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        }
    }
    // Needed even with an override, because this is the voice that gets recorded at the end. A
    // song voice with an unset byte therefore stops an overridden one as well.
    const tVoice songVoice = target.getVoice(ch);
    if (!isData(songVoice.msb) || !isData(songVoice.lsb) || !isData(songVoice.prog))
        return kOk;
    if (!overridden)
        voice = songVoice;
    // The override's bytes have not been checked yet: a value of 0xFF0000 would otherwise send 255
    // as the bank MSB.
    if (!isData(voice.msb) || !isData(voice.lsb) || !isData(voice.prog))
        return kOk;
    // An override is sent even when it equals the base.
    if (!overridden && voice == base.getVoice(ch))
        return kOk;
    // The bank bytes must come before the program change, since a bank select only takes effect
    // with the next program change. With the cursor at 480 and a step of 1 the messages fall at
    // 480, 481 and 482, and the cursor is left at 483.
    if (Result r = putChannel(midi::kControlChange, ch, 0, voice.msb, cursor, track))
        return nest8(r, 0x11);
    advance(cursor, step);
    if (Result r = putChannel(midi::kControlChange, ch, 32, voice.lsb, cursor, track))
        return nest8(r, 0x12);
    advance(cursor, step);
    if (Result r = putChannel(midi::kProgramChange, ch, voice.prog, 0, cursor, track))
        return nest8(r, 0x13);
    advance(cursor, step);
    // Reached only when all three messages are written, so a failure part way leaves the old voice
    // in `out`.
    recordVoice(out, ch, songVoice);
    return kOk;
}

// Writes in four stages: controllers, RPNs, NRPNs and pitch bend. A value is left out only if it
// matches both the base and the reference; overrides are consulted for the controllers alone.
template <class Mixer>
Result CSmfUtilSetupMeasure::addChannelSetupEvents(bool useOverride, uint32_t secKind, const CSetupData& base,
                                                   const CSetupData& target, uint8_t ch, uint32_t step, uint8_t part,
                                                   uint32_t prevSecKind, Mixer& mixer, CTrk* track, CSetupData& out,
                                                   uint32_t& cursor)
{
    // What the instrument holds after the section written before.
    CSetupData reference(true);
    // For the whole song no section came before, so the reference stays as constructed.
    if (secKind != kWholeSong) {
        // A copy of a setup: a field the song left unset reads as unset, so
        // a value the target sets there is written, not taken as a default.
        reference.setFallbackToDefaults(false);
        reference.setFillWithDefaults(true);
        // With kWholeSong as the previous kind there is no earlier section to build on. Otherwise
        // `out`, which holds what has been recorded so far, is passed in along with that section's
        // kind.
        if (prevSecKind == kWholeSong)
            mixer.buildSmfSetup(reference);
        else
            mixer.buildSectionSetup(reference, out, prevSecKind);
    }

    // The messages follow this order, and each one written takes its own step in time.
    static constexpr std::array<uint8_t, 15> kControllers = {7, 1, 10, 11, 91, 93, 94, 71, 72, 73, 74, 80, 81, 82, 16};
    for (const uint8_t cc : kControllers) {
        const uint8_t song = target.getControlValue(ch, cc);
        // A controller the song never set is skipped before the override lookup, so an override
        // cannot add it.
        if (!isData(song))
            continue;
        bool overridden = false;
        uint8_t value = song;
        if (useOverride && part < kNoPart) {
            uint8_t kind = 0;
            uint32_t v = 0;
            // The whole song is looked up by channel, a section by its style part.
            if (secKind == kWholeSong)
                mixer.getSmfOverride(ch, midi::kControlChange, cc, true, kind, v);
            else
                mixer.getEventOverride(secKind, part, midi::kControlChange, cc, true, kind, v);
            if (kind == 1)
                continue;
            // An override that is no data byte is ignored rather than sent.
            if ((kind == 2 || kind == 3) && v < 0x80) {
                // Kinds 2 and 3 both replace the value here, while the voice writer accepts only
                // kind 2.
                overridden = true;
                value = uint8_t(v);
            }
        }
        // With base 100, song 100 and reference 90 the controller is written, because the section
        // before left it at 90. The song's value, not the override, is compared with the
        // reference, and a valid override is written in any case.
        if (value == base.getControlValue(ch, cc) && song == reference.getControlValue(ch, cc) && !overridden)
            continue;
        if (Result r = putChannel(midi::kControlChange, ch, cc, value, cursor, track))
            return nest8(r, 0x14);
        advance(cursor, step);
        // Records the song's value even if an override was sent: with song 100 and override 80 the
        // track gets 80 and `out` holds 100.
        out.setControlChange(ch, cc, song);
    }

    struct Param { uint8_t msb; uint8_t lsb; };
    static constexpr std::array<Param, 3> kRpns = {{{0, 0}, {0, 1}, {0, 2}}};
    static constexpr std::array<Param, 4> kNrpns = {{{1, 0x08}, {1, 0x09}, {1, 0x0A}, {1, 0x64}}};
    // Parameter number (MSB, then LSB controller) and data entry, where the
    // value differs; failures nest8 with code, code + 10 and code + 20.
    using Getter = uint8_t (CSetupData::*)(uint8_t, uint8_t, uint8_t) const;
    // The getter is a member pointer, so one body serves both parameter kinds; only the getter,
    // the two selecting controllers and the base code differ.
    auto putParams = [&](const auto& params, Getter get, uint8_t msbCc, uint8_t lsbCc, uint32_t code) -> Result {
        for (const Param& p : params) {
            const uint8_t w = (target.*get)(ch, p.msb, p.lsb);
            if (!isData(w) || ((base.*get)(ch, p.msb, p.lsb) == w && (reference.*get)(ch, p.msb, p.lsb) == w))
                continue;
            // The three messages share one time and must be written in this order, since data
            // entry acts on the parameter selected last. Only controller 6, the high data byte, is
            // sent.
            if (Result r = putChannel(midi::kControlChange, ch, msbCc, p.msb, cursor, track))
                return nest8(r, code);
            if (Result r = putChannel(midi::kControlChange, ch, lsbCc, p.lsb, cursor, track))
                return nest8(r, code + 0x10);
            if (Result r = putChannel(midi::kControlChange, ch, 6, w, cursor, track))
                return nest8(r, code + 0x20);
            advance(cursor, step);
            // applyDataEntry is given no parameter number, so `out` has to learn the selection
            // from these two controllers first.
            out.setControlChange(ch, msbCc, p.msb);
            out.setControlChange(ch, lsbCc, p.lsb);
            out.applyDataEntry(ch, w);
        }
        return kOk;
    };
    // Controllers 101 and 100 select an RPN; failures report 0x15, 0x25 or 0x35 by message. The
    // NRPN call below uses 99 and 98 and reports 0x16, 0x26 or 0x36.
    if (Result r = putParams(kRpns, &CSetupData::getRpnValue, 101, 100, 0x15))
        return r;
    if (Result r = putParams(kNrpns, &CSetupData::getNrpnValue, 99, 98, 0x16))
        return r;

    const uint16_t bend = target.getPitchBend(ch);
    // 65535 is unset; anything past 14 bits cannot be sent.
    if (bend < 0x4000 && (bend != base.getPitchBend(ch) || bend != reference.getPitchBend(ch))) {
        // The low seven bits go first: the centre value 8192 becomes 0 and 64, which applyEvent
        // joins again as 64 << 7 | 0.
        if (Result r = putChannel(midi::kPitchBend, ch, uint8_t(bend % 128), uint8_t(bend / 128), cursor, track))
            return nest8(r, 0x17);
        advance(cursor, step);
        recordPitchBend(out, ch, bend);
    }
    return kOk;
}

// The variation block keeps its address, so only the part number inside it has to be converted.
// Type, connection and part go first, then the parameter ranges; the type is skipped unless both
// of its bytes are set.
template <class Mixer>
Result CSmfUtilSetupMeasure::addXgVariationParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out,
                                                  uint32_t& cursor)
{
    const CSetupData& src = songSetupOf(mixer);
    const auto& conv = chConvOf(mixer);
    const uint8_t t1 = src.getXgParam(xg::kEffect, xg::kEffectMid, xg::kVariationType);
    const uint8_t t2 = src.getXgParam(xg::kEffect, xg::kEffectMid, xg::kVariationType + 1);
    if (isData(t1) && isData(t2)) {
        if (Result r = putXg2(xg::kEffect, xg::kEffectMid, xg::kVariationType, t1, t2, cursor, track, out))
            return nest(r, 1);
        advance(cursor, step);
    }
    const uint8_t connection = src.getXgParam(xg::kEffect, xg::kEffectMid, xg::kVariationConnection);
    if (isData(connection)) {
        if (Result r =
                putXg(xg::kEffect, xg::kEffectMid, xg::kVariationConnection, connection, cursor, track, out))
            return nest(r, 2);
        advance(cursor, step);
    }
    // This is the song's number. If the conversion has no unique style part for it, the message is
    // left out instead of being sent with a number that means another part in the style.
    const uint8_t songPart = src.getXgParam(xg::kEffect, xg::kEffectMid, xg::kVariationPart);
    uint8_t part = kNoPart;
    if (isData(songPart) && uniquePart(conv, songPart & midi::kChannelMask, part)) {
        if (Result r = putXg(xg::kEffect, xg::kEffectMid, xg::kVariationPart, part, cursor, track, out))
            return nest(r, 3);
        advance(cursor, step);
    }
    if (Result r =
            putRange(src, nullptr, xg::kEffect, xg::kEffectMid, 0x56, 0x59, false, 0x14, step, track, out, cursor))
        return r;
    // These addresses hold two-byte values, so 42 to 55 goes out as ten pairs, while the ranges
    // before and after it are single bytes.
    if (Result r =
            putRange(src, nullptr, xg::kEffect, xg::kEffectMid, 0x42, 0x55, true, 0x15, step, track, out, cursor))
        return r;
    return putRange(src, nullptr, xg::kEffect, xg::kEffectMid, 0x70, 0x75, false, 0x16, step, track, out, cursor);
}

// Walks the song's insertion blocks by `b` and writes them as block `d`, the target the conversion
// gives. A block without a usable target is passed over.
template <class Mixer>
Result CSmfUtilSetupMeasure::addXgInsertionParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out,
                                                  uint32_t& cursor)
{
    const CSetupData& src = songSetupOf(mixer);
    const auto& conv = chConvOf(mixer);
    for (uint8_t b = 0; b < CSetupData::kInsertionBlocks; ++b) {
        const uint8_t d = conv.getInsTarget(b);
        if (!isData(d))
            continue;
        // Type and parameters are written only for a target with a unique part. The part message
        // below does not depend on this flag but on its own lookup.
        const bool unique = conv.isInsPartUniquelyAssigned(d);
        const uint8_t t1 = src.getXgParam(xg::kInsertion, b, xg::kInsertionType);
        const uint8_t t2 = src.getXgParam(xg::kInsertion, b, xg::kInsertionType + 1);
        if (unique && isData(t1) && isData(t2)) {
            if (Result r = putXg2(xg::kInsertion, d, xg::kInsertionType, t1, t2, cursor, track, out))
                return nest(r, 1);
            advance(cursor, step);
        }
        const uint8_t songPart = src.getXgParam(xg::kInsertion, b, xg::kInsertionPart);
        uint8_t part = kNoPart;
        if (isData(songPart) && uniquePart(conv, songPart & midi::kChannelMask, part)) {
            if (Result r = putXg(xg::kInsertion, d, xg::kInsertionPart, part, cursor, track, out))
                return nest8(r, 0x12);
            advance(cursor, step);
        }
        // Comes after the part message on purpose: moving it up would drop that message for blocks
        // that are not unique.
        if (!unique)
            continue;
        // Reads block `b` and writes block `d`: with b = 2 and d = 0 the value at 03 02 0B is sent
        // to 03 00 0B. The two ranges below work the same way.
        if (Result r =
                putRangeAs(src, nullptr, xg::kInsertion, b, d, 0x02, 0x0B, false, 0x13, step, track, out, cursor))
            return r;
        if (Result r =
                putRangeAs(src, nullptr, xg::kInsertion, b, d, 0x20, 0x25, false, 0x14, step, track, out, cursor))
            return r;
        if (Result r =
                putRangeAs(src, nullptr, xg::kInsertion, b, d, 0x30, 0x43, true, 0x15, step, track, out, cursor))
            return r;
    }
    return kOk;
}

template <class Mixer>
Result CSmfUtilSetupMeasure::addXgMultiPartParams(uint32_t step, Mixer& mixer, CTrk* track, CSetupData& out,
                                                  uint32_t& cursor)
{
    const CSetupData& src = songSetupOf(mixer);
    const auto& conv = chConvOf(mixer);
    static constexpr std::array<uint8_t, 6> kParams = {xg::kPartMode,           xg::kPartDryLevel,
                                                       xg::kPartEqBassGain,      xg::kPartEqTrebleGain,
                                                       xg::kPartEqBassFrequency, xg::kPartEqTrebleFrequency};
    // The parameter is the outer loop, so part mode is written for the channels in turn before any
    // dry level or EQ value follows.
    for (const uint8_t ll : kParams) {
        for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch) {
            const uint8_t v = src.getXgParam(xg::kMultiPart, ch, ll);
            uint8_t part = kNoPart;
            // Values are read by song channel and written by style part, so a channel without a
            // unique part has no address to go to.
            if (!isData(v) || !uniquePart(conv, ch, part))
                continue;
            if (Result r = putXg(xg::kMultiPart, part, ll, v, cursor, track, out))
                return nest8(r, 0x11);
            advance(cursor, step);
        }
    }
    return kOk;
}

// Writes the multi-part values in which the target differs from the reference, grouped by channel.
// Part mode, which addXgMultiPartParams also writes, is not among them.
template <class Conv>
Result CSmfUtilSetupMeasure::addChangedXgMultiPartParams(const CSetupData& reference, const CSetupData& target,
                                                         uint32_t step, const Conv& conv, CTrk* track,
                                                         CSetupData& out, uint32_t& cursor)
{
    static constexpr std::array<uint8_t, 5> kParams = {xg::kPartDryLevel, xg::kPartEqBassGain,
                                                       xg::kPartEqTrebleGain, xg::kPartEqBassFrequency,
                                                       xg::kPartEqTrebleFrequency};
    for (uint8_t ch = 0; ch < CSetupData::kChannels; ++ch) {
        uint8_t part = kNoPart;
        // The conversion only decides whether the channel is written at all; the part it finds
        // does not go into the message.
        if (!uniquePart(conv, ch, part))
            continue;
        for (const uint8_t ll : kParams) {
            const uint8_t v = target.getXgParam(xg::kMultiPart, ch, ll);
            // These are one-byte parameters, so the second value is passed as 0, just as
            // putRangeAs does for single bytes.
            if (!isData(v) || !reference.isXgParamChanged(xg::kMultiPart, ch, ll, v, 0))
                continue;
            // The song's own part number: a later pass renumbers it.
            if (Result r = putXg(xg::kMultiPart, ch, ll, v, cursor, track, out))
                return nest8(r, 0x11);
            advance(cursor, step);
        }
    }
    return kOk;
}

} // namespace tess
