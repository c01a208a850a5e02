/*
 * Builds a mixer form for eight parts in code and edits the style mixer behind `m_mixer` directly.
 * Numbered slots, one set per part, pass a zero-based part to `mute`, `voice`, `level` or
 * `resetPart`. Sound changes go to the whole-style row, are announced through `signalEdit` with
 * the values read back from that row, and end in `updateCtrl`, which redraws the controls from the
 * store. `m_updating` keeps those redraws from being taken for user input.
 */
#include "devui/dialogs/dlgMixer.h"

#include "devui/DevUi.h"
#include "devui/dialogs/MixerForm.h"
#include "document/CFabricateSec.h"
#include "document/mixerMngr.h"
#include "model/NameTables.h"

#include <QComboBox>
#include <QDial>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace tess {

namespace {

// Rows are in part order. Index 1, the main drum, is also the part that gets a bank MSB default of
// 127 in `defaultOf` and `updateCtrl`.
struct PartText {
    const char* text;
    const char* tip;
};
constexpr PartText kPartTexts[dlgMixer::kParts] = {
    {"Rhythm1", "Mute for AddDrum part"}, {"Rhythm2", "Mute for MainDrum part"},
    {"Bass", "Mute for Bass part"},       {"Chord1", "Mute for Chord1 part"},
    {"Chord2", "Mute for Chord2 part"},   {"Pad", "Mute for Pad part"},
    {"Phrase1", "Mute for Phrase1 part"}, {"Phrase2", "Mute for Phrase2 part"},
};


} // namespace

// The order matters: the controls must exist before they are filled, and the combo gets its items
// and selection before `connectForm`, so none of this reaches a slot. `updateCtrl` then draws the
// first state.
dlgMixer::dlgMixer(mixerMngr* mixer, QWidget* parent) : QDialog(parent), m_mixer(mixer)
{
    setupForm();
    for (int i = 0; i < kParts; ++i)
        m_mute[idx(i)]->setToolTip(QString::fromLatin1(kPartTexts[i].tip));
    for (std::string_view name : kSecKindNames)
        m_cmbSection->addItem(devui::text(name));
    // The combo index doubles as the row of `mixEdit` in `updateCtrl` and `mute`, so the items
    // must stay in row order.
    m_cmbSection->addItem(QStringLiteral("Common"));
    m_cmbSection->setCurrentIndex(static_cast<int>(kStyleMixWholeRow));
    m_btnShowPan->setChecked(false);
    // The button's slot is not connected yet, so the group is hidden by hand to match the
    // unchecked button.
    m_grpPanOther->hide();
    m_cmbSection->setEnabled(false);
    connectForm();
    updateCtrl();
}

dlgMixer::~dlgMixer() = default;

