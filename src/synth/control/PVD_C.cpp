/*
 * Reads voices, waves, drum kits and piano records straight out of a voice-data bank in memory and
 * hands back pointers into it. init() keeps the caller's pointers and runs validate(), which
 * copies the table offsets from the header and follows them once, so the lookups can later follow
 * the same offsets unchecked. For a key on, voice() turns bank and program into a voice record,
 * and selectElements() goes from its elements through their wave groups to wave records. Nothing
 * is copied, so the bank and sample memory must stay in place and unchanged for as long as the
 * object or a returned pointer is in use.
 */
#include "synth/control/PVD_C.h"

#include "synth/control/WaveImageLayout.h"

namespace tess::kvsyn::pelmar {

using namespace layout;

bool PVD_C::init(const std::uint8_t* bank, std::uint32_t bankLength, const std::uint8_t* samples,
                 std::uint32_t sampleLength)
{
    // The members are set before the check because validate() reads m_bank and inside() measures
    // against m_length. When it fails the bank pointer is cleared again, which makes voice(),
    // exists(), curve(), pianoData() and contains() answer null, empty or false.
    m_bank = bank;
    m_length = bankLength;
    m_samples = samples;
    m_sampleLength = sampleLength;
    if (!validate()) {
        m_bank = nullptr;
        m_length = 0;
        m_voiceCount = 0;
        m_slotCount = 0;
        m_pianoCount = 0;
        return false;
    }
    return true;
}

bool PVD_C::validate()
{
    // The length is tested before the magic is read, so a buffer shorter than the header is never
    // dereferenced.
    if (!m_bank || m_length < kHeaderSize || u32(m_bank + kHMagic) != kBankMagic)
        return false;
    if (u32(m_bank + kHSize) > m_length)
        return false;
    m_bankIndex = u32(m_bank + kHBankIndex);
    m_programTable = u32(m_bank + kHProgramTable);
    m_slotCount = u32(m_bank + kHSlotCount);
    m_voiceTable = u32(m_bank + kHVoiceTable);
    m_waveData = u32(m_bank + kHWaveData);
    m_waveCount = u32(m_bank + kHWaveCount);
    m_voiceCount = u32(m_bank + kHVoiceCount);
    m_drumTable = u32(m_bank + kHDrumTable);
    m_drumCount = u32(m_bank + kHDrumCount);
    m_groupTable = u32(m_bank + kHGroupTable);
    m_groupCount = u32(m_bank + kHGroupCount);
    m_curveArea = u32(m_bank + kHCurveArea);
    m_curveCount = u32(m_bank + kHCurveCount);
    m_pianoDirectory = u32(m_bank + kHPianoDirectory);
    m_pianoCount = 0;
    // Offset 0 means the bank has no piano data. Otherwise a 32-bit count stands at the offset,
    // followed by that many 32-bit record offsets. The count stops at 255 because a voice names
    // its record in a single byte.
    if (m_pianoDirectory != 0) {
        if (!inside(m_pianoDirectory, 4))
            return false;
        m_pianoCount = u32(m_bank + m_pianoDirectory);
        if (m_pianoCount > 255 || !inside(std::uint64_t{m_pianoDirectory} + 4, std::uint64_t{m_pianoCount} * 4))
            return false;
        for (std::uint32_t i = 0; i < m_pianoCount; ++i)
            if (!inside(u32(m_bank + m_pianoDirectory + 4 + 4 * i), kPianoRecordSize))
                return false;
    }
    // The limits keep the "none" markers free: slot byte 255 and the 16-bit value 0xFFFF never
    // name a real entry. With 255 slots the highest number is 254.
    if (m_slotCount > 255 || m_voiceCount > 0xFFFF || m_waveCount > 0xFFFF || m_groupCount > 0xFFFF ||
        m_drumCount > 0xFFFF || m_curveCount > 0xFFFF)
        return false;
    // Sizes are computed in 64 bits so that a large count or offset cannot wrap round and pass.
    // The bank index holds one byte per MSB/LSB pair, and each slot of the program table takes 256
    // bytes, a 16-bit voice number for each of 128 programs.
    if (!inside(m_bankIndex, 128 * 128) || !inside(m_programTable, std::uint64_t{m_slotCount} * 256) ||
        !inside(m_voiceTable, std::uint64_t{m_voiceCount} * 4) ||
        !inside(m_waveData, std::uint64_t{m_waveCount} * kWaveRecordSize) ||
        !inside(m_drumTable, std::uint64_t{m_drumCount} * 4) || !inside(m_groupTable, std::uint64_t{m_groupCount} * 4) ||
        !inside(m_curveArea, std::uint64_t{m_curveCount} * 128))
        return false;
    for (int i = 0; i < 128 * 128; ++i) {
        const std::uint8_t slot = m_bank[m_bankIndex + static_cast<std::uint32_t>(i)];
        if (slot != 255 && slot >= m_slotCount)
            return false;
    }
    for (std::uint32_t i = 0; i < m_slotCount * 128; ++i) {
        const std::uint16_t v = u16(m_bank + m_programTable + 2 * i);
        if (v != 0xFFFF && v >= m_voiceCount)
            return false;
    }
    // The start is a byte offset into the sample area while the length counts 16-bit samples:
    // start 200 with 1000 samples needs 2200 bytes. An odd start is refused because it would split
    // a sample.
    for (std::uint32_t w = 0; w < m_waveCount; ++w) {
        const std::uint8_t* r = m_bank + m_waveData + w * kWaveRecordSize;
        const std::uint64_t start = u32(r + kRStart);
        const std::uint64_t length = u32(r + kRLength);
        const std::uint32_t loopStart = u32(r + kRLoopStart);
        const std::uint32_t loopEnd = u32(r + kRLoopEnd);
        if (r[kRFormat] != kFormat16 || length < 2 || start + 2 * length > m_sampleLength || start % 2 != 0)
            return false;
        // The guard sample after the loop end must exist.
        if (loopStart > loopEnd || loopEnd >= length || r[kRRootKey] > 127 || u32(r + kRRate) == 0 ||
            u32(r + kRRate) > 192000)
            return false;
    }
    for (std::uint32_t g = 0; g < m_groupCount; ++g) {
        const std::uint32_t off = u32(m_bank + m_groupTable + 4 * g);
        if (!inside(off, kGroupHeader))
            return false;
        const std::uint8_t* gp = m_bank + off;
        const std::uint32_t stride = static_cast<std::uint32_t>(groupStride(gp[kGFlags]));
        // The stride comes from the group's own flags, and it must hold at least one basic wave
        // entry because selectElements() reads those fields at every step.
        if (stride < kWaveEntrySize || !inside(std::uint64_t{off} + kGroupHeader, std::uint64_t{gp[kGCount]} * stride))
            return false;
        for (int k = 0; k < gp[kGCount]; ++k) {
            const std::uint8_t* w = gp + kGroupHeader + k * stride;
            // The wave number counts from 0 but the pair number counts from 1, with 0 for no pair.
            // So with 10 waves a pair value of 10 is valid and means wave 9.
            if (u16(w + kWWave) >= m_waveCount || u16(w + kWPairWave) > m_waveCount)
                return false;
        }
    }
    for (std::uint32_t v = 0; v < m_voiceCount; ++v) {
        const std::uint32_t off = u32(m_bank + m_voiceTable + 4 * v);
        if (!inside(off, kVoiceHeader))
            return false;
        const std::uint8_t* vp = m_bank + off;
        if (!inside(std::uint64_t{off} + kVoiceHeader, std::uint64_t{vp[kVElementCount]} * kElementSize))
            return false;
        const std::uint16_t kit = u16(vp + kVDrumKit);
        if (kit != 0xFFFF && kit >= m_drumCount)
            return false;
        // The piano number also counts from 1, with 0 for none, which is why it may equal the
        // count.
        if (vp[kVVelocityCurve] > m_curveCount || vp[kVPianoData] > m_pianoCount)
            return false;
        for (int e = 0; e < vp[kVElementCount]; ++e)
            if (u16(vp + kVoiceHeader + e * kElementSize + kEGroup) >= m_groupCount)
                return false;
    }
    for (std::uint32_t k = 0; k < m_drumCount; ++k)
        if (!inside(u32(m_bank + m_drumTable + 4 * k), kDrumNotes * kDrumRecord))
            return false;
    return true;
}

bool PVD_C::contains(const void* p) const
{
    const auto* b = static_cast<const std::uint8_t*>(p);
    return m_bank && b >= m_bank && b < m_bank + m_length;
}

// Two steps lead to the voice: the bank index gives a slot, and the slot's program row gives a
// voice number. MSB 1 and LSB 2 read index byte 130; slot 3 with program 5 then reads the program
// table at byte 3 * 256 + 10 = 778. An empty slot or program gives null, with no fallback to
// another bank.
const std::uint8_t* PVD_C::voice(int msb, int lsb, int program) const
{
    if (!m_bank || msb < 0 || msb > 127 || lsb < 0 || lsb > 127 || program < 0 || program > 127)
        return nullptr;
    const std::uint8_t slot = m_bank[m_bankIndex + static_cast<std::uint32_t>(msb * 128 + lsb)];
    if (slot == 255)
        return nullptr;
    const std::uint16_t v = u16(m_bank + m_programTable + slot * 256u + static_cast<std::uint32_t>(program) * 2);
    if (v == 0xFFFF)
        return nullptr;
    return m_bank + u32(m_bank + m_voiceTable + 4u * v);
}

bool PVD_C::exists(int msb, int lsb, int program) const
{
    // Program 255 asks about the bank alone: the answer is true when the MSB/LSB pair has a slot,
    // even if single programs in it are empty.
    if (program == 255) {
        if (!m_bank || msb < 0 || msb > 127 || lsb < 0 || lsb > 127)
            return false;
        return m_bank[m_bankIndex + static_cast<std::uint32_t>(msb * 128 + lsb)] != 255;
    }
    return voice(msb, lsb, program) != nullptr;
}

// Makes no range check. The index must come from an element of a validated voice, whose group
// number validate() has compared with the group count.
const std::uint8_t* PVD_C::group(int index) const { return m_bank + u32(m_bank + m_groupTable + 4u * static_cast<std::uint32_t>(index)); }

const std::uint8_t* PVD_C::waveRecord(int index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_waveCount)
        return nullptr;
    return m_bank + m_waveData + static_cast<std::uint32_t>(index) * kWaveRecordSize;
}

