/*
 * Reads the style's recorded tracks and turns their events into calls on the parts.
 * acc_StartSectionReaders assigns tracks to readers, each start seeks to a position by performing
 * the events before it, and acc_StepReader later plays the events due at one moment and returns
 * the delta to the next. Between calls the pCur of a playing reader rests on an event whose delta
 * is already in nNextTime, and an nNextTime of -1 marks a reader with nothing to play. Only reader
 * 0 obeys tempo and SysEx events.
 */
#include "styleplayer/AccTrackReaders.h"

#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEventOutput.h"
#include "styleplayer/AccHost.h"

namespace tess {

namespace {

constexpr uint8_t kEndTrack = 127; // a handler result that ends the reader's track

// The track a section without one plays: one delta of a bar, then its end.
constexpr uint8_t kEmptyTrack[13] = {'M', 'T', 'r', 'k', 0, 0, 0, 5, 0xBC, 0x00, 0xFF, 0x2F, 0x00};

bool sequenceMode() noexcept
{
    AccHost* h = acc_Host();
    return h && h->isSongSequenceMode();
}

// Reads are bounded by the track's end: running past it ends the track.
bool next(AccTrackReader& r, uint8_t* b) noexcept
{
    if (!r.pCur || r.pCur >= r.pEnd)
        return false;
    *b = *r.pCur++;
    return true;
}

bool skip(AccTrackReader& r, uint32_t n) noexcept
{
    if (!r.pCur || uint32_t(r.pEnd - r.pCur) < n)
        return false;
    r.pCur += n;
    return true;
}

// A converted delta, or false at the end of the bytes.
bool readDelta(AccTrackReader& r, uint32_t* delta) noexcept
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!next(r, &b))
            return false;
        v = v << 7 | (b & 0x7Fu);
        if (!(b & 0x80)) {
            const StyleHeader* s = g_acc.pCurStyle;
            const uint32_t res = s && s->wResolution ? s->wResolution : kAccResolution;
            // The remainder is carried over so that rounding does not add up. At 1024 ticks per
            // quarter, two deltas of 1 become 1 (remainder 896) and then 2 (remainder 768).
            if (res != kAccResolution) {
                const uint64_t scaled = uint64_t(v) * kAccResolution + r.nResRem;
                v = uint32_t(scaled / res);
                r.nResRem = uint32_t(scaled % res);
            }
            *delta = v;
            return true;
        }
    }
    return false;
}

// The event's status and first data byte; `statusAt` is where it began.
bool readEvent(AccTrackReader& r, const uint8_t** statusAt) noexcept
{
    *statusAt = r.pCur;
    uint8_t b = 0;
    if (!next(r, &b))
        return false;
    // A data byte here means running status. At a track's start bRunStatus is 255, which fails the
    // range test and ends the track.
    if (b < 0x80) {
        r.bStatus = r.bRunStatus;
        r.bData1 = b;
        return r.bStatus >= 0x80 && r.bStatus < 0xF0;
    }
    r.bStatus = b;
    // Meta and SysEx events leave the running status alone.
    if (b < 0xF0)
        r.bRunStatus = b;
    return next(r, &r.bData1);
}

AccPartChannel* partFor(AccTrackReader& r) noexcept
{
    const uint8_t c = r.bStatus & 0x0F;
    return (r.dwPartMask >> c & 1u) ? &g_acc.parts[c] : nullptr;
}

void monitor(uint8_t st, uint8_t d1, uint8_t d2) noexcept
{
    if (AccHost* h = acc_Host())
        h->monitorMessage(st, d1, d2);
}

