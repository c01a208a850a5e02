/*
 * Holds the state that MIDI and XG messages leave behind, and tells whether a further message
 * would change it. Messages enter through the set and apply methods and end up in per-channel
 * fields, effect and insertion bytes, drum setups and part modes, where kUnset marks a byte
 * without a value. One flag decides whether a reset fills the channel fields with defaults, the
 * other whether getters replace kUnset by a default and whether most change tests compare at all.
 * Order matters: bank selects wait in a pending pair for the program change, and a data entry goes
 * to the parameter number selected before it.
 */
#include "model/CSetupData.h"

#include "model/CSmfUtilInitialSetup.h"
#include "model/MidiBytes.h"
#include "model/XgAddresses.h"

namespace tess {

namespace {

// Derived from the tag tables at compile time, so a new tag makes its address readable through the
// raw accessors without a change here. A tag address outside the array would not compile, because
// the result initialises a constexpr variable.
constexpr std::array<bool, CSetupData::kEffectBytes> makeEffectKept()
{
    std::array<bool, CSetupData::kEffectBytes> kept{};
    for (const auto& t : kSetupReverbTags)
        kept[t.addr] = true;
    for (const auto& t : kSetupChorusTags)
        kept[t.addr] = true;
    for (const auto& t : kSetupVariationTags)
        kept[t.addr] = true;
    return kept;
}

constexpr std::array<bool, CSetupData::kInsertionBytes> makeInsertionKept()
{
    std::array<bool, CSetupData::kInsertionBytes> kept{};
    for (const auto& t : kSetupInsertionTags)
        kept[t.addr] = true;
    return kept;
}

constexpr auto kEffectKept = makeEffectKept();
constexpr auto kInsertionKept = makeInsertionKept();

// Both bounds are inclusive.
constexpr bool inRange(uint8_t v, uint8_t lo, uint8_t hi)
{
    return v >= lo && v <= hi;
}

// Registered parameters (RPN MSB 0) the setup keeps.
constexpr uint8_t kRpnPitchBendSensitivity = 0;
constexpr uint8_t kRpnFineTuning = 1;
constexpr uint8_t kRpnCoarseTuning = 2;
constexpr uint8_t kRpnModulationDepthRange = 5;
// NRPN MSB of the part parameters (vibrato, filter, EQ, envelope) by LSB.
constexpr uint8_t kNrpnPartParams = 1;
// The drum decay NRPN also sets the setup's second decay (address 0F).
constexpr uint8_t kNrpnDrumDecay = 0x17;
constexpr uint8_t kDrumDecay2Address = 0x0F;

// Bank MSBs of drum and effect-kit voices; a program change under one makes
// the part a drum part; a voice set directly (setVoice) takes only 7F.
constexpr uint8_t kDrumKitBankMsb = 0x7F;
constexpr bool isDrumBankMsb(uint8_t msb)
{
    return msb == 0x36 || msb == 0x3E || msb == 0x78 || msb == 0x7E || msb == kDrumKitBankMsb;
}

// One-byte effect addresses that a change test compares with the stored byte.
constexpr bool isOneByteEffect(uint8_t ll)
{
    // 56..60 runs through here, while the general list in applyXgEffect leaves out 5A and 5B. An
    // address missing from this list is not compared as a single byte in isXgParamChanged.
    return inRange(ll, 0x02, 0x0D) || inRange(ll, 0x10, 0x15) || inRange(ll, 0x22, 0x2E)
        || inRange(ll, 0x30, 0x35) || inRange(ll, 0x56, 0x60) || inRange(ll, 0x70, 0x75);
}

} // namespace

// One argument drives both flags: with true the fields start from the default table and reads
// replace kUnset, with false the channel fields start unset and reads return kUnset as it is.
CSetupData::CSetupData(bool withDefaults)
    : m_fallbackToDefaults(withDefaults), m_fillWithDefaults(withDefaults)
{
    reset();
}

// A copy does not inherit the flags of its source. Its reads give raw values and most change tests
// answer true, yet a later reset fills the channel fields with defaults. The flags are set before
// copyFrom runs because the reset inside it reads m_fillWithDefaults.
CSetupData::CSetupData(const CSetupData& other)
    : m_fallbackToDefaults(false), m_fillWithDefaults(true)
{
    copyFrom(other);
}

// Sets the song-level values and then the channel and effect state. XG System On calls setDefaults
// alone, so time signature, key, chord and tempo survive that message.
void CSetupData::reset()
{
    m_timeSig = tTimeSig{};
    m_timeSig.numerator = 4;
    m_timeSig.denominator = 4;
    m_keyRoot = 0;
    m_keyMode = 0;
    m_chord = tChordInfo{0, rootcode::kC, tChordInfo::kUnset, tChordInfo::kUnset, tChordInfo::kUnset};
    // Microseconds per quarter note: 60,000,000 / 500,000 = 120 beats per minute.
    m_tempo = 500000;
    setDefaults();
}

// The fill flag matters just for the channel fields; effect, insertion and drum bytes become
// kUnset either way, and part modes and pending banks always get real values.
void CSetupData::setDefaults()
{
    for (uint8_t ch = 0; ch < kChannels; ++ch) {
        if (m_fillWithDefaults) {
            m_ch[ch] = kSetupFieldDefaults;
            // The default bank MSB depends on the channel, which the shared table cannot express,
            // so it goes in after the table is copied; in the other order the copy would overwrite
            // it.
            m_ch[ch][kFldBankMsb] = defaultBankMsb(ch);
        } else {
            m_ch[ch].fill(kUnset);
        }
    }
    m_effect.fill(kUnset);
    for (auto& block : m_insertion)
        block.fill(kUnset);
    for (auto& setup : m_drum)
        for (auto& param : setup)
            param.fill(kUnset);
    m_partMode.fill(kPartModeNormal);
    m_partMode[kDrumChannel] = kPartModeFirstDrum;
    m_effectPart.varPart = kUnset;
    m_effectPart.ins.clear();
    m_effectPart.multi.fill(0);
    m_vocalHarmonyPart = kUnset;
    m_scorePart.fill(kUnset);
    for (uint8_t ch = 0; ch < kChannels; ++ch) {
        // Gives a program change that arrives without a bank select the channel's default bank to
        // commit, instead of kUnset.
        m_pendingMsb[ch] = defaultBankMsb(ch);
        m_pendingLsb[ch] = 0;
    }
}

// Takes over the stored values but not the two flags, which stay those of this object. The pending
// banks and the multi marks are not copied either and keep what the reset gave them.
CSetupData& CSetupData::copyFrom(const CSetupData& other)
{
    if (this == &other)
        return *this; // resetting first would wipe the source
    reset();
    m_ch = other.m_ch;
    m_effect = other.m_effect;
    m_insertion = other.m_insertion;
    m_drum = other.m_drum;
    m_partMode = other.m_partMode;
    m_effectPart.varPart = other.m_effectPart.varPart;
    // Appending gives an exact copy of the list because the reset has just emptied it.
    for (uint16_t entry : other.m_effectPart.ins)
        m_effectPart.ins.push_back(entry);
    m_vocalHarmonyPart = other.m_vocalHarmonyPart;
    m_scorePart = other.m_scorePart;
    m_timeSig = other.m_timeSig;
    m_chord = other.m_chord;
    m_keyRoot = other.m_keyRoot;
    m_keyMode = other.m_keyMode;
    m_tempo = other.m_tempo;
    return *this;
}

// ---- controllers ----

int CSetupData::fieldOfController(uint8_t cc)
{
    // Returns -1 for a controller without a field of its own. Controllers 0, 6 and 32 are among
    // these: setControlChange and getRawControlValue deal with them before they look here. The
    // parameter number controllers 98..101 are listed for reading; writing them has a side effect
    // and so takes another path.
    switch (cc) {
    case 1: return kFldMod;
    case 7: return kFldVol;
    case 10: return kFldPan;
    case 11: return kFldExp;
    case 16: return kFldCc16;
    case 71: return kFldHrmContent;
    case 72: return kFldReleaseTime;
    case 73: return kFldAttackTime;
    case 74: return kFldBrightness;
    case 75: return kFldEgDecay;
    case 76: return kFldVibratoRate;
    case 77: return kFldVibratoDepth;
    case 78: return kFldVibratoDelay;
    case 80: return kFldArt1;
    case 81: return kFldArt2;
    case 82: return kFldArt3;
    case 91: return kFldRev;
    case 93: return kFldCho;
    case 94: return kFldDsp;
    case 98: return kFldNrpnLsb;
    case 99: return kFldNrpnMsb;
    case 100: return kFldRpnLsb;
    case 101: return kFldRpnMsb;
    default: return -1;
    }
}

void CSetupData::setControlChange(uint8_t ch, uint8_t cc, uint8_t value)
{
    if (ch >= kChannels)
        return;
    auto& b = m_ch[ch];
    switch (cc) {
    // A bank select is only parked here. The voice fields keep the old bank until a program change
    // commits the pair, so getBank still reports the old one.
    case 0: m_pendingMsb[ch] = value; return;
    case 32: m_pendingLsb[ch] = value; return;
    case 6: applyDataEntry(ch, value); return;
    // While the variation effect is connected as an insertion the send is dropped. Other cases
    // must not reach the general store below, hence the return on both paths.
    case 94:
        if (!m_varConnectInsertion)
            b[kFldDsp] = value;
        return;
    // Selecting an NRPN nulls the RPN number, so the next data entry has one target. After
    // controllers 101 = 0 and 100 = 0, a data entry of 12 sets the bend range; after 99 = 1 and 98
    // = 0x20, a data entry of 70 sets brightness.
    case 98:
    case 99:
        b[cc == 98 ? kFldNrpnLsb : kFldNrpnMsb] = value;
        b[kFldRpnMsb] = kNullAddress;
        b[kFldRpnLsb] = kNullAddress;
        return;
    // The mirror case: without nulling the NRPN pair, reading controller 6 would still find the
    // old NRPN, which it tries first.
    case 100:
    case 101:
        b[cc == 100 ? kFldRpnLsb : kFldRpnMsb] = value;
        b[kFldNrpnMsb] = kNullAddress;
        b[kFldNrpnLsb] = kNullAddress;
        return;
    default:
        break;
    }
    // Controllers without a field are dropped silently.
    const int fld = fieldOfController(cc);
    if (fld >= 0)
        b[fld] = value;
}

void CSetupData::applyDataEntry(uint8_t ch, uint8_t value)
{
    if (ch >= kChannels)
        return;
    auto& b = m_ch[ch];
    // The RPN number is tried first. Its known LSBs return from the switch; an unknown one leaves
    // it and goes on to the NRPN tests.
    if (b[kFldRpnMsb] == 0) {
        switch (b[kFldRpnLsb]) {
        case kRpnPitchBendSensitivity:
            b[kFldPbSense] = value;
            b[kFldPitchBend] = kUnset; // the bend must be sent again under the new range
            return;
        case kRpnFineTuning: b[kFldFineTuning] = value; return;
        case kRpnCoarseTuning: b[kFldCoarseTuning] = value; return;
        // The explicit return keeps this value out of the NRPN tests below.
        case kRpnModulationDepthRange: return; // not kept
        default: break;
        }
    }
    const uint8_t msb = b[kFldNrpnMsb];
    const uint8_t lsb = b[kFldNrpnLsb];
    // MSB 1 ends in this block even when the LSB is not listed, so such a message is never taken
    // for a drum parameter.
    if (msb == kNrpnPartParams) {
        int fld = -1;
        switch (lsb) {
        case 0x08: fld = kFldVibratoRate; break;
        case 0x09: fld = kFldVibratoDepth; break;
        case 0x0A: fld = kFldVibratoDelay; break;
        case 0x20: fld = kFldBrightness; break;
        case 0x21: fld = kFldHrmContent; break;
        case 0x30: fld = kFldEqLo; break;
        case 0x31: fld = kFldEqHi; break;
        case 0x34: fld = kFldEqLoFreq; break;
        case 0x35: fld = kFldEqHiFreq; break;
        case 0x63: fld = kFldAttackTime; break;
        case 0x64: fld = kFldEgDecay; break;
        case 0x66: fld = kFldReleaseTime; break;
        default: break;
        }
        if (fld >= 0)
            b[fld] = value;
        return;
    }
    // For drum NRPNs the MSB selects the parameter and the LSB is the drum note, so 126 is the
    // highest note this path can set.
    const int param = drumParamByNrpn(msb);
    if (param < 0 || lsb >= 127)
        return;
    const uint8_t mode = m_partMode[ch];
    // A part in another mode has no drum setup to write to. The test also protects the index
    // below, since XG messages store part modes without a range check.
    if (mode < kPartModeFirstDrum || mode > kPartModeLastDrum)
        return;
    // The first drum mode gives index 0. Channels in the same mode share one setup, so a write
    // through one of them is seen by the others.
    auto& setup = m_drum[mode - kPartModeFirstDrum];
    setup[param][lsb] = value;
    if (msb == kNrpnDrumDecay)
        setup[drumParamByAddress(kDrumDecay2Address)][lsb] = value; // Decay also sets Decay2
}

// ---- voice, bend and XG parameter messages ----

void CSetupData::commitPartMode(uint8_t ch, bool isDrumBank)
{
    // Drum voices take drum setup 1 on the drum channel and 2 elsewhere.
    const auto drumMode = static_cast<uint8_t>(ch == kDrumChannel ? kPartModeFirstDrum : kPartModeFirstDrum + 1);
    m_partMode[ch] = isDrumBank ? drumMode : kPartModeNormal;
    // Must follow the assignment above, because the setup to clear is found through the stored
    // mode. Both callers have checked the channel, so the call cannot fail. Channels other than
    // the drum channel share setup 2, so a drum voice on one also clears what another set there.
    discard(clearDrumSetupOfChannel(ch), "infallible"); // a new drum voice starts from its own drum setup
}

// Commits the pending bank together with the program. The pair stays pending, so a second program
// change without a bank select uses the same bank. Example: controller 0 = 0x7F and then program 5
// on a channel other than the drum channel stores bank MSB 7F and selects drum setup 2.
void CSetupData::applyProgramChange(uint8_t ch, uint8_t prog)
{
    if (ch >= kChannels)
        return;
    auto& b = m_ch[ch];
    b[kFldBankMsb] = m_pendingMsb[ch];
    b[kFldBankLsb] = m_pendingLsb[ch];
    b[kFldPrgChg] = prog;
    const uint8_t msb = b[kFldBankMsb];
    commitPartMode(ch, isDrumBankMsb(msb));
}

void CSetupData::setVoice(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog)
{
    if (ch >= kChannels)
        return;
    // The pending pair follows the voice; otherwise a later bare program change would bring back
    // an older bank.
    m_pendingMsb[ch] = msb;
    m_pendingLsb[ch] = lsb;
    auto& b = m_ch[ch];
    b[kFldBankMsb] = msb;
    b[kFldBankLsb] = lsb;
    b[kFldPrgChg] = prog;
    commitPartMode(ch, msb == kDrumKitBankMsb);
}

void CSetupData::setPitchBend(uint8_t ch, uint16_t value)
{
    if (ch >= kChannels)
        return;
    // Splits the 14-bit bend into 7-bit halves: the centre 8192 becomes 64 and 0, and 8191 becomes
    // 63 and 127.
    m_ch[ch][kFldPitchBend] = static_cast<uint8_t>((value >> 7) & midi::kDataMask);
    m_ch[ch][kFldPbLsb] = static_cast<uint8_t>(value & midi::kDataMask);
}

void CSetupData::applyXgEffect(uint8_t ll, uint8_t value)
{
    if (ll == xg::kVariationConnection) {
        m_effect[ll] = value;
        // Connection 0 makes the stored part effective. Together with the part branch below this
        // lets the two messages come in either order: a part sent first is picked up here, a part
        // sent later is taken there.
        if (value == 0)
            m_effectPart.varPart = m_effect[xg::kVariationPart];
        // Has to be set before the loop, because setControlChange ignores variation sends while
        // the flag is on. With value 0 the loop therefore leaves the sends alone; with any other
        // value it unsets them.
        m_varConnectInsertion = value == 0;
        // Marks every variation send unset once the effect is a system one.
        for (uint8_t ch = 0; ch < kChannels; ++ch)
            setControlChange(ch, midi::kCcVariationSend, kUnset);
        return;
    }
    if (ll == xg::kVariationPart) {
        m_effect[ll] = value;
        if (m_effect[xg::kVariationConnection] == 0)
            m_effectPart.varPart = value;
        return;
    }
    // Types and the two-byte variation parameters arrive through applyXgParam2.
    if (inRange(ll, 0x02, 0x0D) || inRange(ll, 0x10, 0x15) || inRange(ll, 0x22, 0x2E)
        || inRange(ll, 0x30, 0x35) || inRange(ll, 0x56, 0x59) || inRange(ll, 0x5C, 0x60)
        || inRange(ll, 0x70, 0x75))
        m_effect[ll] = value;
}

// The block must be below kInsertionBlocks; applyXgParam checks that before calling.
void CSetupData::applyXgInsertion(uint8_t block, uint8_t ll, uint8_t value)
{
    auto& b = m_insertion[block];
    if (ll == xg::kInsertionPart) {
        // Packs the block into the low byte and the part into the high byte: block 1 with part 4
        // gives 0x0401. Each assignment appends an entry, so the list keeps the order of arrival,
        // including repeats for one block.
        m_effectPart.ins.push_back(static_cast<uint16_t>(block | (value << 8)));
        b[ll] = value;
        return;
    }
    if (inRange(ll, 0x02, 0x0B) || inRange(ll, 0x0D, 0x11) || inRange(ll, 0x20, 0x25))
        b[ll] = value;
}

// The channel indexes the arrays unchecked, so the caller masks it first. Bank bytes sent here
// wait in the same pending pair as controllers 0 and 32, so either route can prepare the program
// that follows.
void CSetupData::applyXgMultiPart(uint8_t ch, uint8_t ll, uint8_t value)
{
    auto& b = m_ch[ch];
    switch (ll) {
    case xg::kPartBankMsb: m_pendingMsb[ch] = value; return;
    case xg::kPartBankLsb: m_pendingLsb[ch] = value; return;
    case xg::kPartProgram:
        // Unlike a program change this leaves the part mode and drum setup alone.
        b[kFldBankMsb] = m_pendingMsb[ch];
        b[kFldBankLsb] = m_pendingLsb[ch];
        b[kFldPrgChg] = value;
        return;
    // Stored as received, which is why code that derives a drum setup index from the mode tests
    // its range first.
    case xg::kPartMode: m_partMode[ch] = value; return;
    default: break;
    }
    const int fld = fieldOfXgPart(ll);
    if (fld < 0)
        return;
    b[fld] = value;
    // Records that the channel received an effect-related part parameter, apart from the value
    // itself.
    if (xg::isPartEffectParam(ll))
        m_effectPart.multi[ch] = 1;
}

// Takes messages with one data byte; hh picks the area, mm the block, part or note, and ll the
// parameter. Addresses that match nothing are ignored.
void CSetupData::applyXgParam(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t value)
{
    switch (hh) {
    case xg::kSystem:
        if (mm == xg::kSystemMid && ll == xg::kSystemOn)
            setDefaults();
        return;
    case xg::kEffect:
        if (mm == xg::kEffectMid)
            applyXgEffect(ll, value);
        return;
    case xg::kInsertion:
        if (mm < kInsertionBlocks)
            applyXgInsertion(mm, ll, value);
        return;
    case xg::kVocalHarmony:
        if (mm == 0x00 && ll == xg::kVocalHarmonyPart)
            m_vocalHarmonyPart = value;
        return;
    case xg::kMultiPart:
        // The part number is masked rather than rejected, and getXgParam masks it the same way, so
        // a value is read back from where it was written.
        applyXgMultiPart(mm & midi::kChannelMask, ll, value);
        return;
    default:
        break;
    }
    // Here hh names the drum setup and mm the note, so the write does not depend on any channel's
    // part mode, unlike a drum NRPN.
    if (inRange(hh, xg::kDrumSetupFirst, xg::kDrumSetupLast) && mm < midi::kNotes) {
        const int param = drumParamByAddress(ll);
        if (param >= 0)
            m_drum[hh - xg::kDrumSetupFirst][param][mm] = value;
    }
}

// Takes messages with two data bytes, stored at ll and ll + 1. Effect types go through here so
// that the parameters of the previous type are cleared along with the change.
void CSetupData::applyXgParam2(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t first, uint8_t second)
{
    if (hh == xg::kEffect && mm == xg::kEffectMid) {
        switch (ll) {
        case xg::kReverbType:
            m_effect[ll] = first;
            m_effect[ll + 1] = second;
            clearReverbParams(); // a new type starts from its own parameters
            return;
        case xg::kChorusType:
            m_effect[ll] = first;
            m_effect[ll + 1] = second;
            clearChorusParams();
            return;
        case xg::kVariationType:
            m_effect[ll] = first;
            m_effect[ll + 1] = second;
            clearVariationParams();
            return;
        default:
            break;
        }
        // Pairs start on even addresses: 42 fills 42 and 43, and the last one, 54, fills 54 and
        // 55. An odd start is refused because it would straddle two parameters.
        if (inRange(ll, 0x42, 0x54) && ll % 2 == 0) {
            m_effect[ll] = first;
            m_effect[ll + 1] = second;
        }
        return;
    }
    if (hh == xg::kInsertion && mm < kInsertionBlocks) {
        auto& b = m_insertion[mm];
        if (ll == xg::kInsertionType) {
            b[ll] = first;
            b[ll + 1] = second;
            // Wipes the old type's parameters but not the type bytes just stored, so parameters
            // for the new type have to arrive after it.
            clearInsertionParams(mm);
        } else if (inRange(ll, 0x30, 0x42) && ll % 2 == 0) {
            b[ll] = first;
            b[ll + 1] = second;
        }
    }
}

// Without the fallback flag kUnset reaches the caller, who must be ready for it.
uint8_t CSetupData::getControlValue(uint8_t ch, uint8_t cc) const
{
    const uint8_t raw = getRawControlValue(ch, cc);
    if (raw == kUnset && m_fallbackToDefaults)
        return getDefaultControlValue(ch, cc);
    return raw;
}

uint8_t CSetupData::getRawControlValue(uint8_t ch, uint8_t cc) const
{
    if (ch >= kChannels)
        return kUnset;
    const auto& b = m_ch[ch];
    // Gives the pending bank and not the committed one, so the value changes as soon as the bank
    // select arrives, while getBank changes with the next program change.
    if (cc == 0)
        return m_pendingMsb[ch];
    if (cc == 32)
        return m_pendingLsb[ch];
    // Data entry has no storage of its own; reading it returns the value of the parameter
    // currently selected. Selecting one kind of number nulls the other, so the order of the two
    // tests does not matter after a complete selection.
    if (cc == 6) {
        if (b[kFldNrpnMsb] != kNullAddress && b[kFldNrpnLsb] != kNullAddress)
            return getRawNrpnValue(ch, b[kFldNrpnMsb], b[kFldNrpnLsb]);
        if (b[kFldRpnMsb] == 0 && b[kFldRpnLsb] != kNullAddress)
            return getRpnValueRaw(ch, b[kFldRpnLsb]);
        return kUnset;
    }
    const int fld = fieldOfController(cc);
    return fld >= 0 ? b[fld] : kUnset;
}

// Controllers not listed default to 0, as does every controller of an invalid channel.
uint8_t CSetupData::getDefaultControlValue(uint8_t ch, uint8_t cc) const
{
    if (ch >= kChannels)
        return 0;
    switch (cc) {
    case 0: return defaultBankMsb(ch);
    case 7: return 100;
    case 10: return 64;
    case 11: return 127;
    case 91: return 40;
    case 6: {
        const auto& b = m_ch[ch];
        // Less-than is used so that the number counts as selected only when both bytes lie below
        // the null address.
        if (b[kFldRpnMsb] < kNullAddress && b[kFldRpnLsb] < kNullAddress) {
            // An untouched bend range is 2 semitones; the two tunings rest at their centre, 64.
            if (b[kFldRpnMsb] == 0 && b[kFldRpnLsb] == 0)
                return 2;
            if (b[kFldRpnMsb] == 0 && (b[kFldRpnLsb] == 1 || b[kFldRpnLsb] == 2))
                return 64;
            return kUnset;
        }
        if (b[kFldNrpnMsb] < kNullAddress && b[kFldNrpnLsb] < kNullAddress)
            return getDefaultNrpnValue(ch, b[kFldNrpnMsb], b[kFldNrpnLsb]);
        return 0;
    }
    default:
        break;
    }
    // These controllers are offsets around 64, so 64 means no change to the voice.
    if (inRange(cc, 71, 78))
        return 64;
    // 127 in the number controllers is the null parameter, meaning that nothing is selected.
    if (inRange(cc, 98, 101))
        return 127;
    return 0;
}

// ---- voice, bend, RPN/NRPN ----

void CSetupData::getBank(uint8_t ch, uint8_t& msb, uint8_t& lsb) const
{
    if (ch >= kChannels) {
        msb = lsb = kUnset;
        return;
    }
    // Stored bytes are handed out as they are, kUnset included, whatever the fallback flag says;
    // getVoice is the reader that fills in defaults.
    msb = m_ch[ch][kFldBankMsb];
    lsb = m_ch[ch][kFldBankLsb];
}

tVoice CSetupData::getVoice(uint8_t ch) const
{
    if (ch >= kChannels)
        return {0, 0, 0};
    const auto& b = m_ch[ch];
    tVoice v{b[kFldBankMsb], b[kFldBankLsb], b[kFldPrgChg]};
    // Each byte falls back separately, so a voice with a known bank but no program reports that
    // bank with program 0.
    if (m_fallbackToDefaults) {
        if (v.msb == kUnset)
            v.msb = defaultBankMsb(ch);
        if (v.lsb == kUnset)
            v.lsb = 0;
        if (v.prog == kUnset)
            v.prog = 0;
    }
    return v;
}

uint16_t CSetupData::getPitchBend(uint8_t ch) const
{
    const uint8_t msb = ch < kChannels ? m_ch[ch][kFldPitchBend] : kUnset;
    const uint8_t lsb = ch < kChannels ? m_ch[ch][kFldPbLsb] : kUnset;
    // Both halves are needed for a value. 65535 lies outside the 14-bit range 0..16383, so it
    // cannot be confused with a real bend; 8192 is the centre.
    if (msb == kUnset || lsb == kUnset)
        return m_fallbackToDefaults ? 8192 : 65535;
    return static_cast<uint16_t>(msb * 128 + lsb);
}

// Does not check the channel; its callers do so first.
uint8_t CSetupData::getRpnValueRaw(uint8_t ch, uint8_t lsb) const
{
    switch (lsb) {
    case 0: return m_ch[ch][kFldPbSense];
    case 1: return m_ch[ch][kFldFineTuning];
    case 2: return m_ch[ch][kFldCoarseTuning];
    default: return kUnset;
    }
}

uint8_t CSetupData::getRpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    if (ch >= kChannels || msb != 0)
        return kUnset;
    const uint8_t v = getRpnValueRaw(ch, lsb);
    // Has to agree with the defaults in isRpnChanged and getDefaultControlValue. Other LSBs return
    // kUnset even with the fallback on.
    if (v == kUnset && m_fallbackToDefaults && lsb <= 2)
        return lsb == 0 ? 2 : 64;
    return v;
}