// Bit 1 needs a walk through every wave entry of every element's group, as the flag sits on the
// waves and not on the voice. A voice of kind 2 with its own flag bit clear and one such wave
// gives 0x0202.
std::uint16_t PVD_C::voiceFlags(const std::uint8_t* v) const
{
    if (!v)
        return 0;
    std::uint16_t flags = v[kVFlags] & 1;
    for (int e = 0; e < v[kVElementCount]; ++e) {
        const std::uint8_t* g = group(u16(v + kVoiceHeader + e * kElementSize + kEGroup));
        const int stride = groupStride(g[kGFlags]);
        for (int k = 0; k < g[kGCount]; ++k)
            if (g[kGroupHeader + k * stride + kWFlags] & 1)
                flags |= 2;
    }
    return static_cast<std::uint16_t>(flags | v[kVKind] << 8);
}

// Adds at most one layer per element, namely the first wave entry of its group that fits, so the
// order of entries in a group decides between overlapping ranges. The output array needs room for
// kMaxChoices entries; the return value says how many were filled.
int PVD_C::selectElements(const std::uint8_t* v, int note, int velocity, std::uint16_t selMask, std::uint8_t selValue,
                          ElementChoice* out, bool keyOffLayers) const
{
    if (!v)
        return 0;
    int count = 0;
    for (int e = 0; e < v[kVElementCount] && count < kMaxChoices; ++e) {
        const std::uint8_t* el = v + kVoiceHeader + e * kElementSize;
        if (((el[kEFlags] & kEKeyOffLayer) != 0) != keyOffLayers)
            continue;
        // The offset is a signed 7-bit number: 0x3F is +63, 0x40 is -64 and 0x7F is -1. The sum is
        // clamped to 0..127, and this adjusted velocity is what both range tests use and the
        // choice carries.
        int offset = el[kEVelocityOffset] & 0x7F;
        if (offset >= 64)
            offset -= 128;
        int vel = velocity + offset;
        vel = vel < 0 ? 0 : (vel > 127 ? 127 : vel);
        if (note < el[kENoteLow] || note > el[kENoteHigh] || vel < el[kEVelLow] || vel > el[kEVelHigh])
            continue;
        const std::uint8_t* g = group(u16(el + kEGroup));
        const int stride = groupStride(g[kGFlags]);
        for (int k = 0; k < g[kGCount]; ++k) {
            const std::uint8_t* w = g + kGroupHeader + k * stride;
            if (note < w[kWNoteLow] || note > w[kWNoteHigh] || vel < w[kWVelLow] || vel > w[kWVelHigh])
                continue;
            std::uint16_t mask = static_cast<std::uint16_t>(w[kWMaskHigh] << 8 | w[kWFlags]);
            // On a note-off layer the element flag marks timed release, not a selection.
            if (keyOffLayers)
                mask = static_cast<std::uint16_t>(mask & ~kSelectTimedLayer);
            // An entry without a mask plays only when no selection is active. An entry with one
            // needs a bit in common with selMask, and its selection byte must be 0 or equal
            // selValue: mask 0x0004 with selection 3 plays for selMask 0x0006 only if selValue is
            // 3.
            const bool match = (mask == 0 && selMask == 0) ||
                               ((mask & selMask) != 0 && (w[kWSelection] == 0 || w[kWSelection] == selValue));
            // The extra test refuses a mask with bit 15 set.
            if (!match || (mask & 0x8000))
                continue;
            const std::uint16_t pair = u16(w + kWPairWave);
            out[count++] = {el, w, waveRecord(u16(w + kWWave)), pair ? waveRecord(pair - 1) : nullptr,
                            static_cast<std::uint8_t>(vel), stride};
            break;
        }
    }
    return count;
}

