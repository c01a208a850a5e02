/*
 * Parses a style from a byte buffer into header, tracks and sections, and serialises them again.
 * Parsing drops the old tracks and sections first, then walks the buffer with one shared position
 * that every chunk reader moves past what it consumed. Writing builds header, tracks and "CASM" in
 * separate buffers and joins them only once all three have succeeded. A flag set while parsing
 * lets an empty "CASM" survive the round trip; clearing or replacing the sections resets it. The
 * splice at the end chains the steps: parse, merge, new header, new sections, write.
 */
#include "engine/CSmfStyle.h"

#include <limits>
#include <memory>
#include <new>

namespace tess {

namespace {

constexpr uint8_t kChunkCasm = 4;

} // namespace

CSmfStyle::~CSmfStyle()
{
    discard(deleteTracks(m_sections), "cleanup");
}

Result CSmfStyle::clearSections()
{
    m_casmRead = false;
    return deleteTracks(m_sections);
}

// Out of memory while reading: 0x80000003; what was read stays.
Result CSmfStyle::readFromBytes(const std::vector<uint8_t>& bytes) try {
    // Positions are 32-bit; a larger buffer cannot be a style.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return fail(1);
    const Result r = parseChunks(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (r & kFailBit)
        return nest(r, 2);
    return r;
} catch (const std::bad_alloc&) {
    return fail(3);
}

Result CSmfStyle::parseChunks(const uint8_t* data, uint32_t length)
{
    if (!data || length == 0)
        return fail(1);
    if (const Result e = deleteTracks(getTracks()))
        return nest(e, 2);
    if (const Result e = deleteTracks(m_sections))
        return nest(e, 3);
    m_casmRead = false;

    Result r = kOk;
    uint32_t pos = 0;
    while (pos < length) {
        uint8_t code = kNoChunk;
        if (const Result e = readChunkId(data, length, &pos, &code))
            return nest(e, 4);
        if (code == kChunkMThd) {
            r = readHeadChunk(data, length, &pos, &getHead());
            if (r)
                return nest(r, 5);
        } else if (code == kChunkMTrk) {
            r = readTrackChunk(data, length, &pos, &getTracks());
            if (r)
                return nest(r, 6);
        } else if (code == kChunkCasm) {
            // Set before the chunk is read, so that it also holds for a "CASM" without any
            // section, which leaves nothing in the list to show that it was there.
            m_casmRead = true;
            r = readCasmChunk(data, length, &pos, &m_sections);
            if (r)
                return nest(r, 7);
        } else {
            r = storeRawChunk(data, length, &pos);
            if (r)
                return nest(r, 9);
        }
    }
    return r;
}

// No memory for the output: 0x80000007, and the output is left empty.
Result CSmfStyle::writeToBytes(std::vector<uint8_t>& out) const try {
    out.clear();
    std::vector<uint8_t> head;
    if (const Result e = writeHeadChunk(head, getHead()))
        return nest(e, 4);
    std::vector<uint8_t> tracks;
    if (const Result e = writeTrackChunks(tracks, getTracks(), isRunningStatus()))
        return nest(e, 5);
    std::vector<uint8_t> casm;
    if (const Result e = writeCasmChunk(casm, m_sections))
        return nest(e, 6);
    // An empty section list yields no bytes, so the remembered empty chunk is made here: the ID
    // and a length of 0, eight bytes in all.
    if (casm.empty() && m_casmRead) {
        discard(appendChunkId(casm, kChunkCasm), "infallible");
        discard(appendU32(casm, 0), "infallible");
    }
    out.reserve(head.size() + tracks.size() + casm.size());
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), tracks.begin(), tracks.end());
    out.insert(out.end(), casm.begin(), casm.end());
    return kOk;
} catch (const std::bad_alloc&) {
    out.clear();
    return fail(7);
}

Result CSmfStyle::setSections(const std::vector<CSection*>& sections)
{
    // Copied before the old ones go, so that the image's own list can be
    // passed in.
    std::vector<CSection*> copies;
    // When memory runs out part way, the copies made so far still replace the old sections, and
    // the failure is returned with them in place.
    Result r = kOk;
    for (const CSection* s : sections) {
        if (!s)
            continue;
        CSection* copy = new (std::nothrow) CSection;
        if (!copy) {
            r = fail(1);
            break;
        }
        copies.push_back(&copy->copyFrom(*s));
    }
    discard(deleteTracks(m_sections), "cleanup");
    m_sections = std::move(copies);
    m_casmRead = false; // the caller's sections now, nothing of a file read
    return r;
}

Result spliceCasmIntoStyle(std::vector<uint8_t>& bytes, const std::vector<CSection*>& sections)
{
    CSmfStyle style;
    if (const Result e = style.readFromBytes(bytes))
        return nest(e, 1);
    if (const Result e = style.mergeTracks())
        return nest(e, 2);
    // Follows the merge because the new header states format 0 with one track; the division is
    // carried over so that the ticks keep their meaning.
    if (const Result e = style.setHead(CHead(0, 1, style.getHead().getDivision())))
        return nest(e, 5);
    if (const Result e = style.setSections(sections))
        return nest(e, 6);
    if (const Result e = style.writeToBytes(bytes))
        return nest(e, 7);
    return kOk;
}

} // namespace tess