uint8_t metaSysEx(AccTrackReader& r, const uint8_t* statusAt) noexcept
{
    if (r.bStatus == 0xFF) {
        const uint8_t type = r.bData1;
        uint8_t len = 0;
        if (!next(r, &len))
            return kEndTrack;
        // Without going back, the main reader could not meet its end a second time at the bar
        // line, where acc_ScheduleStep ends the section.
        if (type == 0x06 || type == 0x2F) {
            r.pCur = statusAt; // read again when the reader restarts
            return kEndTrack;
        }
        if (type == 0x51 && r.bMainTable && len >= 3 && uint32_t(r.pEnd - r.pCur) >= len) {
            acc_SetTempoFromEvent(r.pCur);
            r.pCur += len;
            return 0;
        }
        return skip(r, len) ? 0 : kEndTrack;
    }
    if (r.bStatus != 0xF0 && r.bStatus != 0xF7)
        return kEndTrack; // nothing else is ever stored
    // The length is a single byte here; a value with bit 7 set, or one past the track's end, ends
    // the track.
    const uint32_t len = r.bData1;
    if (len & 0x80 || uint32_t(r.pEnd - r.pCur) < len)
        return kEndTrack;
    const uint8_t* d = r.pCur;
    r.pCur += len;
    if (!r.bMainTable || len < 7)
        return 0;
    // 43 1n 4C hh mm ll data...
    const uint8_t hh = d[3], mm = d[4], ll = d[5], d1 = d[6];
    // 255 stands for no second data byte: in 43 10 4C 08 02 11 40 F7 the byte after 40 closes the
    // message, so only d1 is set.
    const uint8_t d2 = len >= 8 && d[7] != 0xF7 ? d[7] : 255;
    if (hh == 0x08) {
        acc_XgPartParam(g_acc.parts[mm & 0x0F], ll, d1);
    } else if (hh == 0x02 && mm == 0x01) {
        acc_SetEffectParam(ll, d1, d2);
        // A new effect type forgets the old type's parameters.
        if (ll == 0x00)
            acc_ResetReverbMirror();
        else if (ll == 0x20)
            acc_ResetChorusMirror();
        else if (ll == 0x40)
            acc_ResetVariationMirror();
        // Written after the reset, so that the reset cannot remove the new type.
        if (ll == 0x00 || ll == 0x20 || ll == 0x40) {
            g_acc.effectMirror[ll] = d1;
            if (d2 != 255)
                g_acc.effectMirror[ll + 1] = d2;
        }
    } else if (hh == 0x03) {
        acc_SetInsertionParam(mm, ll, d1, d2);
        if (ll == 0x00) {
            acc_ResetInsertionMirror(mm);
            // Block 2, for example, keeps its type at 128 + 2 * 72 = 272.
            if (mm < kInsertionBlocks)
                g_acc.effectMirror[kInsertionBlockOfs + mm * kInsertionBlockSize] = d1;
        }
    }
    return 0;
}

// Dispatches the event in bStatus/bData1; nonzero ends the track.
uint8_t dispatch(AccTrackReader& r, const uint8_t* statusAt) noexcept
{
    uint8_t d2 = 0;
    switch (r.bStatus >> 4) {
    case 0x8:
    case 0x9: {
        if (!next(r, &d2))
            return kEndTrack;
        // The monitor is told of notes even when dwPartMask hides the channel from this reader.
        monitor(r.bStatus, r.bData1, d2);
        if (AccPartChannel* p = partFor(r)) {
            if ((r.bStatus >> 4) == 0x9 && d2 != 0)
                acc_PartNoteOn(*p, r.bData1 & 0x7F, d2);
            else
                acc_PartNoteOff(*p, r.bData1 & 0x7F);
        }
        return 0;
    }
    case 0xA:
        return next(r, &d2) ? 0 : kEndTrack;
    case 0xB: {
        if (!next(r, &d2))
            return kEndTrack;
        if (AccPartChannel* p = partFor(r))
            acc_ControlChange(*p, r.bData1 & 0x7F, d2 & 0x7F);
        // Controller 3 ends the track, except in sequence mode.
        if (sequenceMode())
            return 0;
        return r.bData1 == 3 ? kEndTrack : 0;
    }
    case 0xC:
        if (AccPartChannel* p = partFor(r))
            acc_ProgramChange(*p, r.bData1 & 0x7F);
        return 0;
    case 0xE:
        if (!next(r, &d2))
            return kEndTrack;
        if (AccPartChannel* p = partFor(r))
            acc_PitchBend(*p, r.bData1 & 0x7F, d2 & 0x7F);
        return 0;
    case 0xF:
        return metaSysEx(r, statusAt);
    // Channel pressure lands here; its one data byte is already read.
    default:
        return 0;
    }
}

// pStart stays, so acc_ScheduleStep still walks past an idle reader to the ones behind it.
void makeIdle(AccTrackReader& r) noexcept
{
    r.pCur = nullptr;
    r.bRunning = false;
    r.nNextTime = -1;
}

} // namespace

void acc_InitReader(AccTrackReader& r, uint32_t number) noexcept
{
    r = AccTrackReader{};
    r.bMainTable = number == 0;
}

// Performs the events before target so that controllers and voices are right at that point, and
// leaves nNextTime at the first event not yet performed. Events exactly at target are performed
// too, up to the first note-on or meta event, which is left for the first step.
void acc_SeekReader(AccTrackReader& r, uint32_t target) noexcept
{
    uint32_t remaining = target;
    for (;;) {
        uint32_t delta = 0;
        if (!readDelta(r, &delta)) {
            makeIdle(r);
            return;
        }
        r.nNextTime += int32_t(delta);
        if (delta > remaining)
            return;
        remaining -= delta;
        const uint8_t* statusAt = nullptr;
        const uint8_t* before = r.pCur;
        if (!readEvent(r, &statusAt)) {
            makeIdle(r);
            return;
        }
        if (remaining == 0 && ((r.bStatus & 0xF0) == 0x90 || r.bStatus == 0xFF)) {
            r.pCur = before; // played by the first step
            return;
        }
        if (dispatch(r, statusAt) != 0) {
            r.nNextTime = -1;
            return;
        }
    }
}

