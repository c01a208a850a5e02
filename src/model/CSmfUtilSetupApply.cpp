#include "model/CSmfUtilSetupApply.h"

#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSetupDataAllShort.h"

#include <vector>

namespace tess {

namespace {

// The event's long data, copied; the buffer is never empty so that getData
// always has somewhere to write.
struct LongData {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    const uint8_t& operator[](size_t i) const { return bytes[i]; }
};

// Copies `announced` bytes. The copy must have exactly that length, and the
// event must actually hold data when it announces some.
Result copyLongData(const CEvnt& event, uint32_t announced, LongData& out)
{
    if (announced != 0 && event.dataPtr() == nullptr)
        return fail(1);
    out.bytes.assign(static_cast<size_t>(announced) + 1, 0);
    out.length = 0;
    return event.getData(out.bytes.data(), &out.length);
}

bool isMidiData(const LongData& d, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (d[i] > 0x7F)
            return false;
    return true;
}

bool isGmMode(const LongData& d, uint8_t mode)
{
    return d.length == 5 && d[0] == 0x7E && d[2] == 0x09 && d[3] == mode && d[4] == 0xF7;
}

bool isXgHeader(const LongData& d)
{
    return d.length >= 8 && d[0] == CEvntAccessor::kXgManufacturerId && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C;
}

bool isXgSystemOn(const LongData& d)
{
    return d.length == 8 && isXgHeader(d) && d[3] == 0x00 && d[4] == 0x00 && d[5] == 0x7E && d[6] == 0x00
        && d[7] == 0xF7;
}

bool isXgMasterVolume(const LongData& d)
{
    return d.length == 8 && isXgHeader(d) && d[3] == 0x00 && d[4] == 0x00 && d[5] == 0x04 && d[7] == 0xF7;
}

bool isUniversalMasterVolume(const LongData& d)
{
    return d.length == 7 && d[0] == 0x7F && d[1] == 0x7F && d[2] == 0x04 && d[3] == 0x01 && d[6] == 0xF7;
}

bool isScorePart(const LongData& d)
{
    return d.length >= 8 && d[0] == CEvntAccessor::kMakerManufacturerId && d[1] == 0x73 && d[2] == 0x01
        && d[3] == 0x50 && d[4] == 0x12 && d[5] == 0x00;
}

Result applySysEx(const CEvnt* event, CSetupData& setup, CSetupDataAllShort* play)
{
    if (!event)
        return nest(fail(1), 1);
    uint32_t announced = 0;
    Result r = event->getDataLength(&announced);
    if (failed(r))
        return nest(r, 1);
    LongData d;
    r = copyLongData(*event, announced, d);
    if (failed(r))
        return nest(r, 2);
    if (d.length != announced)
        return fail(3);

    if (play) {
        if (isUniversalMasterVolume(d)) {
            play->setMasterVolume(d[5]);
            return kOk;
        }
        if (isXgMasterVolume(d)) {
            play->setMasterVolume(d[6]);
            return kOk;
        }
    }
    if (isXgSystemOn(d) || isGmMode(d, 0x01) || (play && (isGmMode(d, 0x02) || isGmMode(d, 0x03)))) {
        setup.setDefaults(); // tempo, signatures and chord stay
        return kOk;
    }
    if (d.length <= 7)
        return kOk;
    if (isXgHeader(d)) {
        // A byte above 7F is no MIDI data: storing it would read as "unset".
        if (d[7] == 0xF7) {
            if (isMidiData(d, 3, 7))
                setup.applyXgParam(d[3], d[4], d[5], d[6]);
        } else if (d.length == 9 && d[8] == 0xF7) {
            if (isMidiData(d, 3, 8))
                setup.applyXgParam2(d[3], d[4], d[5], d[6], d[7]);
        }
        return kOk;
    }
    if (isScorePart(d) && isMidiData(d, 6, 8))
        setup.setScorePart(d[6], d[7]);
    return kOk;
}

// Reads a meta event's data when it announces `expected` bytes. False with
// a zero result when it announces another length: such an event is ignored.
bool readMeta(const CEvnt& event, uint32_t expected, uint32_t step, LongData& d, Result& r)
{
    uint32_t announced = 0;
    r = event.getDataLength(&announced);
    if (failed(r)) {
        r = nest(r, step);
        return false;
    }
    if (announced != expected) {
        r = kOk;
        return false;
    }
    r = copyLongData(event, announced, d);
    if (failed(r)) {
        r = nest(r, step);
        return false;
    }
    if (d.length != expected) {
        r = fail(step);
        return false;
    }
    return true;
}

Result applyMeta(const CEvnt& event, CSetupData& setup)
{
    uint8_t type = 0;
    Result r = event.getMetaType(&type);
    if (failed(r))
        return nest(r, 3);
    LongData d;
    switch (type) {
    case 0x58: {
        if (!readMeta(event, 4, 4, d, r))
            return r;
        // A bar of no beats, or a note value beyond 1/128 that a byte cannot
        // hold, would become a zero that later divides.
        if (d[0] == 0 || d[1] > 7)
            return fail(4);
        setup.setTimeSig(d[0], 1u << d[1]);
        return kOk;
    }
    case 0x59: {
        if (!readMeta(event, 2, 5, d, r))
            return r;
        const auto sf = static_cast<int8_t>(d[0]);
        if (sf < -7 || sf > 7)
            return fail(5);
        int tonic = sf >= 0 ? (sf * 7) % 12 : (-sf * 5) % 12;
        if (d[1] == 1)
            tonic = (tonic + 9) % 12; // relative minor
        setup.setKeySig(static_cast<uint8_t>(tonic), d[1]);
        return kOk;
    }
    case 0x51: {
        if (!readMeta(event, 3, 6, d, r))
            return r;
        const uint32_t us = d[0] * 65536u + d[1] * 256u + d[2];
        if (us == 0)
            return fail(6); // a quarter note of no time has no tempo
        setup.setTempo(us);
        return kOk;
    }
    case 0x7F: {
        if (!readMeta(event, 7, 3, d, r))
            return r;
        if (d[0] == CEvntAccessor::kMakerManufacturerId && d[1] == 0x7B && d[2] == 0x01)
            setup.setChord(d[3], d[4], d[5], d[6]);
        return kOk;
    }
    default:
        return kOk;
    }
}

Result applyEvent(const CEvnt* event, CSetupData& setup, CSetupDataAllShort* play, bool pressure)
{
    if (!event)
        return nest(fail(1), 1);
    uint8_t status = 0;
    Result r = event->getStatus(&status);
    if (failed(r))
        return nest(r, 1);
    if (status == 0xF0) {
        r = applySysEx(event, setup, play);
        return failed(r) ? nest(r, 2) : kOk;
    }
    if (status == 0xFF)
        return applyMeta(*event, setup);

    uint8_t ch = 0;
    uint8_t d1 = 0;
    uint8_t d2 = 0;
    r = event->getChannel(&ch);
    if (!failed(r))
        r = event->getDataBytes(&d1, &d2, nullptr, nullptr);
    if (failed(r))
        return nest(r, 7);
    if (status < 0x80 || status >= 0xF0)
        return kOk; // no channel message
    // Out-of-range bytes are no message a tone generator could have received.
    if (ch > 15 || d1 > 0x7F || d2 > 0x7F)
        return fail(7);
    switch (status) {
    case 0xB0: setup.setControlChange(ch, d1, d2); break;
    case 0xC0: setup.applyProgramChange(ch, d1); break;
    case 0xE0: setup.setPitchBend(ch, static_cast<uint16_t>(d2 * 128 + d1)); break;
    case 0xD0:
        if (play && pressure)
            play->setChannelPressure(ch, d1);
        break;
    default: break;
    }
    return kOk;
}

} // namespace

Result CSmfUtilSetupApply::applyEventToSetup(const CEvnt* event, CSetupData& setup)
{
    return applyEvent(event, setup, nullptr, false);
}

Result CSmfUtilSetupApply::applyPlayEventToSetup(const CEvnt* event, CSetupDataAllShort& setup)
{
    return applyEvent(event, setup, &setup, false);
}

Result CSmfUtilSetupApply::applyPlayEventToAllShortSetup(const CEvnt* event, CSetupDataAllShort& setup)
{
    return applyEvent(event, setup, &setup, true);
}

Result CSmfUtilSetupApply::applySysExToSetup(const CEvnt* event, CSetupData& setup)
{
    return applySysEx(event, setup, nullptr);
}

Result CSmfUtilSetupApply::applyPlaySysExToSetup(const CEvnt* event, CSetupDataAllShort& setup)
{
    return applySysEx(event, setup, &setup);
}

} // namespace tess
