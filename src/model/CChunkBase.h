#pragma once
// Byte-level chunk framing of Standard MIDI Files and style files: chunk IDs,
// big-endian integers, variable-length quantities and the grammar of "MThd"
// and "MTrk" chunks. Stateless: readers take data, size and a position they
// advance (counted from the start of the whole buffer, never past the size);
// writers append to a byte vector.
#include "model/CHead.h"
#include "model/CTrk.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <vector>

namespace tess {

class CChunkBase {
public:
    // Chunk code of bytes that are no ID of the table.
    static constexpr uint8_t kNoChunk = 255;
    static constexpr uint8_t kChunkMThd = 1;
    static constexpr uint8_t kChunkMTrk = 2;

    virtual ~CChunkBase() = default;

    static Result readByte(const uint8_t* data, uint32_t size, uint32_t* pos, uint8_t* out);
    static Result readU32(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t* out);
    static Result readVarLen(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t* out);
    // Moves the position on only when the ID is found; `code` is 255 otherwise.
    static Result readChunkId(const uint8_t* data, uint32_t size, uint32_t* pos, uint8_t* code);
    static bool isChunkId(const uint8_t* data, uint32_t size, uint8_t code);
    // Position just after "MThd".
    static Result readHeadChunk(const uint8_t* data, uint32_t size, uint32_t* pos, CHead* head);
    // Position just after "MTrk". The new track joins `tracks` before its
    // events are read, so a track that fails to read stays there, closed.
    static Result readTrackChunk(const uint8_t* data, uint32_t size, uint32_t* pos, std::vector<CTrk*>* tracks);
    static Result readTrackEvents(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t length, CTrk* track);
    // Position just after FF. `eotKept` turns true when a closing
    // end-of-track is kept.
    static Result readMetaEvent(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t time, CTrk* track,
                                bool eotAtBodyEnd, bool* eotKept);

    static Result appendByte(std::vector<uint8_t>& out, uint8_t value);
    static Result appendU32(std::vector<uint8_t>& out, uint32_t value);
    static Result writeU32At(uint8_t* buffer, uint32_t size, uint32_t offset, uint32_t value);
    static Result appendVarLen(std::vector<uint8_t>& out, uint32_t value);
    static Result appendChunkId(std::vector<uint8_t>& out, uint8_t code);
    static Result writeHeadChunk(std::vector<uint8_t>& out, const CHead& head);
    static Result writeTrackChunks(std::vector<uint8_t>& out, const std::vector<CTrk*>& tracks, bool runningStatus);
    static Result writeTrackEvents(std::vector<uint8_t>& out, const CTrk* track, bool runningStatus);
    // `lastStatus` carries the running status between calls (0 = none).
    static Result writeEvent(std::vector<uint8_t>& out, uint8_t* lastStatus, uint32_t delta, const CEvnt* event,
                             bool runningStatus);
    static Result writeMetaEvent(std::vector<uint8_t>& out, uint32_t delta, const CEvnt* event);
    static Result writeSysExEvent(std::vector<uint8_t>& out, uint32_t delta, const CEvnt* event);
};

} // namespace tess
