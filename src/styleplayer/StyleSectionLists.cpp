// Section lists and references: the "Rsec" and "Rtrk" containers share one
// reference list (from an "Sdec" or a "Tdec"), and "Ghst" records data kept
// outside the image. References are only recorded; nothing resolves them.
#include "styleplayer/StyleLoadContext.h"
#include "styleplayer/StyleStreamLoader.h"
#include "styleplayer/StyleTrackHandlers.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstring>

namespace tess {

uint8_t acc_SectionOfName(const uint8_t* text, uint32_t length, uint32_t* nameLength) noexcept
{
    uint32_t n = 0;
    const uint8_t r = loader::track::markerIndex(text, length, &n);
    // Markers that are not sections are refused here as well; nameLength is left untouched in that
    // case.
    if (r >= kAccSections)
        return 255;
    if (nameLength)
        *nameLength = n;
    return r;
}

namespace loader {

namespace {

constexpr uint32_t kBodyOfs = 8;
constexpr uint8_t kMaxMappings = 16;
constexpr uint32_t kMaxPartName = 24;
// One bit for each of the sections 0 to 19.
constexpr uint32_t kAllPending = 0xFFFFF;
// Inside containers, reference words carry more than an offset: 24 offset bits leave the bits
// above for the list entry, and 20 bits also leave four for a source channel.
constexpr uint32_t kOfs24 = 0x00FFFFFF;
constexpr uint32_t kOfs20 = 0x000FFFFF;
// A complete MIDI track of four data bytes: delta time 0 and the end-of-track event.
static constexpr uint8_t kEmptyBlock[12] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};

// A word of 0 counts as resolved, since it refers to nothing outside the image.
bool resolved(uint32_t word) noexcept
{
    return !(word & kAccGhostBit);
}

// Counts up to the first empty entry; entries behind a gap are not seen.
uint8_t refCount() noexcept
{
    uint8_t n = 0;
    while (n < 20 && g_ctx.refs[n].section != kNoSection)
        ++n;
    return n;
}

bool isDigit(uint8_t ch) noexcept
{
    return ch >= '0' && ch <= '9';
}

// Two decimal digits below 16 at text[pos], or 255.
uint8_t channelAt(const uint8_t* text, uint32_t n, uint32_t pos) noexcept
{
    // The length is checked before either digit is read. "07" gives 7, while "16" and "7x" give
    // 255.
    if (pos + 2 > n || !isDigit(text[pos]) || !isDigit(text[pos + 1]))
        return 255;
    const uint8_t v = uint8_t((text[pos] - '0') * 10 + (text[pos + 1] - '0'));
    return v < 16 ? v : 255;
}

bool matchAt(const uint8_t* text, uint32_t n, uint32_t pos, const char* what) noexcept
{
    const uint32_t len = uint32_t(std::strlen(what));
    return pos + len <= n && std::memcmp(text + pos, what, len) == 0;
}

// False for an item with more mappings than an entry holds.
bool parseTdec(const uint8_t* text, uint32_t n) noexcept
{
    // Reads items of a section name followed by channel mappings, destination first and source
    // after the "-tr". For ";tr08-tr01" the destination is 8 and the source 1, stored as 0x18.
    StyleLoadContext& c = g_ctx;
    uint32_t entry = 0;
    uint32_t pos = 0;
    while (pos < n) {
        // Item start: every item uses up one entry number.
        uint32_t nameLen = 0;
        const uint8_t s = acc_SectionOfName(text + pos, n - pos, &nameLen);
        const uint32_t e = entry++;
        if (s == 255) {
            ++pos;
            continue;
        }
        pos += nameLen;
        while (pos < n && text[pos] != ',') {
            if (text[pos] != ';' || !matchAt(text, n, pos + 1, "tr")) {
                ++pos;
                continue;
            }
            const uint8_t dst = channelAt(text, n, pos + 3);
            pos += 1;
            uint32_t dash = pos;
            // Stopping at the comma keeps a mapping without a source from borrowing the "-tr" of
            // the next item.
            while (dash < n && text[dash] != ',' && !matchAt(text, n, dash, "-tr"))
                ++dash;
            if (dash >= n || text[dash] == ',')
                break;
            const uint8_t src = channelAt(text, n, dash + 3);
            pos = dash + 3;
            // A mapping with an unreadable channel, or in an item beyond the twentieth, is skipped
            // without failing the chunk.
            if (dst == 255 || src == 255 || e >= 20)
                continue;
            RefEntry& ref = c.refs[e];
            if (ref.count >= kMaxMappings)
                return false;
            // The section is set only along with a mapping, so an item without a usable one leaves
            // its entry empty.
            ref.section = s;
            ref.map[ref.count++] = uint8_t(src << 4 | dst);
        }
        if (pos < n)
            ++pos; // the ","
    }
    c.listRead = 255;
    return true;
}

void clearChannelWords(uint32_t s, bool track, bool table) noexcept
{
    StyleHeader& h = hdr();
    if (track)
        std::fill(std::begin(h.adwChanTrackOfs[s]), std::end(h.adwChanTrackOfs[s]), 0u);
    if (table)
        std::fill(std::begin(h.adwChanCtabOfs[s]), std::end(h.adwChanCtabOfs[s]), 0u);
}

void markPresentPending(uint32_t s) noexcept
{
    hdr().dwSectPresent |= 1u << s;
    hdr().dwSectPending |= 1u << s;
}

// Erases a section's offsets, bars and flags, then repairs the default of its group if that
// default was this section.
void removeSection(uint32_t s) noexcept
{
    StyleHeader& h = hdr();
    h.dwSectPresent &= ~(1u << s);
    h.dwSectPending &= ~(1u << s);
    // Must come before the search below, which would otherwise find the removed section itself as
    // a candidate.
    h.adwSectTrackOfs[s] = 0;
    h.adwSectCtabOfs[s] = 0;
    h.abSectBars[s] = 0;
    clearChannelWords(s, true, true);
    static constexpr uint8_t kOrder[4] = {kGroupMain, kGroupFill, kGroupIntro, kGroupEnding};
    static constexpr uint8_t kLast[4] = {3, 11, 15, 7}; // last section, by pair index
    for (uint8_t g : kOrder) {
        uint8_t* pair = h.abGroupDefault + 2 * g;
        if (pair[0] != s)
            continue;
        pair[1] = 0xFF;
        pair[0] = 0xFF;
        // Tries the group's four sections from the last down, for example 3, 2, 1, 0, and takes
        // the first that still has a track. If none has, both bytes stay 0xFF.
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t t = kLast[g] - k;
            if (h.adwSectTrackOfs[t] != 0) {
                pair[0] = uint8_t(t);
                break;
            }
        }
        break;
    }
}

// Where a copied "Ghst" chunk goes: ID, length and body.
uint8_t copyGhst(uint32_t len, uint32_t* ofs) noexcept
{
    *ofs = g_ctx.writePos;
    return storeBytes(g_ctx.abCollect, kBodyOfs + len);
}

// Compares four characters at pos, and the text may go on behind them. Only the text is raised to
// upper case, so ext must be given in capitals.
bool endsWithCi(const uint8_t* text, uint32_t pos, uint32_t n, const char* ext) noexcept
{
    if (pos + 4 > n)
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (std::toupper(text[pos + i]) != ext[i])
            return false;
    return true;
}

// Prepares the image when a "Ghst" arrives before any ordinary track. The first step supplies the
// header and timing defaults; the second adds the set-up area as long as nothing is stored behind
// the header, and so also runs right after the first.
uint8_t ghostStyleStart() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.writePos == 0) {
        // Header and set-up area must both fit, with at least one byte to spare.
        if (c.areaSize <= kSetupAreaSize + sizeof(StyleHeader))
            return kNoRoom;
        freshHeader();
        c.writePos = sizeof(StyleHeader);
        c.format = 0;
        c.division = kAccResolution;
        c.ticksPerBar = 4u * kAccResolution;
    }
    if (c.writePos == sizeof(StyleHeader)) {
        if (uint8_t code = createSetupArea())
            return code;
        c.firstTrack = kSet;
        resetTrackStart();
        std::memset(c.noteCounts, 0, sizeof c.noteCounts);
        std::memset(c.bankMsb, 0, sizeof c.bankMsb);
        std::memset(c.bankLsb, 0, sizeof c.bankLsb);
        c.bankMsb[9] = 127;
    }
    return kGoOn;
}

