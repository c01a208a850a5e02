// The settings dialog's editing controls: channel zones, attribute and
// quantize; key signature; style-part assignment; range, meter and chords.
#include "app/QMLDialog.h"
#include "devui/DevUi.h"
#include "devui/dialogs/SecTrkForm.h"
#include "devui/dialogs/dlgChordInfo.h"
#include "devui/dialogs/dlgConfigSecTrk.h"
#include "document/CInfoSmf.h"
#include "document/CodeMaps.h"
#include "engine/OrvathConfig.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <QButtonGroup>

#include <algorithm>
#include <limits>

namespace tess {

namespace {

// Besides marking a channel without a style part, 16 is the position of "-" in the part selectors
// and equals kChannels.
constexpr uint8_t kNoPart = 16;
// Parts 8 to 15 have a channel selector each, and part - 8 is its place in showPartChannels().
constexpr uint8_t kFirstStylePart = 8;
constexpr uint8_t kLastStylePart = 15;
// One past the keys 0 to 23. It stands for no key in effect and is shown, not stored.
constexpr uint8_t kNoKey = 24;

// Position of a text in a name table; `none` when it is not there.
template <size_t N>
uint8_t codeOfName(const std::array<std::string_view, N>& table, const QString& text, uint8_t none)
{
    const std::string t = text.toStdString();
    for (size_t i = 0; i < N; ++i)
        if (table[i] == t)
            return static_cast<uint8_t>(i);
    return none;
}

// A code past the table gives an empty text instead of reading beyond the array.
template <size_t N>
QString nameOfCode(const std::array<std::string_view, N>& table, size_t code)
{
    return code < N ? devui::text(table[code]) : QString();
}

// The Lo channel table's names by code.
constexpr std::array<std::string_view, 3> kLoCtabNamesByCode = {"bass", "-", "flarenote"};

} // namespace

// Channel zones ---------------------------------------------------------------

int dlgConfigSecTrk::mainCtabIndexOf(uint8_t code) const
{
    // Goes from code to name and from name to position, because the selector lists the core's
    // names in the core's order. A code whose name is not listed shows entry 0, and the record
    // keeps its code.
    const int i = code < kCtabNames.size() ? ui->cmbCtabMain->findText(nameOfCode(kCtabNames, code)) : -1;
    return i < 0 ? 0 : i;
}

// The way back from mainCtabIndexOf(). A text that kCtabNames does not know becomes code 13.
uint8_t dlgConfigSecTrk::mainCtabCodeAt(int index) const
{
    return codeOfName(kCtabNames, ui->cmbCtabMain->itemText(index), 13);
}

int dlgConfigSecTrk::loCtabIndexOf(uint8_t code) const
{
    // Uses the Lo names of this file: code 2 looks for "flarenote". An unknown code or a missing
    // name shows entry 0.
    const int i = code < kLoCtabNamesByCode.size() ? ui->cmbCtabLo->findText(nameOfCode(kLoCtabNamesByCode, code)) : -1;
    return i < 0 ? 0 : i;
}

// Returns -1 for a conversion that is not in the list, which leaves the selector empty, whereas
// loConvIndexOf() falls back to entry 0.
int dlgConfigSecTrk::mainConvIndexOf(uint8_t code) const
{
    return code < kConvNames.size() ? ui->cmbConvMain->findText(nameOfCode(kConvNames, code)) : -1;
}

// Has to go by name: the list holds just the allowed conversions, so if code 0 is left out, index
// 0 is a higher code.
uint8_t dlgConfigSecTrk::mainConvCodeAt(int index) const
{
    return codeOfName(kConvNames, ui->cmbConvMain->itemText(index), 0);
}

int dlgConfigSecTrk::loConvIndexOf(uint8_t code) const
{
    const int i = code < kConvNames.size() ? ui->cmbConvLo->findText(nameOfCode(kConvNames, code)) : -1;
    return i < 0 ? 0 : i;
}

uint8_t dlgConfigSecTrk::loConvCodeAt(int index) const
{
    return codeOfName(kConvNames, ui->cmbConvLo->itemText(index), 0);
}

bool dlgConfigSecTrk::mainConvAllowed(uint8_t conv) const
{
    const CTrkInfo* t = track();
    // Without a core the style does not count as version 0, and the check is made with 0 as its
    // first argument.
    const bool lower = m_core && m_core->getStyleEnvPrm()->SffVersion == 0;
    // convSelFree opens all conversions, even when there is no track to check against.
    return (m_flags && m_flags->convSelFree != 0) || (t && isValidMainConv(lower ? 1 : 0, t->asgn.prmMain.ctab, conv));
}

bool dlgConfigSecTrk::loConvAllowed(uint8_t conv) const
{
    const CTrkInfo* t = track();
    // The Lo zone depends on whether there is a split, not on its note: splits 1 and 60 allow the
    // same conversions.
    return (m_flags && m_flags->convSelFree != 0) || (t && isValidLoConv(t->asgn.split != 0 ? 1 : 0, conv));
}

void dlgConfigSecTrk::fillConvList(bool mainZone)
{
    CTrkInfo* t = track();
    if (!t)
        return;
    // Clearing the list and adding its first entry both change the current index. Without the flag
    // the handler would overwrite the stored conversion with that first entry.
    const bool was = m_updating;
    m_updating = true;
    // Reads the track's present table and split, so a handler must store those before it asks for
    // a refill.
    auto allowed = [this, mainZone](uint8_t conv) { return mainZone ? mainConvAllowed(conv) : loConvAllowed(conv); };
    QComboBox* c = mainZone ? ui->cmbConvMain : ui->cmbConvLo;
    c->clear();
    for (uint8_t conv = 0; conv < kConvNames.size(); ++conv)
        if (allowed(conv))
            c->addItem(devui::text(kConvNames[conv]));
    // A reference, so the replacement below lands in the record itself. Without m_flags there is
    // no default mode to go by, and the stored conversion stays.
    tCTabPrm& prm = mainZone ? t->asgn.prmMain : static_cast<tCTabPrm&>(t->asgn.prmLo);
    // Stored even when the default itself is not offered.
    if (!allowed(prm.conv) && m_flags)
        prm.conv = defaultConvForCtab(prm.ctab, mainZone ? 1 : 0, m_flags->defaultConvMode, m_flags->introTest);
    // If the stored conversion is not on offer, the main selector ends up empty and the Lo
    // selector shows its first entry; the record is not touched by either.
    c->setCurrentIndex(mainZone ? mainConvIndexOf(prm.conv) : loConvIndexOf(prm.conv));
    m_updating = was;
}

void dlgConfigSecTrk::fillMainConvList()
{
    fillConvList(true);
    if (!track() || !m_flags || m_flags->keySigAffect == 0 || !m_core)
        return;
    const bool was = m_updating;
    m_updating = true;
    // The core gets the whole section, not just the shown channel. A track() that is not null
    // implies a section(), so the dereference holds.
    m_core->applyKeyToSectionCtab(*section());
    showConvAdjust();
    showHiKeys();
    m_updating = was;
}

void dlgConfigSecTrk::fillLoConvList()
{
    fillConvList(false);
}

void dlgConfigSecTrk::showConvAdjust()
{
    const CTrkInfo* t = track();
    if (!t)
        return;
    // The guard keeps valueChanged from writing the shown numbers back into the record.
    const bool was = m_updating;
    m_updating = true;
    ui->spinAdjustMain->setValue(t->asgn.prmMain.convAdjust);
    ui->spinAdjustLo->setValue(t->asgn.prmLo.convAdjust);
    m_updating = was;
}

void dlgConfigSecTrk::showHiKeys()
{
    const CTrkInfo* t = track();
    if (!t)
        return;
    const bool was = m_updating;
    m_updating = true;
    select(ui->cmbHiKeyMain, t->asgn.prmMain.HiKey);
    select(ui->cmbHiKeyLo, t->asgn.prmLo.HiKey);
    m_updating = was;
}

void dlgConfigSecTrk::showTrack(bool withLoCtab)
{
    const CTrkInfo* t = track();
    if (!t)
        return;
    // Kept and restored because this also runs inside refreshSectionTrack() and the constructor,
    // where the flag has to stay set afterwards.
    const bool was = m_updating;
    m_updating = true;
    SecTrkForm& f = *ui;
    const tTrkAssign& a = t->asgn;
    select(f.cmbAtri, a.atri);
    select(f.cmbSplit, a.split);
    // Any part number above 16 is shown like 16, the entry for no part; the record is not
    // corrected.
    select(f.cmbPart, std::min<int>(a.part, kNoPart));
    f.cmbCtabMain->setCurrentIndex(mainCtabIndexOf(a.prmMain.ctab));
    if (withLoCtab)
        f.cmbCtabLo->setCurrentIndex(loCtabIndexOf(a.prmLo.ctab));
    // Showing another channel may clear it, which the exclusive group refuses.
    QButtonGroup* flare = f.radioFlarenote->group();
    if (flare)
        flare->setExclusive(false);
    f.radioFlarenote->setChecked(a.prmHi.ctab == 1);
    // Exclusive again, so that a user's click cannot clear the button.
    if (flare)
        flare->setExclusive(true);
    // Comes before the adjust and high-key controls are set, because refilling the list can
    // replace the conversion and let the core change the section.
    fillMainConvList();
    fillLoConvList();
    // fillMainConvList may have re-derived them from the key.
    const tTrkAssign& b = track()->asgn;
    f.spinAdjustMain->setValue(b.prmMain.convAdjust);
    f.spinAdjustLo->setValue(b.prmLo.convAdjust);
    select(f.cmbHiKeyMain, b.prmMain.HiKey);
    select(f.cmbHiKeyLo, b.prmLo.HiKey);
    select(f.cmbLoLimMain, b.prmMain.LoLim);
    select(f.cmbLoLimLo, b.prmLo.LoLim);
    select(f.cmbHiLimMain, b.prmMain.HiLim);
    select(f.cmbHiLimLo, b.prmLo.HiLim);
    f.chkQnt->setChecked(b.qntData.qntEnable != 0);
    select(f.cmbQntLen, b.qntData.qntLen);
    select(f.cmbQntSlitRatio, b.qntData.qntSlitRatio);
    select(f.cmbQntOffsetRatio, b.qntData.qntOffsetRatio);
    m_updating = was;
}

namespace {

// A handler's byte, written only for a real entry.
bool store(bool updating, CTrkInfo* t, int index)
{
    // Only answers whether the caller may write. It refuses the -1 of an emptied selector and an
    // index above 255, which the cast to a byte would wrap: 256 would become 0.
    return !updating && t && index >= 0 && index <= 0xFF;
}

} // namespace

void dlgConfigSecTrk::currentIndexChangedCmbAtri(int index)
{
    if (CTrkInfo* t = track(); store(m_updating, t, index))
        t->asgn.atri = static_cast<uint8_t>(index);
}

void dlgConfigSecTrk::currentIndexChangedCmbSplit(int index)
{
    if (CTrkInfo* t = track(); store(m_updating, t, index)) {
        // Stored before the refill, since loConvAllowed() reads the split. Going from 0 to 60
        // changes which conversions are offered and may replace the stored one.
        t->asgn.split = static_cast<uint8_t>(index);
        fillLoConvList();
    }
}

void dlgConfigSecTrk::currentIndexChangedCmbCtabMain(int index)
{
    if (CTrkInfo* t = track(); store(m_updating, t, index)) {
        // The new table must be in the record first: both the allowed conversions and the default
        // are worked out from it.
        t->asgn.prmMain.ctab = mainCtabCodeAt(index);
        fillMainConvList();
    }
}

void dlgConfigSecTrk::currentIndexChangedCmbConvMain(int index)
{
    if (CTrkInfo* t = track(); store(m_updating, t, index)) {
        t->asgn.prmMain.conv = mainConvCodeAt(index);
        // The conversion is already stored when the core goes over the section, so the adjust
        // values and high keys shown afterwards match the new choice.
        keyFollowUp();
    }
}

void dlgConfigSecTrk::currentIndexChangedCmbConvLo(int index)
{
    if (CTrkInfo* t = track(); store(m_updating, t, index))
        t->asgn.prmLo.conv = loConvCodeAt(index);
}

// The record holds a signed byte, so the spin box must keep its range within -128 to 127 for the
// value to survive the cast.
void dlgConfigSecTrk::valueChangedSpinAdjustMain(int value)
{
    if (CTrkInfo* t = track(); !m_updating && t)
        t->asgn.prmMain.convAdjust = static_cast<int8_t>(value);
}

void dlgConfigSecTrk::valueChangedSpinAdjustLo(int value)
{
    if (CTrkInfo* t = track(); !m_updating && t)
        t->asgn.prmLo.convAdjust = static_cast<int8_t>(value);
}

// Makes the handlers of selectors whose index is itself the stored value and whose change needs no
// follow-up. The member may be a path, such as prmLo.HiKey. A setting that other controls depend
// on needs a handler of its own, as the split has.
#define TESS_ZONE_BYTE(slot, member)                                                                               \
    void dlgConfigSecTrk::slot(int index)                                                                          \
    {                                                                                                              \
        if (CTrkInfo* t = track(); store(m_updating, t, index))                                                   \
            t->asgn.member = static_cast<uint8_t>(index);                                                          \
    }
TESS_ZONE_BYTE(currentIndexChangedCmbHiKeyMain, prmMain.HiKey)
TESS_ZONE_BYTE(currentIndexChangedCmbHiKeyLo, prmLo.HiKey)
TESS_ZONE_BYTE(currentIndexChangedCmbLoLimMain, prmMain.LoLim)
TESS_ZONE_BYTE(currentIndexChangedCmbLoLimLo, prmLo.LoLim)
TESS_ZONE_BYTE(currentIndexChangedCmbHiLimMain, prmMain.HiLim)
TESS_ZONE_BYTE(currentIndexChangedCmbHiLimLo, prmLo.HiLim)
TESS_ZONE_BYTE(currentIndexChangedCmbQntLen, qntData.qntLen)
TESS_ZONE_BYTE(currentIndexChangedCmbQntSlitRatio, qntData.qntSlitRatio)
TESS_ZONE_BYTE(currentIndexChangedCmbQntOffsetRatio, qntData.qntOffsetRatio)
#undef TESS_ZONE_BYTE

void dlgConfigSecTrk::checkedRadioFlarenote(bool checked)
{
    // A radio button cannot be clicked off: the Hi table never goes back to 0 here.
    if (CTrkInfo* t = track(); !m_updating && t)
        t->asgn.prmHi.ctab = checked ? 1 : 0;
}

void dlgConfigSecTrk::checkedChkQnt(bool checked)
{
    if (CTrkInfo* t = track(); !m_updating && t)
        t->asgn.qntData.qntEnable = checked ? 1 : 0;
}

// Key signature ---------------------------------------------------------------

uint8_t dlgConfigSecTrk::effectiveKey() const
{
    const CSecInfo* s = section();
    if (!s)
        return kNoKey;
    // Only the key of the chosen source counts: with mode 1 the value in keySigEst is used,
    // whatever the other two hold. A mode above 2 has no key.
    switch (s->keySigMode) {
    case 0: return s->keySigSmf;
    case 1: return s->keySigEst;
    case 2: return s->keySigMan;
    default: return kNoKey;
    }
}

void dlgConfigSecTrk::showKeys()
{
    const CSecInfo* s = section();
    if (!s)
        return;
    const bool was = m_updating;
    m_updating = true;
    SecTrkForm& f = *ui;
    // The boxes are derived from the one mode byte, so at most one is checked; a mode above 2
    // leaves all three clear.
    f.chkKeySigSmf->setChecked(s->keySigMode == 0);
    f.chkKeySigEst->setChecked(s->keySigMode == 1);
    f.chkKeySigMan->setChecked(s->keySigMode == 2);
    select(f.cmbKeySigSmf, s->keySigSmf);
    select(f.cmbKeySigEst, s->keySigEst);
    select(f.cmbKeySigMan, s->keySigMan);
    select(f.cmbKeySigSec, effectiveKey());
    m_updating = was;
}

void dlgConfigSecTrk::keyFollowUp()
{
    // With the option off the stored key is just a value, and the channel tables stay as they are.
    if (!m_flags || m_flags->keySigAffect == 0 || !m_core || !section())
        return;
    // Does the same work as the end of fillMainConvList() but leaves the conversion list alone, as
    // the key plays no part in which conversions are allowed.
    m_core->applyKeyToSectionCtab(*section());
    showConvAdjust();
    showHiKeys();
}

void dlgConfigSecTrk::chooseKeySource(uint8_t mode, bool checked)
{
    CSecInfo* s = section();
    // Clicking the checked box only unchecks it; the mode stays.
    if (m_updating || !checked || !s)
        return;
    SecTrkForm& f = *ui;
    // The boxes are kept exclusive by hand. setChecked() does not emit clicked, so this does not
    // come back here.
    f.chkKeySigSmf->setChecked(mode == 0);
    f.chkKeySigEst->setChecked(mode == 1);
    f.chkKeySigMan->setChecked(mode == 2);
    s->keySigMode = mode;
    // Without the flag, changing the compact selector would run its handler, which would turn the
    // mode just chosen into manual. It can be cleared to false afterwards because the test above
    // has shown it was not set.
    m_updating = true;
    select(f.cmbKeySigSec, effectiveKey());
    m_updating = false;
    keyFollowUp();
}

void dlgConfigSecTrk::clickedChkKeySigSmf(bool checked)
{
    chooseKeySource(0, checked);
}

void dlgConfigSecTrk::clickedChkKeySigEst(bool checked)
{
    chooseKeySource(1, checked);
}

void dlgConfigSecTrk::clickedChkKeySigMan(bool checked)
{
    chooseKeySource(2, checked);
}

// The field says which of the three keys to write. The mode stays as it is, so editing a key that
// is not in use does not put it to use.
void dlgConfigSecTrk::storeKey(uint8_t CSecInfo::*field, int index)
{
    CSecInfo* s = section();
    if (m_updating || !s || index < 0)
        return;
    s->*field = static_cast<uint8_t>(index);
    // The compact selector follows only the key in use.
    m_updating = true;
    // With mode 0, a new keySigEst leaves this selector on keySigSmf.
    select(ui->cmbKeySigSec, effectiveKey());
    m_updating = false;
    keyFollowUp();
}

void dlgConfigSecTrk::currentIndexChangedCmbKeySigSmf(int index)
{
    storeKey(&CSecInfo::keySigSmf, index);
}

void dlgConfigSecTrk::currentIndexChangedCmbKeySigEst(int index)
{
    storeKey(&CSecInfo::keySigEst, index);
}

void dlgConfigSecTrk::currentIndexChangedCmbKeySigMan(int index)
{
    storeKey(&CSecInfo::keySigMan, index);
}

void dlgConfigSecTrk::currentIndexChangedCmbKeySigSec(int index)
{
    CSecInfo* s = section();
    if (m_updating || !s || index < 0)
        return;
    // A key chosen in the compact view is always a manual key.
    s->keySigMode = 2;
    s->keySigMan = static_cast<uint8_t>(index);
    // Keeps the manual selector from reporting back through storeKey(), which would run the key
    // follow-up a second time.
    m_updating = true;
    select(ui->cmbKeySigMan, s->keySigMan);
    ui->chkKeySigSmf->setChecked(false);
    ui->chkKeySigEst->setChecked(false);
    ui->chkKeySigMan->setChecked(true);
    m_updating = false;
    keyFollowUp();
}

// Switching the option on does not apply the key at once. That happens with the next change of
// key, main table or main conversion, or when another section or channel is shown.
void dlgConfigSecTrk::clickedChkKeySigAffect(bool checked)
{
    // The live option block: it outlives the dialog, also after Cancel.
    if (m_flags)
        m_flags->keySigAffect = checked ? 1 : 0;
}

// Style parts -----------------------------------------------------------------

void dlgConfigSecTrk::showPartChannels()
{
    const CSecInfo* s = section();
    if (!s)
        return;
    const bool was = m_updating;
    m_updating = true;
    SecTrkForm& f = *ui;
    // The order must follow the part codes 8 to 15, because the loop below picks by part - 8: part
    // 11 gives place 3, cmbPartC1. The handlers further down pass the same codes.
    QComboBox* const selectors[] = {f.cmbPartADrum, f.cmbPartMDrum, f.cmbPartBass, f.cmbPartC1,
                                    f.cmbPartC2,    f.cmbPartPad,   f.cmbPartP1,   f.cmbPartP2};
    // Starts from "-" everywhere, so a part that no channel holds does not keep the entry of the
    // section shown before.
    for (QComboBox* c : selectors)
        c->setCurrentIndex(kNoPart);
    // With two channels on one part the later one is shown.
    for (int ch = 0; ch < kChannels; ++ch) {
        const uint8_t part = s->trkInfo[static_cast<size_t>(ch)].asgn.part;
        // Other part numbers, 0 to 7 and 16, have no selector here and are passed over.
        if (part >= kFirstStylePart && part <= kLastStylePart)
            selectors[part - kFirstStylePart]->setCurrentIndex(ch);
    }
    m_updating = was;
}

// The one place where edits change a part, reached from the channel's own part selector and from
// the eight part selectors. It works to keep a part on one channel and asks the user before taking
// it from another. Channel 16 is accepted as the "-" entry, not as a channel.
void dlgConfigSecTrk::assignPartToChannel(int channel, uint8_t part)
{
    CSecInfo* s = section();
    if (!s || channel < 0 || channel > kChannels || part > kNoPart)
        return;
    // Returns a reference, so assigning to partOf(ch) changes the record.
    auto partOf = [s](int ch) -> uint8_t& { return s->trkInfo[static_cast<size_t>(ch)].asgn.part; };
    if (channel == kChannels) {
        // "-" in a part's selector: the part leaves its lowest channel.
        if (part == kNoPart)
            return;
        for (int ch = 0; ch < kChannels; ++ch) {
            if (partOf(ch) == part) {
                partOf(ch) = kNoPart;
                break;
            }
        }
        return;
    }
    if (part == kNoPart) {
        // Giving up a part cannot clash with another channel, so there is no search and no
        // question.
        partOf(channel) = kNoPart;
        showPartChannels();
        return;
    }
    int32_t other = -1;
    CSmfUtil::findSecTrkInfoWithPart(*s, channel, part, other);
    // A result outside 0 to 15, such as the starting -1, counts as no clash.
    if (other < 0 || other >= kChannels) {
        partOf(channel) = part;
        showPartChannels();
        return;
    }
    // Channels count from 0 in the records and from 1 on screen: if other is 1, the question names
    // ch2.
    const std::string k = std::to_string(other + 1);
    const unsigned answer = QMLDialog::ShowMessageDialog(
        QMLDialog::kQuestion, "Tessaline", "ch" + k + " is set to same Style Part. Reset ch" + k + " ?", "YES", "NO");
    if (answer == 0) {
        // The other channel is cleared along with the new assignment, so the part does not end up
        // on both.
        partOf(other) = kNoPart;
        partOf(channel) = part;
        showPartChannels();
        return;
    }
    // On refusal the records are unchanged, but the selector already shows the rejected choice. It
    // goes back to the stored part with the flag set, or the question would come up again.
    m_updating = true;
    select(ui->cmbPart, std::min<int>(track() ? track()->asgn.part : kNoPart, kNoPart));
    m_updating = false;
    // The choice may have come from a part selector, so those are put back as well.
    showPartChannels();
}

void dlgConfigSecTrk::currentIndexChangedCmbPart(int index)
{
    if (m_updating || index < 0)
        return;
    // The position in this selector is the part code. The callee refuses codes above 16.
    assignPartToChannel(m_ch, static_cast<uint8_t>(index));
}

void dlgConfigSecTrk::partSelectorChanged(int index, uint8_t part)
{
    if (m_updating || index < 0)
        return;
    // Here the index is the channel and the part is fixed by the selector: entry 4 in the bass
    // selector gives channel index 4 and part 10.
    assignPartToChannel(index, part);
    // The shown channel may have gained or lost a part.
    m_updating = true;
    select(ui->cmbPart, std::min<int>(track() ? track()->asgn.part : kNoPart, kNoPart));
    m_updating = false;
}

void dlgConfigSecTrk::currentIndexChangedCmbPartADrum(int index)
{
    partSelectorChanged(index, 8);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartMDrum(int index)
{
    partSelectorChanged(index, 9);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartBass(int index)
{
    partSelectorChanged(index, 10);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartC1(int index)
{
    partSelectorChanged(index, 11);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartC2(int index)
{
    partSelectorChanged(index, 12);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartPad(int index)
{
    partSelectorChanged(index, 13);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartP1(int index)
{
    partSelectorChanged(index, 14);
}

void dlgConfigSecTrk::currentIndexChangedCmbPartP2(int index)
{
    partSelectorChanged(index, 15);
}

// Range, meter and chords -----------------------------------------------------

uint64_t dlgConfigSecTrk::barLength() const
{
    const CSecInfo* s = section();
    // 0 tells callers that there is no usable bar: the shift buttons then do nothing. A numerator
    // of 0 gives the same result.
    if (!s || !m_info || s->tsDenominator == 0 || m_info->division <= 0)
        return 0;
    // Integer steps left to right: 480 ticks in 6/8 give 1440.
    return static_cast<uint64_t>(m_info->division) * 4 / s->tsDenominator * s->tsNumerator;
}

void dlgConfigSecTrk::showSectionRange()
{
    const CSecInfo* s = section();
    if (!s || !m_info)
        return;
    // A division that does not fit 16 bits is passed as 0, since cutting it off would yield a
    // wrong but plausible number.
    const uint16_t division =
        m_info->division > 0 && m_info->division <= 0xFFFF ? static_cast<uint16_t>(m_info->division) : 0;
    auto position = [&](int32_t time) {
        int32_t bar = 0;
        uint16_t beat = 0;
        uint16_t tick = 0;
        discard(CSmfUtil::tickToBarBeatTick(static_cast<uint32_t>(time), m_info->TS, division, bar, beat, tick),
                "always-ok");
        return QStringLiteral("%1/%2/%3").arg(bar).arg(beat).arg(tick);
    };
    SecTrkForm& f = *ui;
    f.editStart->setText(position(s->timeS));
    f.editEnd->setText(position(s->timeE));
    // The bar count drops an unfinished bar: with bars of 1920 ticks, a section from 0 to 5000
    // shows 2. The subtraction is unsigned because the times are.
    const uint64_t bar = barLength();
    // A meter without a bar length has no bar count.
    f.editBars->setText(bar == 0 ? QStringLiteral("-")
                                 : QString::number((static_cast<uint32_t>(s->timeE) - static_cast<uint32_t>(s->timeS)) / bar));
    f.editMeter->setText(QStringLiteral("%1 / %2").arg(s->tsNumerator).arg(s->tsDenominator));
    f.editMeter->setEnabled(m_flags && m_flags->variableMeter != 0);
}

namespace {

// Section times are unsigned 32-bit ticks; the moves compare in 64 bits.
int64_t ticks(int32_t stored)
{
    // The detour through uint32_t keeps the sign from spreading: a stored -1 reads as 4294967295,
    // not as a time before the start.
    return static_cast<int64_t>(static_cast<uint32_t>(stored));
}

bool fits(int64_t t)
{
    return t >= 0 && t <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max());
}

// The reverse of ticks(). The value has to lie in the unsigned 32-bit range, or the upper bits are
// lost.
int32_t stored(int64_t t)
{
    return static_cast<int32_t>(static_cast<uint32_t>(t));
}

} // namespace

void dlgConfigSecTrk::releasedBtnSftPreStart()
{
    CSecInfo* s = section();
    const auto bar = static_cast<int64_t>(barLength());
    // A start less than one bar from tick 0 stays put: with bars of 1920, a start of 1920 moves to
    // 0 and a start of 1000 does not move.
    if (!s || bar == 0 || ticks(s->timeS) < bar)
        return;
    s->timeS = stored(ticks(s->timeS) - bar);
    showSectionRange();
}

void dlgConfigSecTrk::releasedBtnSftNextStart()
{
    CSecInfo* s = section();
    const auto bar = static_cast<int64_t>(barLength());
    // The section keeps at least one bar.
    if (!s || bar == 0 || ticks(s->timeS) + bar > ticks(s->timeE) - bar)
        return;
    // With bars of 1920 and a section from 0 to 3840 the start may move to 1920, leaving exactly
    // one bar; had the section ended at 3839, the move would be refused.
    s->timeS = stored(ticks(s->timeS) + bar);
    showSectionRange();
}

void dlgConfigSecTrk::releasedBtnSftPreEnd()
{
    CSecInfo* s = section();
    const auto bar = static_cast<int64_t>(barLength());
    // The same one-bar limit seen from the end. Signed 64-bit values let end minus bar drop below
    // zero and still compare correctly.
    if (!s || bar == 0 || ticks(s->timeE) - bar < ticks(s->timeS) + bar)
        return;
    s->timeE = stored(ticks(s->timeE) - bar);
    showSectionRange();
}

void dlgConfigSecTrk::releasedBtnSftNextEnd()
{
    CSecInfo* s = section();
    const auto bar = static_cast<int64_t>(barLength());
    // The present end is tested, not the new one, so the last step may pass the song's length by
    // less than a bar: with a length of 5000 and bars of 1920, an end of 3840 moves to 5760 and
    // then stops. fits() keeps the sum from wrapping round.
    if (!s || !m_info || bar == 0 || ticks(s->timeE) >= ticks(m_info->SongLength)
        || !fits(ticks(s->timeE) + bar))
        return;
    s->timeE = stored(ticks(s->timeE) + bar);
    showSectionRange();
}

void dlgConfigSecTrk::editingFinishedEditMeter()
{
    // The meter is shown here, not edited.
}

void dlgConfigSecTrk::releasedBtnChordInfo()
{
    CSecInfo* s = section();
    if (!s)
        return;
    // The chord dialog works on a copy, so cancelling it leaves the section's chords as they were.
    std::vector<tChordInfo> copy = s->chord;
    dlgChordInfo dlg(&copy, m_info, s->timeS, nullptr);
    dlg.setSectionEnd(s->timeE);
    if (dlg.exec() == QDialog::Accepted)
        s->chord = copy;
}

} // namespace tess