uint8_t CSetupData::getNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    const uint8_t v = getRawNrpnValue(ch, msb, lsb);
    if (v == kUnset && m_fallbackToDefaults)
        return getDefaultNrpnValue(ch, msb, lsb);
    return v;
}

uint8_t CSetupData::getRawNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    if (ch >= kChannels || msb != 1)
        return kUnset;
    switch (lsb) {
    case 0x08: return m_ch[ch][kFldVibratoRate];
    case 0x09: return m_ch[ch][kFldVibratoDepth];
    case 0x0A: return m_ch[ch][kFldVibratoDelay];
    case 0x64: return m_ch[ch][kFldEgDecay];
    default: return kUnset;
    }
}

uint8_t CSetupData::getDefaultNrpnValue(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    if (ch >= kChannels || msb != 1)
        return kUnset;
    switch (lsb) {
    case 0x08: case 0x09: case 0x0A: case 0x20: case 0x21:
    case 0x30: case 0x31: case 0x63: case 0x64: case 0x66:
        return 64;
    case 0x34: return 12;
    case 0x35: return 54;
    default: return kUnset;
    }
}

void CSetupData::getRpnAddress(uint8_t ch, uint8_t& msb, uint8_t& lsb) const
{
    if (ch >= kChannels) {
        msb = lsb = kUnset;
        return;
    }
    msb = m_ch[ch][kFldRpnMsb];
    lsb = m_ch[ch][kFldRpnLsb];
}