// Creates the widgets with fixed positions. The font pass at the end walks `findChildren`, so it
// has to stay after the last widget is made.
void dlgMixer::setupForm()
{
    using mixerform::at;
    setObjectName(QStringLiteral("dlgMixer"));
    setWindowTitle(QStringLiteral("Mixer"));
    setFixedSize(730, 580);
    m_cmbSection = at(new QComboBox(this), "cmbSection", 20, 10, 141, 22);
    m_grpPanOther = at(new QGroupBox(this), "grpPanOther", 10, 100, 721, 311);
    at(new QLabel(QStringLiteral("MSB"), m_grpPanOther), "labelMsb", 10, 10, 61, 20);
    at(new QLabel(QStringLiteral("LSB"), m_grpPanOther), "labelLsb", 10, 40, 61, 20);
    at(new QLabel(QStringLiteral("Prog.No."), m_grpPanOther), "labelProg", 10, 70, 61, 20);
    at(new QLabel(QStringLiteral("ChoSend"), m_grpPanOther), "labelChoSend", 10, 110, 61, 20);
    at(new QLabel(QStringLiteral("RevSend"), m_grpPanOther), "labelRevSend", 10, 140, 61, 20);
    at(new QLabel(QStringLiteral("DSPSend"), m_grpPanOther), "labelDspSend", 10, 170, 61, 20);
    at(new QLabel(QStringLiteral("Pan"), m_grpPanOther), "labelPan", 10, 280, 61, 20);
    at(new QLabel(QStringLiteral("Volume"), this), "labelVol", 20, 500, 61, 20);
    for (int i = 0; i < kParts; ++i) {
        const size_t k = idx(i);
        const int n = i + 1;
        // Columns are 80 pixels apart. Controls inside the group use an x that is 10 smaller,
        // because the group itself starts at x 10: for the third part a spin box at 70 + 160 in
        // the group lines up with the mute button at 80 + 160.
        const int col = 80 * i;
        m_mute[k] = at(new QPushButton(QString::fromLatin1(kPartTexts[i].text), this), "btnMute", n, 80 + col, 40, 61, 23);
        m_mute[k]->setCheckable(true);
        m_reset[k] = at(new QPushButton(QStringLiteral("reset"), this), "btnResetPart", n, 80 + col, 70, 61, 23);
        m_msb[k] = mixerform::spin(m_grpPanOther, "spinBoxMsb", n, 70 + col, 10, 0, 127);
        m_lsb[k] = mixerform::spin(m_grpPanOther, "spinBoxLsb", n, 70 + col, 40, 0, 127);
        // Programs are shown as 1 to 128 but stored as 0 to 127; `voice` and `updateCtrl` convert.
        m_pro[k] = mixerform::spin(m_grpPanOther, "spinBoxProg", n, 70 + col, 70, 1, 128);
        m_cho[k] = mixerform::spin(m_grpPanOther, "spinBoxChoSend", n, 70 + col, 110, 0, 127);
        m_rev[k] = mixerform::spin(m_grpPanOther, "spinBoxRevSend", n, 70 + col, 140, 0, 127);
        m_var[k] = mixerform::spin(m_grpPanOther, "spinBoxDspSend", n, 70 + col, 170, 0, 127);
        m_panDial[k] = mixerform::dial(m_grpPanOther, "dialPan", n, 80 + col, 220);
        m_panSpin[k] = mixerform::spin(m_grpPanOther, "spinBoxPan", n, 70 + col, 280, 0, 127);
        m_volSlider[k] = mixerform::slider(this, "vSliderVol", n, 100 + col, 420);
        m_volSpin[k] = mixerform::spin(this, "spinBoxVol", n, 80 + col, 500, 0, 127);
    }
    m_btnReset = at(new QPushButton(QStringLiteral("reset all part to original"), this), "btnReset", 90, 550, 141, 21);
    m_btnReset->setCheckable(true);
    m_btnShowPan = at(new QPushButton(QStringLiteral("show Pan"), this), "btnShowPan", 270, 550, 91, 21);
    m_btnShowPan->setCheckable(true);
    auto* box = at(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox", 430, 540,
                   270, 32);
    connect(box, &QDialogButtonBox::accepted, this, &dlgMixer::accept);
    connect(box, &QDialogButtonBox::rejected, this, &dlgMixer::reject);
    // The reset buttons keep the form's font.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != m_btnReset && std::find(m_reset.begin(), m_reset.end(), w) == m_reset.end())
            devui::applyPixelFont({w});
}

