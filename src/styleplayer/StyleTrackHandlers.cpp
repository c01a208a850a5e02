// What each message of a style track adds to the loaded image, by the place
// of the track: setup part, sections, section list ("Rsec"), channel map
// ("Rtrk"), voice ("Rvce") or discarded ("OTSc").
#include "styleplayer/StyleTrackHandlers.h"

#include "styleplayer/StyleLoadContext.h"
#include "styleplayer/StyleStreamLoader.h"

#include <algorithm>
#include <iterator>
#include <cstring>

namespace tess::loader::track {

namespace {

constexpr uint8_t kMaker = 0x43; // manufacturer ID of the XG messages
// These are positions in kMarkerNames, so reordering the table means changing them too.
constexpr uint8_t kMarkerTriplet = 20, kMarkerSff = 21, kMarkerBreak = 23;
// Limits in microseconds per quarter note: 120000 is 500 beats per minute, 12000000 is 5.
constexpr uint32_t kTempoMin = 120000, kTempoMax = 12000000;

// The position of a name is its section or marker number, used as the bit in dwSectPresent and
// markerSeen and as the index of the per-section arrays, so the order is part of the image format.
constexpr const char* kMarkerNames[25] = {
    "Main A",     "Main B",     "Main C",     "Main D",   "Fill In AA", "Fill In BB", "Fill In CC",
    "Fill In DD", "Intro A",    "Intro B",    "Intro C",  "Intro D",    "Ending A",   "Ending B",
    "Ending C",   "Ending D",   "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC", "Triplet",
    "SFF",        "SInt",       "Break",      "Solo "};

StyleLoadContext& ctx() noexcept
{
    return g_ctx;
}

// An offset of 0 means there is no setup area. Callers must test for null, and they mask the
// channel to 0..15 themselves.
uint8_t* setupRecord(uint32_t ch) noexcept
{
    return ctx().setupOfs ? ctx().area + ctx().setupOfs + accChannelSetupOffset(ch) : nullptr;
}

uint8_t* voiceRecord(uint32_t ch) noexcept
{
    const uint32_t ofs = hdr().dwVoiceSetupOfs;
    return ofs ? ctx().area + ofs + accVoiceSetupOffset(ch) : nullptr;
}

// These are the modes in which onDelta counts section time and channel messages go to
// sectionChannel.
bool sectionMode() noexcept
{
    const TrackMode m = ctx().mode;
    return m == TrackMode::Section || m == TrackMode::SectionList || m == TrackMode::ChannelMap;
}

// Lists of parameter messages that have no place in the records.
uint8_t appendSetupEvent(const uint8_t* bytes, uint32_t n) noexcept
{
    StyleLoadContext& c = ctx();
    // endSetup closes this list for good by writing its end byte, so a parameter arriving
    // afterwards is dropped rather than stored behind the terminator.
    if (!c.setupListOpen)
        return kGoOn;
    // The list begins where its first event lands. An offset of 0 stands for "no list yet", so
    // later events leave it alone.
    if (hdr().dwSetupEventOfs == 0)
        hdr().dwSetupEventOfs = c.writePos;
    return storeBytes(bytes, n);
}

// Unlike the setup list this one has no open flag. Its 0xFF terminator is written by onMeta at the
// end of the track, and only if dwVoiceEventOfs was set here.
uint8_t appendVoiceEvent(const uint8_t* bytes, uint32_t n) noexcept
{
    if (hdr().dwVoiceEventOfs == 0)
        hdr().dwVoiceEventOfs = ctx().writePos;
    return storeBytes(bytes, n);
}

uint8_t appendEvent(bool voice, const uint8_t* bytes, uint32_t n) noexcept
{
    return voice ? appendVoiceEvent(bytes, n) : appendSetupEvent(bytes, n);
}

// Data entries under these NRPN numbers have no byte in a channel record and go to an event list
// instead.
bool nrpnToList(uint8_t msb) noexcept
{
    return (msb >= 20 && msb <= 31) || msb == 48 || msb == 49 || msb == 52 || msb == 53;
}

// Controller, program change or pitch bend into a 40-byte channel record.
uint8_t applyToRecord(uint8_t* rec, uint8_t st, uint8_t d1, uint8_t d2, bool voice) noexcept
{
    StyleLoadContext& c = ctx();
    const uint8_t ch = st & 0x0F;
    switch (st & 0xF0) {
    case 0xC0:
        // Bank selects are only remembered in the context and reach the record with the next
        // program change, as in MIDI itself. In the setup part endSetup also copies a bank that no
        // program change followed.
        rec[acs::kBankMsb] = c.bankMsb[ch];
        rec[acs::kBankLsb] = c.bankLsb[ch];
        rec[acs::kProgram] = d1;
        return kGoOn;
    case 0xE0:
        rec[acs::kBendMsb] = d2;
        rec[acs::kBendLsb] = d1;
        return kGoOn;
    case 0xB0: break;
    default: return kGoOn;
    }
    switch (d1) {
    case 7: rec[acs::kVolume] = d2; break;
    case 1: rec[acs::kModulation] = d2; break;
    case 10: rec[acs::kPan] = d2; break;
    case 11: rec[acs::kExpression] = d2; break;
    case 91: rec[acs::kReverb] = d2; break;
    case 93: rec[acs::kChorus] = d2; break;
    case 94: rec[acs::kVariation] = d2; break;
    case 71: rec[acs::kCc71] = d2; break;
    case 72: rec[acs::kCc72] = d2; break;
    case 73: rec[acs::kCc73] = d2; break;
    case 74: rec[acs::kCc74] = d2; break;
    case 80: rec[acs::kCc80] = d2; break;
    case 81: rec[acs::kCc81] = d2; break;
    case 82: rec[acs::kCc82] = d2; break;
    case 16: rec[acs::kCc16] = d2; break;
    case 0: c.bankMsb[ch] = d2; break;
    case 32: c.bankLsb[ch] = d2; break;
    // Selecting an NRPN sets both RPN bytes to 127, the null RPN, and the RPN cases below do the
    // reverse. Data entry can then tell from the record alone which kind was selected last.
    case 98: rec[acs::kNrpnLsb] = d2; rec[acs::kRpnMsb] = rec[acs::kRpnLsb] = 127; break;
    case 99: rec[acs::kNrpnMsb] = d2; rec[acs::kRpnMsb] = rec[acs::kRpnLsb] = 127; break;
    case 100: rec[acs::kRpnLsb] = d2; rec[acs::kNrpnMsb] = rec[acs::kNrpnLsb] = 127; break;
    case 101: rec[acs::kRpnMsb] = d2; rec[acs::kNrpnMsb] = rec[acs::kNrpnLsb] = 127; break;
    case 6: {
        // RPN 0 to 2 lie in consecutive bytes from kRpn0: controllers 101=0, 100=2, 6=64 put 64
        // into kRpn0 + 2. After an NRPN selection kRpnMsb is 127, so this test fails and the NRPN
        // branch decides.
        if (rec[acs::kRpnMsb] == 0 && rec[acs::kRpnLsb] <= 2) {
            rec[acs::kRpn0 + rec[acs::kRpnLsb]] = d2;
            break;
        }
        const uint8_t msb = rec[acs::kNrpnMsb], lsb = rec[acs::kNrpnLsb];
        if (msb == 1) {
            switch (lsb) {
            case 8: rec[acs::kNrpn8] = d2; break;
            case 9: rec[acs::kNrpn9] = d2; break;
            case 10: rec[acs::kNrpn10] = d2; break;
            // Several of these NRPNs share a byte with a plain controller, here 74, so whichever
            // message comes last wins.
            case 32: rec[acs::kCc74] = d2; break;
            case 33: rec[acs::kCc71] = d2; break;
            case 99: rec[acs::kCc73] = d2; break;
            case 100: rec[acs::kNrpn100] = d2; break;
            case 102: rec[acs::kCc72] = d2; break;
            default: break;
            }
        } else if (nrpnToList(msb)) {
            // The list entry repeats the whole selection, controllers 99, 98 and 6 each with its
            // status byte, so it can be sent without knowing what was selected before.
            const uint8_t b = uint8_t(0xB0 | ch);
            const uint8_t ev[9] = {b, 0x63, msb, b, 0x62, lsb, b, 0x06, d2};
            return appendEvent(voice, ev, sizeof ev);
        }
        break;
    }
    default: break;
    }
    return kGoOn;
}

// XG parameter change F0 43 1n 4C hh mm ll v [v2] F7.
struct XgParam {
    uint8_t hh, mm, ll, v, v2;
};
bool parseXg(const uint8_t* data, uint32_t n, XgParam* p) noexcept
{
    // The data starts after F0, so seven bytes reach up to v. When the second value is missing, v2
    // has bit 7 set, either from the 0x80 put in below or from the closing F7, and
    // writeEffectParam recognises that.
    if (n < 7 || data[0] != kMaker || (data[1] & 0xF0) != 0x10 || data[2] != 0x4C)
        return false;
    *p = {data[3], data[4], data[5], data[6], n >= 8 ? data[7] : uint8_t(0x80)};
    return true;
}

bool isMakerMessage(const uint8_t* data, uint32_t n, std::initializer_list<uint8_t> head) noexcept
{
    // The length test covers the maker byte and the head only. Callers that read further bytes
    // must check n for those themselves.
    if (n < 1 + head.size() || data[0] != kMaker)
        return false;
    return std::equal(head.begin(), head.end(), data + 1);
}

// Both ends of a range are included.
bool inRanges(uint8_t v, std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) noexcept
{
    for (auto [lo, hi] : ranges)
        if (v >= lo && v <= hi)
            return true;
    return false;
}

// Effect and insertion blocks: which addresses take two bytes, which one.
bool effectTwoByte(uint8_t ll) noexcept
{
    // The address after a two-byte parameter appears in neither list, so a message that addresses
    // only the second half, such as 67, is ignored.
    return ll == 0 || ll == 32 || ll == 64 || (ll >= 66 && ll <= 84 && ll % 2 == 0);
}
bool effectSingle(uint8_t ll) noexcept
{
    return inRanges(ll, {{2, 13}, {16, 21}, {34, 46}, {48, 53}, {86, 96}, {112, 117}, {125, 127}});
}
bool insertionTwoByte(uint8_t ll) noexcept
{
    return ll == 0 || (ll >= 48 && ll <= 66 && ll % 2 == 0);
}
bool insertionSingle(uint8_t ll) noexcept
{
    return inRanges(ll, {{2, 17}, {32, 37}});
}

// Fills lo to hi inclusive with 0xFF, a value no 7-bit parameter can have, so it reads as "not
// set".
void clearRanges(uint8_t* block, std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) noexcept
{
    for (auto [lo, hi] : ranges)
        std::memset(block + lo, 0xFF, size_t(hi - lo + 1));
}

void writeEffectParam(const XgParam& p) noexcept
{
    if (ctx().setupOfs == 0)
        return;
    uint8_t* area = ctx().area + ctx().setupOfs;
    const bool insertion = p.hh == 0x03;
    // The general effect bytes lie at the start of the setup area, the insertion blocks at
    // kInsertionBlockOfs one after another. Nothing here limits p.mm; setupSysEx admits only block
    // numbers below kInsertionBlocks.
    uint8_t* block = insertion ? area + kInsertionBlockOfs + p.mm * kInsertionBlockSize : area;
    const bool two = insertion ? insertionTwoByte(p.ll) : effectTwoByte(p.ll);
    const bool single = insertion ? insertionSingle(p.ll) : effectSingle(p.ll);
    if (two) {
        // Both values must be 7-bit. A two-byte parameter that came with one value fails here
        // through the bit 7 parseXg left in v2, and nothing is cleared or written.
        if ((p.v | p.v2) & 0x80)
            return;
        // A new effect type forgets the old type's parameters.
        if (insertion && p.ll == 0)
            clearRanges(block, {{2, 11}, {32, 37}, {48, 67}});
        else if (!insertion && p.ll == 0)
            clearRanges(block, {{2, 11}, {16, 21}});
        else if (!insertion && p.ll == 32)
            clearRanges(block, {{34, 43}, {48, 53}});
        else if (!insertion && p.ll == 64)
            clearRanges(block, {{66, 85}, {112, 117}});
        block[p.ll] = p.v;
        block[p.ll + 1] = p.v2;
    } else if (single && !(p.v & 0x80)) {
        block[p.ll] = p.v;
    }
}

// XG multi-part address -> AccChannelSetup byte, or 255.
uint8_t partParamByte(uint8_t ll) noexcept
{
    switch (ll) {
    case 0x11: return acs::kXg11;
    case 0x20: return acs::kXg20;
    case 0x21: return acs::kXg21;
    case 0x22: return acs::kXg22;
    case 0x72: return acs::kXg72;
    case 0x73: return acs::kXg73;
    case 0x76: return acs::kXg76;
    case 0x77: return acs::kXg77;
    default: return 255;
    }
}

// Addresses outside this set are dropped by setupSysEx and never reach a list.
bool drumParamListed(uint8_t ll) noexcept
{
    return ll <= 15 || ll == 0x20 || ll == 0x21 || ll == 0x24 || ll == 0x25 || ll == 0x41 || ll == 0x52;
}

uint8_t appendDrumParam(bool voice, const XgParam& p) noexcept
{
    // The 0x08 is the number of bytes that follow it, 0x43 up to and including F7. The device
    // number is written as 0 whatever the message had.
    const uint8_t ev[10] = {0xF0, 0x08, kMaker, 0x10, 0x4C, p.hh, p.mm, p.ll, p.v, 0xF7};
    return appendEvent(voice, ev, sizeof ev);
}

// Returns 0 for data that is too short, which cannot be mistaken for a tempo because of the lower
// limit. Bytes 07 A1 20 give 500000, or 120 beats per minute.
uint32_t clampTempo(const uint8_t* data, uint32_t n) noexcept
{
    if (n < 3)
        return 0;
    const uint32_t t = uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2];
    return std::clamp(t, kTempoMin, kTempoMax);
}

uint16_t setupTimeSig() noexcept
{
    // Packed as numerator in the high byte and power of two of the denominator in the low byte:
    // 4/4 is 0x0402.
    return uint16_t(hdr().abTimeSig[0] << 8 | hdr().abTimeSig[1]);
}

uint8_t timeSignature(const uint8_t* data, uint32_t n, bool setup) noexcept
{
    StyleLoadContext& c = ctx();
    if (n < 2)
        return kGoOn;
    // A numerator of 0 would make an empty bar, and the exponent is capped at 5, a 32nd note.
    const uint8_t num = data[0] ? data[0] : 1;
    const uint8_t exp = std::min<uint8_t>(data[1], 5);
    if (setup) {
        hdr().abTimeSig[0] = num;
        hdr().abTimeSig[1] = exp;
        hdr().abTimeSig[2] = n > 2 ? data[2] : 24;
        hdr().abTimeSig[3] = n > 3 ? data[3] : 8;
    }
    // The multiplication is done before the shift. With a division of 480, 6/8 gives 480 * 4 * 6
    // >> 3 = 1440 ticks. The minimum of 1 keeps later divisions by the bar length valid.
    c.ticksPerBar = std::max<uint64_t>(1, uint64_t(c.division) * 4 * num >> exp);
    const uint16_t value = uint16_t(num << 8 | exp);
    // A second signature at the same tick replaces the first, so a tick has at most one entry.
    // onDelta does not advance absTick during the setup part, so repeated signatures there end up
    // in one entry.
    if (c.timeSigCount > 0 && c.timeSigs[c.timeSigCount - 1].tick == c.absTick) {
        c.timeSigs[c.timeSigCount - 1].value = value;
        return kGoOn;
    }
    // The list holds 20 entries, and a further one at a new tick fails the load instead of being
    // lost silently.
    if (c.timeSigCount == 20)
        return kBadFormat;
    c.timeSigs[c.timeSigCount++] = {c.absTick, value};
    return kGoOn;
}

// Marker with its side effects ("Triplet", "SFF"); the boundary result, 255
// for none, or kBadFormat's marker through *bad.
uint8_t readMarker(const uint8_t* text, uint32_t n, bool* bad) noexcept
{
    StyleLoadContext& c = ctx();
    uint32_t nameLength = 0;
    const uint8_t r = markerIndex(text, n, &nameLength);
    if (r == kMarkerTriplet) {
        hdr().bTriplet = kSet;
    } else if (r == kMarkerSff) {
        // The digit must follow "SFF" directly. Level '1' is kept as 0, '2' as 2 and '4' as 4; any
        // other character, or none, rejects the file.
        const uint8_t level = n > 3 ? text[3] : 0;
        if (level != '1' && level != '2' && level != '4') {
            *bad = true;
            return 255;
        }
        c.bSffLevel = level == '1' ? 0 : uint8_t(level - '0');
        c.sffSeen = kSet;
    }
    // "Triplet", "SFF" and "SInt" do not end a section. "Break" and "Solo " pass through as
    // boundaries, and so does 255 for an unknown text.
    if (r >= kMarkerTriplet && r < kMarkerBreak)
        return 255;
    return r;
}

void recordMarkerTick(uint8_t r) noexcept
{
    StyleLoadContext& c = ctx();
    // A repeated marker overwrites its tick, so the section still open must be closed first,
    // because sectionTimeSig looks its tick up.
    c.markerTicks[r] = c.absTick;
    c.markerSeen |= 1u << r;
}

// The time signature a section closes with.
uint16_t sectionTimeSig(uint32_t s) noexcept
{
    const StyleLoadContext& c = ctx();
    // sectionBoundary records no tick in SectionList mode, so there the tick last recorded under
    // this number is used. Both loops below stop at the first later entry and rely on timeSigs
    // being in ascending order of ticks.
    const uint64_t tick = c.markerTicks[s];
    // With the list in use, the last change at or before the marker applies, or 4/4 if there is
    // none. Otherwise only a change exactly at the marker counts, and the setup part's signature
    // is the fallback.
    if (c.useTimeSigList) {
        uint16_t v = 0x0402;
        for (uint32_t i = 0; i < c.timeSigCount && c.timeSigs[i].tick <= tick; ++i)
            v = c.timeSigs[i].value;
        return v;
    }
    for (uint32_t i = 0; i < c.timeSigCount && c.timeSigs[i].tick <= tick; ++i)
        if (c.timeSigs[i].tick == tick)
            return c.timeSigs[i].value;
    return setupTimeSig();
}

uint8_t storeNoteOff(uint8_t ch, uint8_t key) noexcept
{
    // A note-on with velocity 0, which MIDI treats as a note-off.
    const uint8_t ev[3] = {uint8_t(0x90 | ch), key, 0};
    return storeEvent(ev, 3);
}

// Ends the open block: fill to the bar line, close sounding notes, FF 2F 00.
uint8_t closeBlock(uint64_t barLength, uint64_t* bars) noexcept
{
    StyleLoadContext& c = ctx();
    const uint64_t d = std::max<uint64_t>(barLength, 1);
    uint64_t t = c.sectTicks;
    uint64_t finalDelta = 0;
    // Rounds up to whole bars. With 1920 ticks per bar and 5000 ticks played, 5000 % 1920 = 1160,
    // so 760 are added and 5760 makes 3 bars. Time not yet written in front of an event is added
    // to the final delta.
    if (t > 0) {
        const uint64_t p = t % d ? d - t % d : 0;
        t += p;
        finalDelta = p + c.pendingDelta;
    } else {
        // A section in which no time passed becomes two empty bars.
        t = 2 * d;
        finalDelta = 2 * d;
    }
    *bars = t / d;
    // The first note-off carries the final delta; each is followed by a
    // zero delta, the last of which stands in front of FF 2F 00.
    c.pendingDelta = finalDelta;
    // noteCounts goes by the channel of the source track, but a channel map block holds the mapped
    // channels, so the note-offs need translating. In a map byte the high nibble is the source and
    // the low one the destination: 0x9A turns channel 9 into 10.
    const bool map = c.mode == TrackMode::ChannelMap;
    const RefEntry* ref = map && c.curRef < 20 ? &c.refs[c.curRef] : nullptr;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        uint8_t dst = ch;
        if (map) {
            dst = 0xFF;
            for (uint8_t i = 0; ref && i < ref->count; ++i)
                if ((ref->map[i] >> 4) == ch) {
                    dst = ref->map[i] & 0x0F;
                    break;
                }
            // This source channel is not in the map, so storeMapped stored none of its notes and
            // there is nothing to end.
            if (dst == 0xFF)
                continue;
        }
        // A key struck several times without release gets as many note-offs as note-ons were
        // counted.
        for (uint8_t key = 0; key < 128; ++key)
            for (uint8_t k = c.noteCounts[ch][key]; k > 0; --k)
                if (uint8_t code = storeNoteOff(dst, key))
                    return code;
    }
    if (uint8_t code = writeDelta())
        return code;
    static constexpr uint8_t kEnd[3] = {0xFF, 0x2F, 0x00};
    if (uint8_t code = storeBytes(kEnd, 3))
        return code;
    // The length field behind "MTrk" was left zero by beginBlock, as the size is known only now.
    // The 3 stands for FF 2F 00.
    putBe32(c.blockStart + 4, c.blockBytes + 3);
    return kGoOn;
}

