/*
 * Turns a song's bytes, its analysis data and a plain byte block into one big-endian file image
 * and back. Writing builds the whole image in memory, with encode steps that append to vectors;
 * reading loads the whole file and walks spans of it with Cursor. Both directions work on the
 * three objects given to the constructor by reference, so these must outlive the prjMngr. The
 * encoders know one layout, while the decoders follow the file's version and convert older records
 * to the current values.
 */
#include "engine/prjMngr.h"

#include "engine/CtabPresetTables.h"
#include "model/fileIO.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tess {

namespace {

constexpr std::array<uint8_t, 4> kMagic{'Q', 'V', 'R', 'T'};
// A reader picks the record layouts from this tag alone, so a new tag needs matching changes in
// the encoders, versionOf and trkRecordSize.
constexpr std::array<uint8_t, 4> kWrittenVersion{'T', '0', '0', '6'};
// The chord-shaped filler every section record carries after its key.
constexpr tChordInfo kFillerChord{0, 0x31, 0x7F, 0x7F, 0x7F};
constexpr uint32_t kFillerBytes = 8;
// Four bytes of time and four single bytes. This must equal what encodeChordRecord appends,
// because decodeSections checks the room for the chords with it.
constexpr uint32_t kChordBytes = 8;
constexpr uint8_t kNoCtab = 13;
// Replaces table number 0 of records up to T004, which has no place in their shift down by one.
constexpr uint8_t kOldDefaultCtab = 6;
// Offsets of HiKey inside a preset record, for the low, middle and high range.
constexpr std::array<uint32_t, 3> kPresetHiKey{32, 38, 44};

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void put64(std::vector<uint8_t>& out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v >> 32));
    put32(out, static_cast<uint32_t>(v));
}