void CSetupData::getNrpnAddress(uint8_t ch, uint8_t& msb, uint8_t& lsb) const
{
    if (ch >= kChannels) {
        msb = lsb = kUnset;
        return;
    }
    msb = m_ch[ch][kFldNrpnMsb];
    lsb = m_ch[ch][kFldNrpnLsb];
}

bool CSetupData::isRpnAddress(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    return ch < kChannels && m_ch[ch][kFldRpnMsb] == msb && m_ch[ch][kFldRpnLsb] == lsb;
}

bool CSetupData::isNrpnAddress(uint8_t ch, uint8_t msb, uint8_t lsb) const
{
    return ch < kChannels && m_ch[ch][kFldNrpnMsb] == msb && m_ch[ch][kFldNrpnLsb] == lsb;
}

bool CSetupData::isScorePart(uint8_t part) const
{
    for (uint8_t p : m_scorePart)
        if (p == part)
            return true;
    return false;
}

// ---- XG parameters ----

int CSetupData::fieldOfXgPart(uint8_t ll)
{
    // Many addresses share a field with a controller: 0B and controller 7 both write the volume,
    // so the later message wins whichever way it came. Bank, program and part mode give -1 here,
    // since callers handle them on their own.
    switch (ll) {
    case 0x0B: return kFldVol;
    case 0x0E: return kFldPan;
    case 0x11: return kFldDry;
    case 0x12: return kFldCho;
    case 0x13: return kFldRev;
    case 0x14: return kFldDsp;
    case 0x15: return kFldVibratoRate;
    case 0x16: return kFldVibratoDepth;
    case 0x17: return kFldVibratoDelay;
    case 0x18: return kFldBrightness;
    case 0x19: return kFldHrmContent;
    case 0x1A: return kFldAttackTime;
    case 0x1B: return kFldEgDecay;
    case 0x1C: return kFldReleaseTime;
    case 0x20: return kFldPMod;
    case 0x21: return kFldFMod;
    case 0x22: return kFldAMod;
    case 0x23: return kFldPbSense;
    case 0x72: return kFldEqLo;
    case 0x73: return kFldEqHi;
    case 0x76: return kFldEqLoFreq;
    case 0x77: return kFldEqHiFreq;
    default: return -1;
    }
}

