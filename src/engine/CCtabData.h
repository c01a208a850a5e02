#pragma once
// One channel table of a "CASM" section, in memory. The same record serves
// both file forms: "Ctab" stores one range (written from the middle range
// here), "Ctb2" stores three ranges plus the middle-range bounds and the ext
// bytes. `chunkId` says which form the writer uses.
#include "model/ResultCode.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tess {

class CCtabData {
public:
    static constexpr uint32_t kRanges = 3;      // 0 low, 1 middle, 2 high
    static constexpr uint32_t kSpecialPairs = 4;

    CCtabData() = default;
    CCtabData(const CCtabData&) = default;
    CCtabData& operator=(const CCtabData&) = default;
    virtual ~CCtabData() = default;

    // Multi-byte fields: `length` in/out. A length at least the field's width
    // copies the whole field and becomes the width; a smaller one copies that
    // many leading bytes. Null buffer or length 0: 0x80000001.
    Result getChunkId(uint8_t* buffer, uint32_t* length) const;
    Result getName(uint8_t* buffer, uint32_t* length) const;
    Result getNoteMute(uint8_t* buffer, uint32_t* length) const;
    Result getChordMute(uint8_t* buffer, uint32_t* length) const;
    Result getExt2(uint8_t* buffer, uint32_t* length) const;
    Result getSpecialWord(uint8_t* buffer, uint32_t* length) const;
    // The field is reset first (blanks for the id and the name, zeros
    // otherwise), then the smaller of length and width is copied.
    Result setChunkId(const uint8_t* buffer, uint32_t length);
    Result setName(const uint8_t* buffer, uint32_t length);
    Result setNoteMute(const uint8_t* buffer, uint32_t length);
    Result setChordMute(const uint8_t* buffer, uint32_t length);
    Result setExt2(const uint8_t* buffer, uint32_t length);
    Result setSpecialWord(const uint8_t* buffer, uint32_t length);

    Result getSrcCh(uint8_t* out) const { return put(out, m_srcCh); }
    Result getDstCh(uint8_t* out) const { return put(out, m_dstCh); }
    Result getEditable(uint8_t* out) const { return put(out, m_editable); }
    Result getSrcRoot(uint8_t* out) const { return put(out, m_srcRoot); }
    Result getSrcType(uint8_t* out) const { return put(out, m_srcType); }
    Result getMidLow(uint8_t* out) const { return put(out, m_midLow); }
    Result getMidHigh(uint8_t* out) const { return put(out, m_midHigh); }
    Result getExt0(uint8_t* out) const { return put(out, m_ext0); }
    Result getExt1(uint8_t* out) const { return put(out, m_ext1); }
    Result getExt3(uint8_t* out) const { return put(out, m_ext3); }
    Result getExt4(uint8_t* out) const { return put(out, m_ext4); }
    Result getSpecialFlag(uint8_t* out) const { return put(out, m_specialFlag); }
    Result getSpecialCount(uint8_t* out) const { return put(out, m_specialCount); }

    Result setSrcCh(uint8_t v) { m_srcCh = v; return kOk; }
    Result setDstCh(uint8_t v) { m_dstCh = v; return kOk; }
    Result setEditable(uint8_t v) { m_editable = v; return kOk; }
    Result setSrcRoot(uint8_t v) { m_srcRoot = v; return kOk; }
    Result setSrcType(uint8_t v) { m_srcType = v; return kOk; }
    Result setMidLow(uint8_t v) { m_midLow = v; return kOk; }
    Result setMidHigh(uint8_t v) { m_midHigh = v; return kOk; }
    Result setExt0(uint8_t v) { m_ext0 = v; return kOk; }
    Result setExt1(uint8_t v) { m_ext1 = v; return kOk; }
    Result setExt3(uint8_t v) { m_ext3 = v; return kOk; }
    Result setExt4(uint8_t v) { m_ext4 = v; return kOk; }
    Result setSpecialFlag(uint8_t v) { m_specialFlag = v; return kOk; }
    // Not limited here: the writer refuses a count above 4.
    Result setSpecialCount(uint8_t v) { m_specialCount = v; return kOk; }