// Connects by signature text. A per-part slot is given as a name, a number and an argument list,
// such as `toggledBtnMute`, 3 and `(bool)`, so these strings must match the names made by
// `TESS_PART_SLOTS`.
void dlgMixer::connectForm()
{
    using mixerform::link;
    link(m_cmbSection, "currentIndexChanged(int)", this, "currentIndexChangedCmbSec(int)");
    for (int i = 0; i < kParts; ++i) {
        const size_t k = idx(i);
        const int n = i + 1;
        link(m_mute[k], "toggled(bool)", this, "toggledBtnMute", n, "(bool)");
        link(m_msb[k], "valueChanged(int)", this, "valueChangedSpnMsb", n, "(int)");
        link(m_lsb[k], "valueChanged(int)", this, "valueChangedSpnLsb", n, "(int)");
        link(m_pro[k], "valueChanged(int)", this, "valueChangedSpnPro", n, "(int)");
        // The widgets stand in the same order as their slots in `TESS_PART_SLOTS`, from the chorus
        // spin box to the volume slider; no slot names are passed, so keep the two in step.
        mixerform::linkLevels({m_cho[k], m_rev[k], m_var[k], m_panSpin[k], m_volSpin[k], m_panDial[k], m_volSlider[k]},
                              this, n);
        link(m_reset[k], "released()", this, "releasedBtnResetPart", n, "()");
    }
    link(m_btnShowPan, "toggled(bool)", this, "toggledBtnShowPan(bool)");
    link(m_btnReset, "released()", this, "releasedBtnReset()");
}

// Value that stands in for an unset field. For `Voice`, index 0 is the bank MSB: part 1 gets 127,
// the other parts 0. Kinds without a case, such as `Chorus`, get 0.
uint8_t dlgMixer::defaultOf(int part, int kind, int valueIndex)
{
    switch (kind) {
    case Voice: return valueIndex == 0 && part == 1 ? 127 : 0;
    case Volume: return valueIndex == 0 ? 100 : 0;
    case Pan: return valueIndex == 0 ? 64 : 0;
    case Reverb: return valueIndex == 0 ? 40 : 0;
    default: return 0;
    }
}

// Redraws the parts from the selected row. Without `m_updating`, each `setValue` that changes a
// control would run its slot and store a displayed default as if the user had entered it. The flag
// ends as false whatever it was before, so a caller that still needs it set must set it again.
void dlgMixer::updateCtrl()
{
    if (!m_mixer)
        return;
    m_updating = true;
    const mixerEditor& ed = m_mixer->getStyleMixer();
    const int shown = m_cmbSection->currentIndex();
    // No selection, or an index past the rows, falls back to the whole-style row.
    const size_t row = shown >= 0 && shown < static_cast<int>(kStyleMixRows) ? static_cast<size_t>(shown)
                                                                              : kStyleMixWholeRow;
    const CFabricateSec* secs = m_mixer->getSections();
    for (int p = 0; p < kParts; ++p) {
        const size_t k = idx(p);
        const mixerChSetting& r = ed.mixEdit[row][k];
        // Returns `dflt` for an unset value, which is not zero for the MSB of part 1.
        auto orZero = [](uint8_t v, uint8_t dflt) { return v == kMixUnset ? dflt : v; };
        m_mute[k]->setChecked(r.flag != 0);
        m_msb[k]->setValue(orZero(r.msb, p == 1 ? 127 : 0));
        m_lsb[k]->setValue(orZero(r.lsb, 0));
        // Stored 0 shows as 1 and 127 as 128; unset also shows as 1.
        m_pro[k]->setValue(r.pro == kMixUnset ? 1 : r.pro + 1);
        m_cho[k]->setValue(orZero(r.choSend, 0));
        m_rev[k]->setValue(orZero(r.revSend, 0));
        m_var[k]->setValue(orZero(r.varSend, 0));
        // Unset pan and volume show as 0 here, although a message sends 64 and 100.
        m_panSpin[k]->setValue(orZero(r.pan, 0));
        m_panDial[k]->setValue(orZero(r.pan, 0));
        m_volSpin[k]->setValue(orZero(r.volume, 0));
        m_volSlider[k]->setValue(orZero(r.volume, 0));
        // Without sections no part counts as varied. The text colour tells whether the volume was
        // edited, the background whether it varies.
        const bool varied = secs && secs->isPartVolumeVaried(static_cast<uint8_t>(p));
        m_volSpin[k]->setStyleSheet(mixerform::textColour(ed.editedVolume[k] != 0) + mixerform::background(varied));
    }
    m_updating = false;
}

