// Chunk level of the streaming style loader: the start of a load, chunk IDs
// and the rules that accept, skip or reject them, containers, the end of
// input and the result codes.
#include "styleplayer/StyleStreamLoader.h"

#include "styleplayer/StyleLoadContext.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace tess {

// Drives a load from raw bytes to a result code. acc_StreamInit clears the shared context g_ctx
// and must come before acc_StreamRun, which points g_ctx at the piece and calls runChunk until
// something other than kGoOn comes back. A reader that runs out of bytes returns kInputUsed and
// leaves its progress in fields such as step, collected and skipLeft, so the next piece resumes
// it. A finished chunk leaves chunkKind at kReadId, which makes readChunkId choose the next
// reader. After the last piece, finish checks the whole and fills in the remaining header fields
// and section time signatures.
alignas(8) uint8_t StyleWorkArea[kAccWorkAreaSize];
uint16_t awSectTimeSig[kAccSections];

namespace loader {

StyleLoadContext g_ctx;

namespace {

// Copied into the context by acc_StreamInit, so a change made during a load does not move that
// load.
uint8_t* s_area = StyleWorkArea;
uint32_t s_areaSize = kAccWorkAreaSize;

// Numerator in the high byte and the denominator as a power of two in the low byte: 4 and 2 mean
// 4/4, as in a MIDI time signature event.
constexpr uint16_t kTimeSig44 = 0x0402;

struct ChunkId {
    char id[4];
    uint8_t kind;
};
constexpr ChunkId kChunkIds[] = {
    {{'M', 'T', 'h', 'd'}, kMThd}, {{'M', 'T', 'r', 'k'}, kMTrk}, {{'C', 'A', 'S', 'M'}, kCASM},
    {{'C', 'S', 'E', 'G'}, kCSEG}, {{'S', 'd', 'e', 'c'}, kSdec}, {{'C', 't', 'a', 'b'}, kCtab},
    {{'C', 'n', 't', 't'}, kCntt}, {{'M', 'H', 'h', 'd'}, kMHhd}, {{'M', 'H', 't', 'r'}, kMHtr},
    {{'G', 'h', 's', 't'}, kGhst}, {{'R', 's', 'e', 'c'}, kRsec}, {{'R', 't', 'r', 'k'}, kRtrk},
    {{'R', 'v', 'c', 'e'}, kRvce}, {{'T', 'd', 'e', 'c'}, kTdec}, {{'O', 'T', 'S', 'c'}, kOTSc},
    {{'F', 'N', 'R', 'c'}, kFNRc}, {{'C', 't', 'b', '2'}, kCtb2},
};

// The match is case-sensitive. An unknown ID is no error: it becomes kSkip and the chunk is passed
// over by its length.
uint8_t lookupChunk(const uint8_t* id) noexcept
{
    for (const ChunkId& c : kChunkIds)
        if (std::memcmp(c.id, id, 4) == 0)
            return c.kind;
    return kSkip;
}

bool isTableChunk(uint8_t kind) noexcept
{
    return kind == kSdec || kind == kCtab || kind == kCntt || kind == kCtb2;
}

// Which chunks a container may hold.
bool allowedIn(uint8_t container, uint8_t kind) noexcept
{
    // The container IDs themselves are refused inside every container, so containers do not nest
    // and one containerLeft is enough.
    switch (container) {
    case kInRsec:
    case kInRtrk:
        if (kind == kTdec)
            return container == kInRtrk;
        return kind == kMTrk || kind == kCASM || kind == kCSEG || isTableChunk(kind) || kind == kGhst;
    case kInRvce:
    case kInOTSc:
        return kind == kMTrk;
    default:
        return kind != kTdec;
    }
}

} // namespace

void freshHeader() noexcept
{
    StyleHeader& h = hdr();
    std::memset(&h, 0, sizeof h);
    h.dwTag = kAccTag;
    // Provisional: finish replaces it with the offset where the setup area was really created.
    h.dwSetupOfs = 3072;
    h.abTimeSig[0] = 4;
    h.abTimeSig[1] = 2;
    h.abTimeSig[2] = 24;
    h.abTimeSig[3] = 8;
    // MIDI's default tempo, 500000 microseconds per quarter note or 120 beats per minute.
    h.dwTempo = 500000;
    h.wResolution = kAccResolution;
    std::memset(h.abGroupDefault, 0xFF, sizeof h.abGroupDefault);
    h.wPartSwitchMask = 0xFF00;
    h.wVoicePartMask = 0xFF00;
    h.wSelMarker = 0xFFFF;
    std::memset(h.abChanSetA, 0xFF, sizeof h.abChanSetA);
    std::memset(h.abChanSetB, 0xFF, sizeof h.abChanSetB);
    std::memset(h.abChanSetC, 0xFF, sizeof h.abChanSetC);
    std::memset(h.abChanSetD, 0xFF, sizeof h.abChanSetD);
}

namespace {

uint8_t readChunkId() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (!collectTo(4))
        return kInputUsed;
    c.collected = 0;
    c.step = 0;
    uint8_t kind = lookupChunk(c.abCollect);
    // Unknown chunks bypass these checks, so they may stand anywhere, even before the header or
    // inside a container.
    if (kind != kSkip) {
        // Position: a header must come first, and most chunks need the
        // style's track (or a pending reference) before them.
        const bool stored = c.writePos != 0;
        bool ok = true;
        if (kind == kMTrk)
            ok = stored;
        else if (kind != kMThd && kind != kGhst)
            ok = stored && (c.firstTrack != 0 || hdr().dwSectPending != 0);
        if (!ok || !allowedIn(c.bContainer, kind))
            return kBadFormat;
        // In a format 2 file, each top-level track after the first is read as a section track.
        // Inside a container the kind stays kMTrk, because there the container decides the mode.
        if (kind == kMTrk && c.format == 2 && c.firstTrack && c.bContainer == kNoContainer)
            kind = kMTrkSection;
        // An open CSEG takes in only its table chunks; others are skipped but still counted
        // against its length. Outside a CSEG these three tables are skipped, while Sdec goes on to
        // its reader.
        if (c.csegOpen) {
            if (!isTableChunk(kind))
                kind = kSkip;
        } else if (kind == kCtab || kind == kCntt || kind == kCtb2) {
            kind = kSkip;
        }
    }
    c.chunkKind = kind;
    // Tables and references are kept with their ID.
    if (kind == kCtab || kind == kCntt || kind == kCtb2 || kind == kGhst)
        c.collected = 4;
    if (kind == kMTrk || kind == kMTrkSection)
        startTrack(kind);
    return kGoOn;
}

uint8_t readMThd() noexcept
{
    StyleLoadContext& c = g_ctx;
    // The reset must run once per header. Without step, a header split over two pieces would be
    // reset again when the second piece arrives.
    if (c.step == 0) {
        // A later header starts the image afresh, but only when the room the
        // earlier chunks have left could still hold one.
        if (room() < sizeof(StyleHeader))
            return kNoRoom;
        c.writePos = 0;
        freshHeader();
        // Reserves the header's place at the start of the area, so that later stores land behind
        // it.
        c.writePos = sizeof(StyleHeader);
        c.headerWritten = true;
        c.firstTrack = 0;
        c.setupOfs = 0;
        c.setupListOpen = false;
        c.step = 1;
    }
    // Always ten bytes, whatever the length field says.
    if (!collectTo(10))
        return kInputUsed;
    c.collected = 0;
    // Bytes 0-3 are the length, 4-5 the format, 6-7 the track count, which is ignored, and 8-9 the
    // division.
    const uint8_t* p = c.abCollect;
    c.format = uint16_t(p[4] << 8 | p[5]);
    c.division = uint16_t(p[8] << 8 | p[9]);
    // A set top bit means SMPTE time instead of ticks per quarter. Zero must be refused because
    // encodeDelta divides by the division.
    if (c.format > 2 || (c.division & 0x8000) || c.division == 0)
        return kBadFormat;
    c.ticksPerBar = uint64_t(c.division) * 4;
    c.chunkKind = kReadId;
    return kGoOn;
}

// Can be called again after a split: collectTo keeps the bytes already gathered, and chunkLength
// changes only once all four are there.
uint8_t readLengthOnly() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (!collectTo(4))
        return kInputUsed;
    c.collected = 0;
    c.chunkLength = be32(c.abCollect);
    return kGoOn;
}

