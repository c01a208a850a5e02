/*
 * Lays out the preset records at compile time and hands out pointers to them. Compact rows
 * describe the newer format; the audition rows are derived from those by patching, and the older
 * format's rows from the audition rows, so an edit to a base row flows into all three tables
 * unless a patch overrides that field. The put helpers write into a zeroed record, and bytes they
 * do not touch stay 0.
 */
#include "engine/CtabPresetTables.h"

namespace tess {

namespace {

using namespace ctabpreset;

// One preset as its table row states it; every other byte is fixed.
struct tPresetRow {
    // Eight characters and the terminator; a full name such as "BassMain" uses all nine.
    char name[9];
    uint8_t chordMute0; // first chord-mute byte; the other four are FF
    uint8_t srcType;
    uint8_t transRule;
    uint8_t transTable;
    uint8_t HiKey;
    uint8_t LoLim;
    uint8_t HiLim;
    uint8_t retrigRule;
};

// The newer format's presets; the index is the channel-table code.
constexpr tPresetRow kCtb2Rows[13] = {
    {"BassMain", 0x03, 2, 0, 0x81, 3, 28, 127, 2},
    {"BassIntr", 0x03, 2, 0, 7, 3, 28, 127, 1},
    {"ChrdMain", 0x03, 2, 1, 2, 7, 0, 127, 1},
    {"PhrsMain", 0x03, 2, 0, 1, 7, 0, 127, 1},
    {"Maj-min", 0x03, 2, 0, 7, 7, 0, 127, 1},
    {"Chroma", 0x03, 2, 0, 0, 7, 0, 127, 1},
    {"Drum4cc", 0x07, 2, 1, 0, 7, 0, 127, 1},
    {"Drum", 0x07, 2, 1, 0, 7, 0, 127, 1},
    {"SFX", 0x03, 2, 1, 0, 7, 0, 127, 1},
    {"ChrdMn11", 0x03, 14, 1, 2, 7, 0, 127, 1},
    {"ChrdArp", 0x03, 2, 0, 2, 7, 0, 127, 1},
    {"ChrdStrV", 0x03, 2, 2, 1, 7, 0, 127, 1},
    {"ChrdGApB", 0x03, 2, 2, 0x82, 7, 0, 127, 1},
};

// Patches a copy of the newer row. Row 1 changes from table 7 to 5, for instance, while row 3
// comes through unchanged.
constexpr tPresetRow kAuditionRow(uint32_t i)
{
    tPresetRow r = kCtb2Rows[i];
    // The older format's values where they differ.
    if (i == 1 || i == 4)
        r.transTable = 5;
    if (i == 2 || i == 7 || i == 8 || i == 9)
        r.HiKey = 0;
    // Together with the next patch this exchanges the tables of rows 11 and 12: 1 becomes 0x82 and
    // 0x82 becomes 1.
    if (i == 11)
        r.transTable = 0x82;
    if (i == 12)
        r.transTable = 1;
    return r;
}

// Builds on the audition row, so only row 0 needs a further change here.
constexpr tPresetRow kCtabRow(uint32_t i)
{
    tPresetRow r = kAuditionRow(i);
    if (i == 0)
        r.transTable = 3;
    return r;
}

constexpr void putId(tCtabPresetRecord& rec, const char* id)
{
    for (uint32_t k = 0; k < 4; ++k)
        rec[kId + k] = static_cast<uint8_t>(id[k]);
}

constexpr void putLength(tCtabPresetRecord& rec, uint8_t length)
{
    // The length is a four-byte big-endian field; its upper three bytes rely on the record having
    // been zeroed.
    rec[kLength + 3] = length;
}

constexpr void putName(tCtabPresetRecord& rec, const char* name)
{
    bool ended = false;
    for (uint32_t k = 0; k < 8; ++k) {
        // Once the end is seen, the name is not read again, which matters for literals shorter
        // than eight characters such as "Dummy". "Drum" comes out as those four letters and four
        // spaces.
        ended = ended || name[k] == '\0';
        rec[kName + k] = ended ? uint8_t{' '} : static_cast<uint8_t>(name[k]);
    }
}

constexpr void putRanges(tCtabPresetRecord& rec, tCtabRangeRow row)
{
    for (uint32_t r = 0; r < 3; ++r) {
        // The three ranges start at 30, 36 and 42, so the last byte written is 47, just before the
        // ext bytes at 48. All three begin with the same values; the builders adjust single ranges
        // later.
        const uint32_t at = kRanges + 6 * r;
        rec[at + 0] = row.transRule;
        rec[at + 1] = row.transTable;
        rec[at + 2] = row.HiKey;
        rec[at + 3] = row.LoLim;
        rec[at + 4] = row.HiLim;
        rec[at + 5] = row.retrigRule;
    }
}

constexpr void putMutes(tCtabPresetRecord& rec, uint8_t noteMute0, uint8_t noteMute1, uint8_t chordMute0)
{
    rec[kNoteMute] = noteMute0;
    rec[kNoteMute + 1] = noteMute1;
    rec[kChordMute] = chordMute0;
    for (uint32_t k = 1; k < 5; ++k)
        rec[kChordMute + k] = 0xFF;
}

// Record 6 ("Drum4cc") is the only one with ext bytes.
constexpr tCtabPresetRecord makeRecord(const tPresetRow& row, const char* id, uint8_t length, bool drum4cc)
{
    // Source and destination channel stay 0 in these records, and the builders set both after
    // loading.
    tCtabPresetRecord rec{};
    putId(rec, id);
    putLength(rec, length);
    putName(rec, row.name);
    putMutes(rec, 0x0F, 0xFF, row.chordMute0);
    rec[kSrcType] = row.srcType;
    rec[kMidLow] = 0;
    rec[kMidHigh] = 127;
    putRanges(rec, {row.transRule, row.transTable, row.HiKey, row.LoLim, row.HiLim, row.retrigRule});
    if (drum4cc) {
        rec[kExt1] = 1;
        // This ext field takes two bytes, 50 and 51, and the value goes into the second.
        rec[kExt2 + 1] = 0x18;
        rec[kExt3] = 0x31;
        rec[kExt4] = 0x50;
    }
    return rec;
}

// Record 13, the same in every table: no id and no name.
constexpr tCtabPresetRecord makeRecord13()
{
    // Its id and name bytes stay 0 rather than spaces, because neither helper is called. The
    // combiners turn away codes above 12 before loading a preset, so their fillSection() does not
    // use this record.
    tCtabPresetRecord rec{};
    putLength(rec, 47);
    rec[kDstCh] = 8;
    putMutes(rec, 0x0F, 0xFF, 0x07);
    rec[kSrcType] = 2;
    rec[kMidHigh] = 127;
    putRanges(rec, {1, 0, 6, 0, 127, 1});
    return rec;
}

// Unlike the ordinary records, both note-mute bytes are 0. The two forms differ in id, length and
// HiKey only.
constexpr tCtabPresetRecord makeDummy(const char* id, uint8_t length, uint8_t hiKey)
{
    tCtabPresetRecord rec{};
    putId(rec, id);
    putLength(rec, length);
    putName(rec, "Dummy");
    putMutes(rec, 0x00, 0x00, 0x03);
    rec[kSrcType] = 2;
    rec[kMidHigh] = 127;
    putRanges(rec, {1, 0, hiKey, 0, 127, 1});
    return rec;
}

using tTable = std::array<tCtabPresetRecord, kTableSize>;

template <class RowOf>
constexpr tTable makeTable(RowOf rowOf, const char* id, uint8_t length)
{
    tTable t{};
    // The bound matches the 13 rows of the base table, and slot 13 is filled separately below. A
    // new row means changing this bound, the table size and the code limits in the builders
    // together.
    for (uint32_t i = 0; i < 13; ++i)
        t[i] = makeRecord(rowOf(i), id, length, i == 6);
    t[13] = makeRecord13();
    return t;
}

// The lambda gives the plain row array the same callable shape as the two deriving functions.
constexpr tTable kCtb2Table = makeTable([](uint32_t i) { return kCtb2Rows[i]; }, "Ctb2", 47);
constexpr tTable kAuditionTable = makeTable(kAuditionRow, "Ctb2", 47);
constexpr tTable kCtabTable = makeTable(kCtabRow, "Ctab", 27);
constexpr tCtabPresetRecord kCtb2Dummy = makeDummy("Ctb2", 47, 7);
constexpr tCtabPresetRecord kCtabDummy = makeDummy("Ctab", 27, 0);

} // namespace

// The result points at constant data that lives as long as the program, so callers must not free
// it.
const tCtabPresetRecord* findCtabPreset(tCtabPresetForm form, uint32_t index)
{
    const bool older = form == tCtabPresetForm::Ctab;
    // Tested before the size check, which would otherwise turn 15 away. Audition shares the newer
    // form's Dummy; index 14 has no record and gives null.
    if (index == kDummyIndex)
        return older ? &kCtabDummy : &kCtb2Dummy;
    if (index >= kTableSize)
        return nullptr;
    switch (form) {
    case tCtabPresetForm::Ctb2:
        return &kCtb2Table[index];
    case tCtabPresetForm::Audition:
        return &kAuditionTable[index];
    case tCtabPresetForm::Ctab:
        return &kCtabTable[index];
    }
    return nullptr;
}

} // namespace tess