// A chunk is an 8-byte header, whose first four bytes are not checked and whose last four are a
// big-endian length, followed by the events. Reading stops at that length or at end, whichever
// comes first. Times count from the section's start like dwSectTick, and offset delays a reader
// that found something to play.
void acc_StartReader(uint32_t k, uint32_t mask, const uint8_t* chunk, const uint8_t* end, uint32_t position,
                     uint32_t offset) noexcept
{
    if (k >= kAccReaders)
        return;
    AccTrackReader& r = g_acc.readers[k];
    const StyleHeader* s = g_acc.pCurStyle;
    if (sequenceMode() || !s || s->dwTotalSize == 0 || !chunk || end - chunk < 8) {
        makeIdle(r);
        return;
    }
    const uint32_t len = uint32_t(chunk[4]) << 24 | uint32_t(chunk[5]) << 16 | uint32_t(chunk[6]) << 8 | chunk[7];
    r.pStart = r.pCur = chunk + 8;
    r.pEnd = uint32_t(end - r.pStart) < len ? end : r.pStart + len;
    r.nNextTime = 0;
    r.nResRem = 0;
    r.bRunning = true;
    r.dwPartMask = mask;
    r.bRunStatus = r.bStatus = r.bData1 = 255;
    acc_SeekReader(r, position);
    if (r.nNextTime >= 0)
        r.nNextTime += int32_t(offset);
}

// Returns 0 when the track has ended or the reader is not running; nNextTime is then unchanged and
// the caller decides what becomes of it.
uint32_t acc_StepReader(AccTrackReader& r) noexcept
{
    if (!r.bRunning)
        return 0;
    for (;;) {
        const uint8_t* statusAt = nullptr;
        if (!readEvent(r, &statusAt) || dispatch(r, statusAt) != 0)
            return 0;
        uint32_t delta = 0;
        if (!readDelta(r, &delta))
            return 0;
        if (delta == 0)
            continue;
        r.nNextTime += int32_t(delta);
        return delta;
    }
}

void acc_StartSectionReaders(const StyleHeader* style, uint32_t s, uint32_t position) noexcept
{
    if (!style || s >= kAccSections)
        return;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(style);
    const uint8_t* end = base + style->dwTotalSize;
    // References marked by kAccGhostBit and offsets without room for a chunk header give null,
    // which leaves the reader idle.
    auto block = [&](uint32_t ofs) -> const uint8_t* {
        if (ofs == 0 || (ofs & kAccGhostBit) || style->dwTotalSize < 8 || ofs > style->dwTotalSize - 8)
            return nullptr;
        return base + ofs;
    };
    const uint32_t main = style->adwSectTrackOfs[s];
    uint32_t nextReader = 0;
    if (main == 0) {
        acc_StartReader(0, 0xFFFF, kEmptyTrack, kEmptyTrack + sizeof kEmptyTrack, position, 0);
        return;
    }
    const bool mainTrack = main != kAccPerChannelTracks;
    if (mainTrack) {
        acc_StartReader(0, 0xFFFF, block(main), end, position, 0);
        nextReader = 1;
    }
    for (int c = 15; c >= 0; --c) {
        const uint32_t ofs = style->adwChanTrackOfs[s][c];
        if (ofs == 0 || nextReader >= 17)
            continue;
        // Without a main track, the highest channel that has a track gets reader 0.
        acc_StartReader(nextReader++, 1u << c, block(ofs), end, position, 0);
        // A channel with its own track is taken away from the main reader, or its events would
        // play twice. With only channel 9 apart the mask becomes 0xFDFF.
        if (mainTrack)
            g_acc.readers[0].dwPartMask &= ~(1u << c);
    }
    for (uint32_t k = nextReader; k < kAccReaders; ++k)
        makeIdle(g_acc.readers[k]);
}

uint32_t acc_InputMidi(const uint8_t* msg, uint32_t length) noexcept
{
    // Each message must bring its own status byte, as running status is not accepted for live
    // input.
    if (!msg || length < 2 || msg[0] < 0x80)
        return 0;
    // Live input borrows reader 0's handlers; a running track keeps its place.
    AccTrackReader& r = g_acc.readers[0];
    const AccTrackReader saved = r;
    r.dwPartMask = 0xFFFF;
    r.bStatus = msg[0];
    r.bData1 = msg[1];
    r.pEnd = msg + length; // the message is read in place, bounded by its length
    r.pCur = msg[0] < 0xF0 ? msg + 2 : msg + 1;
    (void)dispatch(r, msg); // a track end means nothing for live input
    r = saved;
    return 0;
}

// A null pointer brings back the style's own tempo. Otherwise t holds three bytes, high byte
// first: 07 A1 20 is 500000 microseconds per quarter.
void acc_SetTempoFromEvent(const uint8_t* t) noexcept
{
    uint32_t tempo = acc_StyleTempo();
    if (t)
        tempo = acc_StyleTempoEvent(uint32_t(t[0]) << 16 | uint32_t(t[1]) << 8 | t[2]);
    if (AccHost* h = acc_Host())
        h->setTempo(tempo);
}

} // namespace tess