uint8_t readCasm() noexcept
{
    StyleLoadContext& c = g_ctx;
    // Closes what the previous CASM left open, once per chunk even if the length field arrives in
    // pieces.
    if (c.step == 0) {
        closeCsegUnwritten();
        c.sdecLength = 0;
        c.tablePos = 0;
        c.step = 1;
    }
    if (readLengthOnly() != kGoOn)
        return kInputUsed;
    c.chunkKind = kReadId; // the chunks inside are read as ordinary chunks
    return kGoOn;
}

uint8_t readCseg() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (readLengthOnly() != kGoOn)
        return kInputUsed;
    c.nCsegLeft = c.chunkLength;
    // A CSEG of length zero is not opened, since no part would follow to count it down and close
    // it.
    c.csegOpen = c.nCsegLeft != 0;
    c.csegRegistered = 0;
    for (auto& r : c.staging)
        r[0] = 0;
    c.chunkKind = kReadId;
    return kGoOn;
}

uint8_t readSkipped() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.step == 0) {
        if (readLengthOnly() != kGoOn)
            return kInputUsed;
        c.skipLeft = c.chunkLength;
        c.step = 1;
    }
    if (!skipBytes())
        return kInputUsed;
    c.chunkKind = kReadId;
    // Inside a CSEG the skipped chunk counts with its eight bytes of ID and length: a length of 20
    // counts as 28. The cap keeps the sum from wrapping: at most 8 + 0xFFFFFFF7 = 0xFFFFFFFF.
    if (c.csegOpen)
        return countCsegPart(8 + std::min<uint32_t>(c.chunkLength, 0xFFFFFFF7u));
    return kGoOn;
}

