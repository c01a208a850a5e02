/*
 * Turns values held in a CSetupData into XG parameter messages on a track, spaced out in time. The
 * range writers read a source setup, drop bytes that cannot be sent, with a reference also drop
 * unchanged values, and pass the rest to putXg or putXg2, which build the bytes and hand them to
 * the event writer together with `out`. The range writers move the cursor only after a successful
 * write, so skipped values leave no gap. A failure returns at once, with the cursor still at the
 * failed position and the earlier messages left in place.
 */
#include "model/CSmfUtilSetupMeasure.h"

#include "model/CEvntAccessor.h"
#include "model/CSmfUtilEventWriters.h"
#include "model/CTrk.h"

#include <limits>

namespace tess {

void CSmfUtilSetupMeasure::advance(uint32_t& cursor, uint32_t step)
{
    // Saturate: a wrapped cursor would put later messages at the song's start.
    const uint64_t next = uint64_t(cursor) + step;
    // The sum is taken in 64 bits so that the overflow can be seen: 0xFFFFFFF0 plus 0x20 gives
    // 0x100000010, which is stored as 0xFFFFFFFF and not as 0x10.
    cursor = next > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(next);
}

Result CSmfUtilSetupMeasure::putXg(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v, uint32_t time, CTrk* track,
                                   CSetupData& out)
{
    // The bytes start at the manufacturer ID, with no leading F0. The address lands at index 3 to
    // 5, the value at 6 and the end byte at 7, which is where applySysEx looks for them. Values
    // are not checked here; the range writers filter them with isData first.
    const uint8_t data[8] = {CEvntAccessor::kXgManufacturerId, 0x10, 0x4C, hh, mm, ll, v, 0xF7};
    return CSmfUtilEventWriters::addSysExEvent(data, sizeof data, time, track, &out);
}

Result CSmfUtilSetupMeasure::putXg2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2, uint32_t time,
                                    CTrk* track, CSetupData& out)
{
    // One byte longer than the putXg form: the values sit at index 6 and 7 and the end byte at 8.
    // The length of 9 is part of how applySysEx recognises a two-byte parameter.
    const uint8_t data[9] = {CEvntAccessor::kXgManufacturerId, 0x10, 0x4C, hh, mm, ll, v1, v2, 0xF7};
    return CSmfUtilEventWriters::addSysExEvent(data, sizeof data, time, track, &out);
}

// Takes no `out`, unlike putXg and putXg2, so a caller has to record the new value in its setup
// itself once the write has succeeded.
Result CSmfUtilSetupMeasure::putChannel(uint8_t status, uint8_t ch, uint8_t d1, uint8_t d2, uint32_t time,
                                        CTrk* track)
{
    return CSmfUtilEventWriters::addChannelEvent(status, ch, d1, d2, time, track);
}

void CSmfUtilSetupMeasure::recordVoice(CSetupData& out, uint8_t ch, const tVoice& v)
{
    out.setVoice(ch, v.msb, v.lsb, v.prog);
}

void CSmfUtilSetupMeasure::recordPitchBend(CSetupData& out, uint8_t ch, uint16_t value)
{
    out.setPitchBend(ch, value);
}

Result CSmfUtilSetupMeasure::addXgSystemOn(uint32_t time, CTrk* track, CSetupData& out)
{
    const Result r = putXg(0x00, 0x00, 0x7E, 0x00, time, track, out);
    return failed(r) ? nest(r, 1) : kOk;
}

// Takes a fixed time instead of a cursor, so spacing several of these messages is left to the
// caller.
Result CSmfUtilSetupMeasure::addXgParam(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data, uint32_t time,
                                        CTrk* track, CSetupData& out)
{
    const Result r = putXg(hh, mm, ll, data, time, track, out);
    return failed(r) ? nest(r, 1) : kOk;
}