uint8_t closeSection() noexcept
{
    StyleLoadContext& c = ctx();
    const uint8_t s = c.curSect;
    // Lets markers and the end of the track call this without asking whether a section is open.
    if (s == kNoSection)
        return kGoOn;
    // Cleared before the block is finished, so the section counts as closed even if storing fails.
    c.curSect = kNoSection;
    uint64_t barLength = c.ticksPerBar;
    if (c.mode != TrackMode::ChannelMap) {
        const uint16_t ts = sectionTimeSig(s);
        // Undoes the packing of setupTimeSig: 0x0603 at a division of 480 gives 6 * 480 * 4 >> 3 =
        // 1440 ticks.
        barLength = (uint64_t(ts >> 8) * c.division * 4) >> (ts & 0x1F);
    }
    uint64_t bars = 0;
    if (uint8_t code = closeBlock(barLength, &bars))
        return code;
    // The bar count is a byte in the image: refuse what it cannot hold.
    if (bars > 255)
        return kBadFormat;
    // Several channel map blocks can belong to one section. The first count other than 0 stays,
    // including one from the section's own track.
    if (c.mode != TrackMode::ChannelMap || hdr().abSectBars[s] == 0)
        hdr().abSectBars[s] = uint8_t(bars);
    return kGoOn;
}