uint8_t CSetupData::getXgParam(uint8_t hh, uint8_t mm, uint8_t ll) const
{
    if (hh == xg::kEffect)
        return mm == xg::kEffectMid ? effectByte(ll) : kUnset;
    if (hh == xg::kInsertion)
        return insertionByte(mm, ll);
    if (hh == xg::kVocalHarmony)
        return (mm == 0x00 && ll == xg::kVocalHarmonyPart) ? m_vocalHarmonyPart : kUnset;
    if (hh == xg::kMultiPart) {
        const uint8_t ch = mm & midi::kChannelMask;
        switch (ll) {
        // Reads the committed voice, whereas a write to the same address changes the pending bank.
        // A bank byte written this way therefore reads back after the program that follows it.
        case xg::kPartBankMsb: return m_ch[ch][kFldBankMsb];
        case xg::kPartBankLsb: return m_ch[ch][kFldBankLsb];
        case xg::kPartProgram: return m_ch[ch][kFldPrgChg];
        case xg::kPartMode: return m_partMode[ch];
        default: break;
        }
        const int fld = fieldOfXgPart(ll);
        return fld >= 0 ? m_ch[ch][fld] : kUnset;
    }
    if (inRange(hh, xg::kDrumSetupFirst, xg::kDrumSetupLast) && mm < midi::kNotes) {
        const int param = drumParamByAddress(ll);
        return param >= 0 ? m_drum[hh - xg::kDrumSetupFirst][param][mm] : kUnset;
    }
    return kUnset;
}

