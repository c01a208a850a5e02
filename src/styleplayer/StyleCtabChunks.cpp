// Channel-table chunks: "Sdec" names a "CSEG"'s sections, "Ctab" (older),
// "Ctb2" (newer) and "Cntt" give its tables; every "CSEG" becomes one list of
// 65-byte Ctb2 records in the event storage.
#include "styleplayer/StyleLoadContext.h"
#include "styleplayer/StyleStreamLoader.h"

#include <algorithm>
#include <cstring>

namespace tess {

// Builds the table for a channel the style gives none for. Presets repeat every eight channels, so
// channels 2 and 10 both get the bass preset and destination 10.
void accDefaultCtb2Record(uint32_t ch, uint8_t out[kCtb2RecordSize]) noexcept
{
    struct Preset {
        char name[9];
        uint8_t chordMute0;
        uint8_t range[6];
    };
    static constexpr Preset kPresets[8] = {
        {"Rhythm1 ", 0x07, {1, 0, 6, 0, 127, 1}},  {"Rhythm2 ", 0x07, {1, 0, 6, 0, 127, 1}},
        {"Bass    ", 0x03, {0, 129, 3, 28, 127, 4}}, {"Chord1  ", 0x03, {0, 2, 7, 0, 127, 3}},
        {"Chord2  ", 0x03, {1, 2, 7, 0, 127, 1}},  {"Pad     ", 0x03, {0, 2, 7, 0, 127, 1}},
        {"Phrase1 ", 0x03, {0, 1, 7, 0, 127, 1}},  {"Phrase2 ", 0x03, {1, 1, 7, 0, 127, 1}},
    };
    const Preset& p = kPresets[ch % 8];
    // Clearing first supplies the upper three length bytes and the fields not set below, so only
    // the low length byte is written.
    std::memset(out, 0, kCtb2RecordSize);
    std::memcpy(out, "Ctb2", 4);
    out[7] = kCtb2DataLength;
    out[ctb::kSrcCh] = uint8_t(ch);
    std::memcpy(out + ctb::kName, p.name, 8);
    out[ctb::kDstCh] = uint8_t(8 + ch % 8);
    out[ctb::kNoteMute] = 0x0F;
    out[ctb::kNoteMute + 1] = 0xFF;
    out[ctb::kChordMute] = p.chordMute0;
    std::memset(out + ctb::kChordMute + 1, 0xFF, 4);
    out[ctb::kSrcRoot] = 0;
    out[ctb::kSrcType] = 2;
    // The middle range spans all 128 notes, and the three ranges get the same settings anyway.
    out[ctb::kMidLow] = 0;
    out[ctb::kMidHigh] = 127;
    for (uint32_t r = 0; r < 3; ++r)
        std::memcpy(out + ctb::kRange0 + r * ctb::kRangeSize, p.range, 6);
}

namespace loader {

namespace {

constexpr uint32_t kBodyOfs = 8; // table bodies are collected behind ID and length
// Keeps header and body together within abCollect: 1024 - 8 leaves 1016 bytes for the body.
constexpr uint32_t kMaxTableBody = kCollectSize - kBodyOfs;

// The first letter of the "Ctb2" ID marks a staged record as filled, so zeroing that one byte is
// enough to empty a slot.
bool present(const uint8_t* rec) noexcept
{
    return rec[0] == 'C';
}

// Top-level "Sdec": each named section's list will be written at the
// current write position when the "CSEG" ends.
void registerCsegSections(const uint8_t* text, uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    StyleHeader& h = hdr();
    for (uint32_t pos = 0; pos < n;) {
        uint32_t len = 0;
        const uint8_t r = acc_SectionOfName(text + pos, n - pos, &len);
        // Where no section name starts, the scan moves on one byte and tries again, so unknown
        // text between names is passed over.
        if (r == 255) {
            ++pos;
            continue;
        }
        pos += len;
        if (pos < n && text[pos] == ',')
            ++pos;
        // The first list registered for a section wins. The bit in csegRegistered lets
        // closeCsegUnwritten() take back just the offsets this "CSEG" has set.
        if (h.adwSectCtabOfs[r] == 0) {
            h.adwSectCtabOfs[r] = c.writePos;
            c.csegRegistered |= 1u << r;
            pendingCheck(r, true, false);
        }
    }
}

// The "Rsec" section list comes from its first "Sdec".
void readRsecList(const uint8_t* text, uint32_t n) noexcept
{
    StyleLoadContext& c = g_ctx;
    uint32_t k = 0;
    for (uint32_t pos = 0; pos < n && k < 20;) {
        uint32_t len = 0;
        const uint8_t r = acc_SectionOfName(text + pos, n - pos, &len);
        if (r == 255) {
            ++pos;
            continue;
        }
        c.refs[k++].section = r;
        pos += len;
        if (pos < n && text[pos] == ',')
            ++pos;
    }
    // Marks the list as read even when no name was found, so a later "Sdec" is not taken for the
    // list.
    c.listRead = 255;
}

// Converts an older table into the newer record layout, repeating its single set of range settings
// for all three ranges. The caller must have checked that the body is not empty and that its first
// byte is below 16.
void stageCtab(const uint8_t* body, uint32_t len) noexcept
{
    auto at = [&](uint32_t i) -> uint8_t { return i < len ? body[i] : 0; };
    uint8_t* rec = g_ctx.staging[body[0]];
    std::memset(rec, 0, kCtb2RecordSize);
    std::memcpy(rec, "Ctb2", 4);
    // The length counts the converted record, which has 20 bytes more than the source. With byte
    // 26 zero, its 10 absent bytes are added: 27 + 20 + 10 = 57. With byte 26 set, a 37-byte body
    // also gives 57.
    const uint32_t length = std::min<uint32_t>(len + 20, kCtb2DataLength) + (at(26) == 0 ? 10 : 0);
    rec[4] = uint8_t(length >> 24);
    rec[5] = uint8_t(length >> 16);
    rec[6] = uint8_t(length >> 8);
    rec[7] = uint8_t(length);
    for (uint32_t i = 0; i < 20; ++i)
        rec[8 + i] = at(i);
    rec[ctb::kMidLow] = 0;
    rec[ctb::kMidHigh] = 127;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t i = 0; i < 6; ++i)
            rec[ctb::kRange0 + r * ctb::kRangeSize + i] = at(20 + i);
    // A nonzero byte 26 announces 11 bytes that fill the end of the record, 54 to 64; otherwise
    // those bytes stay zero.
    if (at(26) != 0)
        for (uint32_t i = 0; i < 11; ++i)
            rec[54 + i] = at(26 + i);
}

void stageCtb2(const uint8_t* chunk, uint32_t len) noexcept
{
    uint8_t* rec = g_ctx.staging[chunk[kBodyOfs]];
    const uint32_t n = std::min<uint32_t>(kBodyOfs + len, kCtb2RecordSize);
    std::memset(rec, 0, kCtb2RecordSize);
    std::memcpy(rec, chunk, n);
    // A longer chunk is cut to the record size and its length corrected. A shorter one keeps its
    // own length, from which writeCtb2Record() works out the padding.
    if (len > kCtb2DataLength) {
        rec[4] = rec[5] = rec[6] = 0;
        rec[7] = kCtb2DataLength;
    }
}

void applyCntt(const uint8_t* body, uint32_t len) noexcept
{
    StyleLoadContext& c = g_ctx;
    // Only changes a table already staged for this channel, so the "Cntt" must come after its
    // "Ctab"; otherwise it is ignored.
    if (len < 2 || body[0] >= 16 || !present(c.staging[body[0]]))
        return;
    uint8_t* rec = c.staging[body[0]];
    for (uint32_t r = 0; r < 3; ++r)
        rec[ctb::kRange0 + r * ctb::kRangeSize + ctb::kNtt] = body[1];
    c.cnttSeen = kSet;
}

// Writes a record for each of the 16 channels, staged or default, and closes the list with 0xFF.
// Only records that came from the style get the top bit of kEditable.
uint8_t writeTopLevelList() noexcept
{
    StyleLoadContext& c = g_ctx;
    for (uint32_t ch = 0; ch < 16; ++ch) {
        uint8_t rec[kCtb2RecordSize];
        if (present(c.staging[ch])) {
            c.staging[ch][ctb::kEditable] |= 0x80;
            if (uint8_t code = writeCtb2Record(c.staging[ch]))
                return code;
            continue;
        }
        accDefaultCtb2Record(ch, rec);
        if (uint8_t code = writeCtb2Record(rec))
            return code;
    }
    return storeFill(0xFF, 1);
}

} // namespace

uint8_t writeCtb2Record(const uint8_t* record) noexcept
{
    const uint32_t length = be32(record + 4);
    const uint32_t n = length >= kCtb2DataLength ? kCtb2RecordSize : kBodyOfs + length;
    if (n > room()) {
        // Using up the area makes room() zero, so a later, smaller record cannot slip in behind
        // the one that failed.
        g_ctx.writePos = g_ctx.areaSize;
        return kNoRoom;
    }
    uint8_t out[kCtb2RecordSize];
    std::memcpy(out, record, n);
    out[4] = out[5] = out[6] = 0;
    out[7] = kCtb2DataLength;
    const uint32_t missing = kCtb2RecordSize - n;
    // Ten missing bytes, as with a length of 47, begin with two zeros before the 0x80, 0 pairs;
    // other gaps start straight with 0x80.
    if (missing == 10) {
        static constexpr uint8_t kTail[10] = {0, 0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0};
        std::memcpy(out + n, kTail, 10);
    } else {
        for (uint32_t i = 0; i < missing; ++i)
            out[n + i] = i % 2 == 0 ? 0x80 : 0x00;
    }
    return storeBytes(out, kCtb2RecordSize);
}

void closeCsegUnwritten() noexcept
{
    StyleLoadContext& c = g_ctx;
    // Sections registered by a "CSEG" that never wrote its list point nowhere.
    for (uint32_t s = 0; s < kAccSections; ++s)
        if (c.csegRegistered >> s & 1u)
            hdr().adwSectCtabOfs[s] = 0;
    c.csegRegistered = 0;
    c.nCsegLeft = 0;
    c.csegOpen = false;
    for (auto& r : c.staging)
        r[0] = 0;
}

// Takes one finished part, header included, off the open "CSEG" and writes the staged tables once
// nothing is left. Offsets registered at the "Sdec" still fit then, because readSdec() and
// readTable() store nothing in between. A part larger than the remainder is a format error.
uint8_t countCsegPart(uint32_t size) noexcept
{
    StyleLoadContext& c = g_ctx;
    if (!c.csegOpen || size > c.nCsegLeft)
        return kBadFormat;
    c.nCsegLeft -= size;
    if (c.nCsegLeft != 0)
        return kGoOn;
    uint8_t code = kGoOn;
    if (c.bContainer == kInRsec)
        code = writeRsecTables();
    else if (c.bContainer == kInRtrk)
        code = writeRtrkTables();
    else
        code = writeTopLevelList();
    // The registered offsets now belong to a written list, so the bits are dropped without zeroing
    // the offsets. Resetting sdecLength makes the next "CSEG" bring its own "Sdec" before any
    // table.
    c.csegRegistered = 0;
    c.csegOpen = false;
    c.sdecLength = 0;
    for (auto& r : c.staging)
        r[0] = 0;
    return code;
}

uint8_t readSdec() noexcept
{
    StyleLoadContext& c = g_ctx;
    // The step survives running out of input, so the next call carries on with the body instead of
    // reading the length again.
    if (c.step == 0) {
        if (!collectTo(4))
            return kInputUsed;
        c.collected = 0;
        c.chunkLength = be32(c.abCollect);
        const bool rsecList = c.bContainer == kInRsec && c.listRead == 0;
        if ((!c.csegOpen && !rsecList) || c.chunkLength > kCollectSize)
            return kBadFormat;
        c.step = 1;
    }
    if (!collectTo(c.chunkLength))
        return kInputUsed;
    const uint32_t len = c.chunkLength;
    c.collected = 0;
    c.chunkKind = kReadId;
    // Inside an "Rsec" the first "Sdec" is the section list. Elsewhere it registers sections,
    // unless it fills the rest of the "CSEG": with 28 bytes left and a 20-byte body, 8 + 20 = 28
    // means no tables follow.
    if (c.bContainer == kInRsec && c.listRead == 0)
        readRsecList(c.abCollect, len);
    else if (c.bContainer != kInRsec && c.listRead == 0 && !(c.csegOpen && 8 + len == c.nCsegLeft))
        registerCsegSections(c.abCollect, len);
    if (c.csegOpen) {
        c.sdecLength = len;
        return countCsegPart(8 + len);
    }
    return kGoOn;
}

uint8_t readTable() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.step == 0) {
        // ID stays in front of the length so that "Ctb2" can be copied whole.
        if (!collectTo(kBodyOfs))
            return kInputUsed;
        c.chunkLength = be32(c.abCollect + 4);
        if (!c.csegOpen || c.sdecLength == 0 || c.chunkLength > kMaxTableBody)
            return kBadFormat;
        c.step = 1;
    }
    if (!collectTo(kBodyOfs + c.chunkLength))
        return kInputUsed;
    c.collected = 0;
    // Saved first because chunkKind is reset for the next chunk before the table is handled.
    const uint8_t kind = c.chunkKind;
    c.chunkKind = kReadId;
    const uint32_t len = c.chunkLength;
    const uint8_t* body = c.abCollect + kBodyOfs;
    // The first body byte is the channel and indexes the staging slots, hence the limit of 16.
    // Tables that do not suit the style's level are skipped but still counted below.
    if (len > 0 && body[0] < 16) {
        if (kind == kCtab && (c.bSffLevel == 0 || c.bSffLevel == 1))
            stageCtab(body, len);
        else if (kind == kCtb2 && (c.bSffLevel == 2 || c.bSffLevel == 4 || c.bSffLevel == 255))
            stageCtb2(c.abCollect, len);
        else if (kind == kCntt && c.bSffLevel == 0)
            applyCntt(body, len);
    }
    return countCsegPart(kBodyOfs + len);
}

} // namespace loader
} // namespace tess
