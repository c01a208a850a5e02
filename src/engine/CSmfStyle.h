#pragma once
// A style image: a song image plus the sections of its "CASM" chunk. A style
// file is "MThd", one "MTrk" (setup measure and sections) and "CASM", in
// that order; the reader also takes other chunks of the chunk-ID table,
// keeping them raw, but they are never written again.
#include "engine/CSection.h"
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class CSmfStyle : public CSmf {
public:
    CSmfStyle() = default;
    ~CSmfStyle() override;

    // The image and its sections.
    void swapContent(CSmfStyle& other) noexcept
    {
        CSmf::swapContent(other);
        m_sections.swap(other.m_sections);
        std::swap(m_casmRead, other.m_casmRead);
    }

    // Deletes every section; CSmf::clear calls it.
    Result clearSections() override;

    // Empty input 0x80000001; a failing parse (e << 4) | 0x80000002. What was
    // read before a failure stays in the image.
    Result readFromBytes(const std::vector<uint8_t>& bytes);
    // Stricter than the song reader: an ID outside the chunk-ID table ends
    // reading (0x80000034), as do fewer than four bytes where an ID is due
    // (0x80000024).
    Result parseChunks(const uint8_t* data, uint32_t length);
    // Header, tracks, then "CASM" (left out without sections, unless the
    // file read held one). `out` is cleared first and stays empty on failure.
    Result writeToBytes(std::vector<uint8_t>& out) const;

    // Replaces the sections by copies; null entries are skipped. The list may
    // be this image's own.
    Result setSections(const std::vector<CSection*>& sections);
    const std::vector<CSection*>& getSections() const noexcept { return m_sections; }

    // "CASM" codec. Readers take the data, the end they may read up to and a
    // position they advance; the position stands after the chunk's ID.
    static Result readCasmChunk(const uint8_t* data, uint32_t length, uint32_t* pos,
                                std::vector<CSection*>* sections);
    // Writes into `out` after clearing it; nothing at all without sections.
    static Result writeCasmChunk(std::vector<uint8_t>& out, const std::vector<CSection*>& sections);

    static Result readSdecChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section);
    static Result readCtabChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section);
    static Result readCtb2Chunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section);
    static Result readCnttChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section);
    static Result readCtabCommon(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table);
    static Result readCtabRange(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table);
    static Result readCtb2Range(const uint8_t* data, uint32_t length, uint32_t* pos, uint32_t range,
                                CCtabData* table);
    static Result readCtb2Ext(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table);
    static Result readCtabSpecial(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table);

    static Result writeCsegChunk(std::vector<uint8_t>& out, const CSection& section);
    static Result writeCtabChunk(std::vector<uint8_t>& out, const CCtabData& table);
    static Result writeCtb2Chunk(std::vector<uint8_t>& out, const CCtabData& table);
    static Result writeCnttChunk(std::vector<uint8_t>& out, const CCnttData& entry);
    static Result writeCtabCommon(std::vector<uint8_t>& out, const CCtabData& table);
    static Result writeCtabRange(std::vector<uint8_t>& out, const CCtabData& table, uint32_t range);
    static Result writeCtb2Ext(std::vector<uint8_t>& out, const CCtabData& table);
    static Result writeCtabSpecial(std::vector<uint8_t>& out, const CCtabData& table);

private:
    static Result readCsegChunk(const uint8_t* data, uint32_t length, uint32_t* pos,
                                std::vector<CSection*>* sections);
    static Result readTableChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section,
                                 uint8_t code);

    std::vector<CSection*> m_sections; // owned, file order
    // The file read held a "CASM" chunk. One that names no section is written
    // back as an empty "CASM", as it came, instead of being dropped.
    bool m_casmRead = false;
};

// The last step of a style build: reads the built header and tracks, merges
// the tracks into one (format 0), attaches copies of `sections` and writes
// the file back into `bytes`. The caller keeps and frees the sections. On a
// failure before the write `bytes` is unchanged; a failed write empties it.
Result spliceCasmIntoStyle(std::vector<uint8_t>& bytes, const std::vector<CSection*>& sections);

} // namespace tess