void dlgMixer::currentIndexChangedCmbSec(int)
{
    if (m_updating)
        return;
    updateCtrl();
}

// Unlike `voice` and `level`, this writes the row selected in the combo and emits no signal; it
// only marks the mixer as edited.
void dlgMixer::mute(int p, bool on)
{
    if (m_updating || !m_mixer)
        return;
    mixerEditor& ed = m_mixer->getStyleMixer();
    const int shown = m_cmbSection->currentIndex();
    const size_t row = shown >= 0 && shown < static_cast<int>(kStyleMixRows) ? static_cast<size_t>(shown)
                                                                              : kStyleMixWholeRow;
    ed.mixEdit[row][idx(p)].flag = on ? 1 : 0;
    ed.edited = 1;
    updateCtrl();
}

// `field` is 0 for MSB, 1 for LSB and anything else for the program. The setter takes all three at
// once, so the two that did not change are read from the store first.
void dlgMixer::voice(int p, int field, int v)
{
    if (m_updating || !m_mixer)
        return;
    mixerEditor& ed = m_mixer->getStyleMixer();
    const mixerChSetting& r = ed.mixEdit[kStyleMixWholeRow][idx(p)];
    // The neighbours go back as stored, an unset one staying unset.
    uint8_t msb = r.msb;
    uint8_t lsb = r.lsb;
    uint8_t pro = r.pro;
    const auto value = static_cast<uint8_t>(v);
    if (field == 0)
        msb = value;
    else if (field == 1)
        lsb = value;
    else
        pro = static_cast<uint8_t>(v - 1); // shown from 1
    ed.setPartVoice(static_cast<uint32_t>(p), msb, lsb, pro);
    afterStore(p, Voice, nullptr, v);
}

// `mirror` is the other control for the same value, such as the dial for the pan spin box, or null
// if there is none. Values always go to the whole-style row.
void dlgMixer::level(int p, int kind, int v, QWidget* mirror)
{
    if (m_updating || !m_mixer)
        return;
    mixerEditor& ed = m_mixer->getStyleMixer();
    const auto part = static_cast<uint32_t>(p);
    const auto value = static_cast<uint8_t>(v);
    switch (kind) {
    case Volume: ed.setPartVolume(part, value); break;
    case Pan: ed.setPartPan(part, value); break;
    case Reverb: ed.setPartReverb(part, value); break;
    case Variation: ed.setPartVariation(part, value); break;
    default: {
        // The style mixer has no chorus setter: the same rule by hand.
        uint8_t& stored = ed.mixEdit[kStyleMixWholeRow][idx(p)].choSend;
        // The edit mark is set only on a real change, since the reset methods use such marks to
        // choose what to send again.
        if (stored != value) {
            stored = value;
            ed.editedChoSend[idx(p)] = 1;
            ed.edited = 1;
        }
        break;
    }
    }
    afterStore(p, kind, mirror, v);
}

// Common end of `voice` and `level`, which have already checked `m_mixer`; it is not checked again
// here.
void dlgMixer::afterStore(int p, int kind, QWidget* mirror, int v)
{
    if (mirror) {
        const bool was = m_updating;
        // Moving the twin control would otherwise run its slot and store and send the same value a
        // second time.
        m_updating = true;
        mixerform::setValue(mirror, v);
        m_updating = was;
    }
    // Also for an unchanged value: the playing channel gets it again.
    m_mixer->getStyleMixer().edited = 1;
    emitStored(p, kind);
    updateCtrl();
}

// Sends what is stored, not what the control showed, so a change of one voice field goes out
// together with its neighbours. The part number in the signal counts from 0.
void dlgMixer::emitStored(int p, int kind)
{
    const mixerChSetting& r = m_mixer->getStyleMixer().mixEdit[kStyleMixWholeRow][idx(p)];
    const auto v = mixerform::messageValues(r, kind, defaultOf(p, Voice, 0));
    emit signalEdit(static_cast<char>(p), static_cast<char>(kind), v[0], v[1], v[2]);
}