uint8_t beginBlock() noexcept
{
    StyleLoadContext& c = ctx();
    // closeBlock needs the start to patch the length. Note counts must begin at zero, or notes of
    // the previous block would be ended in this one.
    c.blockStart = c.writePos;
    c.blockBytes = 0;
    c.lastStored = 0xFF;
    std::memset(c.noteCounts, 0, sizeof c.noteCounts);
    static constexpr uint8_t kHead[8] = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    return storeBytes(kHead, sizeof kHead);
}

uint8_t openSection(uint8_t s) noexcept
{
    StyleLoadContext& c = ctx();
    StyleHeader& h = hdr();
    h.dwSectPresent |= 1u << s;
    // Taken before beginBlock writes, so the offset points at the "MTrk" head. Clearing the
    // channel offsets leaves the section with this one track for all its channels.
    h.adwSectTrackOfs[s] = c.writePos;
    std::fill(std::begin(h.adwChanTrackOfs[s]), std::end(h.adwChanTrackOfs[s]), 0u);
    if (uint8_t code = beginBlock())
        return code;
    c.curSect = s;
    pendingCheck(s, false, true);
    openSectionGroupRule(s);
    return kGoOn;
}

uint8_t openChannelMapSection(uint8_t entry) noexcept
{
    StyleLoadContext& c = ctx();
    const RefEntry& ref = c.refs[entry];
    // An entry without a valid section or without channels opens nothing, and events are then
    // dropped until the next boundary, because curSect stays kNoSection.
    if (ref.section >= kAccSections || ref.count == 0)
        return kGoOn;
    const uint8_t s = ref.section;
    StyleHeader& h = hdr();
    h.dwSectPresent |= 1u << s;
    const uint32_t ofs = c.writePos;
    // Every destination channel of the entry points at the same block; other channels of the
    // section keep the offsets they have.
    for (uint8_t i = 0; i < ref.count; ++i)
        h.adwChanTrackOfs[s][ref.map[i] & 0x0F] = ofs;
    // The special value is set only where the section has no offset yet, so the offset of a track
    // of its own is not overwritten.
    if (h.adwSectTrackOfs[s] == 0)
        h.adwSectTrackOfs[s] = kAccPerChannelTracks;
    if (uint8_t code = beginBlock())
        return code;
    c.curSect = s;
    c.curRef = entry;
    pendingCheck(s, true, true);
    return kGoOn;
}