// True means the message cannot be shown to be redundant. The address is first sorted into
// one-byte or two-byte, then compared with the stored bytes; data2 matters for two-byte addresses
// alone.
bool CSetupData::isXgParamChanged(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t data1, uint8_t data2) const
{
    if (!m_fallbackToDefaults)
        return true;
    bool oneByte = false;
    bool twoByte = false;
    if (hh == xg::kEffect && mm == xg::kEffectMid) {
        oneByte = isOneByteEffect(ll);
        twoByte = ll == xg::kReverbType || ll == xg::kChorusType || ll == xg::kVariationType
            || (inRange(ll, 0x42, 0x54) && ll % 2 == 0);
    } else if (hh == xg::kInsertion && mm < kInsertionBlocks) {
        oneByte = inRange(ll, 0x02, 0x11) || inRange(ll, 0x20, 0x25);
        twoByte = ll == xg::kInsertionType || (inRange(ll, 0x30, 0x42) && ll % 2 == 0);
    } else if (hh == xg::kMultiPart) {
        oneByte = inRange(ll, xg::kPartBankMsb, xg::kPartProgram) || ll == xg::kPartMode || fieldOfXgPart(ll) >= 0;
    } else if (inRange(hh, xg::kDrumSetupFirst, xg::kDrumSetupLast) && mm < midi::kNotes) {
        oneByte = drumParamByAddress(ll) >= 0;
    }
    if (oneByte) {
        const uint8_t stored = getXgParam(hh, mm, ll);
        // An unset byte counts as changed even if data1 equals the usual default, because no
        // default is looked up for XG addresses.
        return stored == kUnset || stored != data1;
    }
    if (twoByte) {
        const uint8_t first = getXgParam(hh, mm, ll);
        const uint8_t second = getXgParam(hh, mm, static_cast<uint8_t>(ll + 1));
        // Redundant only when both bytes are known and both match; if just the second differs, the
        // pair still counts as changed.
        return !(first != kUnset && second != kUnset && first == data1 && second == data2);
    }
    // Addresses outside the lists, such as system or vocal harmony ones, are reported as changed.
    return true;
}

