#pragma once
// What an XG tone generator holds after receiving a song's messages up to one
// moment: per channel the controllers, voice, RPN/NRPN parameters and pitch
// bend; the system effects, 64 insertion blocks, 4 drum setups, part modes;
// and the song-level tempo, signatures and chord. Every parameter is one byte
// holding 0..127, with kUnset meaning nothing received. An instance belongs to
// one owner and is used from one thread at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/XmlLines.h"
#include "model/ResultCode.h"
#include "model/SetupTables.h"
#include "model/SongTypes.h"

namespace tess {

class CXmlNode;

// The effect-part record; the channel conversion copies it whole.
struct tEffectPart {
    uint8_t varPart = 255;              // part the variation effect is inserted into
    std::vector<uint16_t> ins;          // low byte block number, high byte part; arrival order
    std::array<uint8_t, 16> multi{};    // 1 when the channel got dry level or EQ multi-part params
    bool operator==(const tEffectPart&) const = default;
};

struct tVoice {
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t prog = 0;
    bool operator==(const tVoice&) const = default;
};

class CSetupData {
public:
    static constexpr uint8_t kUnset = 255;
    static constexpr uint8_t kNullAddress = 127; // MIDI null RPN/NRPN address
    static constexpr size_t kChannels = 16;
    static constexpr size_t kInsertionBlocks = 64;
    static constexpr size_t kDrumSetups = 4;
    static constexpr size_t kEffectBytes = 0x80;    // 02 01 00..7F
    static constexpr size_t kInsertionBytes = 0x44; // 03 nn 00..43
    // Part modes: a normal voice, or a drum voice on drum setup 1..4 (modes 2..5).
    static constexpr uint8_t kPartModeNormal = 0;
    static constexpr uint8_t kPartModeFirstDrum = 2;
    static constexpr uint8_t kPartModeLastDrum = kPartModeFirstDrum + kDrumSetups - 1;
    static constexpr uint8_t kDrumChannel = 9; // MIDI channel 10

    explicit CSetupData(bool withDefaults);
    // A copy never falls back to defaults and leaves out the multi flags, the
    // pending bank pairs and the variation-connection flag (see copyFrom).
    CSetupData(const CSetupData& other);
    // Moving keeps everything: it relocates the same setup.
    CSetupData(CSetupData&& other) noexcept = default;
    // Assignment would have to choose between the two meanings above; callers
    // say which one they want with copyFrom.
    CSetupData& operator=(const CSetupData&) = delete;
    virtual ~CSetupData() = default;

    // Virtual slots 1..5.
    virtual void reset();
    virtual void setControlChange(uint8_t ch, uint8_t cc, uint8_t value);
    virtual uint8_t getControlValue(uint8_t ch, uint8_t cc) const;
    virtual void setDefaults();
    virtual uint8_t getRawControlValue(uint8_t ch, uint8_t cc) const;

    // Resets this setup, then copies the setup state (not the multi flags, the
    // pending banks, the variation-connection flag or the two default flags).
    CSetupData& copyFrom(const CSetupData& other);

    // Simple setters.
    void setTempo(uint32_t us) { m_tempo = us; }
    void setTimeSig(uint32_t num, uint32_t den);
    void setTimeSig(const tTimeSig& ts) { m_timeSig = ts; }
    void setKeySig(uint8_t root, uint8_t mode);
    void setChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType);
    void setScorePart(uint8_t kind, uint8_t part);
    void clearPitchBend(uint8_t ch);
    void clearReverbParams();
    void clearChorusParams();
    void clearVariationParams();
    void clearVariationSends();
    void clearInsertionParams(uint8_t block);
    Result clearDrumSetupOfChannel(uint8_t ch);

