// The preset loaders and range setters of CCtabData.
#include "engine/CCtabData.h"
#include "engine/CtabPresetTables.h"

namespace tess {

namespace {

// Has static storage, so the pointer presetOrZero returns to it stays valid after the call.
constexpr tCtabPresetRecord kZeroRecord{};

// Never returns null, so loadPreset can read its record without a check.
const uint8_t* presetOrZero(tCtabPresetForm form, uint32_t index)
{
    const tCtabPresetRecord* rec = findCtabPreset(form, index);
    return rec != nullptr ? rec->data() : kZeroRecord.data();
}

} // namespace

// Overwrites the whole table, both middle-range bounds included, so a caller that wants its own
// split must call setLowBassRange or setHighRange after loading. The zero record also replaces the
// blanks of the id and name with zero bytes, and the default midHigh of 127 with 0.
Result CCtabData::loadPreset(const uint8_t* rec, uint32_t index)
{
    using namespace ctabpreset;
    // The record's length and its own srcCh are not copied.
    discard(setChunkId(rec + kId, 4), "infallible");
    discard(setName(rec + kName, 8), "infallible");
    m_dstCh = rec[kDstCh];
    m_editable = rec[kEditable];
    discard(setNoteMute(rec + kNoteMute, 2), "infallible");
    discard(setChordMute(rec + kChordMute, 5), "infallible");
    m_srcRoot = rec[kSrcRoot];
    m_srcType = rec[kSrcType];
    m_midLow = rec[kMidLow];
    m_midHigh = rec[kMidHigh];
    for (uint32_t r = 0; r < kRanges; ++r) {
        // The qualified kRanges is the offset of the first row in the record; the plain one in the
        // loop is the class's count of three. Each row holds six bytes, so the high range (r = 2)
        // starts 12 bytes after that offset. The record goes range by range, the members field by
        // field.
        const uint8_t* row = rec + ctabpreset::kRanges + 6 * r;
        m_transRule[r] = row[0];
        m_transTable[r] = row[1];
        m_hiKey[r] = row[2];
        m_loLim[r] = row[3];
        m_hiLim[r] = row[4];
        m_retrigRule[r] = row[5];
    }
    m_ext0 = rec[kExt0];
    m_ext1 = rec[kExt1];
    discard(setExt2(rec + kExt2, 2), "infallible");
    m_ext3 = rec[kExt3];
    m_ext4 = rec[kExt4];
    m_specialFlag = rec[kSpecialFlag];
    discard(setSpecialWord(rec + kSpecialWord, 2), "infallible");
    for (uint32_t i = 0; i < kSpecialPairs; ++i) {
        // Pairs are interleaved in the record: pair 3 takes the bytes 6 and 7 past the offset. The
        // qualified name is again an offset, not the count.
        m_specialFirst[i] = rec[ctabpreset::kSpecialPairs + 2 * i];
        m_specialSecond[i] = rec[ctabpreset::kSpecialPairs + 2 * i + 1];
    }
    // Indexes reach here from 32-bit callers; the byte keeps the low bits.
    m_srcCh = static_cast<uint8_t>(index);
    m_specialCount = kSpecialPairs;
    return kOk;
}

Result CCtabData::loadCtb2Preset(uint32_t index)
{
    return loadPreset(presetOrZero(tCtabPresetForm::Ctb2, index), index);
}

Result CCtabData::loadAuditionPreset(uint32_t index)
{
    return loadPreset(presetOrZero(tCtabPresetForm::Audition, index), index);
}

Result CCtabData::loadCtabPreset(uint32_t index)
{
    return loadPreset(presetOrZero(tCtabPresetForm::Ctab, index), index);
}

Result CCtabData::setLowBassRange(uint32_t index, uint8_t split)
{
    // The size check comes before the indexing; an index past the table gives a row of zeros.
    const tCtabRangeRow row = index < kLowBassRanges.size() ? kLowBassRanges[index] : tCtabRangeRow{};
    m_transRule[0] = row.transRule;
    m_transTable[0] = row.transTable;
    m_hiKey[0] = row.HiKey;
    m_loLim[0] = row.LoLim;
    m_retrigRule[0] = row.retrigRule;
    // One note bounds both ranges: a split of 54 sets midLow and the low HiLim to 54, and the
    // row's own HiLim is not used.
    m_midLow = split;
    m_hiLim[0] = split;
    return kOk;
}

Result CCtabData::setHighRange(uint32_t index, uint8_t value)
{
    // Unlike the low range, this one keeps the row's HiLim; the value passed in reaches only
    // midHigh.
    const tCtabRangeRow row = index < kHighRanges.size() ? kHighRanges[index] : tCtabRangeRow{};
    m_transRule[2] = row.transRule;
    m_transTable[2] = row.transTable;
    m_hiKey[2] = row.HiKey;
    m_loLim[2] = row.LoLim;
    m_hiLim[2] = row.HiLim;
    m_retrigRule[2] = row.retrigRule;
    m_midHigh = value;
    return kOk;
}

} // namespace tess