uint8_t readContainer() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.step == 0) {
        // Runs before the length is read, and step keeps it from running twice, as a second call
        // could copy the voice event list again.
        if (c.chunkKind == kRvce) {
            if (uint8_t code = beginRvce())
                return code;
        }
        c.step = 1;
    }
    if (readLengthOnly() != kGoOn)
        return kInputUsed;
    switch (c.chunkKind) {
    case kRsec: c.bContainer = kInRsec; break;
    case kRtrk: c.bContainer = kInRtrk; break;
    case kRvce: c.bContainer = kInRvce; break;
    default: c.bContainer = kInOTSc; break;
    }
    c.trackPos = c.tablePos = c.listRead = 0;
    c.containerLeft = c.chunkLength;
    // An empty container is closed at once, so the next chunk is read as a top-level one.
    if (c.containerLeft == 0)
        c.bContainer = kNoContainer;
    c.chunkKind = kReadId;
    return kGoOn;
}

uint8_t runChunk() noexcept
{
    switch (g_ctx.chunkKind) {
    case kReadId: return readChunkId();
    case kMThd: return readMThd();
    case kMTrk:
    case kMTrkSection: return readTrack();
    case kCASM: return readCasm();
    case kCSEG: return readCseg();
    case kSdec: return readSdec();
    case kCtab:
    case kCntt:
    case kCtb2: return readTable();
    case kTdec: return readTdec();
    case kGhst: return readGhst();
    case kRsec:
    case kRtrk:
    case kRvce:
    case kOTSc: return readContainer();
    default: return readSkipped();
    }
}

// True in the middle of a chunk, after part of an ID, or while a CSEG still expects parts. The
// input or a container may end only when this is false.
bool chunkOpen() noexcept
{
    const StyleLoadContext& c = g_ctx;
    return c.chunkKind != kReadId || c.collected != 0 || c.csegOpen;
}