    // Per-range fields: range 0..2, else 0x80000001.
    Result getTransRule(uint32_t range, uint8_t* out) const { return getAt(m_transRule, range, out); }
    Result getTransTable(uint32_t range, uint8_t* out) const { return getAt(m_transTable, range, out); }
    Result getHiKey(uint32_t range, uint8_t* out) const { return getAt(m_hiKey, range, out); }
    Result getLoLim(uint32_t range, uint8_t* out) const { return getAt(m_loLim, range, out); }
    Result getHiLim(uint32_t range, uint8_t* out) const { return getAt(m_hiLim, range, out); }
    Result getRetrigRule(uint32_t range, uint8_t* out) const { return getAt(m_retrigRule, range, out); }
    Result setTransRule(uint32_t range, uint8_t v) { return setAt(m_transRule, range, v); }
    Result setTransTable(uint32_t range, uint8_t v) { return setAt(m_transTable, range, v); }
    Result setHiKey(uint32_t range, uint8_t v) { return setAt(m_hiKey, range, v); }
    Result setLoLim(uint32_t range, uint8_t v) { return setAt(m_loLim, range, v); }
    Result setHiLim(uint32_t range, uint8_t v) { return setAt(m_hiLim, range, v); }
    Result setRetrigRule(uint32_t range, uint8_t v) { return setAt(m_retrigRule, range, v); }

    // Special pairs: index 0..3, else 0x80000001. Setting a pair raises the
    // count to index + 1 when it is lower.
    Result getSpecialFirst(uint32_t index, uint8_t* out) const { return getAt(m_specialFirst, index, out); }
    Result getSpecialSecond(uint32_t index, uint8_t* out) const { return getAt(m_specialSecond, index, out); }
    Result setSpecialFirst(uint32_t index, uint8_t v);
    Result setSpecialSecond(uint32_t index, uint8_t v);

    // Presets (the tables are in CtabPresetTables): indices 0..13 take that
    // record, 15 the form's Dummy, any other all-zero fields. srcCh becomes
    // the index and specialCount 4. Return 0.
    Result loadCtb2Preset(uint32_t index);
    Result loadAuditionPreset(uint32_t index);
    Result loadCtabPreset(uint32_t index);
    // Low range of a split bass: index 0 takes the row, others zeros; midLow
    // and the low HiLim become the split note either way.
    Result setLowBassRange(uint32_t index, uint8_t split);
    // High range: index 0 or 1 takes that row, others zeros; midHigh := value.
    Result setHighRange(uint32_t index, uint8_t value);

    bool operator==(const CCtabData&) const = default;

private:
    Result loadPreset(const uint8_t* record, uint32_t index);

    static Result put(uint8_t* out, uint8_t v)
    {
        if (out)
            *out = v;
        return kOk;
    }
    template <size_t N>
    static Result getAt(const std::array<uint8_t, N>& a, uint32_t i, uint8_t* out)
    {
        if (i >= N)
            return fail(1);
        return put(out, a[i]);
    }
    template <size_t N>
    static Result setAt(std::array<uint8_t, N>& a, uint32_t i, uint8_t v)
    {
        if (i >= N)
            return fail(1);
        a[i] = v;
        return kOk;
    }
    template <size_t N>
    static Result getBytes(const std::array<uint8_t, N>& a, uint8_t* buffer, uint32_t* length);
    template <size_t N>
    static Result setBytes(std::array<uint8_t, N>& a, uint8_t fill, const uint8_t* buffer, uint32_t length);

    std::array<uint8_t, 4> m_chunkId{' ', ' ', ' ', ' '};
    uint8_t m_srcCh = 0;
    std::array<uint8_t, 8> m_name{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    uint8_t m_dstCh = 0;
    uint8_t m_editable = 0;
    std::array<uint8_t, 2> m_noteMute{};
    std::array<uint8_t, 5> m_chordMute{};
    uint8_t m_srcRoot = 0;
    uint8_t m_srcType = 0;
    uint8_t m_midLow = 0;
    uint8_t m_midHigh = 127;
    // Field by field: all three transRule values, then transTable, ...
    std::array<uint8_t, kRanges> m_transRule{};
    std::array<uint8_t, kRanges> m_transTable{};
    std::array<uint8_t, kRanges> m_hiKey{};
    std::array<uint8_t, kRanges> m_loLim{};
    std::array<uint8_t, kRanges> m_hiLim{};
    std::array<uint8_t, kRanges> m_retrigRule{};
    // Never interpreted: carried from presets or the file read.
    uint8_t m_ext0 = 0;
    uint8_t m_ext1 = 0;
    std::array<uint8_t, 2> m_ext2{};
    uint8_t m_ext3 = 0;
    uint8_t m_ext4 = 0;
    uint8_t m_specialFlag = 0;
    std::array<uint8_t, 2> m_specialWord{};
    std::array<uint8_t, kSpecialPairs> m_specialFirst{};
    std::array<uint8_t, kSpecialPairs> m_specialSecond{};
    uint8_t m_specialCount = 0; // pairs in use
};

} // namespace tess