void resetAfterMarker() noexcept
{
    StyleLoadContext& c = ctx();
    c.runningStatus = 0xFF;
    // Time before the marker must not leak into the next block. absTick is left running, because
    // marker and time signature ticks are compared on the scale of the whole track.
    c.pendingDelta = 0;
    c.remainder = 0;
    c.sectTicks = 0;
}

uint8_t endSetup() noexcept
{
    StyleLoadContext& c = ctx();
    for (uint8_t ch = 0; ch < 16; ++ch)
        if (uint8_t* rec = setupRecord(ch)) {
            // Catches a bank select with no program change after it, which applyToRecord kept only
            // in the context.
            rec[acs::kBankMsb] = c.bankMsb[ch];
            rec[acs::kBankLsb] = c.bankLsb[ch];
        }
    if (c.setupListOpen) {
        // Even an empty list gets an offset and its 0xFF end byte.
        if (hdr().dwSetupEventOfs == 0)
            hdr().dwSetupEventOfs = c.writePos;
        c.setupListOpen = false;
        if (uint8_t code = storeFill(0xFF, 1))
            return code;
    }
    resetAfterMarker();
    // What follows the first boundary marker in the same track is section data.
    c.mode = TrackMode::Section;
    return kGoOn;
}

void endTrack() noexcept
{
    // Sends the stream loader back to reading a chunk ID, with nothing collected.
    ctx().chunkKind = kReadId;
    ctx().collected = 0;
}