// ---- change tests ----

bool CSetupData::isControlChanged(uint8_t ch, uint8_t cc, uint8_t value) const
{
    if (!m_fallbackToDefaults)
        return true;
    if (value == kUnset)
        return false; // an unset target never counts as a change
    const uint8_t raw = getRawControlValue(ch, cc);
    // Compares with the effective value: while the volume is unset, 100 is no change and 90 is
    // one.
    return value != (raw == kUnset ? getDefaultControlValue(ch, cc) : raw);
}

bool CSetupData::isRpnChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t value) const
{
    if (!m_fallbackToDefaults)
        return true;
    if (value == kUnset)
        return false;
    // Just RPN 0..2 of a valid channel can be compared, so the rest is reported as changed.
    if (ch >= kChannels || msb != 0 || lsb > 2)
        return true;
    const uint8_t stored = getRpnValueRaw(ch, lsb);
    return value != (stored == kUnset ? (lsb == 0 ? 2 : 64) : stored);
}

bool CSetupData::isNrpnChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t value) const
{
    if (!m_fallbackToDefaults)
        return true;
    if (value == kUnset)
        return false;
    const uint8_t raw = getRawNrpnValue(ch, msb, lsb);
    return value != (raw == kUnset ? getDefaultNrpnValue(ch, msb, lsb) : raw);
}