    // Data entry (CC 6) on the channel's current RPN or NRPN address.
    void applyDataEntry(uint8_t ch, uint8_t value);
    // Program change: commits the pending bank pair and picks the part mode
    // from the bank MSB.
    void applyProgramChange(uint8_t ch, uint8_t prog);
    // Sets pending and committed bank and the program at once.
    void setVoice(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog);
    // 14-bit bend value, split into its two 7-bit bytes.
    void setPitchBend(uint8_t ch, uint16_t value);
    // XG parameter change hh mm ll with one or two data bytes.
    void applyXgParam(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t value);
    void applyXgParam2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t first, uint8_t second);

    // The "InitialSetup" element of the project document: appends its lines
    // (each ending in a line feed) or reads it from the element's children.
    Result writeXml(tXmlLines& lines) const;
    Result writeXml(std::vector<std::string>& lines) const;
    Result readXml(const std::vector<CXmlNode>& children);

    // Getters.
    uint8_t getDefaultControlValue(uint8_t ch, uint8_t cc) const;
    void getBank(uint8_t ch, uint8_t& msb, uint8_t& lsb) const;
    tVoice getVoice(uint8_t ch) const;
    uint16_t getPitchBend(uint8_t ch) const;
    uint8_t getRpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const;
    uint8_t getNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const;
    uint8_t getRawNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const;
    uint8_t getDefaultNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const;
    void getRpnAddress(uint8_t ch, uint8_t& msb, uint8_t& lsb) const;
    void getNrpnAddress(uint8_t ch, uint8_t& msb, uint8_t& lsb) const;
    uint8_t getXgParam(uint8_t hh, uint8_t mm, uint8_t ll) const;
    bool isScorePart(uint8_t part) const;
    bool isVocalHarmonyPart(uint8_t part) const { return part == m_vocalHarmonyPart; }
    bool isRpnAddress(uint8_t ch, uint8_t msb, uint8_t lsb) const;
    bool isNrpnAddress(uint8_t ch, uint8_t msb, uint8_t lsb) const;

    // Change tests: would receiving this value change the setup? All but
    // isPitchBendChanged answer true when fallbackToDefaults is off.
    bool isControlChanged(uint8_t ch, uint8_t cc, uint8_t value) const;
    bool isRpnChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t value) const;
    bool isNrpnChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t value) const;
    bool isPitchBendChanged(uint8_t ch, uint16_t value) const;
    bool isVoiceChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog) const;
    bool isBankChanged(uint8_t ch, uint8_t prog) const;
    bool isXgParamChanged(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data1, uint8_t data2) const;

    // Raw storage access for the message mutators and the element reader and
    // writer. Out-of-range positions read kUnset (0 for a part mode) and are
    // not written; effect and insertion addresses that are not kept read kUnset.
    uint8_t field(uint8_t ch, uint8_t fld) const;
    void setField(uint8_t ch, uint8_t fld, uint8_t value);
    uint8_t effectByte(uint8_t ll) const;
    void setEffectByte(uint8_t ll, uint8_t value);
    uint8_t insertionByte(uint8_t block, uint8_t ll) const;
    void setInsertionByte(uint8_t block, uint8_t ll, uint8_t value);
    uint8_t drumByte(uint8_t setup, uint8_t param, uint8_t note) const;
    void setDrumByte(uint8_t setup, uint8_t param, uint8_t note, uint8_t value);
    uint8_t partMode(uint8_t ch) const { return ch < kChannels ? m_partMode[ch] : 0; }
    void setPartMode(uint8_t ch, uint8_t mode);
    void getPendingBank(uint8_t ch, uint8_t& msb, uint8_t& lsb) const;
    void setPendingBank(uint8_t ch, uint8_t msb, uint8_t lsb);

    static bool isEffectAddressKept(uint8_t ll);
    static bool isInsertionAddressKept(uint8_t ll);

    tEffectPart& effectPart() { return m_effectPart; }
    const tEffectPart& effectPart() const { return m_effectPart; }
    uint8_t vocalHarmonyPart() const { return m_vocalHarmonyPart; }
    void setVocalHarmonyPart(uint8_t part) { m_vocalHarmonyPart = part; }
    uint8_t scorePart(size_t i) const { return i < m_scorePart.size() ? m_scorePart[i] : kUnset; }
    bool varConnectInsertion() const { return m_varConnectInsertion; }
    void setVarConnectInsertion(bool on) { m_varConnectInsertion = on; }
    const tTimeSig& timeSig() const { return m_timeSig; }
    const tChordInfo& chord() const { return m_chord; }
    uint8_t keyRoot() const { return m_keyRoot; }
    uint8_t keyMode() const { return m_keyMode; }
    uint32_t tempo() const { return m_tempo; }
    bool fallbackToDefaults() const { return m_fallbackToDefaults; }
    void setFallbackToDefaults(bool on) { m_fallbackToDefaults = on; }
    bool fillWithDefaults() const { return m_fillWithDefaults; }
    void setFillWithDefaults(bool on) { m_fillWithDefaults = on; }

private:
    static uint8_t defaultBankMsb(uint8_t ch) { return ch == 9 ? 127 : 0; }
    static int fieldOfController(uint8_t cc);
    static int fieldOfXgPart(uint8_t ll);
    void applyXgEffect(uint8_t ll, uint8_t value);
    void applyXgInsertion(uint8_t block, uint8_t ll, uint8_t value);
    void applyXgMultiPart(uint8_t ch, uint8_t ll, uint8_t value);
    void commitPartMode(uint8_t ch, bool isDrumBank);
    uint8_t getRpnValueRaw(uint8_t ch, uint8_t lsb) const; // ch < 16

    std::array<std::array<uint8_t, kSetupFieldCount>, kChannels> m_ch{};
    std::array<uint8_t, kEffectBytes> m_effect{};
    std::array<std::array<uint8_t, kInsertionBytes>, kInsertionBlocks> m_insertion{};
    // [setup][parameter index][note]
    std::array<std::array<std::array<uint8_t, 128>, kDrumParamCount>, kDrumSetups> m_drum{};
    std::array<uint8_t, kChannels> m_partMode{};
    tEffectPart m_effectPart;
    uint8_t m_vocalHarmonyPart = kUnset;
    std::array<uint8_t, 3> m_scorePart{kUnset, kUnset, kUnset};
    std::array<uint8_t, kChannels> m_pendingMsb{};
    std::array<uint8_t, kChannels> m_pendingLsb{};
    bool m_varConnectInsertion = true; // true while variation is an insertion effect: CC 94 not stored
    tTimeSig m_timeSig;
    tChordInfo m_chord;
    uint8_t m_keyRoot = 0; // pitch class of the tonic
    uint8_t m_keyMode = 0; // 0 major, 1 minor
    uint32_t m_tempo = 500000; // microseconds per quarter note
    bool m_fallbackToDefaults = false; // getters answer defaults for unset fields
    bool m_fillWithDefaults = false;   // setDefaults writes the default column, not kUnset
};

} // namespace tess