// A boundary marker in one of the section modes.
uint8_t sectionBoundary(uint8_t r) noexcept
{
    StyleLoadContext& c = ctx();
    // Must come before anything is reset or recorded: closing uses sectTicks, pendingDelta and the
    // marker tick of the open section.
    if (uint8_t code = closeSection())
        return code;
    switch (c.mode) {
    case TrackMode::Section:
        recordMarkerTick(r);
        resetAfterMarker();
        // Only the first occurrence of a section is loaded. On a repeat no section is open, so its
        // events are dropped until the next boundary.
        if (r < kAccSections && !(hdr().dwSectPresent >> r & 1u))
            return openSection(r);
        return kGoOn;
    case TrackMode::SectionList:
        resetAfterMarker();
        // In the list modes the marker only says that a section starts; which one it is comes from
        // refs at trackPos, not from the marker's name.
        if (r >= kAccSections || c.trackPos >= 20)
            return kGoOn;
        // trackPos does not move past an unset entry, so later markers stop at it as well.
        if (c.refs[c.trackPos].section == kNoSection)
            return kGoOn;
        return openSection(c.refs[c.trackPos++].section);
    default: // channel map
        resetAfterMarker();
        if (r >= kAccSections || c.trackPos >= 20)
            return kGoOn;
        // The position advances even if the entry turns out to be unusable, which keeps markers
        // and entries in step.
        return openChannelMapSection(c.trackPos++);
    }
}