void dlgMixer::resetPart(int p)
{
    if (!m_mixer)
        return;
    mixerEditor& ed = m_mixer->getStyleMixer();
    // Read before the reset so that they still tell what had been edited. Only those kinds are
    // sent, now with the values after the reset: with just volume and pan edited, two signals go
    // out.
    const auto flags = mixerform::editFlags(ed, idx(p));
    ed.resetPart(static_cast<uint32_t>(p));
    for (int kind = Voice; kind <= Variation; ++kind)
        if (flags[static_cast<size_t>(kind)])
            emitStored(p, kind);
    updateCtrl();
}

void dlgMixer::releasedBtnReset()
{
    if (!m_mixer)
        return;
    // The reset below covers all parts in one call, so the marks of every part are collected first
    // and the signals follow in a second pass.
    std::array<std::array<bool, 6>, kParts> flags{};
    for (int p = 0; p < kParts; ++p)
        flags[idx(p)] = mixerform::editFlags(m_mixer->getStyleMixer(), idx(p));
    m_mixer->resetStyleMixer();
    for (int p = 0; p < kParts; ++p)
        for (int kind = Voice; kind <= Variation; ++kind)
            if (flags[idx(p)][static_cast<size_t>(kind)])
                emitStored(p, kind);
    updateCtrl();
}

void dlgMixer::toggledBtnShowPan(bool b)
{
    m_grpPanOther->setVisible(b);
}


// Makes the twelve slots of one part. `n` counts from 1 as in the widget names, the methods from
// 0: `toggledBtnMute3` calls `mute(2, b)`, the bass. Pan and volume have two controls each, and
// each slot passes the other one as mirror.
#define TESS_PART_SLOTS(n)                                                                          \
    void dlgMixer::toggledBtnMute##n(bool b) { mute(n - 1, b); }                                     \
    void dlgMixer::valueChangedSpnMsb##n(int val) { voice(n - 1, 0, val); }                          \
    void dlgMixer::valueChangedSpnLsb##n(int val) { voice(n - 1, 1, val); }                          \
    void dlgMixer::valueChangedSpnPro##n(int val) { voice(n - 1, 2, val); }                          \
    void dlgMixer::valueChangedSpnChoSend##n(int val) { level(n - 1, Chorus, val, nullptr); }        \
    void dlgMixer::valueChangedSpnRevSend##n(int val) { level(n - 1, Reverb, val, nullptr); }        \
    void dlgMixer::valueChangedSpnVarSend##n(int val) { level(n - 1, Variation, val, nullptr); }     \
    void dlgMixer::valueChangedSpnPan##n(int val) { level(n - 1, Pan, val, m_panDial[idx(n - 1)]); }      \
    void dlgMixer::valueChangedSpnVolume##n(int val) { level(n - 1, Volume, val, m_volSlider[idx(n - 1)]); } \
    void dlgMixer::valueChangedDialPan##n(int val) { level(n - 1, Pan, val, m_panSpin[idx(n - 1)]); }     \
    void dlgMixer::valueChangedSliderVolume##n(int val) { level(n - 1, Volume, val, m_volSpin[idx(n - 1)]); } \
    void dlgMixer::releasedBtnResetPart##n() { resetPart(n - 1); }
// One line per part. `connectForm` numbers its slots from 1 to `kParts`, so a change of `kParts`
// needs matching lines here and in `kPartTexts`.
TESS_PART_SLOTS(1)
TESS_PART_SLOTS(2)
TESS_PART_SLOTS(3)
TESS_PART_SLOTS(4)
TESS_PART_SLOTS(5)
TESS_PART_SLOTS(6)
TESS_PART_SLOTS(7)
TESS_PART_SLOTS(8)
#undef TESS_PART_SLOTS

} // namespace tess