uint16_t setupTimeSig() noexcept
{
    return uint16_t(hdr().abTimeSig[0] << 8 | hdr().abTimeSig[1]);
}

bool finish() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.writePos == 0 || chunkOpen() || c.bContainer != kNoContainer)
        return false;
    StyleHeader& h = hdr();
    // A complete structure is not enough: the load also needs sffSeen or a section still pending
    // on a reference.
    if (!c.sffSeen && h.dwSectPending == 0)
        return false;
    h.dwTotalSize = c.writePos;
    h.dwSetupOfs = c.setupOfs;
    for (uint32_t i = 0; i < c.timeSigCount; ++i) {
        // Tick 0 needs no marker; acc_StreamInit puts the default 4/4 entry there. Any other
        // change must fall exactly on the tick of a marker that was seen.
        if (c.timeSigs[i].tick == 0)
            continue;
        bool onMarker = false;
        for (uint32_t k = 0; k < 25 && !onMarker; ++k)
            onMarker = (c.markerSeen >> k & 1u) && c.markerTicks[k] == c.timeSigs[i].tick;
        if (!onMarker)
            return false;
    }
    for (uint32_t s = 0; s < kAccSections; ++s) {
        if (!(h.dwSectPresent >> s & 1u)) {
            awSectTimeSig[s] = setupTimeSig();
            continue;
        }
        const uint64_t tick = c.markerTicks[s];
        // With the list option, the last change at or before the section's marker holds; without
        // it, only a change on that very tick counts, else the header's value. With 3/4 at tick
        // 3840 and a section at 7680, the first gives 0x0302 and the second the header's
        // signature. Both scans stop at the first later tick, so they rely on ascending order.
        if (c.useTimeSigList) {
            uint16_t v = kTimeSig44;
            for (uint32_t i = 0; i < c.timeSigCount && c.timeSigs[i].tick <= tick; ++i)
                v = c.timeSigs[i].value;
            awSectTimeSig[s] = v;
        } else {
            uint16_t v = setupTimeSig();
            for (uint32_t i = 0; i < c.timeSigCount && c.timeSigs[i].tick <= tick; ++i)
                if (c.timeSigs[i].tick == tick)
                    v = c.timeSigs[i].value;
            awSectTimeSig[s] = v;
        }
    }
    return true;
}

} // namespace

