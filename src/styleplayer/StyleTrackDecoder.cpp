// Style track decoding: one tokeniser splits an "MTrk" into delta times and
// messages as the bytes arrive; the handler of the track's place (setup part,
// sections, section list, channel map, voice, discarded) decides what each
// message adds to the loaded image. Stored deltas are re-timed to 1920 ticks
// per quarter with the remainder carried from event to event.
#include "styleplayer/StyleLoadContext.h"
#include "styleplayer/StyleStreamLoader.h"
#include "styleplayer/StyleTrackHandlers.h"

#include <algorithm>
#include <cstring>

namespace tess::loader {

namespace {

// Turns track bytes into stored events. startTrack resets the track state and picks the mode;
// readTrack then moves through these steps, handing each finished delta to track::onDelta and each
// finished message to track::onChannel or track::onLong. Progress lives in g_ctx, so the input may
// stop between any two bytes and readTrack resumes at the same step. On the output side,
// storeEvent and writeDelta put the re-timed pendingDelta in front of what they store and then
// clear it, so the time of a dropped message can carry over to the next stored one. beginRvce
// prepares the banks and storage used by voice tracks.
enum TrackStep : uint8_t { kTsDelta, kTsBody, kTsStatus, kTsLength, kTsLongLength, kTsLongData, kTsLongSkip };

// Longest stored delta; also keeps every converted delta within four bytes.
constexpr uint64_t kMaxDelta = 2236962;
constexpr uint32_t kVlqMaxBytes = 4;

// The size includes the status byte. For F0 and F7 the second byte, and for FF the third after the
// type, is the first byte of the length, from which readTrack goes on.
uint32_t messageSize(uint8_t status) noexcept
{
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status == 0xF0 || status == 0xF7)
        return 2;
    return 3;
}

// Length of a long message has come in; decide between collecting and
// passing over.
uint8_t longLengthDone() noexcept
{
    StyleLoadContext& c = g_ctx;
    c.longLength = c.vlValue;
    c.vlValue = 0;
    c.vlCount = 0;
    // The payload starts behind the status, type and length bytes: for FF 58 04 at offset 3, so
    // needed becomes 3 + 4 = 7.
    c.dataOfs = c.collected;
    // An end-of-track event carries no data, so any other length is malformed.
    if (c.abCollect[0] == 0xFF && c.abCollect[1] == 0x2F && c.longLength != 0)
        return kBadFormat;
    // The buffer must hold the largest case: six bytes of status, type and length, 260 of payload
    // and the closing zero, 267 in all.
    const uint32_t limit = c.mode == TrackMode::Discard ? 260 : 127;
    if (c.longLength <= limit) {
        c.needed = c.collected + c.longLength;
        c.trackStep = kTsLongData;
    } else {
        c.skipLeft = c.longLength;
        c.trackStep = kTsLongSkip;
    }
    return kGoOn;
}

} // namespace

uint8_t createSetupArea() noexcept
{
    StyleLoadContext& c = g_ctx;
    // Pads with one zero byte so that the setup area starts at an even offset.
    if (c.writePos & 1u) {
        if (uint8_t code = storeFill(0, 1))
            return code;
    }
    c.setupOfs = c.writePos;
    if (uint8_t code = storeFill(0xFF, kChannelSetupOfs))
        return code;
    // Records are stored from channel 15 down to 0, so the record of channel ch lies 15 - ch
    // records into the list; channel 9 is the seventh.
    for (uint32_t ch = 16; ch-- > 0;) {
        uint8_t rec[kChannelSetupSize];
        std::memcpy(rec, kAccChannelSetupDefault, sizeof rec);
        // Channel 9, the usual MIDI drum channel, starts with bank MSB 127, matching the value
        // resetBanks keeps for it.
        if (ch == 9)
            rec[acs::kBankMsb] = 127;
        if (uint8_t code = storeBytes(rec, sizeof rec))
            return code;
    }
    c.setupListOpen = true;
    return kGoOn;
}

void resetTrackStart() noexcept
{
    StyleLoadContext& c = g_ctx;
    c.trackStep = kTsLength;
    c.collected = 0;
    // 0xFF stands for no running status: data bytes before the first status are dropped, and the
    // first stored message keeps its status byte.
    c.runningStatus = 0xFF;
    c.lastStored = 0xFF;
    c.pendingDelta = 0;
    c.remainder = 0;
    c.curSect = kNoSection;
    c.curRef = kNoSection;
    c.sectTicks = 0;
}

void resetBanks() noexcept
{
    StyleLoadContext& c = g_ctx;
    std::memset(c.bankMsb, 0, sizeof c.bankMsb);
    std::memset(c.bankLsb, 0, sizeof c.bankLsb);
    c.bankMsb[9] = 127;
}