void countNote(uint8_t st, uint8_t key, uint8_t vel, bool* keep) noexcept
{
    // Counts sounding notes per source channel and key, so closeBlock knows what to end. A note-on
    // with velocity 0 counts as a note-off.
    uint8_t& count = ctx().noteCounts[st & 0x0F][key & 0x7F];
    if ((st & 0xF0) == 0x90 && vel > 0) {
        if (count < 255)
            ++count;
        *keep = true;
    } else if (count > 0) {
        --count;
        *keep = true;
    } else {
        *keep = false; // a note-off without its note-on
    }
}

bool keptController(uint8_t cc) noexcept
{
    switch (cc) {
    case 0: case 1: case 6: case 7: case 10: case 11: case 16: case 32: case 71: case 72: case 73: case 74:
    case 80: case 81: case 82: case 84: case 91: case 93: case 94: case 98: case 99: case 100: case 101:
        return true;
    default:
        return false;
    }
}

uint8_t storeMapped(const uint8_t* msg, uint32_t n) noexcept
{
    // One message is stored once for each map entry with its source channel, so a channel can feed
    // several destinations.
    StyleLoadContext& c = ctx();
    if (c.curSect == kNoSection || c.curRef >= 20)
        return kGoOn;
    const RefEntry& ref = c.refs[c.curRef];
    for (uint8_t i = 0; i < ref.count; ++i) {
        if ((ref.map[i] >> 4) != (msg[0] & 0x0F))
            continue;
        uint8_t ev[3] = {uint8_t((msg[0] & 0xF0) | (ref.map[i] & 0x0F)), msg[1], n > 2 ? msg[2] : uint8_t(0)};
        if (uint8_t code = storeEvent(ev, n))
            return code;
    }
    return kGoOn;
}

uint8_t sectionChannel(uint8_t st, uint8_t d1, uint8_t d2) noexcept
{
    StyleLoadContext& c = ctx();
    const uint8_t hi = st & 0xF0;
    bool keep = false;
    // Notes are counted even with no section open; beginBlock clears the counts before they
    // matter.
    if (hi == 0x80 || hi == 0x90)
        countNote(st, d1, d2, &keep);
    else if (hi == 0xB0)
        keep = keptController(d1);
    else
        keep = hi == 0xC0 || hi == 0xE0;
    // Key and channel pressure fail the test above and are dropped along with unlisted controllers
    // and unmatched note-offs.
    if (!keep || c.curSect == kNoSection)
        return kGoOn;
    const uint8_t msg[3] = {st, d1, d2};
    const uint32_t n = hi == 0xC0 ? 2 : 3;
    if (c.mode == TrackMode::ChannelMap)
        return storeMapped(msg, n);
    return storeEvent(msg, n);
}

bool keptSectionSysEx(const uint8_t* data, uint32_t n) noexcept
{
    XgParam p{};
    if (parseXg(data, n, &p)) {
        // Effect parameters are kept in the same ranges writeEffectParam clears on a new type, but
        // the type addresses themselves are not, so a section can adjust an effect without
        // exchanging it.
        if (p.hh == 0x08)
            return partParamByte(p.ll) != 255;
        if (p.hh == 0x02 && p.mm == 0x01)
            return inRanges(p.ll, {{0x42, 0x55}, {0x70, 0x75}});
        if (p.hh == 0x03)
            return p.mm < 8 && inRanges(p.ll, {{0x02, 0x0B}, {0x20, 0x25}, {0x30, 0x43}});
        return p.hh == 0x0A && p.ll == 0x60;
    }
    return isMakerMessage(data, n, {0x73, 0x01, 0x52, 0x33}) && n >= 7 && data[6] >= 0x60 && data[6] <= 0x62;
}