// Stores the chunk and enters its offset wherever the path or the open container points. The
// parsed value holds the kind in its low byte, the section in the next and the channel in the
// third. Outside containers the path names the target; inside them the reference list does.
uint8_t applyGhost(int32_t parsed, uint32_t len) noexcept
{
    StyleLoadContext& c = g_ctx;
    StyleHeader& h = hdr();
    const uint32_t kind = uint32_t(parsed) & 0xFF;
    const uint32_t e = uint32_t(parsed) >> 8 & 0xFF;
    const uint32_t nn = uint32_t(parsed) >> 16 & 0xFF;
    const uint8_t cont = c.bContainer;
    // Tables outside containers need their section to exist already.
    if (cont == kNoContainer && (kind == 2 || kind == 4) && !((h.dwSectPresent | h.dwSectPending) >> e & 1u))
        return kGoOn;
    uint32_t ofs = 0;
    // The copy comes first because the words entered below need its offset, and a full area must
    // leave them unchanged.
    if (uint8_t code = copyGhst(len, &ofs))
        return code;
    const uint32_t word = kAccGhostBit | ofs;
    if (cont == kNoContainer) {
        switch (kind) {
        case 0: {
            // A reference to a whole style replaces what was known: the header starts afresh and
            // all sections become pending.
            freshHeader();
            h.dwGhostStyleOfs = ofs & 0x7FFFFFFF;
            h.dwSectPending = kAllPending;
            return kGoOn;
        }
        case 1:
            h.adwSectTrackOfs[e] = word;
            clearChannelWords(e, true, false);
            markPresentPending(e);
            // The bars of a track kept elsewhere cannot be counted here, so any earlier count is
            // dropped.
            h.abSectBars[e] = 0;
            openSectionGroupRule(e);
            return kGoOn;
        case 2:
            h.adwSectCtabOfs[e] = word;
            clearChannelWords(e, false, true);
            h.dwSectPending |= 1u << e;
            return kGoOn;
        case 3:
            // The channel goes above the 20 offset bits: channel 9 and offset 0x1234 give 0x901234
            // plus the ghost bit.
            h.adwChanTrackOfs[e][nn] = kAccGhostBit | nn << 20 | (ofs & kOfs20);
            // Marks the section as made of single-channel tracks, but leaves an existing section
            // track in place.
            if (h.adwSectTrackOfs[e] == 0)
                h.adwSectTrackOfs[e] = kAccPerChannelTracks;
            markPresentPending(e);
            return kGoOn;
        default:
            h.adwChanCtabOfs[e][nn] = kAccGhostBit | nn << 20 | (ofs & kOfs20);
            h.dwSectPending |= 1u << e;
            return kGoOn;
        }
    }
    const uint8_t entries = refCount();
    if (kind == 0) {
        for (uint8_t i = 0; i < entries; ++i) {
            const RefEntry& ref = c.refs[i];
            const uint8_t t = ref.section;
            if (cont == kInRsec) {
                // Records the list position above the offset, so sections sharing one chunk can be
                // told apart.
                const uint32_t w = kAccGhostBit | uint32_t(i) << 24 | (ofs & kOfs24);
                h.adwSectTrackOfs[t] = w;
                h.adwSectCtabOfs[t] = w;
                clearChannelWords(t, true, true);
                markPresentPending(t);
                h.abSectBars[t] = 0;
                openSectionGroupRule(t);
            } else {
                for (uint8_t m = 0; m < ref.count; ++m) {
                    const uint32_t src = ref.map[m] >> 4, dst = ref.map[m] & 0x0F;
                    // Entry and source channel share the bits above the offset: entry 2 with
                    // source 3 gives 0x23 shifted by 20, or 0x2300000, before offset and ghost
                    // bit.
                    const uint32_t w = kAccGhostBit | (uint32_t(i) << 4 | src) << 20 | (ofs & kOfs20);
                    h.adwChanTrackOfs[t][dst] = w;
                    h.adwChanCtabOfs[t][dst] = w;
                }
                markPresentPending(t);
            }
        }
        // Counts all entries as served, so endContainer() neither removes their sections nor gives
        // them empty blocks.
        c.trackPos = c.tablePos = entries;
        return kGoOn;
    }
    if (entries == 0)
        return kGoOn;
    // The other kinds serve only the first list entry. The section comes from the list, not from
    // the path.
    const RefEntry& ref = c.refs[0];
    const uint8_t s = ref.section;
    const bool track = kind == 1 || kind == 3;
    if (cont == kInRsec) {
        if (track) {
            h.adwSectTrackOfs[s] = word;
            clearChannelWords(s, true, false);
            markPresentPending(s);
            h.abSectBars[s] = 0;
            if (kind == 1)
                openSectionGroupRule(s);
            // Keeps endContainer() from treating the first entry as having no track.
            c.trackPos = 1;
        } else {
            h.adwSectCtabOfs[s] = word;
            clearChannelWords(s, false, true);
            h.dwSectPending |= 1u << s;
            c.tablePos = 1;
        }
        return kGoOn;
    }
    for (uint8_t m = 0; m < ref.count; ++m) {
        const uint32_t src = ref.map[m] >> 4, dst = ref.map[m] & 0x0F;
        // The word keeps the mapping's source channel, while the mapping's destination chooses the
        // slot.
        const uint32_t w = kAccGhostBit | src << 20 | (ofs & kOfs20);
        if (track)
            h.adwChanTrackOfs[s][dst] = w;
        else
            h.adwChanCtabOfs[s][dst] = w;
    }
    if (track) {
        if (kind == 3 && h.adwSectTrackOfs[s] == 0)
            h.adwSectTrackOfs[s] = kAccPerChannelTracks;
        markPresentPending(s);
        c.trackPos = 1;
    } else {
        h.dwSectPending |= 1u << s;
        c.tablePos = 1;
    }
    return kGoOn;
}

} // namespace

