// Style-compatible conversion of the events a section cut writes.
#include "engine/seqBuildUtil.h"

#include "model/CEvntAccessor.h"
#include "model/CTrk.h"

#include <array>
#include <new>

namespace tess {

namespace {

constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kDataEntry = 6;
constexpr uint8_t kNrpnMsbSound = 1;

// The data after F0 of an XG parameter change with 8 or 9 bytes, or null.
const uint8_t* xgParamData(const CEvnt* event)
{
    if (!event || event->status() != kSysEx)
        return nullptr;
    // Bytes 0 to 2 are the header, 3 to 5 the address and 6 the value, as insertXgPartParam builds
    // them. The length check lets callers read up to d[6] without a check of their own.
    const uint32_t length = event->dataLength();
    if (length != 8 && length != 9)
        return nullptr;
    if (!CEvntAccessor(const_cast<CEvnt*>(event)).isXgParamChange())
        return nullptr;
    return event->dataPtr();
}

// Goes with the part switch in convertXgParamSysEx, so a change there has to be weighed here. The
// bank addresses 0x01 and 0x02 belong to the set although that switch writes nothing for them; its
// program case takes the bank from the chased setup. The addresses it passes on as SysEx are not
// in the set.
bool isConvertiblePartAddress(uint8_t ll)
{
    return ll == 0x01 || ll == 0x02 || ll == 0x03 || ll == 0x0B || ll == 0x0E || (ll >= 0x12 && ll <= 0x1C)
        || ll == 0x23;
}

// Takes the event into the track; `taken` follows the track's ownership.
Result insertTaken(CEvnt* event, CTrk* track, uint8_t& taken, uint32_t step)
{
    if (Result r = track->insertEvent(event))
        return nest(r, step);
    // Reached only after the insertion succeeded. While this is 0 the event still belongs to the
    // caller.
    taken = 1;
    return kOk;
}

// A bank that the setup has not seen yet is written as 0.
uint8_t bankByte(uint8_t v)
{
    return v == CSetupData::kUnset ? 0 : v;
}

} // namespace

bool seqBuildUtil::isConvertibleXgPartParam(const CEvnt* event)
{
    const uint8_t* d = xgParamData(event);
    return d && d[3] == 0x08 && isConvertiblePartAddress(d[5]);
}

// Writes three messages at the event's time and channel: two new control changes that select, then
// the event itself, rewritten to carry the value. NRPN 1/0x64 with value 70 becomes controller 99
// = 1, 98 = 0x64 and 6 = 70. For kTripleVoice the bank goes to controllers 0 and 32 and the event
// becomes a program change.
Result seqBuildUtil::insertParamTriple(CEvnt* event, uint8_t kind, uint8_t msb, uint8_t lsb, uint8_t value,
                                       CTrk* track, uint8_t& taken)
{
    taken = 0;
    if (!event || !track)
        return fail(1);
    uint8_t msbCc = 0;
    uint8_t lsbCc = 0;
    switch (kind) {
    case kTripleNrpn: msbCc = 99; lsbCc = 98; break;
    case kTripleRpn: msbCc = 101; lsbCc = 100; break;
    case kTripleVoice: msbCc = 0; lsbCc = 32; break;
    default: return fail(2);
    }
    auto* first = new (std::nothrow) CEvnt;
    auto* second = new (std::nothrow) CEvnt;
    // Either allocation can fail alone, and deleting a null pointer does nothing, so both are
    // deleted.
    if (!first || !second) {
        delete first;
        delete second;
        return fail(3);
    }
    const uint8_t ch = event->channel();
    const uint32_t time = event->time();
    const CEvntAccessor a(first);
    const CEvntAccessor b(second);
    // The event is rewritten last: if one of the new messages cannot be made, the chain stops and
    // the caller's event is unchanged.
    const bool made = a.setChannelMessage(time, ch, kControlChange, msbCc, msb)
        && b.setChannelMessage(time, ch, kControlChange, lsbCc, lsb)
        && (kind == kTripleVoice ? CEvntAccessor(event).setChannelMessage(time, ch, kProgramChange, value, 0)
                                 : CEvntAccessor(event).setChannelMessage(time, ch, kControlChange, kDataEntry, value));
    if (!made) {
        delete first;
        delete second;
        return fail(4);
    }
    // Once the first is in, the track owns it; a later failure leaves the
    // event itself with the caller.
    if (Result r = track->insertEvent(first)) {
        delete first;
        delete second;
        return nest(r, 5);
    }
    // Only the second is deleted here, since the first already belongs to the track.
    if (Result r = track->insertEvent(second)) {
        delete second;
        return nest(r, 6);
    }
    // The value goes in after its selectors, because a receiver applies it to the number or bank
    // chosen before.
    return insertTaken(event, track, taken, 7);
}

// Rewrites the event in place with its time and channel kept, so no new event is needed.
Result seqBuildUtil::insertAsControlChange(CEvnt* event, uint8_t controller, uint8_t value, CTrk* track,
                                           uint8_t& taken)
{
    taken = 0;
    if (!event || !track)
        return fail(1);
    if (!CEvntAccessor(event).setChannelMessage(event->time(), event->channel(), kControlChange, controller, value))
        return fail(2);
    return insertTaken(event, track, taken, 3);
}

// Turns the event into an XG part parameter SysEx, provided its channel has one unique part below
// 16. Otherwise it returns success with `taken` 0 and the event stays as it was.
Result seqBuildUtil::insertXgPartParam(const chConv& conv, CEvnt* event, uint8_t param, uint8_t value, CTrk* track,
                                       uint8_t& taken)
{
    taken = 0;
    if (!event || !track)
        return fail(1);
    const uint8_t ch = event->channel();
    uint8_t part = chConv::kNoPart;
    if (!conv.hasPartAssgn(ch) || !conv.getUniquePartAssgn(ch, part) || part >= 16)
        return kOk;
    // The address carries the channel, not the part found above, and convertXgParamSysEx reads it
    // back the same way. Channel 3, parameter 0x72 and value 64 give 10 4C 08 03 72 40 F7 after
    // the manufacturer byte.
    const std::array<uint8_t, 8> data = {CEvntAccessor::kXgManufacturerId, 0x10, 0x4C, 0x08, ch, param, value, 0xF7};
    if (!CEvntAccessor(event).setMetaMessage(event->time(), kSysEx, 0, data.data(), uint32_t(data.size())))
        return fail(2);
    // The channel now lives in the data, so the event itself moves to channel 0, as the SysEx kept
    // by convertXgParamSysEx does.
    if (Result r = event->setChannel(0))
        return nest(r, 3);
    return insertTaken(event, track, taken, 4);
}

// Relies on insertStyleEvent having ruled out a null event or track. Success with `taken` 0 means
// that the event is not wanted in the style.
Result seqBuildUtil::convertControlChange(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                          uint8_t& taken)
{
    taken = 0;
    const uint8_t cc = event->data1();
    const uint8_t value = event->data2();
    switch (cc) {
    case kDataEntry: return convertDataEntry(chase, conv, event, track, taken);
    // Controllers 75 to 78 become NRPN triples, the same form that convertDataEntry and
    // convertXgParamSysEx give these settings, so the style holds them in one form whatever their
    // source.
    case 75: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x64, value, track, taken);
    case 76: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x08, value, track, taken);
    case 77: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x09, value, track, taken);
    case 78: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x0A, value, track, taken);
    // Bank select and parameter numbers travel only inside triples.
    case 0: case 32: case 98: case 99: case 100: case 101: return kOk;
    default: return insertTaken(event, track, taken, 1);
    }
}

