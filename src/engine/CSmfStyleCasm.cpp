// The "CASM" chunk codec of CSmfStyle. Every reader is bounded by the end of
// the chunk that contains it (the data, then "CASM", then "CSEG", then the
// sub-chunk itself), so a length can neither wrap nor carry a read into the
// next chunk; every writer builds its chunk in a buffer of its own.
#include "engine/CSmfStyle.h"

#include <limits>
#include <memory>
#include <new>

namespace tess {

namespace {

// Codes of the chunk-ID table, which the ID helpers turn into the four ID bytes and back. They are
// not file values themselves, so each must match its entry in that table.
constexpr uint8_t kChunkCasmCode = 4;
constexpr uint8_t kChunkCseg = 5;
constexpr uint8_t kChunkSdec = 6;
constexpr uint8_t kChunkCtab = 7;
constexpr uint8_t kChunkCntt = 8;
constexpr uint8_t kChunkCtb2 = 18;

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

// Reads `n` bytes below `end`; false when they are not all there.
bool takeBytes(const uint8_t* data, uint32_t end, uint32_t* pos, uint8_t* out, uint32_t n)
{
    // The first test keeps the subtraction from wrapping; adding `n` to the position could wrap
    // instead. With position 10, end 12 and n = 5, only 2 bytes remain, so the result is false and
    // neither the position nor `out` changes.
    if (*pos > end || end - *pos < n)
        return false;
    for (uint32_t i = 0; i < n; ++i)
        out[i] = data[*pos + i];
    *pos += n;
    return true;
}

bool takeByte(const uint8_t* data, uint32_t end, uint32_t* pos, uint8_t* out)
{
    return takeBytes(data, end, pos, out, 1);
}

// Length of a sub-chunk and its end, checked against the enclosing end.
// Codes: unreadable length (e << 4) | 2, length 0 3, end beyond 4.
Result readChunkLength(const uint8_t* data, uint32_t end, uint32_t* pos, uint32_t* chunkEnd)
{
    uint32_t length = 0;
    if (const Result e = CChunkBase::readU32(data, end, pos, &length))
        return nest(e, 2);
    // Sub-chunks may not be empty, while "CASM" itself may: its reader does not use this helper.
    if (length == 0)
        return fail(3);
    // Compared with what remains after the length field, so the end formed below cannot wrap. With
    // the position at 20 and the enclosing end at 60, a length of 40 gives end 60, while 41 fails
    // with code 4.
    if (length > end - *pos)
        return fail(4);
    *chunkEnd = *pos + length;
    return kOk;
}

// Appends "ID", the length and the body; the length must fit 32 bits.
Result appendChunk(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body)
{
    // Tested before anything is appended, so a body that is too long leaves `out` as it was.
    if (body.size() > kU32Max)
        return fail(3);
    if (const Result e = CChunkBase::appendChunkId(out, code))
        return nest(e, 1);
    discard(CChunkBase::appendU32(out, static_cast<uint32_t>(body.size())), "infallible");
    out.insert(out.end(), body.begin(), body.end());
    return kOk;
}

void appendField(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}

} // namespace

// Reads the length, then one "CSEG" after another until the chunk's end. A length of 0 is accepted
// and adds no section; the caller's flag is then the only trace of the chunk. Sections are
// appended to the list, which is not cleared here, and those read before a failure stay in it.
Result CSmfStyle::readCasmChunk(const uint8_t* data, uint32_t length, uint32_t* pos,
                                std::vector<CSection*>* sections)
{
    if (!data || !pos || !sections)
        return fail(1);
    uint32_t casmLength = 0;
    if (const Result e = readU32(data, length, pos, &casmLength))
        return nest(e, 2);
    // Checked before the end is formed: position + length must not wrap.
    if (casmLength > length - *pos)
        return fail(4);
    const uint32_t casmEnd = *pos + casmLength;
    Result r = kOk;
    while (*pos < casmEnd) {
        uint8_t code = kNoChunk;
        if (const Result e = readChunkId(data, casmEnd, pos, &code))
            return nest(e, 6);
        // Only "CSEG" may stand directly inside "CASM". Any other known ID is a failure, reported
        // with the position already moved to the end of the chunk.
        if (code != kChunkCseg) {
            *pos = casmEnd;
            return fail(8);
        }
        r = readCsegChunk(data, casmEnd, pos, sections);
        if (r)
            return nest(r, 7);
    }
    return r;
}

// Reads one section and its sub-chunks. These may come in any order and number, and none is
// required: a segment without "Sdec" gives a section without names, which writeCasmChunk later
// leaves out.
Result CSmfStyle::readCsegChunk(const uint8_t* data, uint32_t length, uint32_t* pos,
                                std::vector<CSection*>* sections)
{
    uint32_t segLength = 0;
    if (const Result e = readU32(data, length, pos, &segLength))
        return nest(e, 2);
    if (segLength == 0)
        return fail(3);
    if (segLength > length - *pos)
        return fail(0xc);
    const uint32_t segEnd = *pos + segLength;
    CSection* section = new (std::nothrow) CSection;
    if (!section)
        return fail(4);
    // The section is not in the list yet, so this path has to delete it. After the push the list
    // owns it, and the later failure returns must not.
    if (const Result e = section->clear()) {
        delete section;
        return nest(e, 5);
    }
    // Joins the list first: it stays there even when its content fails.
    sections->push_back(section);

    // Every sub-chunk reader is bounded by the segment's end and, on success, leaves the position
    // at the end of its own chunk, so the loop stops exactly at the segment's end.
    while (*pos < segEnd) {
        uint8_t code = kNoChunk;
        if (const Result e = readChunkId(data, segEnd, pos, &code))
            return nest(e, 6);
        switch (code) {
        case kChunkSdec:
            if (const Result e = readSdecChunk(data, segEnd, pos, section))
                return nest(e, 7);
            break;
        case kChunkCtab:
            if (const Result e = readCtabChunk(data, segEnd, pos, section))
                return nest(e, 8);
            break;
        case kChunkCtb2:
            if (const Result e = readCtb2Chunk(data, segEnd, pos, section))
                return nest(e, 9);
            break;
        case kChunkCntt:
            if (const Result e = readCnttChunk(data, segEnd, pos, section))
                return nest(e, 0xa);
            break;
        default:
            *pos = segEnd;
            return fail(0xb);
        }
    }
    return kOk;
}

Result CSmfStyle::readSdecChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section)
{
    if (!data || !pos || !section)
        return fail(1);
    uint32_t end = 0;
    // Passed on without nesting, so codes 2 to 4 belong to the length check and this reader's own
    // code for the text starts at 5. The table and "Cntt" readers do the same.
    if (const Result e = readChunkLength(data, length, pos, &end))
        return e;
    if (const Result e = section->parseSdecText(data + *pos, end - *pos))
        return nest(e, 5);
    *pos = end;
    return kOk;
}