uint32_t get32(const uint8_t* p)
{
    // The casts come before the shifts: a uint8_t promotes to signed int, where a byte of 0x80 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Reads big-endian values from a span and says when one does not fit.
class Cursor {
public:
    // The reading methods do not test bounds themselves. A caller first asks has for the bytes it
    // needs, and one call may cover several reads.
    explicit Cursor(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    // Compares with what is left instead of adding n to m_pos, so a huge n cannot wrap the sum and
    // pass.
    bool has(std::size_t n) const { return n <= remaining(); }
    uint8_t u8() { return m_bytes[m_pos++]; }
    uint16_t u16()
    {
        const uint16_t v = static_cast<uint16_t>(m_bytes[m_pos] << 8 | m_bytes[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    uint32_t u32()
    {
        const uint32_t v = get32(m_bytes.data() + m_pos);
        m_pos += 4;
        return v;
    }
    uint64_t u64()
    {
        // The high half gets its own statement because two reads in one expression could run in
        // either order and swap the halves.
        const uint64_t high = u32();
        return high << 32 | u32();
    }
    std::span<const uint8_t> take(std::size_t n)
    {
        const std::span<const uint8_t> s = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return s;
    }
    // A count with its top bit set stands for no elements.
    uint32_t count()
    {
        const uint32_t n = u32();
        return (n & 0x80000000u) != 0 ? 0 : n;
    }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

bool versionOf(const uint8_t* tag, prjMngr::tVersion& version)
{
    if (tag[0] != 'T' || tag[1] != '0' || tag[2] != '0' || tag[3] < '2' || tag[3] > '6')
        return false;
    // The enum values run in step with the digit: '5' - '2' = 3 is T005. The <= tests in
    // decodeTrkInfo rely on that order.
    version = static_cast<prjMngr::tVersion>(tag[3] - '2');
    return true;
}

bool hasChordList(prjMngr::tVersion v)
{
    // T003, T004 and T005 lie between two versions with a chord list yet carry none, so a <= test
    // would not do here.
    return v == prjMngr::tVersion::T006 || v == prjMngr::tVersion::T002;
}

std::array<tCTabPrm*, 3> blocksOf(tTrkAssign& a)
{
    // Main, Lo, Hi is the order of each group of three bytes in a track record.
    return {&a.prmMain, &a.prmLo, &a.prmHi};
}

std::array<const tCTabPrm*, 3> blocksOf(const tTrkAssign& a)
{
    return {&a.prmMain, &a.prmLo, &a.prmHi};
}

} // namespace

prjMngr::~prjMngr() = default;

uint32_t prjMngr::trkRecordSize(tVersion version)
{
    // The sizes are sums of the fields decodeTrkInfo reads: 5 + 3 + 3 + 1 + 10 = 22 for T002, 9
    // key and limit bytes more make 31, and 3 convAdjust bytes more make 34. A wrong size would
    // shift everything read after the record.
    switch (version) {
    case tVersion::T002:
        return 22;
    case tVersion::T003:
    case tVersion::T004:
        return 31;
    case tVersion::T005:
    case tVersion::T006:
        break;
    }
    return 34;
}

// ---- writing ---------------------------------------------------------------

void prjMngr::encodeTrkInfo(const CTrkInfo& trk, std::vector<uint8_t>& out)
{
    // Values go out field by field, not block by block: three ctab, then three conv, and so on.
    // The bytes must add up to the 34 of trkRecordSize for the written version.
    const tTrkAssign& a = trk.asgn;
    const auto blocks = blocksOf(a);
    out.insert(out.end(), a.pro.begin(), a.pro.end());
    out.push_back(a.atri);
    out.push_back(a.part);
    for (const tCTabPrm* b : blocks)
        out.push_back(b->ctab);
    for (const tCTabPrm* b : blocks)
        out.push_back(b->conv);
    for (const tCTabPrm* b : blocks)
        out.push_back(static_cast<uint8_t>(b->convAdjust));
    out.push_back(a.split);
    for (const tCTabPrm* b : blocks)
        out.push_back(b->HiKey);
    for (const tCTabPrm* b : blocks)
        out.push_back(b->LoLim);
    for (const tCTabPrm* b : blocks)
        out.push_back(b->HiLim);
    put32(out, a.qntData.qntEnable != 0 ? 1 : 0);
    put32(out, a.qntData.qntLen);
    out.push_back(a.qntData.qntSlitRatio);
    out.push_back(a.qntData.qntOffsetRatio);
}

void prjMngr::encodeChordRecord(const tChordInfo& chord, std::vector<uint8_t>& out)
{
    put32(out, chord.time);
    out.push_back(chord.root);
    out.push_back(chord.type);
    out.push_back(chord.bassRoot);
    out.push_back(chord.bassType);
}

Result prjMngr::encodeAnadValues(const tAnadValues& v, std::vector<uint8_t>& out)
{
    // Each list goes out as a count and then its elements, so an empty one still takes four bytes.
    // With all lists empty the part has 4 + 4 + 4 + 4 + 4 + 8 = 28 bytes.
    put32(out, static_cast<uint32_t>(v.values16.size()));
    for (const uint16_t x : v.values16) {
        out.push_back(static_cast<uint8_t>(x >> 8));
        out.push_back(static_cast<uint8_t>(x));
    }
    put32(out, static_cast<uint32_t>(v.valueLists64.size()));
    for (const auto& list : v.valueLists64) {
        put32(out, static_cast<uint32_t>(list.size()));
        for (const uint64_t x : list)
            put64(out, x);
    }
    put32(out, static_cast<uint32_t>(v.values64.size()));
    for (const uint64_t x : v.values64)
        put64(out, x);
    put32(out, v.value32);
    put32(out, static_cast<uint32_t>(v.values64b.size()));
    for (const uint64_t x : v.values64b)
        put64(out, x);
    put64(out, v.value64);
    return kOk;
}

Result prjMngr::encodeSections(const CFabricateSec& sections, std::vector<uint8_t>& out)
{
    put32(out, static_cast<uint32_t>(sections.sections.size()));
    for (const CSecInfo& sec : sections.sections) {
        put32(out, static_cast<uint32_t>(sec.timeS));
        put32(out, static_cast<uint32_t>(sec.timeE));
        put32(out, static_cast<uint32_t>(sec.name.size()));
        out.insert(out.end(), sec.name.begin(), sec.name.end());
        out.push_back(sec.keyRoot);
        out.push_back(sec.keyMode);
        // decodeSections steps over these eight bytes and the zero after them without looking at
        // their values, but their number must stay.
        encodeChordRecord(kFillerChord, out);
        out.push_back(0);
        out.push_back(sec.keySigMode);
        out.push_back(sec.keySigSmf);
        out.push_back(sec.keySigEst);
        out.push_back(sec.keySigMan);
        put32(out, static_cast<uint32_t>(sec.trkInfo.size()));
        for (const CTrkInfo& trk : sec.trkInfo)
            encodeTrkInfo(trk, out);
        // The count is written even when there are no chords, because a T006 reader expects it. A
        // section with no name, tracks or chords takes 35 bytes.
        put32(out, static_cast<uint32_t>(sec.chord.size()));
        for (const tChordInfo& c : sec.chord)
            encodeChordRecord(c, out);
    }
    return kOk;
}

Result prjMngr::encodeAnadInfo(std::vector<uint8_t>& out) const
{
    // The three parts are built apart because the header in front of them needs their lengths.
    std::vector<uint8_t> values, pairs, sections;
    if (const Result e = encodeAnadValues(m_anadInfo.anadValues, values))
        return nest(e, 1);
    put32(pairs, static_cast<uint32_t>(m_anadInfo.valuePairs.size()));
    for (const auto& [first, second] : m_anadInfo.valuePairs) {
        put32(pairs, first);
        put32(pairs, second);
    }
    if (const Result e = encodeSections(m_anadInfo.fabriSec, sections))
        return nest(e, 3);
    const auto la = static_cast<uint32_t>(values.size());
    const auto lb = static_cast<uint32_t>(pairs.size());
    // Three pairs of offset and length, counted from the start of this block. With 28 bytes of
    // values and 4 of pairs the offsets are 24, 52 and 56; decodeAnadInfo accepts no gaps between
    // the parts.
    put32(out, kAnadHeaderBytes);
    put32(out, la);
    put32(out, kAnadHeaderBytes + la);
    put32(out, lb);
    put32(out, kAnadHeaderBytes + la + lb);
    put32(out, static_cast<uint32_t>(sections.size()));
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), pairs.begin(), pairs.end());
    out.insert(out.end(), sections.begin(), sections.end());
    return kOk;
}

Result prjMngr::writeBytes(std::vector<uint8_t>& file) const
{
    std::vector<uint8_t> anad;
    // Encoding comes before file.clear(), so a failure here leaves the caller's vector as it was.
    if (const Result e = encodeAnadInfo(anad))
        return nest(e, 2);
    const auto l1 = static_cast<uint32_t>(m_smfBuf.size());
    const auto l2 = static_cast<uint32_t>(anad.size());
    // The 4 is the block's own length prefix, so an empty block still gives l3 = 4.
    const auto l3 = static_cast<uint32_t>(m_prjBlock.size() + 4);
    file.clear();
    file.reserve(kHeaderBytes + std::size_t{l1} + l2 + l3);
    file.insert(file.end(), kMagic.begin(), kMagic.end());
    file.insert(file.end(), kWrittenVersion.begin(), kWrittenVersion.end());
    put32(file, kHeaderFieldValue);
    // With 100 song bytes the next two fields are 100 and 140, though the block after the song
    // starts at byte 132.
    put32(file, l1);
    // The offsets count from the 40 the length field claims, not the real 32.
    put32(file, kHeaderFieldValue + l1);
    put32(file, l2);
    put32(file, kHeaderFieldValue + l1 + l2);
    put32(file, l3);
    file.insert(file.end(), m_smfBuf.begin(), m_smfBuf.end());
    file.insert(file.end(), anad.begin(), anad.end());
    put32(file, static_cast<uint32_t>(m_prjBlock.size()));
    file.insert(file.end(), m_prjBlock.begin(), m_prjBlock.end());
    return kOk;
}

Result prjMngr::write(const std::u16string& path)
{
    std::vector<uint8_t> file;
    if (const Result e = writeBytes(file))
        return e;
    // The image is complete before the disk is touched, so an encoding failure never reaches the
    // file.
    switch (fileIO::writeFileReplacing(
        path, file, {.tempSuffix = ".saving~", .whyFailed = &m_writeFailure, .writeBody = {}})) {
    case fileIO::tWriteResult::Ok:
        return kOk;
    case fileIO::tWriteResult::OpenFailed:
        return fail(3);
    case fileIO::tWriteResult::WriteFailed:
        break;
    }
    return fail(6);
}

// ---- reading ---------------------------------------------------------------

void prjMngr::decodeTrkInfo(std::span<const uint8_t> r, tVersion version, CTrkInfo& trk)
{
    tTrkAssign& a = trk.asgn;
    const auto blocks = blocksOf(a);
    // The offsets are fixed and not tested here: r must hold trkRecordSize(version) bytes, which
    // decodeSections checks before the call.
    a.pro = {r[0], r[1], r[2]};
    a.atri = r[3];
    a.part = r[4];
    for (std::size_t i = 0; i < 3; ++i) {
        blocks[i]->ctab = r[5 + i];
        blocks[i]->conv = r[8 + i];
        // Records before T005 have no such bytes and keep this 0.
        blocks[i]->convAdjust = 0;
    }
    std::size_t at = 11;
    if (version == tVersion::T005 || version == tVersion::T006) {
        for (std::size_t i = 0; i < 3; ++i)
            blocks[i]->convAdjust = static_cast<int8_t>(r[11 + i]);
        at = 14;
    }
    // From here the place depends on the version: in T006 split is byte 14, the ranges 15 to 23
    // and the quantise data 24 to 33; in T002 split is byte 11 and the quantise data starts at 12.
    a.split = r[at++];
    if (version != tVersion::T002) {
        for (std::size_t i = 0; i < 3; ++i) {
            blocks[i]->HiKey = r[at + i];
            blocks[i]->LoLim = r[at + 3 + i];
            blocks[i]->HiLim = r[at + 6 + i];
        }
        at += 9;
    }
    // Older table numbers count from 1: 1 to 15 become 0 to 14, 0 becomes 6, and 16 or more become
    // 13. This must run before the T002 preset lookup, which uses the new number.
    if (version <= tVersion::T004) {
        for (tCTabPrm* b : blocks)
            b->ctab = b->ctab == 0 ? kOldDefaultCtab : b->ctab <= 15 ? static_cast<uint8_t>(b->ctab - 1) : kNoCtab;
    }
    // Values 9 to 12 become 1 to 4; the others stay.
    if (version <= tVersion::T003) {
        for (tCTabPrm* b : blocks)
            if (b->conv >= 9 && b->conv <= 12)
                b->conv = static_cast<uint8_t>(b->conv - 8);
    }
    if (version == tVersion::T002) {
        // Main takes the preset's middle range, Lo its low, Hi its high.
        const std::array<uint32_t, 3> rangeOf{kPresetHiKey[1], kPresetHiKey[0], kPresetHiKey[2]};
        for (std::size_t i = 0; i < 3; ++i) {
            tCTabPrm* b = blocks[i];
            const tCtabPresetRecord* rec =
                b->ctab < ctabpreset::kTableSize ? findCtabPreset(tCtabPresetForm::Ctb2, b->ctab) : nullptr;
            if (rec) {
                // HiKey, LoLim and HiLim lie side by side in the preset, so Main reads bytes 38,
                // 39 and 40.
                b->HiKey = (*rec)[rangeOf[i]];
                b->LoLim = (*rec)[rangeOf[i] + 1];
                b->HiLim = (*rec)[rangeOf[i] + 2];
            } else {
                b->HiKey = 7;
                b->LoLim = 0;
                b->HiLim = 127;
            }
        }
    }
    a.qntData.qntEnable = (r[at] | r[at + 1] | r[at + 2] | r[at + 3]) != 0 ? 1 : 0;
    // Four bytes in the file but one in memory: a stored 480 becomes 255, where a bare cast would
    // give 224.
    a.qntData.qntLen = static_cast<uint8_t>(std::min<uint32_t>(get32(r.data() + at + 4), UINT8_MAX));
    a.qntData.qntSlitRatio = r[at + 8];
    a.qntData.qntOffsetRatio = r[at + 9];
}

Result prjMngr::decodeAnadValues(std::span<const uint8_t> part, tAnadValues& v)
{
    Cursor c(part);
    // Everything below only appends, so the lists must start empty.
    v = tAnadValues{};
    if (!c.has(4))
        return fail(1);
    uint32_t n = c.count();
    if (!c.has(std::size_t{n} * 2))
        return fail(2);
    v.values16.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        v.values16.push_back(c.u16());
    if (!c.has(4))
        return fail(3);
    n = c.count();
    // Every inner list needs at least its count: bounds the outer list too.
    if (!c.has(std::size_t{n} * 4))
        return fail(4);
    v.valueLists64.resize(n);
    for (auto& list : v.valueLists64) {
        if (!c.has(4))
            return fail(4);
        const uint32_t m = c.count();
        // The product is formed in std::size_t: in 32 bits, 0x20000000 elements of 8 bytes would
        // wrap to 0 and pass.
        if (!c.has(std::size_t{m} * 8))
            return fail(5);
        list.reserve(m);
        for (uint32_t i = 0; i < m; ++i)
            list.push_back(c.u64());
    }
    // Takes a separate code for a missing count and for elements that do not fit, so a failure
    // tells which list broke and how.
    const auto list64 = [&c](std::vector<uint64_t>& out, uint32_t noCount, uint32_t noRoom) -> Result {
        if (!c.has(4))
            return fail(noCount);
        const uint32_t m = c.count();
        if (!c.has(std::size_t{m} * 8))
            return fail(noRoom);
        out.reserve(m);
        for (uint32_t i = 0; i < m; ++i)
            out.push_back(c.u64());
        return kOk;
    };
    if (const Result e = list64(v.values64, 6, 7))
        return e;
    if (!c.has(4))
        return fail(8);
    v.value32 = c.u32();
    if (const Result e = list64(v.values64b, 9, 0xa))
        return e;
    if (!c.has(8))
        return fail(0xb);
    v.value64 = c.u64();
    return kOk;
}

Result prjMngr::decodeSections(std::span<const uint8_t> part, tVersion version, CFabricateSec& sections)
{
    Cursor c(part);
    if (!c.has(4))
        return fail(1);
    const uint32_t count = c.count();
    sections.clear();
    // No real list comes near this; a larger count is a crafted file.
    if (count > static_cast<uint32_t>(CSecInfo::kMaxSections))
        return fail(1);
    const uint32_t recordSize = trkRecordSize(version);
    for (uint32_t s = 0; s < count; ++s) {
        CSecInfo sec;
        if (!c.has(4))
            return fail(2);
        sec.timeS = static_cast<int32_t>(c.u32());
        if (!c.has(4))
            return fail(3);
        sec.timeE = static_cast<int32_t>(c.u32());
        if (!c.has(4))
            return fail(4);
        // Read with u32, not count: a length with its top bit set keeps its full value and must
        // fit, instead of standing for an empty name.
        const uint32_t nameLength = c.u32();
        if (!c.has(nameLength))
            return fail(5);
        const std::span<const uint8_t> name = c.take(nameLength);
        sec.name.assign(name.begin(), name.end());
        // One test covers the 15 bytes taken below: two key bytes, nine skipped bytes and four
        // keySig bytes.
        if (!c.has(2 + kFillerBytes + 1 + 4))
            return fail(7);
        sec.keyRoot = c.u8();
        sec.keyMode = c.u8();
        c.take(kFillerBytes + 1);
        sec.keySigMode = c.u8();
        sec.keySigSmf = c.u8();
        sec.keySigEst = c.u8();
        sec.keySigMan = c.u8();
        if (!c.has(4))
            return fail(8);
        const uint32_t tracks = c.count();
        // One record per MIDI channel at most.
        if (tracks > kMaxTracks)
            return fail(8);
        sec.trkInfo.reserve(tracks);
        for (uint32_t t = 0; t < tracks; ++t) {
            if (!c.has(recordSize))
                return fail(9);
            CTrkInfo trk;
            decodeTrkInfo(c.take(recordSize), version, trk);
            sec.trkInfo.push_back(std::move(trk));
        }
        // In T003 to T005 the next section starts right here; reading a count would swallow its
        // timeS.
        if (hasChordList(version)) {
            if (!c.has(4))
                return fail(0xb);
            const uint32_t chords = c.count();
            if (!c.has(std::size_t{chords} * kChordBytes))
                return fail(0xb);
            sec.chord.reserve(chords);
            for (uint32_t i = 0; i < chords; ++i) {
                tChordInfo chord;
                chord.time = c.u32();
                chord.root = c.u8();
                chord.type = c.u8();
                chord.bassRoot = c.u8();
                chord.bassType = c.u8();
                sec.chord.push_back(chord);
            }
        }
        // A section joins the list only when complete, so a failure midway drops this one and
        // leaves the earlier ones in place.
        sections.addSecInfo(std::move(sec));
    }
    return kOk;
}

Result prjMngr::decodeAnadInfo(std::span<const uint8_t> block, tVersion version)
{
    if (block.size() < kAnadHeaderBytes || get32(block.data()) != kAnadHeaderBytes)
        return fail(1);
    // Lengths are summed in 64 bits so that no crafted length wraps.
    const uint64_t la = get32(block.data() + 4);
    // Tested before subspan, whose behaviour is undefined when the range exceeds the span.
    if (block.size() < kAnadHeaderBytes + la)
        return fail(2);
    if (const Result e = decodeAnadValues(block.subspan(kAnadHeaderBytes, la), m_anadInfo.anadValues))
        return nest(e, 3);
    // The offset follows from the lengths and is not used to find the part, but it must agree with
    // them.
    if (get32(block.data() + 8) != kAnadHeaderBytes + la)
        return fail(4);
    const uint64_t lb = get32(block.data() + 12);
    if (block.size() < kAnadHeaderBytes + la + lb)
        return fail(5);
    Cursor pairs(block.subspan(kAnadHeaderBytes + la, lb));
    if (!pairs.has(4))
        return fail(0x16);
    m_anadInfo.valuePairs.clear();
    const uint32_t n = pairs.count();
    if (!pairs.has(std::size_t{n} * 8))
        return fail(0x16);
    m_anadInfo.valuePairs.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Read in its own statement because function arguments may be evaluated in either order,
        // which could swap the pair.
        const uint32_t first = pairs.u32();
        m_anadInfo.valuePairs.emplace_back(first, pairs.u32());
    }
    if (get32(block.data() + 16) != kAnadHeaderBytes + la + lb)
        return fail(7);
    const uint64_t lc = get32(block.data() + 20);
    // Only a block that is too short fails; bytes behind the sections are not looked at.
    if (block.size() < kAnadHeaderBytes + la + lb + lc)
        return fail(8);
    if (const Result e = decodeSections(block.subspan(kAnadHeaderBytes + la + lb, lc), version,
                                        m_anadInfo.fabriSec))
        return nest(e, 9);
    return kOk;
}

Result prjMngr::readBytes(std::span<const uint8_t> file)
{
    Cursor c(file);
    if (!c.has(4) || std::memcmp(c.take(4).data(), kMagic.data(), 4) != 0)
        return fail(2);
    tVersion version = tVersion::T006;
    if (!c.has(4) || !versionOf(c.take(4).data(), version))
        return fail(3);
    if (!c.has(4))
        return fail(4);
    if (c.u32() != kHeaderFieldValue)
        return fail(5);
    // Magic, version and length field took 12 bytes; the five fields left take 20.
    if (!c.has(kHeaderBytes - 12))
        return fail(4);
    const uint32_t l1 = c.u32();
    c.u32(); // the offsets are 8 too large and not needed: the blocks follow each other
    const uint32_t l2 = c.u32();
    c.u32();
    const uint32_t l3 = c.u32();
    // Each length is checked against what the file still holds before any copy.
    m_smfBuf.clear();
    // Each block is stored as soon as it is taken, so after a later failure the members hold what
    // was read before it.
    if (l1 > 0) {
        if (!c.has(l1))
            return fail(4);
        const std::span<const uint8_t> song = c.take(l1);
        m_smfBuf.assign(song.begin(), song.end());
    }
    // A zero length skips the decoder, which would refuse an empty block for lacking its header.
    if (l2 > 0) {
        if (!c.has(l2))
            return fail(4);
        if (const Result e = decodeAnadInfo(c.take(l2), version))
            return nest(e, 8);
    }
    if (l3 > 0) {
        if (!c.has(l3))
            return fail(4);
        // Without this test get32 could read past the block and l3 - 4 below would wrap.
        if (l3 < 4)
            return fail(0x1a);
        const std::span<const uint8_t> block = c.take(l3);
        const uint32_t n = get32(block.data());
        // n + 4 would wrap in 32 bits for n near the top.
        if (n > l3 - 4)
            return fail(0x2a);
        // The inner length decides: with l3 = 20 and n = 10, ten bytes are copied and the last six
        // ignored.
        m_prjBlock.assign(block.begin() + 4, block.begin() + 4 + n);
    }
    return kOk;
}

Result prjMngr::read(const std::u16string& path)
{
    std::vector<uint8_t> file;
    // The codes line up with those of readBytes: an empty file gives 2 like a wrong magic, and a
    // short read gives 4 like a block that does not fit.
    switch (fileIO::readWholeFile(path, file)) {
    case fileIO::tReadResult::Ok:
        break;
    case fileIO::tReadResult::OpenFailed:
        return fail(1);
    case fileIO::tReadResult::Empty:
        return fail(2);
    case fileIO::tReadResult::ShortRead:
    case fileIO::tReadResult::TooLarge:
        return fail(4);
    }
    return readBytes(file);
}

} // namespace tess
