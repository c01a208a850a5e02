/*
 * Edits the assignment, channel-table and key values of sections on private copies, leaving the
 * engine's list alone until commitSections. The constructor copies one record per section kind,
 * and the slots change the copy picked by the current section and channel. Conversion rules are
 * checked against the allowed set unless the options free the selection, and a refused rule is
 * replaced by the default for its kind. accept and reject only signal the audition to stop. The
 * range checks change nothing, while commitSections compares each copy with the engine's record,
 * writes it back and requests one reanalysis.
 */
#include "editing/DetailParameter.h"

#include <algorithm>

#include "document/CodeMaps.h"
#include "editing/SectionEditor.h"
#include "engine/OrvathConfig.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilAnalysis.h"
#include "model/NameTables.h"
#include "viewmodels/AppSeams.h"

namespace tess::DetailEdit {

namespace {
constexpr int kMaxAttribute = 11;
constexpr int kMaxNote = 127;
constexpr int kMaxKeySig = 23;
constexpr int kMaxPitchClass = 11;
constexpr uint8_t kFlarenote = 1;
constexpr int kOctave = 11;     // the smallest HiLim - LoLim a zone may span
constexpr int kFlarenoteLimit = 96; // C6: Flarenote needs the main zone below it

QString latin1(std::string_view v)
{
    return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}

// A name that is not in the table becomes rule 0, so the callers always get a number they can test
// for validity.
uint8_t convOfName(const QString& name)
{
    const QByteArray bytes = name.toLatin1();
    const int found = findName(kConvNames, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return found < 0 ? 0 : static_cast<uint8_t>(found);
}

// Compares either the key and note limits or the kind alone. changeMask calls it both ways because
// the two sorts of change set different bits.
bool sameZone(const tCTabPrm& a, const tCTabPrm& b, bool range)
{
    return range ? a.HiKey == b.HiKey && a.LoLim == b.LoLim && a.HiLim == b.HiLim : a.ctab == b.ctab;
}
} // namespace

DetailParameter::DetailParameter(VelbrookCore* core, const tOrvathOptions* options, int kind, int channel)
    : m_core(core), m_options(options), m_sections(kKinds), m_trackCounts(kKinds, -1)
{
    const CFabricateSec& list = core->getAnadInfo()->fabriSec;
    for (int k = 0; k < kKinds; ++k) {
        CSecInfo& record = m_sections[static_cast<size_t>(k)];
        for (int32_t pos = 0; pos < static_cast<int32_t>(list.sections.size()); ++pos) {
            // compareSecName gives 0 on a match, and the first section with the kind's name is the
            // one copied.
            if (!list.compareSecName(pos, kSecKindNames[static_cast<size_t>(k)])) {
                record = list.sections[static_cast<size_t>(pos)];
                // Kept before the padding below, so it is the section's real count; -1 remains for
                // a kind that has no section.
                m_trackCounts[static_cast<size_t>(k)] = static_cast<int32_t>(record.trkInfo.size());
                break;
            }
        }
        // Padding lets every channel index be used on a short or absent section. commitSections
        // cuts the copy back to the engine's size before comparing it.
        if (record.trkInfo.size() < kChannels)
            record.trkInfo.resize(kChannels);
    }
    // An index out of range selects the first section or channel, so both members can be used as
    // indexes from here on.
    m_section = kind >= 0 && kind < kKinds ? kind : 0;
    m_channel = channel >= 0 && channel < kChannels ? channel : 0;
}

DetailParameter::~DetailParameter()
{
    emit signalStopAudition();
}

// ---- getters ----

int DetailParameter::getAttribute() const
{
    // Codes above 11 all come back as 12, so a stored 200 reads as 12, one past the last code the
    // attribute slot accepts.
    return std::min<int>(assign().atri, kMaxAttribute + 1);
}

int DetailParameter::getSplit() const
{
    return assign().split;
}

int DetailParameter::getPart() const
{
    // Anything above 16 is reported as 16, the code for no part.
    return std::min<int>(assign().part, kNoPart);
}

int DetailParameter::getMainHiKey() const
{
    return assign().prmMain.HiKey;
}
int DetailParameter::getMainLoLim() const
{
    return assign().prmMain.LoLim;
}
int DetailParameter::getMainHiLim() const
{
    return assign().prmMain.HiLim;
}
int DetailParameter::getLoHiKey() const
{
    return assign().prmLo.HiKey;
}
int DetailParameter::getLoLoLim() const
{
    return assign().prmLo.LoLim;
}
int DetailParameter::getLoHiLim() const
{
    return assign().prmLo.HiLim;
}

bool DetailParameter::isFlarenote() const
{
    return assign().prmHi.ctab == kFlarenote;
}

int DetailParameter::getKeySignature() const
{
    const CSecInfo& s = section();
    // The mode picks which of three stored keys is in force; the key slot below selects mode 2
    // when it stores its value.
    switch (s.keySigMode) {
    case 0: return s.keySigSmf;
    case 1: return s.keySigEst;
    case 2: return s.keySigMan;
    default: return 0;
    }
}

QString DetailParameter::getLoCtabName() const
{
    return latin1(kCtabLoNames[0]);
}

QString DetailParameter::getMainCtabName() const
{
    return QString::fromStdString(VelbrookCore::getPartName(assign().prmMain.ctab));
}

QStringList DetailParameter::getMainCtabNames() const
{
    std::vector<std::string> names;
    m_core->getPartNameList(names);
    QStringList out;
    for (const std::string& n : names)
        out.append(QString::fromStdString(n));
    return out;
}

bool DetailParameter::firstFormat() const
{
    const StyleEnvPrm* env = m_core->getStyleEnvPrm();
    // Without environment data the answer is false, so the rules of the later format are applied.
    return env && env->SffVersion == 0;
}

bool DetailParameter::mainValid(uint8_t conv) const
{
    return isValidMainConv(firstFormat() ? 1 : 0, assign().prmMain.ctab, conv);
}

bool DetailParameter::loValid(uint8_t conv) const
{
    return isValidLoConv(assign().split, conv);
}

uint8_t DetailParameter::mainDefault() const
{
    return defaultConvForCtab(assign().prmMain.ctab, 1, m_options->defaultConvMode, m_options->introTest);
}

uint8_t DetailParameter::loDefault() const
{
    return defaultConvForCtab(assign().prmLo.ctab, 0, m_options->defaultConvMode, m_options->introTest);
}

QStringList DetailParameter::getMainConvNames() const
{
    QStringList out;
    // With free selection the validity test is skipped and every rule name is listed.
    for (size_t conv = 0; conv < kConvNames.size(); ++conv)
        if (m_options->convSelFree || mainValid(static_cast<uint8_t>(conv)))
            out.append(latin1(kConvNames[conv]));
    return out;
}

QStringList DetailParameter::getLoConvNames() const
{
    QStringList out;
    for (size_t conv = 0; conv < kConvNames.size(); ++conv)
        if (m_options->convSelFree || loValid(static_cast<uint8_t>(conv)))
            out.append(latin1(kConvNames[conv]));
    return out;
}

// Reading the name can change the copy: a rule that is no longer valid, for instance after the
// kind or format changed, is replaced by the default before it is shown. That is why this getter
// is not const, and commitSections will write the replacement.
QString DetailParameter::getMainConvName()
{
    tCTabPrm& prm = assign().prmMain;
    if (!m_options->convSelFree && !mainValid(prm.conv))
        prm.conv = mainDefault();
    return latin1(nameAt(kConvNames, prm.conv));
}

// Repairs the rule as the main getter does, but validity here depends on the split note instead of
// the kind and format.
QString DetailParameter::getLoConvName()
{
    tCTabPrm& prm = assign().prmLo;
    if (!m_options->convSelFree && !loValid(prm.conv))
        prm.conv = loDefault();
    return latin1(nameAt(kConvNames, prm.conv));
}

// ---- slots ----

void DetailParameter::accept()
{
    emit signalStopAudition();
}

void DetailParameter::reject()
{
    emit signalStopAudition();
}

void DetailParameter::currentIndexChangedCmbSec(int idx)
{
    // Sent before the index is checked, so the audition stops even when the index is then ignored.
    emit signalStopAudition();
    if (idx >= 0 && idx < kKinds)
        m_section = idx;
}

void DetailParameter::currentIndexChangedCmbTrk(int idx)
{
    if (idx >= 0 && idx < kChannels)
        m_channel = idx;
}

void DetailParameter::currentIndexChangedCmbAtri(int idx)
{
    if (idx >= 0 && idx <= kMaxAttribute)
        assign().atri = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbSplit(int idx)
{
    if (idx >= 0 && idx <= kMaxNote)
        assign().split = static_cast<uint8_t>(idx);
}

int32_t DetailParameter::currentIndexChangedCmbPart(int idx)
{
    // Codes 0..7 are refused here; returning the current part lets the caller put its selector
    // back.
    if (idx < 8 || idx > kNoPart)
        return getPart();
    const auto part = static_cast<uint8_t>(idx);
    // Choosing 16 frees the channel and needs no search for another holder.
    if (part != kNoPart) {
        int32_t other = -1;
        CSmfUtilAnalysis::findSecTrkInfoWithPart(section(), m_channel, part, other);
        if (other >= 0 && other < kChannels) {
            // Declining leaves both channels as they were. If channel 10 holds part 9 and channel
            // 2 asks for it, agreeing sets channel 10 to 16 before channel 2 gets 9.
            if (!askYesNo(SectionEditor::partTakeoverQuestion(part, other, m_channel)))
                return getPart();
            section().trkInfo[static_cast<size_t>(other)].asgn.part = kNoPart;
        }
    }
    assign().part = part;
    return part;
}

void DetailParameter::currentIndexChangedCmbCtabMain(const QString& name)
{
    assign().prmMain.ctab = static_cast<uint8_t>(VelbrookCore::getPartIndex(name.toStdString()));
}

void DetailParameter::currentIndexChangedCmbCtabLo(const QString&)
{
    assign().prmLo.ctab = 0;
}

// Leaves the records alone unless the options let the key signature affect them. The rule and key
// slots call it after storing their value, so it works on the new one.
void DetailParameter::applyKey()
{
    if (m_options->keySigAffect)
        m_core->applyKeyToSectionCtab(section());
}

// The name is both input and output: the caller passes the wish and gets back the rule actually
// stored, which may be the default.
void DetailParameter::currentIndexChangedCmbConvMain(QString& name)
{
    uint8_t conv = convOfName(name);
    if (!m_options->convSelFree && !mainValid(conv))
        conv = mainDefault();
    assign().prmMain.conv = conv;
    applyKey();
    // Read from the record after applyKey rather than from conv, so the answer reflects whatever
    // the record holds at the end.
    name = latin1(nameAt(kConvNames, assign().prmMain.conv));
}

void DetailParameter::currentIndexChangedCmbConvLo(QString& name)
{
    uint8_t conv = convOfName(name);
    if (!m_options->convSelFree && !loValid(conv))
        conv = loDefault();
    assign().prmLo.conv = conv;
    applyKey();
    name = latin1(nameAt(kConvNames, assign().prmLo.conv));
}

void DetailParameter::currentIndexChangedCmbKeySigSec(int idx)
{
    if (idx < 0 || idx > kMaxKeySig)
        return;
    // Without the switch to mode 2, getKeySignature would go on returning the song's or the
    // estimated key.
    section().keySigMode = 2;
    section().keySigMan = static_cast<uint8_t>(idx);
    applyKey();
}

void DetailParameter::currentIndexChangedCmbHiKeyLo(int idx)
{
    if (idx >= 0 && idx <= kMaxPitchClass)
        assign().prmLo.HiKey = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbHiKeyMain(int idx)
{
    if (idx >= 0 && idx <= kMaxPitchClass)
        assign().prmMain.HiKey = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbLoLimLo(int idx)
{
    // Only the single value is range-checked here. A low limit above the high one can be stored
    // for a while and is caught by checkZoneRanges.
    if (idx >= 0 && idx <= kMaxNote)
        assign().prmLo.LoLim = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbLoLimMain(int idx)
{
    if (idx >= 0 && idx <= kMaxNote)
        assign().prmMain.LoLim = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbHiLimLo(int idx)
{
    if (idx >= 0 && idx <= kMaxNote)
        assign().prmLo.HiLim = static_cast<uint8_t>(idx);
}

void DetailParameter::currentIndexChangedCmbHiLimMain(int idx)
{
    if (idx >= 0 && idx <= kMaxNote)
        assign().prmMain.HiLim = static_cast<uint8_t>(idx);
}

void DetailParameter::checkedRadioFlarenote(bool b)
{
    assign().prmHi.ctab = b ? kFlarenote : 0;
}

void DetailParameter::toggledBtnPlay(bool) {}

void DetailParameter::onChangedKeySig()
{
    applyKey();
}

// ---- OK ----

bool DetailParameter::checkZoneRanges() const
{
    const tTrkAssign& a = assign();
    // Both zones must pass. Limits 36..47 differ by 11 and are accepted, 36..46 differ by 10 and
    // are not, and a reversed pair such as 60..40 gives -20 and fails too.
    return int(a.prmLo.HiLim) - int(a.prmLo.LoLim) >= kOctave && int(a.prmMain.HiLim) - int(a.prmMain.LoLim) >= kOctave;
}

bool DetailParameter::checkFlarenoteLimit() const
{
    const tTrkAssign& a = assign();
    // With Flarenote on, a main high limit of 95 passes and 96 fails; with it off, every limit
    // passes.
    return !(a.prmHi.ctab == kFlarenote && a.prmMain.HiLim >= kFlarenoteLimit);
}

// Collects the bits of every difference between the engine's record s and the edited copy c; equal
// records give 0. Bits are only added, so a changed split (0x0A) together with a changed part
// (0x10A) gives 0x10A, and a changed start time on top makes it 0x13A.
uint32_t DetailParameter::changeMask(const CSecInfo& s, const CSecInfo& c)
{
    uint32_t mask = 0;
    if (s.timeS != c.timeS || s.timeE != c.timeE)
        mask |= 0x132;
    if (s.keySigMode != c.keySigMode || s.keySigSmf != c.keySigSmf || s.keySigEst != c.keySigEst ||
        s.keySigMan != c.keySigMan || s.tsNumerator != c.tsNumerator || s.tsDenominator != c.tsDenominator)
        mask |= 0x0A;
    // Stops at the shorter list, so tracks that only one record has do not count as a change.
    for (size_t ch = 0; ch < s.trkInfo.size() && ch < c.trkInfo.size(); ++ch) {
        const tTrkAssign& a = s.trkInfo[ch].asgn;
        const tTrkAssign& b = c.trkInfo[ch].asgn;
        if (a.split != b.split)
            mask |= 0x0A;
        if (a.part != b.part)
            mask |= 0x10A;
        if (!sameZone(a.prmMain, b.prmMain, false) || !sameZone(a.prmLo, b.prmLo, false) ||
            !sameZone(a.prmHi, b.prmHi, false))
            mask |= 0x0A;
        if (!sameZone(a.prmMain, b.prmMain, true) || !sameZone(a.prmLo, b.prmLo, true) ||
            !sameZone(a.prmHi, b.prmHi, true))
            mask |= 0x02;
        if (a.prmMain.conv != b.prmMain.conv || a.prmLo.conv != b.prmLo.conv || a.prmHi.conv != b.prmHi.conv)
            mask |= 0x0A;
        if (a.prmMain.convAdjust != b.prmMain.convAdjust || a.prmLo.convAdjust != b.prmLo.convAdjust ||
            a.prmHi.convAdjust != b.prmHi.convAdjust)
            mask |= 0x02;
        if (!(a.qntData == b.qntData))
            mask |= 0x02;
    }
    // Different lengths already count as a change; the entries are compared only when the lengths
    // match, which keeps both indexes in range.
    if (s.chord.size() != c.chord.size()) {
        mask |= 0x02;
    } else {
        for (size_t i = 0; i < s.chord.size(); ++i) {
            const tChordInfo& x = s.chord[i];
            const tChordInfo& y = c.chord[i];
            if (x.root != y.root || x.type != y.type || x.bassRoot != y.bassRoot || x.bassType != y.bassType)
                mask |= 0x02;
        }
    }
    return mask;
}

void DetailParameter::commitSections()
{
    // Starts with one bit set, so the reanalysis gets a nonzero mask even when no section differs.
    uint32_t mask = 0x40;
    CFabricateSec& list = m_core->getAnadInfo()->fabriSec;
    for (int k = 0; k < kKinds; ++k) {
        for (int32_t pos = 0; pos < static_cast<int32_t>(list.sections.size()); ++pos) {
            if (list.compareSecName(pos, kSecKindNames[static_cast<size_t>(k)]))
                continue;
            // The engine's section keeps its own number of track records.
            CSecInfo record = m_sections[static_cast<size_t>(k)];
            record.trkInfo.resize(list.sections[static_cast<size_t>(pos)].trkInfo.size());
            // The comparison has to come before setSectionInfo, because afterwards the engine's
            // record would already hold the edited values.
            mask |= changeMask(list.sections[static_cast<size_t>(pos)], record);
            discard(m_core->setSectionInfo(pos, record), "unchecked");
        }
    }
    // Called once after all the writes, for the section selected last, with the bits gathered from
    // every section.
    discard(m_core->reanalyzeSection(static_cast<uint32_t>(m_section), mask), "unchecked");
}

} // namespace tess::DetailEdit