Result CSmfStyle::readCtabChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section)
{
    return readTableChunk(data, length, pos, section, kChunkCtab);
}

Result CSmfStyle::readCtb2Chunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section)
{
    return readTableChunk(data, length, pos, section, kChunkCtb2);
}

// Shared reader of both table kinds. Each starts with the same 20 bytes. "Ctab" then has one range
// of 6 and the special part, at least 27 bytes in all. "Ctb2" has two mid bytes, three ranges, one
// byte and 5 more for the extension fields, then the special part, at least 47. The fields carry
// no tags, so the order of the calls is the file format.
Result CSmfStyle::readTableChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section,
                                 uint8_t code)
{
    if (!data || !pos || !section)
        return fail(1);
    uint32_t end = 0;
    if (const Result e = readChunkLength(data, length, pos, &end))
        return e;
    // Held by the smart pointer until the whole record is read: a failure on the way frees the
    // table, and the section never receives a half-read one.
    std::unique_ptr<CCtabData> table(new (std::nothrow) CCtabData);
    if (!table)
        return fail(5);
    // The ID is kept in the table because writeCsegChunk chooses the layout by it when writing.
    const uint8_t* id = code == kChunkCtab ? reinterpret_cast<const uint8_t*>("Ctab")
                                           : reinterpret_cast<const uint8_t*>("Ctb2");
    discard(table->setChunkId(id, 4), "infallible");

    // Fixed fields are read up to the chunk's own end: a chunk shorter than
    // its record fails with the field's short-data code.
    if (const Result e = readCtabCommon(data, end, pos, table.get()))
        return nest(e, 6);
    if (code == kChunkCtab) {
        if (const Result e = readCtabRange(data, end, pos, table.get()))
            return nest(e, 7);
        if (const Result e = readCtabSpecial(data, end, pos, table.get()))
            return nest(e, 8);
    } else {
        uint8_t v = 0;
        if (!takeByte(data, end, pos, &v))
            return fail(0x29);
        discard(table->setMidLow(v), "infallible");
        if (!takeByte(data, end, pos, &v))
            return fail(0x2a);
        discard(table->setMidHigh(v), "infallible");
        // The ranges follow each other in the file, 6 bytes each and index 0 first; writeCtb2Chunk
        // puts them out in the same order.
        for (uint32_t range = 0; range < CCtabData::kRanges; ++range)
            if (const Result e = readCtb2Range(data, end, pos, range, table.get()))
                return nest(e, 0xb);
        if (!takeByte(data, end, pos, &v))
            return fail(0x2c);
        discard(table->setExt0(v), "infallible");
        if (const Result e = readCtb2Ext(data, end, pos, table.get()))
            return nest(e, 0xd);
        if (const Result e = readCtabSpecial(data, end, pos, table.get()))
            return nest(e, 0xe);
    }
    *pos = end;
    // Ownership passes to the section here. The position has already been set to the chunk's end,
    // so bytes after the known fields are skipped and are not written back later.
    discard(section->addCtab(table.release()), "infallible");
    return kOk;
}

