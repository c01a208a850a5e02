#include "model/CSmfUtilSetupApply.h"

#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSetupDataAllShort.h"
#include "model/MidiBytes.h"
#include "model/SysExForms.h"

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
    return noMemory(fail(2), [&] {
        out.bytes.assign(static_cast<size_t>(announced) + 1, 0);
        out.length = 0;
        return event.getData(out.bytes.data(), &out.length);
    });
}

bool isMidiData(const LongData& d, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (d[i] > midi::kDataMask)
            return false;
    return true;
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

    const uint8_t* b = d.bytes.data();
    const uint32_t n = d.length;
    if (play) {
        if (sysex::isUniversalMasterVolume(b, n)) {
            play->setMasterVolume(d[5]);
            return kOk;
        }
        if (sysex::isXgMasterVolume(b, n)) {
            play->setMasterVolume(d[6]);
            return kOk;
        }
    }
    if (sysex::isXgSystemOn(b, n) || sysex::isGmMode(b, n, midi::kGmOn)
        || (play && (sysex::isGmMode(b, n, midi::kGmOff) || sysex::isGmMode(b, n, midi::kGm2On)))) {
        setup.setDefaults(); // tempo, signatures and chord stay
        return kOk;
    }
    if (d.length <= 7)
        return kOk;
    if (sysex::isXgHeader(b, n)) {
        // A byte above 7F is no MIDI data: storing it would read as "unset".
        if (d[7] == midi::kSysExEnd) {
            if (isMidiData(d, 3, 7))
                setup.applyXgParam(d[3], d[4], d[5], d[6]);
        } else if (d.length == 9 && d[8] == midi::kSysExEnd) {
            if (isMidiData(d, 3, 8))
                setup.applyXgParam2(d[3], d[4], d[5], d[6], d[7]);
        }
        return kOk;
    }
    if (sysex::isScorePart(b, n) && isMidiData(d, 6, 8))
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
    case midi::kMetaTimeSignature: {
        if (!readMeta(event, 4, 4, d, r))
            return r;
        // A bar of no beats, or a note value beyond 1/128 that a byte cannot
        // hold, would become a zero that later divides.
        if (d[0] == 0 || d[1] > 7)
            return fail(4);
        setup.setTimeSig(d[0], 1u << d[1]);
        return kOk;
    }
    case midi::kMetaKeySignature: {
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
    case midi::kMetaTempo: {
        if (!readMeta(event, 3, 6, d, r))
            return r;
        const uint32_t us = d[0] * 65536u + d[1] * 256u + d[2];
        if (us == 0)
            return fail(6); // a quarter note of no time has no tempo
        setup.setTempo(us);
        return kOk;
    }
    case midi::kMetaSequencerSpecific: {
        if (!readMeta(event, 7, 3, d, r))
            return r;
        if (d[0] == CEvntAccessor::kMakerManufacturerId && d[1] == CEvntAccessor::kChordMetaId
            && d[2] == CEvntAccessor::kChordMetaVersion)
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
    if (status == midi::kSysEx) {
        r = applySysEx(event, setup, play);
        return failed(r) ? nest(r, 2) : kOk;
    }
    if (status == midi::kMeta)
        return applyMeta(*event, setup);

    uint8_t ch = 0;
    uint8_t d1 = 0;
    uint8_t d2 = 0;
    r = event->getChannel(&ch);
    if (!failed(r))
        r = event->getDataBytes(&d1, &d2, nullptr, nullptr);
    if (failed(r))
        return nest(r, 7);
    if (status < midi::kStatusBit || status >= midi::kSystem)
        return kOk; // no channel message
    // Out-of-range bytes are no message a tone generator could have received.
    if (ch > midi::kChannelMask || d1 > midi::kDataMask || d2 > midi::kDataMask)
        return fail(7);
    switch (status) {
    case midi::kControlChange: setup.setControlChange(ch, d1, d2); break;
    case midi::kProgramChange: setup.applyProgramChange(ch, d1); break;
    case midi::kPitchBend: // 14 bits, data 2 the high seven
        setup.setPitchBend(ch, static_cast<uint16_t>(d2 << 7 | d1));
        break;
    case midi::kChannelPressure:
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