// A data entry means nothing without the parameter number selected before it, so the number comes
// from `chase`, which must already reflect the events up to this one. Numbers not handled here
// leave the event with the caller.
Result seqBuildUtil::convertDataEntry(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                      uint8_t& taken)
{
    taken = 0;
    const uint8_t ch = event->channel();
    const uint8_t value = event->data2();
    uint8_t msb = CSetupData::kUnset;
    uint8_t lsb = CSetupData::kUnset;
    chase.getNrpnAddress(ch, msb, lsb);
    if (msb == kNrpnMsbSound) {
        switch (lsb) {
        case 0x08: case 0x09: case 0x0A: case 0x64:
            return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, lsb, value, track, taken);
        // These sound settings have plain controllers of their own, so one message replaces the
        // triple.
        case 0x20: return insertAsControlChange(event, 74, value, track, taken);
        case 0x21: return insertAsControlChange(event, 71, value, track, taken);
        case 0x63: return insertAsControlChange(event, 73, value, track, taken);
        case 0x66: return insertAsControlChange(event, 72, value, track, taken);
        case 0x30: return insertXgPartParam(conv, event, 0x72, value, track, taken);
        case 0x31: return insertXgPartParam(conv, event, 0x73, value, track, taken);
        case 0x34: return insertXgPartParam(conv, event, 0x76, value, track, taken);
        case 0x35: return insertXgPartParam(conv, event, 0x77, value, track, taken);
        default: break;
        }
    }
    chase.getRpnAddress(ch, msb, lsb);
    // RPN 0/0 to 0/2 are pitch bend range, fine tuning and coarse tuning; other numbers are not
    // carried over.
    if (msb == 0 && lsb <= 2)
        return insertParamTriple(event, kTripleRpn, 0, lsb, value, track, taken);
    return kOk;
}