// Works without the fallback flag, unlike the neighbouring tests. An unset bend differs from every
// value except 65535, the number getPitchBend uses for unset when it has no fallback, so even the
// centre 8192 counts as a change then.
bool CSetupData::isPitchBendChanged(uint8_t ch, uint16_t value) const
{
    const uint8_t msb = ch < kChannels ? m_ch[ch][kFldPitchBend] : kUnset;
    const uint8_t lsb = ch < kChannels ? m_ch[ch][kFldPbLsb] : kUnset;
    if (msb == kUnset || lsb == kUnset)
        return value != 65535;
    return value != msb * 128 + lsb;
}

bool CSetupData::isVoiceChanged(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog) const
{
    if (!m_fallbackToDefaults || ch >= kChannels)
        return true;
    // Unset bank bytes in the request are read as the channel's defaults before comparing.
    if (msb == kUnset)
        msb = defaultBankMsb(ch);
    if (lsb == kUnset)
        lsb = 0;
    const auto& b = m_ch[ch];
    // Without a stored program the comparison is with the default voice, and the stored bank is
    // not consulted: default bank, LSB 0 and program 0 is no change, program 1 is one.
    if (b[kFldPrgChg] == kUnset)
        return !(msb == defaultBankMsb(ch) && lsb == 0 && prog == 0);
    return msb != b[kFldBankMsb] || lsb != b[kFldBankLsb] || prog != b[kFldPrgChg];
}

// Asks whether a program change sent now would alter the voice, since that would commit the
// pending bank.
bool CSetupData::isBankChanged(uint8_t ch, uint8_t prog) const
{
    if (ch >= kChannels)
        return true;
    return isVoiceChanged(ch, m_pendingMsb[ch], m_pendingLsb[ch], prog);
}

// ---- simple setters ----

void CSetupData::setTimeSig(uint32_t num, uint32_t den)
{
    m_timeSig.numerator = static_cast<uint8_t>(num); // stored as one byte each, as in the meta event
    m_timeSig.denominator = static_cast<uint8_t>(den);
}

void CSetupData::setKeySig(uint8_t root, uint8_t mode)
{
    m_keyRoot = root;
    m_keyMode = mode;
}

void CSetupData::setChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType)
{
    m_chord.root = root;
    m_chord.type = type;
    m_chord.bassRoot = bassRoot;
    m_chord.bassType = bassType;
}

void CSetupData::setScorePart(uint8_t kind, uint8_t part)
{
    switch (kind) {
    case 0x06: m_scorePart[0] = part; break;
    case 0x07: m_scorePart[1] = part; break;
    case 0x0F: m_scorePart[2] = part; break;
    default: break;
    }
}

// Unsetting the upper half is enough, because the bend readers need both halves.
void CSetupData::clearPitchBend(uint8_t ch)
{
    if (ch < kChannels)
        m_ch[ch][kFldPitchBend] = kUnset;
}

// 0C and 0D, which applyXgEffect also stores, survive a change of reverb type.
void CSetupData::clearReverbParams()
{
    for (uint8_t ll = 0x02; ll <= 0x0B; ++ll)
        m_effect[ll] = kUnset;
    for (uint8_t ll = 0x10; ll <= 0x15; ++ll)
        m_effect[ll] = kUnset;
}