// Reads the 20 bytes shared by both table kinds: 1, 8, 1, 1, 2, 5, 1 and 1. The buffer `b` is
// reused, so each field must be handed to the table before the next read overwrites it. The
// failure code tells which field was cut short.
Result CSmfStyle::readCtabCommon(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table)
{
    if (!data || !pos || !table)
        return fail(1);
    uint8_t b[8] = {};
    if (!takeByte(data, length, pos, b))
        return fail(0x22);
    discard(table->setSrcCh(b[0]), "infallible");
    // Codes gain one hex digit per level. A "Ctab" that ends inside the name gives 0x80000023
    // here, 0x80000236 from readTableChunk, 0x80002368 from readCsegChunk and 0x80023687 from
    // readCasmChunk, so the last digits name the outermost step.
    if (!takeBytes(data, length, pos, b, 8))
        return fail(0x23);
    discard(table->setName(b, 8), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x24);
    discard(table->setDstCh(b[0]), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x25);
    discard(table->setEditable(b[0]), "infallible");
    if (!takeBytes(data, length, pos, b, 2))
        return fail(0x26);
    // Fields of several bytes are handed over as bytes in file order; no integer is formed, so the
    // machine's byte order plays no part.
    discard(table->setNoteMute(b, 2), "infallible");
    if (!takeBytes(data, length, pos, b, 5))
        return fail(0x27);
    discard(table->setChordMute(b, 5), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x28);
    discard(table->setSrcRoot(b[0]), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x29);
    discard(table->setSrcType(b[0]), "infallible");
    return kOk;
}

Result CSmfStyle::readCtabRange(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table)
{
    if (!data || !pos || !table)
        return fail(1);
    uint8_t v[6] = {};
    // The code names the missing byte: when the third one, the high key, is not there, i is 2 and
    // the result is 0x80000024. All six are read before any is set, so a short range changes
    // nothing in the table.
    for (uint32_t i = 0; i < 6; ++i)
        if (!takeByte(data, length, pos, &v[i]))
            return fail(0x22 + i);
    // One range in the file: the same values in all three.
    for (uint32_t r = 0; r < CCtabData::kRanges; ++r) {
        discard(table->setTransRule(r, v[0]), "infallible");
        discard(table->setTransTable(r, v[1]), "infallible");
        discard(table->setHiKey(r, v[2]), "infallible");
        discard(table->setLoLim(r, v[3]), "infallible");
        discard(table->setHiLim(r, v[4]), "infallible");
        discard(table->setRetrigRule(r, v[5]), "infallible");
    }
    return kOk;
}

Result CSmfStyle::readCtb2Range(const uint8_t* data, uint32_t length, uint32_t* pos, uint32_t range,
                                CCtabData* table)
{
    if (!data || !pos || !table)
        return fail(1);
    // The index is checked before any byte is taken, so a bad one leaves the position where it
    // was.
    if (range >= CCtabData::kRanges)
        return fail(2);
    uint8_t v[6] = {};
    for (uint32_t i = 0; i < 6; ++i)
        if (!takeByte(data, length, pos, &v[i]))
            return fail(0x33 + i);
    discard(table->setTransRule(range, v[0]), "infallible");
    discard(table->setTransTable(range, v[1]), "infallible");
    discard(table->setHiKey(range, v[2]), "infallible");
    discard(table->setLoLim(range, v[3]), "infallible");
    discard(table->setHiLim(range, v[4]), "infallible");
    discard(table->setRetrigRule(range, v[5]), "infallible");
    return kOk;
}