Result CSmfUtilSetupMeasure::addXgParam2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data1, uint8_t data2,
                                         uint32_t time, CTrk* track, CSetupData& out)
{
    const Result r = putXg2(hh, mm, ll, data1, data2, time, track, out);
    return failed(r) ? nest(r, 1) : kOk;
}

// The case where the block keeps its number: the middle address byte is the same for reading and
// writing.
Result CSmfUtilSetupMeasure::putRange(const CSetupData& source, const CSetupData* reference, uint8_t hh,
                                      uint8_t mm, uint8_t from, uint8_t to, bool pairs, uint32_t code, uint32_t step,
                                      CTrk* track, CSetupData& out, uint32_t& cursor)
{
    return putRangeAs(source, reference, hh, mm, mm, from, to, pairs, code, step, track, out, cursor);
}

// Reads at `mm` but writes at `destMm`, which lets a block move to another number on the way.
Result CSmfUtilSetupMeasure::putRangeAs(const CSetupData& source, const CSetupData* reference, uint8_t hh,
                                        uint8_t mm, uint8_t destMm, uint8_t from, uint8_t to, bool pairs,
                                        uint32_t code, uint32_t step, CTrk* track, CSetupData& out,
                                        uint32_t& cursor)
{
    // The counter is wider than a byte, so the loop also ends when `to` is 255. With pairs it
    // moves by two: 0x30 to 0x43 visits 0x30, 0x32 and so on up to 0x42, ten messages for twenty
    // addresses.
    for (unsigned ll = from; ll <= to; ll += pairs ? 2 : 1) {
        const uint8_t a = uint8_t(ll);
        const uint8_t v1 = source.getXgParam(hh, mm, a);
        const uint8_t v2 = pairs ? source.getXgParam(hh, mm, uint8_t(a + 1)) : 0;
        // A pair with only one usable half is dropped whole. For single bytes v2 is 0 and passes.
        if (!isData(v1) || !isData(v2))
            continue;
        // The comparison uses the source's `mm`, so the reference must be numbered like the
        // source, not like the destination.
        if (reference && !reference->isXgParamChanged(hh, mm, a, v1, v2))
            continue;
        const Result r = pairs ? putXg2(hh, destMm, a, v1, v2, cursor, track, out)
                               : putXg(hh, destMm, a, v1, cursor, track, out);
        if (failed(r))
            return nest8(r, code);
        advance(cursor, step);
    }
    return kOk;
}

namespace {

// One run of parameter addresses and the step its failure reports.
struct EffectRange {
    // Both ends are inclusive, as putRange expects, so a range of 0x50 to 0x50 is one address.
    uint8_t from;
    uint8_t to;
    uint32_t code;
};

} // namespace

// The effect type goes out ahead of its parameters and needs both of its bytes; if one is unset,
// the type is skipped but the parameter runs are still written.
Result CSmfUtilSetupMeasure::putXgEffect(const CSetupData& source, uint8_t typeLl,
                                         const std::array<std::array<uint8_t, 2>, 3>& runs, uint32_t step,
                                         CTrk* track, CSetupData& out, uint32_t& cursor)
{
    const uint8_t t1 = source.getXgParam(0x02, 0x01, typeLl);
    const uint8_t t2 = source.getXgParam(0x02, 0x01, static_cast<uint8_t>(typeLl + 1));
    if (isData(t1) && isData(t2)) {
        if (Result r = putXg2(0x02, 0x01, typeLl, t1, t2, cursor, track, out))
            return nest(r, 1);
        advance(cursor, step);
    }
    uint32_t code = 0x12;
    for (const auto& run : runs) {
        if (Result r = putRange(source, nullptr, 0x02, 0x01, run[0], run[1], false, code++, step, track, out, cursor))
            return r;
    }
    return kOk;
}