// Sorts by the first address byte: 0x08 is translated per channel, while 0x02 and 0x03 are either
// passed on unchanged or left. Whatever is not handled returns success with `taken` 0.
Result seqBuildUtil::convertXgParamSysEx(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                         uint8_t& taken)
{
    taken = 0;
    const uint8_t* d = xgParamData(event);
    if (!d)
        return kOk;
    // The bytes are copied out first because `d` points into the event's data, which the
    // conversions below overwrite.
    const uint8_t hh = d[3];
    const uint8_t mm = d[4];
    const uint8_t ll = d[5];
    const uint8_t value = d[6];
    if (hh == 0x08) {
        const uint8_t ch = mm & 0x0F;
        if (!conv.hasPartAssgn(ch))
            return kOk;
        // The insert helpers read the channel from the event, so it has to be set from the address
        // before any of them runs.
        if (Result r = event->setChannel(ch))
            return nest(r, 1);
        switch (ll) {
        case 0x03: {
            uint8_t msb = 0;
            uint8_t lsb = 0;
            // The message holds only the program number; the bank comes from the setup reached so
            // far.
            chase.getBank(ch, msb, lsb);
            return insertParamTriple(event, kTripleVoice, bankByte(msb), bankByte(lsb), value, track, taken);
        }
        case 0x0B: return insertAsControlChange(event, 7, value, track, taken);
        case 0x0E: return insertAsControlChange(event, 10, value, track, taken);
        case 0x11: case 0x72: case 0x73: case 0x76: case 0x77:
            // These stay SysEx with the channel in their address, so the event goes back to
            // channel 0.
            if (Result r = event->setChannel(0))
                return nest(r, 2);
            return insertTaken(event, track, taken, 3);
        case 0x12: return insertAsControlChange(event, 93, value, track, taken);
        case 0x13: return insertAsControlChange(event, 91, value, track, taken);
        case 0x14: return insertAsControlChange(event, 94, value, track, taken);
        case 0x15: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x08, value, track, taken);
        case 0x16: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x09, value, track, taken);
        case 0x17: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x0A, value, track, taken);
        case 0x18: return insertAsControlChange(event, 74, value, track, taken);
        case 0x19: return insertAsControlChange(event, 71, value, track, taken);
        case 0x1A: return insertAsControlChange(event, 73, value, track, taken);
        case 0x1B: return insertParamTriple(event, kTripleNrpn, kNrpnMsbSound, 0x64, value, track, taken);
        case 0x1C: return insertAsControlChange(event, 72, value, track, taken);
        case 0x23: return insertParamTriple(event, kTripleRpn, 0, 0, value, track, taken);
        default: return kOk;
        }
    }
    if (hh == 0x02 && mm == 0x01) {
        if ((ll >= 0x42 && ll <= 0x55) || (ll >= 0x70 && ll <= 0x75))
            return insertTaken(event, track, taken, 4);
        return kOk;
    }
    if (hh == 0x03) {
        const uint8_t target = conv.getInsByCh(mm);
        const bool keptAddress = (ll >= 0x02 && ll <= 0x0B) || (ll >= 0x20 && ll <= 0x25) || (ll >= 0x30 && ll <= 0x43);
        // The message is kept only if the address is in one of the ranges and the insertion that
        // `conv` gives for `mm` has a uniquely assigned part.
        if (keptAddress && conv.isInsPartUniquelyAssigned(target))
            return insertTaken(event, track, taken, 5);
    }
    return kOk;
}

// Entry point of the conversion, and the place where null arguments are caught for the helpers.
// After the call `taken` decides ownership: 1 means that the track has the event, 0 that the
// caller still has it, on success as well as on failure.
Result seqBuildUtil::insertStyleEvent(const CSetupData& chase, const chConv& conv, CEvnt* event, CTrk* track,
                                      uint8_t& taken)
{
    taken = 0;
    if (!event)
        return fail(1);
    if (!track)
        return fail(2);
    switch (event->status()) {
    case kControlChange: return convertControlChange(chase, conv, event, track, taken);
    case kProgramChange: {
        uint8_t msb = 0;
        uint8_t lsb = 0;
        // Every program change is written with its full bank, so it does not depend on bank
        // messages elsewhere; convertControlChange drops the separate ones.
        chase.getBank(event->channel(), msb, lsb);
        if (Result r = insertParamTriple(event, kTripleVoice, bankByte(msb), bankByte(lsb), event->data1(), track,
                                         taken))
            return nest8(r, 0x33);
        return kOk;
    }
    case kSysEx: return convertXgParamSysEx(chase, conv, event, track, taken);
    default: return insertTaken(event, track, taken, 3);
    }
}

// Gives the time 10 ticks earlier, held at 0, or -1 if the note should not be pulled. For time
// 1920 the result is 1910; a note-off at 1915 lies in that gap and gives -1, while one at 1900
// with the pedal up does not. With the pedal down, -1 also results if there was no note-off yet or
// a note-on came after it.
int64_t seqBuildUtil::pullCrashIntoSection(uint32_t time, int64_t lastNoteOn, int64_t lastNoteOff, bool pedalDown)
{
    const int64_t pulled = time < 10 ? 0 : int64_t(time) - 10;
    if (lastNoteOff >= pulled && lastNoteOff <= int64_t(time))
        return -1;
    if (pedalDown && (lastNoteOff < 0 || lastNoteOn > lastNoteOff))
        return -1;
    return pulled;
}

} // namespace tess