Result CSmfStyle::readCtb2Ext(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table)
{
    if (!data || !pos || !table)
        return fail(1);
    uint8_t b[2] = {};
    if (!takeByte(data, length, pos, b))
        return fail(0x22);
    discard(table->setExt1(b[0]), "infallible");
    if (!takeBytes(data, length, pos, b, 2))
        return fail(0x23);
    discard(table->setExt2(b, 2), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x24);
    discard(table->setExt3(b[0]), "infallible");
    if (!takeByte(data, length, pos, b))
        return fail(0x25);
    discard(table->setExt4(b[0]), "infallible");
    return kOk;
}

// Reads the flag and, if the chunk goes on, a two-byte word and up to four pairs. What is read
// depends on the bytes left, not on the flag: 1 byte is the flag alone, 3 add the word, and 11
// hold all four pairs.
Result CSmfStyle::readCtabSpecial(const uint8_t* data, uint32_t length, uint32_t* pos, CCtabData* table)
{
    if (!data || !pos || !table)
        return fail(1);
    uint8_t b[2] = {};
    if (!takeByte(data, length, pos, b))
        return fail(0x2f);
    discard(table->setSpecialFlag(b[0]), "infallible");
    // Here `length` is the chunk's own end, so a chunk that stops after the flag is complete. A
    // single byte after it is not: the word needs two, and the read below fails.
    if (*pos >= length)
        return kOk;
    if (!takeBytes(data, length, pos, b, 2))
        return fail(0x2f);
    discard(table->setSpecialWord(b, 2), "infallible");
    // Pairs beyond the fourth are skipped by the caller moving to the end.
    for (uint32_t i = 0; *pos < length && i < CCtabData::kSpecialPairs; ++i) {
        if (!takeByte(data, length, pos, b))
            break;
        discard(table->setSpecialFirst(i, b[0]), "infallible");
        // A chunk that ends inside a pair is no failure: the first value stays set, the second is
        // left alone and the loop ends.
        if (!takeByte(data, length, pos, b))
            break;
        discard(table->setSpecialSecond(i, b[0]), "infallible");
    }
    return kOk;
}

// Uses the first two bytes of the chunk and skips the rest by moving to its end. The entry is
// created only after both bytes have been read, so the failures before that have nothing to free.
Result CSmfStyle::readCnttChunk(const uint8_t* data, uint32_t length, uint32_t* pos, CSection* section)
{
    if (!data || !pos || !section)
        return fail(1);
    uint32_t end = 0;
    if (const Result e = readChunkLength(data, length, pos, &end))
        return e;
    uint8_t b[2] = {};
    if (!takeByte(data, end, pos, &b[0]))
        return fail(0x25);
    if (!takeByte(data, end, pos, &b[1]))
        return fail(0x26);
    CCnttData* entry = new (std::nothrow) CCnttData;
    if (!entry)
        return fail(5);
    discard(entry->setCnttSrcCh(b[0]), "infallible");
    discard(entry->setCnttBits(b[1]), "infallible");
    *pos = end;
    discard(section->addCntt(entry), "infallible");
    return kOk;
}

// Builds the chunk in a local buffer and moves it into `out` as the last step, so every failure
// leaves `out` empty. If the list has entries but none has a name, the result is not empty: it is
// the eight header bytes with length 0.
Result CSmfStyle::writeCasmChunk(std::vector<uint8_t>& out, const std::vector<CSection*>& sections)
{
    out.clear();
    if (sections.empty())
        return kOk;
    std::vector<uint8_t> casm;
    if (const Result e = appendChunkId(casm, kChunkCasmCode))
        return nest(e, 2);
    // Holds the place of the length, which is known only once all segments are written and is
    // filled in below.
    if (const Result e = appendU32(casm, 0))
        return nest(e, 3);
    std::vector<uint8_t> text;
    std::vector<uint8_t> seg;
    for (const CSection* section : sections) {
        if (!section)
            continue;
        if (const Result e = section->getSdecText(&text))
            return nest(e, 4);
        if (text.empty())
            continue; // a section without a name has no CSEG
        // writeCsegChunk appends to its output, so without this the previous segments would be
        // written again.
        seg.clear();
        if (const Result e = writeCsegChunk(seg, *section))
            return nest(e, 5);
        casm.insert(casm.end(), seg.begin(), seg.end());
    }
    // The ID and the length field do not count. The buffer holds at least those eight bytes, so
    // this cannot wrap. One segment of 63 bytes makes a buffer of 71 and a length of 63.
    const size_t body = casm.size() - 8;
    if (body > kU32Max)
        return fail(7);
    // Overwrites the placeholder at offset 4, right behind the ID; the 8 limits the write to the
    // header.
    if (const Result e = writeU32At(casm.data(), 8, 4, static_cast<uint32_t>(body)))
        return nest(e, 7);
    out = std::move(casm);
    return kOk;
}