// "fn" texts choose a group's default section.
void groupPriorityText(const uint8_t* text, uint32_t n) noexcept
{
    StyleLoadContext& c = ctx();
    // Accepts "fn:" and "fn" plus one character and a colon, such as "fn1:".
    if (n < 3 || text[0] != 'f' || text[1] != 'n' || !(text[2] == ':' || (n > 3 && text[3] == ':')))
        return;
    const uint8_t g = accGroupOfSection(c.curSect);
    if (g == kGroupNone)
        return;
    // The pair holds the default section and the digit that chose it, with 0xFF for no digit yet.
    uint8_t* pair = hdr().abGroupDefault + 2 * g;
    const uint8_t third = text[2];
    if (third >= '1' && third <= '9') {
        const uint8_t d = uint8_t(third - '0');
        // The lowest digit wins, and between equal digits the later section: after "fn1:" an
        // "fn2:" changes nothing.
        if (pair[1] == 0xFF || pair[1] >= d) {
            pair[1] = d;
            pair[0] = c.curSect;
        }
    } else if (pair[1] == 0xFF) {
        // Without a digit 1 to 9 the section is only provisional: pair[1] stays 0xFF, so any later
        // digit replaces it.
        pair[0] = c.curSect;
    }
}

uint8_t setupSysEx(const uint8_t* data, uint32_t n, bool voice) noexcept
{
    StyleHeader& h = hdr();
    XgParam p{};
    if (parseXg(data, n, &p)) {
        // The limit on p.mm keeps writeEffectParam inside the insertion blocks. Effects have a
        // single place, the setup area, also when the message comes from the voice track.
        if ((p.hh == 0x02 && p.mm == 0x01) || (p.hh == 0x03 && p.mm < kInsertionBlocks)) {
            writeEffectParam(p);
        } else if (p.hh == 0x08) {
            // Part numbers are folded to 0..15, so part 16 lands in record 0.
            const uint8_t b = partParamByte(p.ll);
            uint8_t* rec = voice ? voiceRecord(p.mm & 0x0F) : setupRecord(p.mm & 0x0F);
            if (b != 255 && rec)
                rec[b] = p.v;
        } else if (p.hh == 0x0A && p.ll == 0x60 && p.mm < 16) {
            if (!voice)
                h.abChanSetA[p.mm] = p.v;
        } else if ((p.hh == 0x30 || p.hh == 0x31) && drumParamListed(p.ll)) {
            return appendDrumParam(voice, p);
        }
        return kGoOn;
    }
    if (voice) {
        // The seven head bytes end at data[7], so the values start at data[8] and belong to bits 8
        // to 15. 0 clears a bit, 127 sets it and other values leave it as it was.
        if (isMakerMessage(data, n, {0x73, 0x01, 0x51, 0x05, 0x00, 0x00, 0x08}))
            for (uint32_t i = 0; i < 8 && 8 + i < n; ++i) {
                const uint8_t f = data[8 + i];
                if (f == 0)
                    h.wVoicePartMask = uint16_t(h.wVoicePartMask & ~(1u << (8 + i)));
                else if (f == 127)
                    h.wVoicePartMask = uint16_t(h.wVoicePartMask | 1u << (8 + i));
            }
        return kGoOn;
    }
    if (isMakerMessage(data, n, {0x73, 0x39, 0x11, 0x00, 0x46}) && n >= 7) {
        h.bVelocityAdjust = data[6];
    } else if (isMakerMessage(data, n, {0x73, 0x01, 0x51, 0x05, 0x00, 0x02}) && n >= 8) {
        // The sender's count is limited to 8, the bits from 8 up in a 16-bit mask, and also by the
        // bytes present. Values 1, 0 set bit 8 and clear bit 9.
        const uint32_t count = std::min<uint32_t>(data[7], 8);
        for (uint32_t i = 0; i < count && 8 + i < n; ++i) {
            if (data[8 + i] == 0)
                h.wPartFlagMask = uint16_t(h.wPartFlagMask & ~(1u << (8 + i)));
            else if (data[8 + i] == 1)
                h.wPartFlagMask = uint16_t(h.wPartFlagMask | 1u << (8 + i));
        }
    } else if (isMakerMessage(data, n, {0x73, 0x01, 0x52, 0x33}) && n >= 9) {
        // data[7] is skipped; the length test above covers data[8].
        const uint8_t ch = data[5], which = data[6], v = data[8];
        if (ch < 16) {
            if (which == 0x60)
                h.abChanSetB[ch] = v;
            else if (which == 0x61)
                h.abChanSetC[ch] = v;
            else if (which == 0x62)
                h.abChanSetD[ch] = v;
        }
    } else if (isMakerMessage(data, n, {0x76, 0x1A, 0x10})) {
        // Built from zero, so unlike the other two masks it is replaced as a whole, and values
        // missing from a short message count as off.
        uint16_t mask = 0;
        for (uint32_t i = 0; i < 8 && 4 + i < n; ++i)
            if (data[4 + i] != 0)
                mask = uint16_t(mask | 1u << (8 + i));
        h.wPartSwitchMask = mask;
    }
    return kGoOn;
}