void emptyRefList() noexcept
{
    for (RefEntry& r : g_ctx.refs) {
        r.section = kNoSection;
        std::memset(r.map, 0xFF, sizeof r.map);
        r.count = 0;
    }
}

void openSectionGroupRule(uint32_t s) noexcept
{
    const uint8_t g = accGroupOfSection(s);
    if (g == kGroupNone)
        return;
    uint8_t* pair = hdr().abGroupDefault + 2 * g;
    // While the second byte is 0xFF the default is still open, so the latest section of the group
    // takes it; after that it stays fixed.
    if (pair[1] == 0xFF)
        pair[0] = uint8_t(s);
}

// Clears a section's pending bit once the sides asked for hold no outside references. It never
// sets the bit, so callers may repeat it after each change.
void pendingCheck(uint32_t s, bool trackSide, bool tableSide) noexcept
{
    StyleHeader& h = hdr();
    if (s >= kAccSections || !(h.dwSectPending >> s & 1u))
        return;
    bool ok = true;
    if (trackSide) {
        const uint32_t w = h.adwSectTrackOfs[s];
        // Under a whole-style reference, a zero track offset still stands for data kept elsewhere,
        // so a real offset is needed. Without one, zero and the per-channel marker pass too.
        ok = h.dwGhostStyleOfs ? (resolved(w) && w != 0) : (resolved(w) || w == kAccPerChannelTracks);
        for (uint32_t w2 : h.adwChanTrackOfs[s])
            ok = ok && resolved(w2);
    }
    if (tableSide) {
        ok = ok && resolved(h.adwSectCtabOfs[s]);
        for (uint32_t w2 : h.adwChanCtabOfs[s])
            ok = ok && resolved(w2);
    }
    if (ok)
        h.dwSectPending &= ~(1u << s);
}