// Runs are written in the order given, not by address. With everything set this makes 1 type
// message and 2 + 10 + 6 parameters, so the cursor moves 19 steps.
Result CSmfUtilSetupMeasure::addXgReverbParams(const CSetupData& source, uint32_t step, CTrk* track,
                                               CSetupData& out, uint32_t& cursor)
{
    return putXgEffect(source, 0x00, {{{0x0C, 0x0D}, {0x02, 0x0B}, {0x10, 0x15}}}, step, track, out, cursor);
}

// Same scheme as the reverb block, 0x20 higher, except that the first run holds three addresses; a
// full block moves the cursor 20 steps.
Result CSmfUtilSetupMeasure::addXgChorusParams(const CSetupData& source, uint32_t step, CTrk* track,
                                               CSetupData& out, uint32_t& cursor)
{
    return putXgEffect(source, 0x20, {{{0x2C, 0x2E}, {0x22, 0x2B}, {0x30, 0x35}}}, step, track, out, cursor);
}

// The drum setup selects the high address byte and the note the middle one: setup 1, note 36 is
// written at 31 24. The four ranges hold 16 + 2 + 2 + 1 addresses, so a note takes at most 21
// messages.
Result CSmfUtilSetupMeasure::addXgDrumSetupParams(const CSetupData& source, uint32_t step, CTrk* track,
                                                  CSetupData& out, uint32_t& cursor)
{
    for (uint8_t s = 0; s < CSetupData::kDrumSetups; ++s) {
        for (uint8_t note = 0; note < 128; ++note) {
            for (const EffectRange& e : {EffectRange{0x00, 0x0F, 0x11}, EffectRange{0x20, 0x21, 0x12},
                                         EffectRange{0x24, 0x25, 0x13}, EffectRange{0x50, 0x50, 0x14}}) {
                if (Result r = putRange(source, nullptr, uint8_t(0x30 + s), note, e.from, e.to, false, e.code, step,
                                        track, out, cursor))
                    return r;
            }
        }
    }
    return kOk;
}

// Compares two setups over 42 to 55 as byte pairs and 70 to 75 as single bytes. The pair loop is
// written out here because its failures are nested as step 1, where putRange would use nest8.
Result CSmfUtilSetupMeasure::addChangedXgVariationParams(const CSetupData& reference, const CSetupData& target,
                                                         uint32_t step, CTrk* track, CSetupData& out,
                                                         uint32_t& cursor)
{
    for (uint8_t ll = 0x42; ll <= 0x54; ll += 2) {
        const uint8_t v1 = target.getXgParam(0x02, 0x01, ll);
        const uint8_t v2 = target.getXgParam(0x02, 0x01, uint8_t(ll + 1));
        if (!isData(v1) || !isData(v2) || !reference.isXgParamChanged(0x02, 0x01, ll, v1, v2))
            continue;
        if (Result r = putXg2(0x02, 0x01, ll, v1, v2, cursor, track, out))
            return nest(r, 1);
        advance(cursor, step);
    }
    return putRange(target, &reference, 0x02, 0x01, 0x70, 0x75, false, 0x12, step, track, out, cursor);
}

// Block numbers are written as they stand in the target, without asking a channel conversion. A
// block whose values have all changed takes 10 + 6 + 10 messages, the last ten being byte pairs.
Result CSmfUtilSetupMeasure::addChangedXgInsertionParams(const CSetupData& reference, const CSetupData& target,
                                                         uint32_t step, CTrk* track, CSetupData& out,
                                                         uint32_t& cursor)
{
    for (uint8_t b = 0; b < CSetupData::kInsertionBlocks; ++b) {
        if (Result r = putRange(target, &reference, 0x03, b, 0x02, 0x0B, false, 0x11, step, track, out, cursor))
            return r;
        if (Result r = putRange(target, &reference, 0x03, b, 0x20, 0x25, false, 0x12, step, track, out, cursor))
            return r;
        if (Result r = putRange(target, &reference, 0x03, b, 0x30, 0x43, true, 0x13, step, track, out, cursor))
            return r;
    }
    return kOk;
}

} // namespace tess