// Only a voice with the drum flag and a kit has drum records. They lie one after another from
// kDrumFirstNote, so the note's distance from it picks the record; notes outside the kit give
// null.
const std::uint8_t* PVD_C::drumRecordOfVoice(const std::uint8_t* v, int note) const
{
    if (!v || !(v[kVFlags] & 1) || note < kDrumFirstNote || note >= kDrumFirstNote + kDrumNotes)
        return nullptr;
    const std::uint16_t kit = u16(v + kVDrumKit);
    if (kit == 0xFFFF)
        return nullptr;
    return m_bank + u32(m_bank + m_drumTable + 4u * kit) + static_cast<std::uint32_t>(note - kDrumFirstNote) * kDrumRecord;
}

const std::uint8_t* PVD_C::drumRecord(int msb, int lsb, int program, int note) const
{
    return drumRecordOfVoice(voice(msb, lsb, program), note);
}

const std::uint8_t* PVD_C::curve(int number) const
{
    if (!m_bank || number < 0 || static_cast<std::uint32_t>(number) >= m_curveCount)
        return nullptr;
    return m_bank + m_curveArea + static_cast<std::uint32_t>(number) * 128;
}

PianoData PVD_C::pianoData(const std::uint8_t* v) const
{
    if (!v || !m_bank || v[kVPianoData] == 0 || v[kVPianoData] > m_pianoCount)
        return PianoData{};
    return PianoData{m_bank + u32(m_bank + m_pianoDirectory + 4u * v[kVPianoData])};
}