// Gives the staged tables of one "CSEG" to the next section on the list, so the order of the
// "CSEG" chunks must match the list. Once the list is used up, further tables are ignored.
uint8_t writeRsecTables() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.tablePos >= 20 || c.refs[c.tablePos].section == kNoSection)
        return kGoOn;
    const uint8_t s = c.refs[c.tablePos].section;
    StyleHeader& h = hdr();
    clearChannelWords(s, false, true);
    bool any = false;
    for (const auto& r : c.staging)
        any = any || r[0] == 'C';
    // With nothing staged the offset is 0 and no list is written; unlike a top-level "CSEG",
    // missing channels get no default records.
    h.adwSectCtabOfs[s] = any ? c.writePos : 0;
    if (any) {
        for (const auto& r : c.staging)
            if (r[0] == 'C')
                if (uint8_t code = writeCtb2Record(r))
                    return code;
        if (uint8_t code = storeFill(0xFF, 1))
            return code;
    }
    pendingCheck(s, true, false);
    ++c.tablePos;
    return kGoOn;
}

// Writes a separate list for each mapping of the next entry: the source channel's record, if
// staged, and a closing 0xFF. A mapping without a record therefore points to an empty list.
uint8_t writeRtrkTables() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.tablePos >= 20 || c.refs[c.tablePos].section == kNoSection)
        return kGoOn;
    const RefEntry& ref = c.refs[c.tablePos];
    const uint8_t s = ref.section;
    for (uint8_t m = 0; m < ref.count; ++m) {
        const uint8_t src = ref.map[m] >> 4, dst = ref.map[m] & 0x0F;
        hdr().adwChanCtabOfs[s][dst] = c.writePos;
        if (c.staging[src][0] == 'C') {
            uint8_t rec[kCtb2RecordSize];
            // Changes a copy, because one source channel may serve several destinations and the
            // staged record must stay as read.
            std::memcpy(rec, c.staging[src], sizeof rec);
            rec[ctb::kSrcCh] = dst;
            if (uint8_t code = writeCtb2Record(rec))
                return code;
        }
        pendingCheck(s, true, true);
        if (uint8_t code = storeFill(0xFF, 1))
            return code;
    }
    ++c.tablePos;
    return kGoOn;
}

