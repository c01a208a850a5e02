/*
 * Reads and writes the bytes of header and track chunks. On reading, the chunk ID is taken first
 * and readHeadChunk or readTrackChunk goes on just behind it; track bodies pass through
 * readTrackEvents, which leaves meta events to readMetaEvent and sees that a non-empty body ends
 * in an end-of-track event. On writing, writeTrackChunks works down through writeTrackEvents and
 * writeEvent to the meta and system-exclusive writers. Position, output and running status travel
 * as arguments, so calls share no hidden state. A failure of an inner step goes through nest with
 * a number for that step.
 */
#include "model/CChunkBase.h"

#include "model/MidiBytes.h"

#include <cstring>
#include <memory>
#include <new>

namespace tess {

namespace {

struct ChunkId {
    // The fifth character takes the literal's closing zero; searches and output use the first
    // four.
    char id[5];
    uint8_t code;
};

// Searched in this order; the first match wins. Code 3 is not used.
constexpr ChunkId kChunkIds[] = {
    {"MThd", 1},  {"MTrk", 2},  {"CASM", 4},  {"CSEG", 5},  {"Sdec", 6},  {"Ctab", 7},  {"Cntt", 8},
    {"MHhd", 9},  {"MHtr", 10}, {"Ghst", 11}, {"Rsec", 12}, {"Rtrk", 13}, {"Rvce", 14}, {"Tdec", 15},
    {"OTSc", 16}, {"FNRc", 17}, {"Ctb2", 18}, {"StNm", 19}, {"AASM", 20}, {"ASEG", 21}, {"Adec", 22},
    {"Atab", 23}, {"AMix", 24}, {"AFil", 25}, {"ADSg", 26}, {"ANdc", 27}, {"AWav", 28}, {"Afmt", 29},
    {"Sfmt", 30}, {"SPnt", 31}, {"Adat", 32}, {"AInf", 33}, {"BPnt", 34}, {"OPnt", 35}, {"APnt", 36},
    {"ATmp", 37}, {"APt2", 38}, {"RIFF", 39}, {"fmt ", 40}, {"data", 41},
};
// Codes 1 to 41 without 3 make 40 entries.
static_assert(sizeof kChunkIds / sizeof kChunkIds[0] == 40);

// Compares four bytes without a length check, so the caller must have made sure that four are
// there.
const ChunkId* findId(const uint8_t* bytes)
{
    for (const auto& entry : kChunkIds)
        if (std::memcmp(entry.id, bytes, 4) == 0)
            return &entry;
    return nullptr;
}

const ChunkId* findCode(uint8_t code)
{
    for (const auto& entry : kChunkIds)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// A variable-length quantity: seven bits per byte, the top bit set on every
// byte but the last.
constexpr uint8_t kVarLenBits = 0x7F;
constexpr uint8_t kVarLenMore = 0x80;

// Bytes left from the position; 0 when the position is at or past the end.
inline uint32_t remaining(uint32_t size, uint32_t pos)
{
    // The test comes first because the unsigned difference would wrap to a huge count for a
    // position past the end.
    return pos < size ? size - pos : 0;
}

// The end-of-track goes at the last accumulated time; the track needs sorting
// only when that time wrapped.
Result appendEndOfTrack(CTrk* track, uint32_t time, Result r, bool ordered)
{
    // A failure here keeps the reading's own code beside the nested one.
    CEvnt* eot = new (std::nothrow) CEvnt;
    if (!eot)
        return merge(r, nest(r, 0xe));
    discard(eot->setStatus(midi::kMeta), "infallible");
    discard(eot->setMetaType(midi::kMetaEndOfTrack), "infallible");
    discard(eot->setTime(time), "infallible");
    // The track takes the event over only when the append succeeds; until then it must be deleted
    // here.
    if (failed(track->appendEvent(eot))) {
        delete eot;
        return merge(r, nest(r, 0xd));
    }
    if (!ordered)
        discard(track->sortByTime(), "infallible");
    // The reading's own result is handed back, so a track closed after an error still reports that
    // error.
    return r;
}

} // namespace

Result CChunkBase::readByte(const uint8_t* data, uint32_t size, uint32_t* pos, uint8_t* out)
{
    *out = 0;
    if (!data)
        return fail(1);
    if (*pos >= size)
        return fail(2);
    *out = data[(*pos)++];
    return kOk;
}

Result CChunkBase::readU32(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t* out)
{
    *out = 0;
    if (!data)
        return fail(1);
    // Comparing the bytes left, and not pos + 4 with the size, keeps the sum from wrapping at
    // positions near 2^32.
    if (remaining(size, *pos) < 4)
        return fail(2);
    // High byte first: 00 00 01 2C gives 300.
    const uint8_t* p = data + *pos;
    *out = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    *pos += 4;
    return kOk;
}

// Works on a local position and stores it at the end. The bytes 81 48 give 1, then 1 * 128 + 72 =
// 200, and the clear top bit of 48 ends the quantity.
Result CChunkBase::readVarLen(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t* out)
{
    *out = 0;
    if (!data)
        return fail(1);
    uint32_t value = 0;
    uint32_t p = *pos;
    while (p < size) {
        const uint8_t b = data[p++];
        value = (value << 7) + (b & kVarLenBits); // bits above 31 fall off
        if (!(b & kVarLenMore)) {
            *pos = p;
            *out = value;
            return kOk;
        }
    }
    // The data ended inside the quantity: the position goes to the end, never backwards, and the
    // value so far is handed out along with the failure.
    if (*pos < size)
        *pos = size;
    *out = value;
    return fail(2);
}

Result CChunkBase::readChunkId(const uint8_t* data, uint32_t size, uint32_t* pos, uint8_t* code)
{
    *code = kNoChunk;
    if (!data)
        return fail(1);
    if (remaining(size, *pos) < 4)
        return fail(2);
    // An unknown ID fails with 3 and too few bytes with 2, so a caller can tell a foreign chunk
    // from the end of the data.
    const ChunkId* entry = findId(data + *pos);
    if (!entry)
        return fail(3);
    *code = entry->code;
    *pos += 4;
    return kOk;
}

bool CChunkBase::isChunkId(const uint8_t* data, uint32_t size, uint8_t code)
{
    if (!data || size < 4)
        return false;
    // Looks at the first four bytes of the data. An unknown ID answers false even when the code
    // asked for is kNoChunk.
    const ChunkId* entry = findId(data);
    return entry && entry->code == code;
}

Result CChunkBase::readHeadChunk(const uint8_t* data, uint32_t size, uint32_t* pos, CHead* head)
{
    if (!data || !head)
        return fail(1);
    uint32_t length = 0;
    if (const Result e = readU32(data, size, pos, &length))
        return nest(e, 2);
    // A length other than 6 is refused; the position then already stands behind the length field.
    if (length != 6 || remaining(size, *pos) < 6)
        return fail(3);
    // The bytes 00 01 00 02 01 E0 give format 1, two tracks and division 480.
    const uint8_t* p = data + *pos;
    head->setFormat(uint16_t(p[0] << 8 | p[1]));
    head->setTrackCount(uint16_t(p[2] << 8 | p[3]));
    head->setDivision(uint16_t(p[4] << 8 | p[5]));
    *pos += 6;
    return kOk;
}

Result CChunkBase::readTrackChunk(const uint8_t* data, uint32_t size, uint32_t* pos, std::vector<CTrk*>* tracks)
{
    if (!data || !tracks)
        return fail(1);
    CTrk* track = new (std::nothrow) CTrk;
    if (!track)
        return fail(2);
    // Growing the list can run out of memory. Until the push succeeds nothing else knows the
    // track, so the failure branch deletes it.
    if (failed(noMemory(fail(2), [&] {
            tracks->push_back(track);
            return kOk;
        }))) {
        delete track;
        return fail(2);
    }
    uint32_t length = 0;
    // From here on the list holds the track, so the failure paths below must not delete it.
    if (const Result e = readU32(data, size, pos, &length))
        return nest(e, 4);
    if (const Result e = readTrackEvents(data, size, pos, length, track))
        return nest(e, 5);
    return kOk;
}

Result CChunkBase::readTrackEvents(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t length,
                                   CTrk* track)
{
    if (!data || !track)
        return fail(1);
    // An empty body leaves the track without events, not even an end-of-track.
    if (length == 0)
        return kOk;
    // 64-bit so that a length near 2^32 cannot wrap round to an early end. A
    // body that runs past the buffer fails when the data runs out.
    const uint64_t bodyEnd = uint64_t(*pos) + length;
    uint32_t time = 0;
    uint8_t running = 0;
    bool eotAtBodyEnd = false;
    bool eotKept = false;
    bool ordered = true; // until the accumulated time wraps
    // Failures in the loop are stored here and break out instead of returning, so that the
    // position is still corrected and the track still closed below.
    Result r = kOk;
    while (*pos < bodyEnd) {
        uint32_t delta = 0;
        if (const Result e = readVarLen(data, size, pos, &delta)) {
            r = nest(e, 3);
            break;
        }
        // An unsigned sum smaller than its start has wrapped: 0xFFFFFFF0 + 0x20 gives 0x10. Later
        // events then carry smaller times than earlier ones.
        if (time + delta < time)
            ordered = false;
        time += delta; // wraps, as in 32-bit ticks
        uint8_t byte = 0;
        if (const Result e = readByte(data, size, pos, &byte)) {
            r = nest(e, 4);
            break;
        }
        // This branch and the meta branch leave the running status as it is, so a data byte after
        // them continues the last channel message.
        if (byte == midi::kSysEx || byte == midi::kSysExEnd) {
            Result f = kOk;
            uint32_t len = 0;
            if (const Result e = readVarLen(data, size, pos, &len)) {
                f = nest(e, 2);
            } else if (len > remaining(size, *pos)) {
                f = fail(3);
            } else {
                // The smart pointer frees the event on the failure paths until the track has
                // accepted it. The position moves past the data even when the event could not be
                // built.
                std::unique_ptr<CEvnt> ev(new (std::nothrow) CEvnt);
                if (!ev) {
                    f = fail(6);
                } else if (const Result es = ev->setData(data + *pos, len)) {
                    f = nest(es, 4);
                } else {
                    discard(ev->setStatus(byte), "infallible");
                    discard(ev->setTime(time), "infallible");
                    if (const Result e2 = track->appendEvent(ev.get()))
                        f = nest(e2, 5);
                    else
                        ev.release(); // the track owns it now
                }
                *pos += len;
            }
            if (f) {
                r = nest(f, 6);
                break;
            }
            continue;
        }
        if (byte == midi::kMeta) {
            // The position is just after FF, so two bytes left are a type and a zero length. A
            // four-byte body 00 FF 2F 00 that starts at 22 ends at 26, and after FF the position
            // is 24.
            if (bodyEnd == uint64_t(*pos) + 2)
                eotAtBodyEnd = true;
            if (const Result g = readMetaEvent(data, size, pos, time, track, eotAtBodyEnd, &eotKept)) {
                r = nest(g, 5);
                break;
            }
            continue;
        }
        // After 90 3C 40, the bytes 00 3C 00 are a delta of 0 and a second note-on: 3C has no
        // status bit, so the position steps back and it is read again as data.
        if (byte & midi::kStatusBit)
            running = byte;
        else
            --*pos; // running status: this byte is data 1
        // The running status starts at 0, so a data byte before the first status ends up here too,
        // as do system messages not handled above.
        if (running < midi::kStatusBit || running >= midi::kSystem) {
            r = fail(0xa);
            break;
        }
        const uint8_t type = running & midi::kStatusTypeMask;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        // The step number below goes into error codes: 7 for notes, 8 for other two-byte messages,
        // 9 for one-byte ones.
        const uint32_t need = (type == midi::kProgramChange || type == midi::kChannelPressure) ? 1 : 2;
        const uint32_t step = (type == midi::kNoteOff || type == midi::kNoteOn) ? 7 : need == 2 ? 8 : 9;
        // This guards the buffer, not the chunk; an event that runs over the end of the body is
        // caught after the loop.
        if (remaining(size, *pos) < need) {
            r = nest(fail(2), step);
            break;
        }
        CEvnt* ev = new (std::nothrow) CEvnt;
        if (!ev) {
            r = nest(fail(5), step);
            break;
        }
        const uint8_t* p = data + *pos;
        // Type and channel are stored apart: 93 becomes status 90 and channel 3. writeEvent joins
        // them again.
        discard(ev->setStatus(type), "infallible");
        discard(ev->setChannel(running & midi::kChannelMask), "infallible");
        discard(ev->setTime(time), "infallible");
        *pos += need;
        if (const Result e = ev->setDataBytes(p[0], need == 2 ? p[1] : 0, 0, 0)) {
            delete ev;
            r = nest(nest(e, 3), step);
            break;
        }
        if (const Result e = track->appendEvent(ev)) {
            delete ev;
            r = nest(nest(e, 4), step);
            break;
        }
    }
    // The last event reached into the bytes behind the chunk. Setting the position back lets the
    // caller go on at the next chunk; the cast loses nothing because bodyEnd is below a 32-bit
    // position here.
    if (*pos > bodyEnd) {
        r = merge(r, fail(0xb));
        *pos = static_cast<uint32_t>(bodyEnd);
    }
    // The body's own end-of-track is enough only if nothing failed; otherwise a new one is
    // appended at the time reached.
    if (r == kOk && eotKept) {
        if (!ordered)
            discard(track->sortByTime(), "infallible");
        return kOk;
    }
    return appendEndOfTrack(track, time, r, ordered);
}

Result CChunkBase::readMetaEvent(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t time, CTrk* track,
                                 bool eotAtBodyEnd, bool* eotKept)
{
    if (!data || !track)
        return fail(1);
    uint8_t type = 0;
    if (const Result e = readByte(data, size, pos, &type))
        return nest(e, 2);
    uint32_t len = 0;
    if (const Result e = readVarLen(data, size, pos, &len))
        return nest(e, 3);
    // Checked before an end-of-track is skipped too: skipping must not carry
    // the position past the data.
    if (len > remaining(size, *pos))
        return fail(4);
    // An end-of-track before the end of the body is skipped with its data, so the events behind it
    // still join the track.
    if (type == midi::kMetaEndOfTrack) {
        if (!eotAtBodyEnd) {
            *pos += len;
            return kOk;
        }
        if (eotKept)
            *eotKept = true;
    }
    std::unique_ptr<CEvnt> ev(new (std::nothrow) CEvnt);
    if (!ev) {
        *pos += len;
        return fail(7);
    }
    // The data is copied into the event while the position still points at it; the position moves
    // on after that.
    if (const Result e = ev->setData(data + *pos, len))
        return nest(e, 5);
    discard(ev->setStatus(midi::kMeta), "infallible");
    discard(ev->setMetaType(type), "infallible");
    discard(ev->setTime(time), "infallible");
    *pos += len;
    if (const Result e = track->appendEvent(ev.get()))
        return nest(e, 6);
    ev.release(); // the track owns it now
    return kOk;
}

Result CChunkBase::appendByte(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
    return kOk;
}

Result CChunkBase::appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
    return kOk;
}

Result CChunkBase::writeU32At(uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t value)
{
    if (!buffer)
        return fail(1);
    // The offset is tested first so that size - offset cannot wrap.
    if (offset > size || size - offset < 4)
        return fail(2);
    buffer[offset] = uint8_t(value >> 24);
    buffer[offset + 1] = uint8_t(value >> 16);
    buffer[offset + 2] = uint8_t(value >> 8);
    buffer[offset + 3] = uint8_t(value);
    return kOk;
}

Result CChunkBase::appendVarLen(std::vector<uint8_t>& out, uint32_t value)
{
    // Five groups of seven bits hold 35 bits, enough for a 32-bit value.
    uint8_t groups[5];
    int n = 0;
    // Groups are collected lowest first and written highest first. For 200 they are 48 and 01,
    // written as 81 48. The loop runs at least once, so 0 still gives one byte.
    do {
        groups[n++] = value & kVarLenBits;
        value >>= 7;
    } while (value);
    while (n > 1)
        out.push_back(groups[--n] | kVarLenMore);
    out.push_back(groups[0]);
    return kOk;
}

Result CChunkBase::appendChunkId(std::vector<uint8_t>& out, uint8_t code)
{
    if (code == kNoChunk)
        return fail(1);
    const ChunkId* entry = findCode(code);
    if (!entry)
        return fail(2);
    out.insert(out.end(), entry->id, entry->id + 4);
    return kOk;
}

Result CChunkBase::writeHeadChunk(std::vector<uint8_t>& out, const CHead& head)
{
    if (const Result e = appendChunkId(out, kChunkMThd))
        return nest(e, 1);
    if (const Result e = appendU32(out, 6))
        return nest(e, 2);
    // Three values of two bytes, high byte first, make up the length of 6 written above.
    for (const uint16_t v : {head.getFormat(), head.getTrackCount(), head.getDivision()}) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return kOk;
}

Result CChunkBase::writeTrackChunks(std::vector<uint8_t>& out, const std::vector<CTrk*>& tracks,
                                    bool runningStatus)
{
    if (tracks.empty())
        return fail(1);
    for (const CTrk* track : tracks) {
        // Built in place and cut off again on failure, so only whole chunks
        // of earlier tracks stay in the output.
        const size_t start = out.size();
        Result f = kOk;
        if (!track)
            f = fail(1);
        else if (const Result e = appendChunkId(out, kChunkMTrk))
            f = nest(e, 2);
        else if (const Result e2 = appendU32(out, 0))
            f = nest(e2, 3);
        else if (const Result e3 = writeTrackEvents(out, track, runningStatus))
            f = nest(e3, 4);
        if (f) {
            out.resize(start);
            return nest(f, 2);
        }
        // ID and length take eight bytes that the length does not count: a chunk from 14 to 34 has
        // a body of 12.
        const size_t body = out.size() - start - 8;
        // Replaces the zero length written before the events, whose size was unknown then. The
        // address is taken after the last append, since growing the vector may move its bytes.
        discard(writeU32At(out.data() + start, 8, 4, static_cast<uint32_t>(body)), "unchecked");
    }
    return kOk;
}

Result CChunkBase::writeTrackEvents(std::vector<uint8_t>& out, const CTrk* track, bool runningStatus)
{
    if (!track)
        return fail(1);
    uint32_t previous = 0;
    // Starts at 0 for each track, so a track's first channel message always writes its status
    // byte.
    uint8_t lastStatus = 0;
    // An end-of-track is written only if the track holds one as an event; none is added here.
    for (const CEvnt* ev : track->getEvents()) {
        const uint32_t t = ev->time();
        // Deltas are unsigned, so the events must already be in time order; equal times are fine
        // and give a delta of 0.
        if (t < previous)
            return fail(3);
        if (const Result e = writeEvent(out, &lastStatus, t - previous, ev, runningStatus))
            return nest(e, 4);
        previous = t;
    }
    return kOk;
}

Result CChunkBase::writeEvent(std::vector<uint8_t>& out, uint8_t* lastStatus, uint32_t delta, const CEvnt* event,
                              bool runningStatus)
{
    if (!event)
        return fail(1);
    const uint8_t status = event->status();
    // These events and meta events set lastStatus to 0, which matches no channel status, so the
    // next channel message writes its status byte in full.
    if (status == midi::kSysEx || status == midi::kSysExEnd) {
        if (const Result e = writeSysExEvent(out, delta, event))
            return nest(e, 5);
        *lastStatus = 0;
        return kOk;
    }
    if (status == midi::kMeta) {
        if (const Result e = writeMetaEvent(out, delta, event))
            return nest(e, 4);
        *lastStatus = 0;
        return kOk;
    }
    // The number goes into the error code, and 8 also marks the messages with a single data byte
    // further down.
    uint32_t step = 0;
    switch (status) {
    case midi::kNoteOff:
    case midi::kNoteOn: step = 6; break;
    case midi::kPolyPressure:
    case midi::kControlChange:
    case midi::kPitchBend: step = 7; break;
    case midi::kProgramChange:
    case midi::kChannelPressure: step = 8; break;
    default: return fail(9);
    }
    // A channel above 15 would spill into the status nibble and write a
    // different message.
    if (event->channel() > midi::kChannelMask)
        return nest(fail(3), step);
    const uint8_t statusByte = status | event->channel();
    // The checks are done before the first byte goes out, so a refused event adds nothing to the
    // output.
    discard(appendVarLen(out, delta), "infallible");
    if (!(runningStatus && statusByte == *lastStatus))
        out.push_back(statusByte);
    out.push_back(event->data1());
    if (step != 8)
        out.push_back(event->data2());
    *lastStatus = statusByte;
    return kOk;
}

Result CChunkBase::writeMetaEvent(std::vector<uint8_t>& out, uint32_t delta, const CEvnt* event)
{
    if (!event)
        return fail(1);
    discard(appendVarLen(out, delta), "infallible");
    out.push_back(event->status());
    out.push_back(event->metaType());
    const uint32_t len = event->dataLength();
    discard(appendVarLen(out, len), "infallible");
    // An event without long data has a null pointer; it ends with the length byte 0, as an
    // end-of-track does.
    if (len)
        out.insert(out.end(), event->dataPtr(), event->dataPtr() + len);
    return kOk;
}

Result CChunkBase::writeSysExEvent(std::vector<uint8_t>& out, uint32_t delta, const CEvnt* event)
{
    if (!event)
        return fail(1);
    discard(appendVarLen(out, delta), "infallible");
    out.push_back(event->status());
    // The length counts the stored data alone, not the status byte in front, which matches how the
    // reader takes it.
    const uint32_t len = event->dataLength();
    discard(appendVarLen(out, len), "infallible");
    if (len)
        out.insert(out.end(), event->dataPtr(), event->dataPtr() + len);
    return kOk;
}

} // namespace tess