uint8_t startTrackChecked(uint8_t kind) noexcept
{
    StyleLoadContext& c = g_ctx;
    resetTrackStart();
    switch (c.bContainer) {
    case kInRsec: c.mode = TrackMode::SectionList; c.trackPos = 0; return kGoOn;
    case kInRtrk: c.mode = TrackMode::ChannelMap; c.trackPos = 0; return kGoOn;
    case kInRvce: c.mode = TrackMode::Voice; return kGoOn;
    case kInOTSc: c.mode = TrackMode::Discard; return kGoOn;
    default: break;
    }
    // Checked before any top-level track, even one that creates no setup area. The extra byte
    // covers the padding createSetupArea may add.
    if (room() < kSetupAreaSize + 1)
        return kNoRoom;
    c.absTick = 0;
    if (kind == kMTrkSection) {
        c.mode = TrackMode::Section;
        return kGoOn;
    }
    c.mode = TrackMode::Setup;
    // Only the first setup track resets the banks and creates the area; later ones add to the same
    // state. When the header already refers to a ghost style, no area is created.
    if (!c.firstTrack) {
        c.firstTrack = kSet;
        resetBanks();
        if (hdr().dwGhostStyleOfs == 0)
            return createSetupArea();
    }
    return kGoOn;
}

void startTrack(uint8_t kind) noexcept
{
    // A failure here is reported by the first read of the track.
    g_ctx.step = startTrackChecked(kind);
}

uint8_t readTrack() noexcept
{
    StyleLoadContext& c = g_ctx;
    // For a track, step holds the result code of startTrack, not progress.
    if (c.step != 0)
        return c.step;
    for (;;) {
        switch (c.trackStep) {
        case kTsLength:
            // A track ends with its end-of-track event only.
            if (!collectTo(4))
                return kInputUsed;
            c.collected = 0;
            c.vlValue = 0;
            c.vlCount = 0;
            c.trackStep = kTsDelta;
            break;
        case kTsDelta: {
            if (c.in == c.end)
                return kInputUsed;
            const uint8_t b = *c.in++;
            c.vlValue = c.vlValue << 7 | (b & 0x7Fu);
            if (b & 0x80) {
                // Four bytes are the limit: a fourth byte that still has its continuation bit set
                // is malformed.
                if (++c.vlCount >= kVlqMaxBytes)
                    return kBadFormat;
                break;
            }
            track::onDelta(c.vlValue);
            c.vlValue = 0;
            c.vlCount = 0;
            c.trackStep = kTsStatus;
            break;
        }
        case kTsStatus: {
            if (c.in == c.end)
                return kInputUsed;
            const uint8_t b = *c.in++;
            if (b >= 0x80) {
                // System and meta statuses are remembered too, so they cancel running status: data
                // bytes after one are dropped until a new status comes.
                c.runningStatus = b;
                c.abCollect[0] = b;
                c.collected = 1;
            } else {
                if (c.runningStatus >= 0xF0)
                    break; // a stray data byte: read the next one as a status
                // The remembered status is put back in front, so the handlers see a complete
                // message: after 90 3C 64, the bytes 3E 64 are read as 90 3E 64.
                c.abCollect[0] = c.runningStatus;
                c.abCollect[1] = b;
                c.collected = 2;
            }
            c.needed = messageSize(c.abCollect[0]);
            c.trackStep = kTsBody;
            break;
        }
        case kTsBody: {
            if (!collectTo(c.needed))
                return kInputUsed;
            const uint8_t st = c.abCollect[0];
            if (st == 0xF0 || st == 0xF7 || st == 0xFF) {
                // messageSize ends these messages at their first length byte, so the last byte
                // collected starts the length and counts as one of its four.
                const uint8_t first = c.abCollect[c.collected - 1];
                c.vlValue = first & 0x7Fu;
                c.vlCount = 1;
                if (first & 0x80) {
                    c.trackStep = kTsLongLength;
                    break;
                }
                if (uint8_t code = longLengthDone())
                    return code;
                break;
            }
            c.collected = 0;
            c.trackStep = kTsDelta;
            // For two-byte messages, C0 to DF, the third argument is whatever an earlier message
            // left in abCollect and must not be used.
            if (uint8_t code = track::onChannel(c.abCollect[0], c.abCollect[1], c.abCollect[2]))
                return code;
            break;
        }
        case kTsLongLength: {
            if (c.in == c.end)
                return kInputUsed;
            const uint8_t b = *c.in++;
            c.abCollect[c.collected++] = b;
            c.vlValue = c.vlValue << 7 | (b & 0x7Fu);
            if (b & 0x80) {
                if (++c.vlCount >= kVlqMaxBytes)
                    return kBadFormat;
                break;
            }
            if (uint8_t code = longLengthDone())
                return code;
            break;
        }
        case kTsLongData: {
            if (!collectTo(c.needed))
                return kInputUsed;
            // The zero behind the payload lets a handler treat text as a terminated string; total
            // does not include it.
            c.abCollect[c.collected] = 0;
            const uint32_t total = c.collected;
            c.collected = 0;
            c.trackStep = kTsDelta;
            if (uint8_t code = track::onLong(total))
                return code;
            // The handler ends the track by setting chunkKind back to kReadId. Going on here would
            // read the next chunk's ID as a delta.
            if (c.chunkKind == kReadId)
                return kGoOn; // end of track
            break;
        }
        case kTsLongSkip:
            // Too long to look at: passed over, its delta carried on.
            if (!skipBytes())
                return kInputUsed;
            c.collected = 0;
            c.trackStep = kTsDelta;
            break;
        default:
            return kBadFormat;
        }
    }
}