// Settles the list entries that got no track or no tables before the container ended, then resets
// the container state. trackPos and tablePos tell how many entries were served; the ones behind
// them are handled here.
uint8_t endContainer() noexcept
{
    StyleLoadContext& c = g_ctx;
    StyleHeader& h = hdr();
    uint8_t code = kGoOn;
    if (c.bContainer == kInRsec) {
        // A section without a track is of no use in an "Rsec" and is taken out altogether; one
        // lacking only tables stays, with its table offsets cleared.
        for (uint32_t i = c.trackPos; i < 20 && c.refs[i].section != kNoSection; ++i)
            removeSection(c.refs[i].section);
        for (uint32_t i = c.tablePos; i < 20 && c.refs[i].section != kNoSection; ++i) {
            const uint8_t s = c.refs[i].section;
            h.adwSectCtabOfs[s] = 0;
            clearChannelWords(s, false, true);
            pendingCheck(s, true, false);
        }
    } else if (c.bContainer == kInRtrk) {
        for (uint32_t i = c.trackPos; i < 20 && c.refs[i].section != kNoSection && !code; ++i) {
            const RefEntry& ref = c.refs[i];
            // The destinations of an entry share one empty track, stored once below; writePos is
            // its offset because nothing is stored in between.
            for (uint8_t m = 0; m < ref.count; ++m)
                h.adwChanTrackOfs[ref.section][ref.map[m] & 0x0F] = c.writePos;
            if (h.adwSectTrackOfs[ref.section] == 0)
                h.adwSectTrackOfs[ref.section] = kAccPerChannelTracks;
            pendingCheck(ref.section, true, true);
            code = storeBytes(kEmptyBlock, sizeof kEmptyBlock);
        }
        for (uint32_t i = c.tablePos; i < 20 && c.refs[i].section != kNoSection && !code; ++i) {
            const RefEntry& ref = c.refs[i];
            for (uint8_t m = 0; m < ref.count; ++m)
                h.adwChanCtabOfs[ref.section][ref.map[m] & 0x0F] = c.writePos;
            pendingCheck(ref.section, true, true);
            // A lone 0xFF is an empty table list, again shared by the destinations of the entry.
            code = storeFill(0xFF, 1);
        }
    }
    // Runs even after a failed write, so the next container starts with an empty list and both
    // positions at 0.
    c.bContainer = kNoContainer;
    c.trackPos = c.tablePos = c.listRead = 0;
    emptyRefList();
    return code;
}

uint8_t readTdec() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.step == 0) {
        if (!collectTo(4))
            return kInputUsed;
        // The length is dropped from the buffer, so the body starts at its beginning and may fill
        // all of kCollectSize.
        c.collected = 0;
        c.chunkLength = be32(c.abCollect);
        if (c.chunkLength > kCollectSize)
            return kBadFormat;
        c.step = 1;
    }
    if (!collectTo(c.chunkLength))
        return kInputUsed;
    c.collected = 0;
    c.chunkKind = kReadId;
    // An empty body gives an empty list.
    return parseTdec(c.abCollect, c.chunkLength) ? kGoOn : kBadFormat;
}

} // namespace loader