// 2C..2E are stored by applyXgEffect but kept across a change of chorus type.
void CSetupData::clearChorusParams()
{
    for (uint8_t ll = 0x22; ll <= 0x2B; ++ll)
        m_effect[ll] = kUnset;
    for (uint8_t ll = 0x30; ll <= 0x35; ++ll)
        m_effect[ll] = kUnset;
}

// Runs to 55 because the last two-byte parameter starts at 54. The one-byte values from 56 to 60
// stay.
void CSetupData::clearVariationParams()
{
    for (uint8_t ll = 0x42; ll <= 0x55; ++ll)
        m_effect[ll] = kUnset;
    for (uint8_t ll = 0x70; ll <= 0x75; ++ll)
        m_effect[ll] = kUnset;
}

// Goes through setControlChange, so nothing is cleared while the variation effect is connected as
// an insertion.
void CSetupData::clearVariationSends()
{
    for (uint8_t ch = 0; ch < kChannels; ++ch)
        setControlChange(ch, 94, kUnset);
}

void CSetupData::clearInsertionParams(uint8_t block)
{
    if (block >= kInsertionBlocks)
        return;
    auto& b = m_insertion[block];
    // 0C..11 are left out and so outlive a type change; the last range ends at 43, the second byte
    // of the pair at 42.
    for (uint8_t ll = 0x02; ll <= 0x0B; ++ll)
        b[ll] = kUnset;
    for (uint8_t ll = 0x20; ll <= 0x25; ++ll)
        b[ll] = kUnset;
    for (uint8_t ll = 0x30; ll <= 0x43; ++ll)
        b[ll] = kUnset;
}

// Fails just for an invalid channel; a part that is not in a drum mode succeeds with nothing
// cleared.
Result CSetupData::clearDrumSetupOfChannel(uint8_t ch)
{
    if (ch >= kChannels)
        return fail(1);
    const uint8_t mode = m_partMode[ch];
    if (mode >= kPartModeFirstDrum && mode <= kPartModeLastDrum)
        for (auto& param : m_drum[mode - kPartModeFirstDrum])
            param.fill(kUnset);
    return kOk;
}

// ---- raw storage ----

bool CSetupData::isEffectAddressKept(uint8_t ll)
{
    // The bound is tested first, so it guards the table index.
    return ll < kEffectBytes && kEffectKept[ll];
}

bool CSetupData::isInsertionAddressKept(uint8_t ll)
{
    return ll < kInsertionBytes && kInsertionKept[ll];
}

uint8_t CSetupData::field(uint8_t ch, uint8_t fld) const
{
    return (ch < kChannels && fld < kSetupFieldCount) ? m_ch[ch][fld] : kUnset;
}

// Writes the bare field: selecting a parameter number this way does not null the other pair as
// setControlChange does.
void CSetupData::setField(uint8_t ch, uint8_t fld, uint8_t value)
{
    if (ch < kChannels && fld < kSetupFieldCount)
        m_ch[ch][fld] = value;
}

uint8_t CSetupData::effectByte(uint8_t ll) const
{
    return isEffectAddressKept(ll) ? m_effect[ll] : kUnset;
}

// Has no side effects: a connection byte set here changes neither varPart nor the handling of
// variation sends.
void CSetupData::setEffectByte(uint8_t ll, uint8_t value)
{
    if (isEffectAddressKept(ll))
        m_effect[ll] = value;
}

uint8_t CSetupData::insertionByte(uint8_t block, uint8_t ll) const
{
    return (block < kInsertionBlocks && isInsertionAddressKept(ll)) ? m_insertion[block][ll] : kUnset;
}

void CSetupData::setInsertionByte(uint8_t block, uint8_t ll, uint8_t value)
{
    if (block < kInsertionBlocks && isInsertionAddressKept(ll))
        m_insertion[block][ll] = value;
}

uint8_t CSetupData::drumByte(uint8_t setup, uint8_t param, uint8_t note) const
{
    if (setup >= kDrumSetups || param >= kDrumParamCount || note >= 128)
        return kUnset;
    return m_drum[setup][param][note];
}

void CSetupData::setDrumByte(uint8_t setup, uint8_t param, uint8_t note, uint8_t value)
{
    if (setup < kDrumSetups && param < kDrumParamCount && note < 128)
        m_drum[setup][param][note] = value;
}

// Leaves the drum setup as it is, whereas a program change to a drum voice clears it.
void CSetupData::setPartMode(uint8_t ch, uint8_t mode)
{
    if (ch < kChannels)
        m_partMode[ch] = mode;
}

void CSetupData::getPendingBank(uint8_t ch, uint8_t& msb, uint8_t& lsb) const
{
    if (ch >= kChannels) {
        msb = lsb = kUnset;
        return;
    }
    msb = m_pendingMsb[ch];
    lsb = m_pendingLsb[ch];
}

// The voice itself stays the same until a program is applied.
void CSetupData::setPendingBank(uint8_t ch, uint8_t msb, uint8_t lsb)
{
    if (ch < kChannels) {
        m_pendingMsb[ch] = msb;
        m_pendingLsb[ch] = lsb;
    }
}

// ---- the "InitialSetup" element ----

Result CSetupData::writeXml(tXmlLines& lines) const
{
    return CSmfUtilInitialSetup::writeInitialSetup(*this, lines);
}

Result CSetupData::writeXml(std::vector<std::string>& lines) const
{
    tXmlLines written;
    const Result r = writeXml(written);
    // Appends after the caller's existing lines, and does so even when the result is a failure, so
    // the caller has to check it before using them.
    lines.insert(lines.end(), written.begin(), written.end());
    return r;
}

Result CSetupData::readXml(const std::vector<CXmlNode>& children)
{
    return CSmfUtilInitialSetup::readInitialSetup(*this, children);
}

} // namespace tess