namespace track {

namespace {

// The pending delta, re-timed, as a variable-length number in `buf`;
// returns its length.
uint32_t encodeDelta(uint8_t buf[4]) noexcept
{
    StyleLoadContext& c = g_ctx;
    const uint64_t d = c.pendingDelta;
    c.pendingDelta = 0;
    uint64_t out = d;
    // Capped before scaling, whatever the division; the remainder is left as it was.
    if (d >= kMaxDelta) {
        out = kMaxDelta;
    } else if (c.division != kAccResolution && d != 0) {
        // A zero delta leaves the remainder as it is: no division for it.
        const uint64_t scaled = c.remainder + d * kAccResolution;
        out = scaled / c.division;
        c.remainder = uint32_t(scaled % c.division);
        // Scaling can pass the cap again: 200000 ticks at division 96 become 4000000 and are cut
        // to 2236962.
        out = std::min(out, kMaxDelta);
    }
    uint32_t v = uint32_t(out);
    if (v < 0x80) {
        buf[0] = uint8_t(v);
        return 1;
    }
    uint8_t tmp[4];
    uint32_t n = 0;
    // Seven-bit groups come out lowest first and are then reversed. For 480 they are 60 and 83,
    // stored as 83 60.
    tmp[n++] = uint8_t(v & 0x7F);
    while ((v >>= 7) != 0)
        tmp[n++] = uint8_t(0x80 | (v & 0x7F));
    for (uint32_t i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

} // namespace

// Stores the time alone, for data that follows separately. The pending delta is used up even if
// the store fails.
uint8_t writeDelta() noexcept
{
    uint8_t buf[4];
    const uint32_t n = encodeDelta(buf);
    g_ctx.blockBytes += n;
    return storeBytes(buf, n);
}

// msg must start with its status byte, even where that byte will be left out. A channel status
// equal to the last stored one is dropped: a second 90 3E 64 in a row goes in as 3E 64. Statuses
// from F0 up are written in full and make the next channel message write its status again.
uint8_t storeEvent(const uint8_t* msg, uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (msg[0] < 0xF0 && msg[0] == c.lastStored) {
        ++msg;
        --n;
    } else {
        c.lastStored = msg[0];
    }
    if (n <= 3) {
        // Channel messages: delta and message in one store.
        uint8_t buf[7];
        const uint32_t k = encodeDelta(buf);
        for (uint32_t i = 0; i < n; ++i)
            buf[k + i] = msg[i];
        c.blockBytes += k + n;
        return storeBytes(buf, k + n);
    }
    if (uint8_t code = writeDelta())
        return code;
    c.blockBytes += n;
    return storeBytes(msg, n);
}

} // namespace track

} // namespace tess::loader

namespace tess::loader {

uint8_t beginRvce() noexcept
{
    StyleLoadContext& c = g_ctx;
    std::memset(c.bankMsb, 0, sizeof c.bankMsb);
    std::memset(c.bankLsb, 0, sizeof c.bankLsb);
    c.bankMsb[9] = 127;
    std::memset(c.noteCounts, 0, sizeof c.noteCounts);
    StyleHeader& h = hdr();
    if (h.dwVoiceSetupOfs == 0) {
        // Taken before storeFill, which moves writePos. The header gets the offset only once the
        // area is really there.
        const uint32_t ofs = c.writePos;
        if (uint8_t code = storeFill(0xFF, kVoiceSetupAreaSize))
            return code;
        h.dwVoiceSetupOfs = ofs;
        return kGoOn;
    }
    // A further voice container must append to one unbroken list, but other data may have been
    // stored behind it. The events up to the first 0xFF, without that byte, are copied to
    // writePos, and the header then points to the copy; the old bytes stay where they are.
    if (h.dwVoiceEventOfs != 0) {
        // The list so far moves to the end of the storage, to be continued.
        const uint32_t from = h.dwVoiceEventOfs;
        uint32_t n = 0;
        while (from + n < c.writePos && c.area[from + n] != 0xFF)
            ++n;
        const uint32_t to = c.writePos;
        if (n > room()) {
            c.writePos = c.areaSize;
            return kNoRoom;
        }
        std::memmove(c.area + to, c.area + from, n);
        c.writePos += n;
        h.dwVoiceEventOfs = to;
    }
    return kGoOn;
}

} // namespace tess::loader