// Writes the names first, then the tables, then the "Cntt" entries. Each group keeps its list
// order, but a file that mixed tables and entries comes back grouped. The parts are built
// separately because the length goes in front of them; `out` is touched only when all have
// succeeded.
Result CSmfStyle::writeCsegChunk(std::vector<uint8_t>& out, const CSection& section)
{
    std::vector<uint8_t> text;
    if (const Result e = section.getSdecText(&text))
        return nest(e, 1);
    std::vector<uint8_t> sdec;
    if (const Result e = appendChunk(sdec, kChunkSdec, text))
        return nest(e, 3);

    std::vector<uint8_t> tables;
    for (const CCtabData* table : section.getCtabList()) {
        if (!table)
            continue;
        uint8_t id[4] = {};
        uint32_t n = sizeof id;
        discard(table->getChunkId(id, &n), "infallible");
        // The stored ID decides the layout. A table with neither ID fails the whole write instead
        // of being dropped or written in a guessed form.
        if (CChunkBase::isChunkId(id, 4, kChunkCtab)) {
            if (const Result e = writeCtabChunk(tables, *table))
                return nest(e, 6);
        } else if (CChunkBase::isChunkId(id, 4, kChunkCtb2)) {
            if (const Result e = writeCtb2Chunk(tables, *table))
                return nest(e, 7);
        } else {
            return fail(8);
        }
    }

    std::vector<uint8_t> cntt;
    for (const CCnttData* entry : section.getCnttList()) {
        if (!entry)
            continue;
        if (const Result e = writeCnttChunk(cntt, *entry))
            return nest(e, 9);
    }

    // Summed in 64 bits so that the limit test sees the true total even where size_t has 32 bits.
    // The name "AB" takes 10 bytes, a shortest "Ctab" 35 and a "Cntt" 10, each with its header, so
    // the length is 55.
    const uint64_t segLength = uint64_t(sdec.size()) + tables.size() + cntt.size();
    if (segLength > kU32Max)
        return fail(0xa);
    out.reserve(out.size() + 8 + segLength);
    discard(appendChunkId(out, kChunkCseg), "infallible");
    discard(appendU32(out, static_cast<uint32_t>(segLength)), "infallible");
    out.insert(out.end(), sdec.begin(), sdec.end());
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), cntt.begin(), cntt.end());
    return kOk;
}

Result CSmfStyle::writeCtabChunk(std::vector<uint8_t>& out, const CCtabData& table)
{
    std::vector<uint8_t> body;
    if (const Result e = writeCtabCommon(body, table))
        return nest(e, 3);
    // The layout has room for one range, and range 1 is the one written. A table read from a
    // "Ctab" has equal values in all three, so nothing is lost; where they differ, ranges 0 and 2
    // do not reach the file.
    if (const Result e = writeCtabRange(body, table, 1))
        return nest(e, 4);
    if (const Result e = writeCtabSpecial(body, table))
        return nest(e, 5);
    if (const Result e = appendChunk(out, kChunkCtab, body))
        return nest(e, 6);
    return kOk;
}

// Must mirror the "Ctb2" branch of readTableChunk field by field, as nothing in the data marks
// where a field begins. The body is complete before appendChunk adds it, so a failing table leaves
// `out` unchanged.
Result CSmfStyle::writeCtb2Chunk(std::vector<uint8_t>& out, const CCtabData& table)
{
    std::vector<uint8_t> body;
    if (const Result e = writeCtabCommon(body, table))
        return nest(e, 3);
    uint8_t v = 0;
    discard(table.getMidLow(&v), "infallible");
    appendField(body, v);
    discard(table.getMidHigh(&v), "infallible");
    appendField(body, v);
    for (uint32_t range = 0; range < CCtabData::kRanges; ++range)
        if (const Result e = writeCtabRange(body, table, range))
            return nest(e, 4);
    discard(table.getExt0(&v), "infallible");
    appendField(body, v);
    if (const Result e = writeCtb2Ext(body, table))
        return nest(e, 5);
    if (const Result e = writeCtabSpecial(body, table))
        return nest(e, 6);
    if (const Result e = appendChunk(out, kChunkCtb2, body))
        return nest(e, 7);
    return kOk;
}