// Adds one byte from each table and caps the sum, so 200 + 100 gives 255.
int PianoData::pedalDamping(int pedal, int timeIndex) const
{
    const int d = at(kPPedalLevel, pedal, 127) + at(kPPedalTime, timeIndex, 127);
    return d > 255 ? 255 : d;
}

ToneGroupDescription PVD_C::describe(const std::uint8_t* r) const
{
    ToneGroupDescription d;
    if (!r)
        return d;
    switch (r[0]) {
    case 1: d.code = 3; break;
    case 2: d.code = 4; break;
    case 6: d.code = 8; break;
    case 4: d.code = static_cast<std::uint16_t>(5 + (r[1] & 1)); break;
    case 5: {
        // Byte 2 names the curve, byte 3 holds the flags, byte 4 the type 1..7.
        const std::uint8_t* table = curve(r[2]);
        // A type outside 1..7 is pulled to the nearest end, so it fits the low three bits and
        // leaves bit 3 free for flag 0x08 below.
        const int type = r[4] < 1 ? 1 : (r[4] > 7 ? 7 : r[4]);
        // The top four bits take the low nibble of the curve's first byte, or 0 if the curve is
        // absent. Flag bits 0, 1 and 2 go to bits 11, 10 and 9, and bit 8 is always set. A first
        // byte of 0x25 with flags 0x03 and type 3 gives 0x5D03.
        int v = (table ? (table[0] & 0x0F) : 0) << 12;
        v |= (r[3] & 1) << 11 | (r[3] >> 1 & 1) << 10 | (r[3] >> 2 & 1) << 9;
        v |= 0x100 | type;
        if (r[3] & 0x08)
            v |= 0x108;
        d.code = 7;
        d.value = static_cast<std::uint16_t>(v);
        break;
    }
    case 7:
    case 8:
        // A range is present unless it is the full one (high 127, low 0).
        d.code = 9;
        // Bytes 4 and 5 decide bit 0, bytes 6 and 7 bit 1. The bytes 100, 0, 127, 0 give 1,
        // because only the first pair is narrower than full.
        d.value = static_cast<std::uint16_t>(((r[4] != 127 || r[5] != 0) ? 1 : 0) | ((r[6] != 127 || r[7] != 0) ? 2 : 0));
        break;
    default: d.code = static_cast<std::uint16_t>(1 + (r[1] & 1)); break;
    }
    return d;
}

} // namespace tess::kvsyn::pelmar