// Turns a path into a kind, section and channel. A path ending at the style extension gives 0, one
// not understood gives -1, and an overlong part name has its own code. For section 5 and part
// "tr09.gst" the result is 3 | 5 << 8 | 9 << 16, or 0x90503.
int32_t acc_ParseGhostPath(const uint8_t* text, uint32_t n) noexcept
{
    using loader::channelAt;
    using loader::endsWithCi;
    using loader::kMaxPartName;
    static constexpr const char* kExt[] = {".STY", ".SST", ".PCS", ".PST", ".PRS", ".BCS", ".FPS"};
    int64_t extPos = -1;
    // Keeps the last match, so a folder whose name contains such an extension is not mistaken for
    // the style.
    for (uint32_t pos = 0; pos + 4 <= n; ++pos)
        for (const char* e : kExt)
            if (endsWithCi(text, pos, n, e))
                extPos = pos;
    if (extPos < 0)
        return -1;
    uint32_t pos = uint32_t(extPos) + 4;
    if (pos == n)
        return 0;
    auto isSep = [](uint8_t ch) { return ch == '\\' || ch == '/'; };
    // Characters between the extension and the next separator are ignored, but without a separator
    // the path is not understood.
    while (pos < n && !isSep(text[pos]))
        ++pos;
    if (pos >= n)
        return -1;
    ++pos;
    uint32_t nameLen = 0;
    const uint8_t section = acc_SectionOfName(text + pos, n - pos, &nameLen);
    if (section == 255)
        return -1;
    while (pos < n && !isSep(text[pos]))
        ++pos;
    if (pos >= n)
        return -1;
    ++pos;
    const uint32_t part = pos;
    while (pos < n && text[pos] != '.')
        ++pos;
    // Tested before the extension, so an overlong name is reported as such whatever follows it.
    if (pos - part > kMaxPartName)
        return kAccGhostPathTooLong;
    // The minimum of four characters also keeps the comparisons below within the name.
    if (!endsWithCi(text, pos, n, ".GST") || pos - part < 4)
        return -1;
    const uint8_t* p = text + part;
    int32_t kind = -1;
    uint8_t ch = 0;
    // Only the first four characters count, and unlike the extension they must match in case.
    if (std::memcmp(p, "MTrk", 4) == 0) {
        kind = 1;
    } else if (std::memcmp(p, "CASM", 4) == 0) {
        kind = 2;
    } else if ((p[0] == 't' && p[1] == 'r') || (p[0] == 'c' && p[1] == 't')) {
        ch = channelAt(p, 4, 2);
        if (ch != 255)
            kind = p[0] == 't' ? 3 : 4;
    }
    if (kind < 0)
        return -1;
    return kind | int32_t(section) << 8 | int32_t(ch) << 16;
}

namespace loader {

// Collects the chunk with ID and length still in front, since copyGhst() stores all three
// together.
uint8_t readGhst() noexcept
{
    StyleLoadContext& c = g_ctx;
    if (c.step == 0) {
        if (!collectTo(kBodyOfs))
            return kInputUsed;
        c.chunkLength = be32(c.abCollect + 4);
        if (c.chunkLength > kCollectSize - kBodyOfs)
            return kBadFormat;
        c.step = 1;
    }
    if (!collectTo(kBodyOfs + c.chunkLength))
        return kInputUsed;
    c.collected = 0;
    c.chunkKind = kReadId;
    const int32_t parsed = acc_ParseGhostPath(c.abCollect + kBodyOfs, c.chunkLength);
    // Only an overlong name fails the load; other paths that cannot be read are passed over.
    if (parsed == kAccGhostPathTooLong)
        return kBadFormat;
    if (parsed < 0)
        return kGoOn; // a path we do not understand is ignored
    // Must precede applyGhost(), which writes into the header and needs one to exist.
    if (uint8_t code = ghostStyleStart())
        return code;
    return applyGhost(parsed, c.chunkLength);
}

} // namespace loader
} // namespace tess