uint8_t onMeta(uint8_t type, const uint8_t* data, uint32_t n, const uint8_t* whole, uint32_t total) noexcept
{
    StyleLoadContext& c = ctx();
    // Taken before endSetup can change c.mode, so the tests below go by the mode in which the
    // message arrived.
    const TrackMode mode = c.mode;
    // The end of a track finishes whatever is open: a setup part without any marker, the last
    // section, or a voice list, which gets its 0xFF end. endTrack runs even if that fails, and the
    // code is still returned.
    if (type == 0x2F) {
        uint8_t code = kGoOn;
        if (mode == TrackMode::Setup)
            code = endSetup();
        else if (sectionMode())
            code = closeSection();
        else if (mode == TrackMode::Voice && hdr().dwVoiceEventOfs != 0)
            code = storeFill(0xFF, 1);
        endTrack();
        return code;
    }
    if (mode == TrackMode::Discard)
        return kGoOn;
    if (type == 0x51) {
        const uint32_t t = clampTempo(data, n);
        if (t == 0)
            return kGoOn;
        // In a section the tempo is kept as an event in the block; channel map tracks leave it
        // out.
        if (mode == TrackMode::Setup)
            hdr().dwTempo = t;
        else if (mode == TrackMode::Voice)
            hdr().dwVoiceTempo = t;
        else if (c.curSect != kNoSection && mode != TrackMode::ChannelMap)
            return storeEvent(whole, total);
        return kGoOn;
    }
    if (type == 0x58) {
        if (mode == TrackMode::Setup)
            return timeSignature(data, n, true);
        if (mode == TrackMode::Section && c.timeSigInSections)
            return timeSignature(data, n, false);
        return kGoOn;
    }
    // The open section is required because groupPriorityText looks up the group from curSect.
    if (type == 0x01 && (mode == TrackMode::Section || mode == TrackMode::SectionList) && c.curSect != kNoSection) {
        groupPriorityText(data, n);
        return kGoOn;
    }
    if (type != 0x06 || mode == TrackMode::Voice)
        return kGoOn;
    bool bad = false;
    const uint8_t r = readMarker(data, n, &bad);
    if (bad)
        return kBadFormat;
    if (r == 255)
        return kGoOn;
    // The first boundary ends the setup part. No section is open yet, so this does not go through
    // sectionBoundary but records the tick and opens the section itself.
    if (mode == TrackMode::Setup) {
        if (uint8_t code = endSetup())
            return code;
        recordMarkerTick(r);
        if (r < kAccSections && !(hdr().dwSectPresent >> r & 1u))
            return openSection(r);
        return kGoOn;
    }
    return sectionBoundary(r);
}

} // namespace

// Matches a prefix with exact case, so "Main A" followed by other text still gives 0. No name
// begins with another, so the order of the search does not matter. nameLength is left untouched
// when nothing matches.
uint8_t markerIndex(const uint8_t* text, uint32_t length, uint32_t* nameLength) noexcept
{
    for (uint8_t i = 0; i < 25; ++i) {
        const uint32_t n = uint32_t(std::strlen(kMarkerNames[i]));
        if (n <= length && std::memcmp(kMarkerNames[i], text, n) == 0) {
            if (nameLength)
                *nameLength = n;
            return i;
        }
    }
    return 255;
}

void onDelta(uint32_t delta) noexcept
{
    StyleLoadContext& c = ctx();
    // Outside the sections only pendingDelta grows. Because it adds up until it is written or
    // reset, the time of dropped events passes to the next stored one.
    if (sectionMode()) {
        c.sectTicks += delta;
        c.absTick += delta;
    }
    c.pendingDelta += delta;
}

uint8_t onChannel(uint8_t st, uint8_t d1, uint8_t d2) noexcept
{
    StyleLoadContext& c = ctx();
    if (st >= 0xF0)
        return kGoOn;
    switch (c.mode) {
    case TrackMode::Setup: {
        const uint8_t hi = st & 0xF0;
        if (hi == 0xB0 || hi == 0xC0 || hi == 0xE0) {
            if (uint8_t* rec = setupRecord(st & 0x0F))
                return applyToRecord(rec, st, d1, d2, false);
            // Without a setup area the bank is still remembered, since a program change in a voice
            // track takes it from the same context arrays.
            if (hi == 0xB0 && (d1 == 0 || d1 == 32))
                (d1 == 0 ? c.bankMsb : c.bankLsb)[st & 0x0F] = d2;
        }
        return kGoOn;
    }
    case TrackMode::Voice: {
        const uint8_t hi = st & 0xF0;
        if (hi == 0xB0 || hi == 0xC0 || hi == 0xE0)
            if (uint8_t* rec = voiceRecord(st & 0x0F))
                return applyToRecord(rec, st, d1, d2, true);
        return kGoOn;
    }
    case TrackMode::Discard:
        return kGoOn;
    default:
        return sectionChannel(st, d1, d2);
    }
}

uint8_t onLong(uint32_t total) noexcept
{
    StyleLoadContext& c = ctx();
    // whole starts at the status byte and is what gets stored in a block; data starts behind the
    // header at dataOfs and is what the tests read.
    const uint8_t* whole = c.abCollect;
    const uint8_t* data = c.abCollect + c.dataOfs;
    const uint32_t n = c.longLength;
    if (whole[0] == 0xFF)
        return onMeta(whole[1], data, n, whole, total);
    switch (c.mode) {
    case TrackMode::Setup:
        return whole[0] == 0xF0 ? setupSysEx(data, n, false) : kGoOn;
    case TrackMode::Voice:
        return whole[0] == 0xF0 ? setupSysEx(data, n, true) : kGoOn;
    case TrackMode::Section:
    case TrackMode::SectionList:
        // The message is stored unchanged. Channel map tracks take the default branch and keep no
        // system exclusive data.
        if (c.curSect != kNoSection && whole[0] == 0xF0 && keptSectionSysEx(data, n))
            return storeEvent(whole, total);
        return kGoOn;
    default:
        return kGoOn;
    }
}

} // namespace tess::loader::track