// Stores all n bytes or none. Setting writePos to the end on failure keeps a later, smaller piece
// from being stored after a gap.
uint8_t storeBytes(const void* bytes, uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (n > room()) {
        c.writePos = c.areaSize; // the room counter is spent
        return kNoRoom;
    }
    uint8_t* to = c.area + c.writePos;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    if (n <= 8) {
        // Most stored pieces are a few bytes: no library call for them.
        for (uint32_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
    c.writePos += n;
    return kGoOn;
}

uint8_t storeFill(uint8_t value, uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (n > room()) {
        c.writePos = c.areaSize;
        return kNoRoom;
    }
    std::memset(c.area + c.writePos, value, n);
    c.writePos += n;
    return kGoOn;
}

// Overwrites four bytes without checking room or moving writePos, so the caller must pass an
// offset inside the area. Writing byte by byte lets ofs be unaligned.
void putBe32(uint32_t ofs, uint32_t value) noexcept
{
    uint8_t* p = g_ctx.area + ofs;
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Gathers input in abCollect until it holds n bytes. With n = 4 and three bytes left in the piece,
// it takes three and returns false; the next call takes one and returns true. Callers set
// collected to 0 before the next item, otherwise the old bytes count towards it.
bool collectTo(uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.collected < n) {
        const uint32_t take = std::min<uint32_t>(n - c.collected, uint32_t(c.end - c.in));
        if (take == 0)
            return false;
        if (take <= 4) {
            for (uint32_t i = 0; i < take; ++i)
                c.abCollect[c.collected + i] = c.in[i];
        } else {
            std::memcpy(c.abCollect + c.collected, c.in, take);
        }
        c.in += take;
        c.collected += take;
    }
    return c.collected >= n;
}

// A skipLeft of zero succeeds without touching the input.
bool skipBytes() noexcept
{
    StyleLoadContext& c = g_ctx;
    const uint32_t take = std::min<uint32_t>(c.skipLeft, uint32_t(c.end - c.in));
    c.in += take;
    c.skipLeft -= take;
    return c.skipLeft == 0;
}

} // namespace loader

using namespace loader;

// Call before acc_StreamInit. A null area selects StyleWorkArea and ignores size.
void acc_StreamUseArea(uint8_t* area, uint32_t size) noexcept
{
    s_area = area ? area : StyleWorkArea;
    s_areaSize = area ? size : kAccWorkAreaSize;
}

// Follows the latest acc_StreamUseArea call, so choosing another area after a load makes this
// point there instead of at the loaded header.
const StyleHeader* acc_StreamHeader() noexcept
{
    return reinterpret_cast<const StyleHeader*>(s_area);
}

void acc_StreamInit(bool useTimeSigList, bool timeSigInSections) noexcept
{
    StyleLoadContext& c = g_ctx;
    c = StyleLoadContext{};
    c.area = s_area;
    c.areaSize = s_areaSize;
    c.useTimeSigList = useTimeSigList;
    c.timeSigInSections = timeSigInSections;
    std::fill(std::begin(awSectTimeSig), std::end(awSectTimeSig), kTimeSig44);
    emptyRefList();
    c.timeSigs[0] = {0, kTimeSig44};
    c.timeSigCount = 1;
}

int acc_StreamRun(const uint8_t* data, uint32_t size, bool morePiecesFollow) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.area == nullptr)
        return kAccLoadBadFormat; // no acc_StreamInit
    // Success is latched as well as failure: once a load has ended, further pieces are ignored
    // until the next acc_StreamInit.
    if (c.bLoadResult == 0) {
        // Null data counts as an empty piece, whatever size says. With morePiecesFollow false it
        // can end a load.
        const uint8_t* pieceEnd = data ? data + size : data;
        c.in = data;
        uint8_t code = kGoOn;
        for (;;) {
            // An open container sees no byte beyond its end.
            bool limited = false;
            c.end = pieceEnd;
            // Taken before runChunk, so the bytes of a container's own ID and length are not
            // charged to the container they open.
            const bool counting = c.bContainer != kNoContainer;
            // With 30 bytes left in the container and 50 in the piece, the readers see 30.
            // Equality counts too, so a container that ends with the piece is closed in this call.
            if (counting && c.containerLeft <= uint32_t(pieceEnd - c.in)) {
                c.end = c.in + c.containerLeft;
                limited = true;
            }
            const uint8_t* start = c.in;
            code = runChunk();
            if (counting)
                c.containerLeft -= uint32_t(c.in - start);
            // The readers have used up the container, not the piece. A chunk still open here
            // crosses the container's end and is malformed; otherwise the container is closed and
            // the loop goes on with the rest of the piece.
            if (code == kInputUsed && limited && c.containerLeft == 0) {
                code = chunkOpen() ? kBadFormat : endContainer();
                if (code == kGoOn)
                    continue;
            }
            if (code != kGoOn)
                break;
        }
        if (c.bSffLevel == 0 && c.cnttSeen)
            c.bSffLevel = 1;
        if (code == kInputUsed && morePiecesFollow)
            return kAccLoadOk;
        if (code == kInputUsed)
            code = finish() ? kInputUsed : kBadFormat;
        c.bLoadResult = code;
    }
    switch (c.bLoadResult) {
    case kNoRoom: return kAccLoadNoRoom;
    case kBadFormat: return kAccLoadBadFormat;
    default: return kAccLoadOk;
    }
}

void acc_StreamReset() noexcept
{
    g_ctx.sffSeen = 0;
}

} // namespace tess
