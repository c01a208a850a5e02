#pragma once
// The loader's file-scope state, shared by its chunk, track, channel-table
// and reference readers. Internal to the loader.
#include "styleplayer/AccStyleImage.h"

#include <cstdint>

namespace tess::loader {

// Handler codes: 0 go on, 16 input used up, 32 out of room, 48 format error.
inline constexpr uint8_t kGoOn = 0;
inline constexpr uint8_t kInputUsed = 16;
inline constexpr uint8_t kNoRoom = 32;
inline constexpr uint8_t kBadFormat = 48;

inline constexpr uint32_t kCollectSize = 1024;

enum ChunkKind : uint8_t {
    kReadId = 0,
    kMThd = 1,
    kMTrk = 2,
    kMTrkSection = 3,
    kCASM = 4,
    kCSEG = 5,
    kSdec = 6,
    kCtab = 7,
    kCntt = 8,
    kMHhd = 9,
    kMHtr = 10,
    kGhst = 11,
    kRsec = 12,
    kRtrk = 13,
    kRvce = 14,
    kTdec = 15,
    kOTSc = 16,
    kFNRc = 17,
    kCtb2 = 18,
    kSkip = 255,
};

enum Container : uint8_t { kNoContainer = 0, kInRsec = 1, kInRtrk = 2, kInRvce = 3, kInOTSc = 4 };

// Which handler reads the events of the open track.
enum class TrackMode : uint8_t { Setup, Section, SectionList, ChannelMap, Voice, Discard };

inline constexpr uint8_t kNoSection = 255;
inline constexpr uint8_t kSet = 127;

struct TimeSigEntry {
    uint64_t tick;
    uint16_t value; // numerator << 8 | exponent
};

struct RefEntry {
    uint8_t section; // 255 = empty
    uint8_t map[16]; // source << 4 | destination
    uint8_t count;
};

struct StyleLoadContext {
    // Input piece; `end` may be pulled in to the end of an open container.
    const uint8_t* in = nullptr;
    const uint8_t* end = nullptr;

    uint8_t abCollect[kCollectSize + 1] = {};
    uint32_t collected = 0;
    uint32_t needed = 0;
    uint8_t chunkKind = kReadId;
    uint8_t step = 0; // progress inside the open chunk
    uint32_t chunkLength = 0;
    uint32_t skipLeft = 0;

    uint8_t bLoadResult = 0;
    uint8_t bSffLevel = 255;
    uint8_t sffSeen = 0, cnttSeen = 0, firstTrack = 0;
    uint16_t format = 0, division = 0;
    uint64_t ticksPerBar = 0;

    uint8_t* area = nullptr;
    uint32_t areaSize = 0;
    uint32_t writePos = 0; // == dwStored: the header is at offset 0
    bool headerWritten = false;
    uint32_t setupOfs = 0;
    bool setupListOpen = false;

    uint8_t bContainer = kNoContainer;
    uint32_t containerLeft = 0;

    uint32_t nCsegLeft = 0;
    bool csegOpen = false;
    uint32_t subSize = 0;
    uint32_t sdecLength = 0;
    uint32_t csegRegistered = 0; // sections whose list this CSEG will write

    uint64_t markerTicks[25] = {};
    uint32_t markerSeen = 0;
    TimeSigEntry timeSigs[20] = {};
    uint32_t timeSigCount = 0;

    uint8_t staging[16][kCtb2RecordSize] = {};

    RefEntry refs[20] = {};
    uint8_t trackPos = 0, tablePos = 0, listRead = 0;

    bool useTimeSigList = false, timeSigInSections = true;

    // Track reading.
    TrackMode mode = TrackMode::Setup;
    uint8_t trackStep = 0;
    uint32_t vlValue = 0;
    uint8_t vlCount = 0;
    uint32_t dataOfs = 0;  // where a long message's data start in abCollect
    uint32_t longLength = 0;
    uint64_t pendingDelta = 0;
    uint32_t remainder = 0;
    uint8_t runningStatus = 0xFF;
    uint8_t lastStored = 0xFF;
    uint8_t curSect = kNoSection;
    uint8_t curRef = kNoSection; // reference-list entry of the open block (channel maps)
    uint64_t sectTicks = 0;
    uint64_t absTick = 0;
    uint32_t blockStart = 0;
    uint32_t blockBytes = 0;
    uint8_t noteCounts[16][128] = {};
    uint8_t bankMsb[16] = {}, bankLsb[16] = {};
};

extern StyleLoadContext g_ctx;

inline StyleHeader& hdr() noexcept
{
    return *reinterpret_cast<StyleHeader*>(g_ctx.area);
}
inline uint32_t room() noexcept
{
    return g_ctx.areaSize - g_ctx.writePos;
}

// Appends to the event storage; kNoRoom when it does not fit.
uint8_t storeBytes(const void* bytes, uint32_t n) noexcept;
uint8_t storeFill(uint8_t value, uint32_t n) noexcept;
void putBe32(uint32_t ofs, uint32_t value) noexcept;

// Chunk readers (each consumes input until its chunk is done or the input is
// used up; returns a handler code).
uint8_t readTrack() noexcept;
uint8_t readSdec() noexcept;
uint8_t readTable() noexcept; // "Ctab", "Ctb2", "Cntt"
uint8_t readTdec() noexcept;
uint8_t readGhst() noexcept;

// Writes a fresh StyleHeader at the area's start.
void freshHeader() noexcept;

// Track hooks used by the chunk level.
void startTrack(uint8_t kind) noexcept;
uint8_t beginRvce() noexcept;
uint8_t createSetupArea() noexcept;
void resetTrackStart() noexcept;

// Channel tables.
uint8_t countCsegPart(uint32_t size) noexcept;
void closeCsegUnwritten() noexcept;
uint8_t writeCtb2Record(const uint8_t* record) noexcept;

// Section lists and references.
void emptyRefList() noexcept;
uint8_t endContainer() noexcept;
uint8_t writeRsecTables() noexcept;
uint8_t writeRtrkTables() noexcept;
void pendingCheck(uint32_t section, bool trackSide, bool tableSide) noexcept;
void openSectionGroupRule(uint32_t section) noexcept;

// Collects up to `n` bytes into abCollect; true when all are there.
bool collectTo(uint32_t n) noexcept;
// Passes over skipLeft bytes; true when done.
bool skipBytes() noexcept;

inline uint32_t be32(const uint8_t* p) noexcept
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace tess::loader