Result CSmfStyle::writeCnttChunk(std::vector<uint8_t>& out, const CCnttData& entry)
{
    uint8_t body[2] = {};
    discard(entry.getCnttSrcCh(&body[0]), "infallible");
    discard(entry.getCnttBits(&body[1]), "infallible");
    if (const Result e = appendChunk(out, kChunkCntt, std::vector<uint8_t>(body, body + 2)))
        return nest(e, 1);
    return kOk;
}

// Counterpart of readCtabCommon, with the same order and widths, 20 bytes in all; a change to one
// needs the same change in the other.
Result CSmfStyle::writeCtabCommon(std::vector<uint8_t>& out, const CCtabData& table)
{
    uint8_t b[8] = {};
    uint32_t n = 0;
    discard(table.getSrcCh(b), "infallible");
    appendField(out, b[0]);
    // The getter receives `n` by pointer and may change it, so it is set again before each field
    // of several bytes.
    n = 8;
    discard(table.getName(b, &n), "infallible");
    out.insert(out.end(), b, b + 8);
    discard(table.getDstCh(b), "infallible");
    appendField(out, b[0]);
    discard(table.getEditable(b), "infallible");
    appendField(out, b[0]);
    n = 2;
    discard(table.getNoteMute(b, &n), "infallible");
    out.insert(out.end(), b, b + 2);
    n = 5;
    discard(table.getChordMute(b, &n), "infallible");
    out.insert(out.end(), b, b + 5);
    discard(table.getSrcRoot(b), "infallible");
    appendField(out, b[0]);
    discard(table.getSrcType(b), "infallible");
    appendField(out, b[0]);
    return kOk;
}

Result CSmfStyle::writeCtabRange(std::vector<uint8_t>& out, const CCtabData& table, uint32_t range)
{
    uint8_t v[6] = {};
    // Any non-zero result ends the chain, and all failures, such as a range index the table
    // rejects, become code 1. The bytes are appended only after all six getters have succeeded.
    if (table.getTransRule(range, &v[0]) || table.getTransTable(range, &v[1]) || table.getHiKey(range, &v[2]) ||
        table.getLoLim(range, &v[3]) || table.getHiLim(range, &v[4]) || table.getRetrigRule(range, &v[5]))
        return fail(1);
    out.insert(out.end(), v, v + 6);
    return kOk;
}

// Writes the 5 bytes that readCtb2Ext reads. The byte before them, Ext0, is written by
// writeCtb2Chunk, just as readTableChunk reads it outside that reader.
Result CSmfStyle::writeCtb2Ext(std::vector<uint8_t>& out, const CCtabData& table)
{
    uint8_t b[2] = {};
    discard(table.getExt1(b), "infallible");
    appendField(out, b[0]);
    uint32_t n = 2;
    discard(table.getExt2(b, &n), "infallible");
    out.insert(out.end(), b, b + 2);
    discard(table.getExt3(b), "infallible");
    appendField(out, b[0]);
    discard(table.getExt4(b), "infallible");
    appendField(out, b[0]);
    return kOk;
}

Result CSmfStyle::writeCtabSpecial(std::vector<uint8_t>& out, const CCtabData& table)
{
    uint8_t flag = 0, count = 0;
    discard(table.getSpecialFlag(&flag), "infallible");
    discard(table.getSpecialCount(&count), "infallible");
    appendField(out, flag);
    // Without a flag or without pairs, the flag byte ends the record, which the reader accepts as
    // complete. The word is then left out too, even if the table holds one. With a flag and two
    // pairs, 1 + 2 + 4 = 7 bytes are written.
    if (flag == 0 || count == 0)
        return kOk;
    uint8_t word[2] = {};
    uint32_t n = 2;
    discard(table.getSpecialWord(word, &n), "infallible");
    out.insert(out.end(), word, word + 2);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t first = 0, second = 0;
        // The flag, the word and earlier pairs are already in `out` at this point, but that is the
        // caller's local body, which is dropped on failure.
        if (table.getSpecialFirst(i, &first) || table.getSpecialSecond(i, &second))
            return fail(0x25); // more pairs than a table holds
        appendField(out, first);
        appendField(out, second);
    }
    return kOk;
}

} // namespace tess
