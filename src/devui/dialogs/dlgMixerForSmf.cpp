/*
 * Builds the song mixer form, shows the mixer's edit table in it and writes changes back. A change
 * travels from a widget to a numbered slot, then to mute or level with a channel counted from 0,
 * into the mixer through markChanged and, except for mute, out as signalEdit. A reset changes the
 * mixer first and then announces the kinds that had been edited. All of this shares m_updating,
 * which keeps the dialog's own writes to its controls from being taken for edits. Voices are
 * edited in a second, modal dialog.
 */
#include "devui/dialogs/dlgMixerForSmf.h"

#include "devui/DevUi.h"
#include "devui/dialogs/MixerForm.h"
#include "devui/dialogs/dlgMixer.h"
#include "devui/tables/tblViewCtrl.h"
#include "devui/timeline/KvClickedLabel.h"
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/mixerEditorForSmf.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tess {

namespace {

// Channels count from 0, so 9 is MIDI channel 10, the usual drum channel. It matters only for the
// default bank MSB.
constexpr uint8_t kDrumChannel = 9;
// One column per channel.
constexpr int kFirstColumn = 70;
constexpr int kColumn = 58;


// Both values set and different.
bool differs(uint8_t max, uint8_t min)
{
    // An unset side leaves nothing to compare: 100 and 64 differ, 100 and 100 do not, nor do 100
    // and an unset value.
    return max != kMixUnset && min != kMixUnset && max != min;
}

} // namespace

// The order matters: setupForm creates the widgets the later calls use, and m_updating, true from
// the start, is cleared last so that filling the controls stores and sends nothing. Any of the
// three pointers may be null; without a mixer, edits are ignored.
dlgMixerForSmf::dlgMixerForSmf(mixerEditorForSmf* mixer, CFabricateSec* sections, CInfoSmf* info, QWidget* parent)
    : QDialog(parent), m_mixer(mixer), m_sections(sections), m_info(info)
{
    setupForm();
    m_grpPanOther->hide();
    updateCtrl();
    updateTblVw();
    m_updating = false;
}

dlgMixerForSmf::~dlgMixerForSmf() = default;

void dlgMixerForSmf::setupForm()
{
    using mixerform::at;
    setObjectName(QStringLiteral("dlgMixerForSmf"));
    setWindowTitle(QStringLiteral("Song Mixer"));
    // Comes first because width() is read below for the group and the button box: 70 + 58 * 16 +
    // 10 = 1008.
    setFixedSize(kFirstColumn + kColumn * kChannels + 10, 470);
    at(new QLabel(QStringLiteral("Voice"), this), "labelPro", 10, 60, 58, 20);
    // One group holds the sends and pan, so a single call shows or hides them all. Its children
    // are placed relative to it.
    m_grpPanOther = at(new QGroupBox(this), "grpPanOther", 0, 90, width(), 200);
    at(new QLabel(QStringLiteral("ChoSend"), m_grpPanOther), "labelChoSend", 10, 10, 58, 20);
    at(new QLabel(QStringLiteral("RevSend"), m_grpPanOther), "labelRevSend", 10, 40, 58, 20);
    at(new QLabel(QStringLiteral("DSPSend"), m_grpPanOther), "labelDspSend", 10, 70, 58, 20);
    at(new QLabel(QStringLiteral("Pan"), m_grpPanOther), "labelPan", 10, 170, 58, 20);
    at(new QLabel(QStringLiteral("Volume"), this), "labelVol", 10, 380, 58, 20);
    for (int c = 0; c < kChannels; ++c) {
        const size_t k = idx(c);
        const int n = c + 1;
        const int x = kFirstColumn + kColumn * c;
        // Shown for a melody channel that no named section gives a style part.
        m_marker[k] = at(new QLabel(QStringLiteral("melo"), this), "labelMelo", n, x, 6, 54, 16);
        m_marker[k]->setAlignment(Qt::AlignCenter);
        m_marker[k]->setStyleSheet(QStringLiteral("background-color: yellow"));
        m_mute[k] = at(new QPushButton(QStringLiteral("ch%1").arg(n), this), "btnMute", n, x, 26, 54, 23);
        m_mute[k]->setCheckable(true);
        m_voice[k] = at(new KvClickedLabel(this), "labelPro", n, x, 60, 54, 20);
        m_voice[k]->setFrameShape(QFrame::Box);
        m_voice[k]->setAlignment(Qt::AlignCenter);
        m_cho[k] = mixerform::spin(m_grpPanOther, "spinBoxChoSend", n, x, 10, 0, 127, 54);
        m_rev[k] = mixerform::spin(m_grpPanOther, "spinBoxRevSend", n, x, 40, 0, 127, 54);
        m_var[k] = mixerform::spin(m_grpPanOther, "spinBoxDspSend", n, x, 70, 0, 127, 54);
        m_panDial[k] = mixerform::dial(m_grpPanOther, "dialPan", n, x + 2, 100);
        m_panSpin[k] = mixerform::spin(m_grpPanOther, "spinBoxPan", n, x, 170, 0, 127, 54);
        m_volSlider[k] = mixerform::slider(this, "vSliderVol", n, x + 16, 300);
        m_volSpin[k] = mixerform::spin(this, "spinBoxVol", n, x, 380, 0, 127, 54);
        m_reset[k] = at(new QPushButton(QStringLiteral("reset"), this), "btnReset", n, x, 408, 54, 23);
    }
    m_btnReset = at(new QPushButton(QStringLiteral("reset all channels to original"), this), "btnResetAll", 10, 440,
                    181, 23);
    m_btnShowPan = at(new QPushButton(QStringLiteral("show Pan"), this), "btnShowPan", 200, 440, 91, 23);
    m_btnShowPan->setCheckable(true);
    auto* box = at(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox",
                   width() - 280, 436, 270, 32);
    connect(box, &QDialogButtonBox::accepted, this, &dlgMixerForSmf::accept);
    connect(box, &QDialogButtonBox::rejected, this, &dlgMixerForSmf::reject);
    // Runs after the widgets are built; findChildren also reaches nested ones, such as the spin
    // boxes in the group.
    for (QWidget* w : findChildren<QWidget*>())
        devui::applyPixelFont({w});

    using mixerform::link;
    for (int c = 0; c < kChannels; ++c) {
        const size_t k = idx(c);
        const int n = c + 1;
        // The slot is named by text plus number, toggledBtnMute and 1 for the first channel, so
        // the compiler does not check it. A renamed slot would show up only at run time.
        link(m_mute[k], "toggled(bool)", this, "toggledBtnMute", n, "(bool)");
        link(m_reset[k], "released()", this, "releasedBtnReset", n, "()");
        mixerform::linkLevels({m_cho[k], m_rev[k], m_var[k], m_panSpin[k], m_volSpin[k], m_panDial[k], m_volSlider[k]},
                              this, n);
        connect(m_voice[k], &KvClickedLabel::clicked, this, &dlgMixerForSmf::clickedEditPro);
    }
    connect(m_btnReset, &QPushButton::released, this, &dlgMixerForSmf::releasedBtnReset);
    connect(m_btnShowPan, &QPushButton::toggled, this, &dlgMixerForSmf::toggledBtnShowPan);
}

// Only the bank MSB of the drum channel differs from 0 among the voice values: (9, Voice, 0) gives
// 127, while (9, Voice, 1) and (3, Voice, 0) give 0. The other kinds take the style mixer's
// default for part 0, whatever the channel.
uint8_t dlgMixerForSmf::defaultOf(int channel, int kind, int valueIndex)
{
    if (kind == dlgMixer::Voice)
        return valueIndex == 0 && channel == kDrumChannel ? 127 : 0;
    return dlgMixer::defaultOf(0, kind, valueIndex);
}

// Compares the largest and smallest bank MSB, bank LSB and program reported for the track; one
// difference is enough. The track count is checked before trkInfo is indexed, and a channel beyond
// it counts as not varying.
bool dlgMixerForSmf::voiceVaries(int c) const
{
    if (!m_info || c >= m_info->getTrkInfoCount())
        return false;
    const mixerChMngr& m = m_info->trkInfo[idx(c)].mixerChMngr;
    uint8_t max = 0, min = 0;
    m.getMaxMin(0, max, min);
    if (differs(max, min))
        return true;
    // 0 and 32 are the MIDI controller numbers of bank select MSB and LSB. A program change is not
    // a controller, so it has its own call.
    m.getMaxMin(32, max, min);
    if (differs(max, min))
        return true;
    m.getProgramMaxMin(max, min);
    return differs(max, min);
}

bool dlgMixerForSmf::volumeVaries(int c) const
{
    if (!m_info || c >= m_info->getTrkInfoCount())
        return false;
    uint8_t max = 0, min = 0;
    // 7 is the MIDI controller number of channel volume.
    m_info->trkInfo[idx(c)].mixerChMngr.getMaxMin(7, max, min);
    return differs(max, min);
}

void dlgMixerForSmf::updateCtrl()
{
    if (!m_mixer)
        return;
    const bool was = m_updating;
    // Without the mark, setValue would reach level through the slots, and a default shown for an
    // unset value would be stored as an edit. The earlier state is put back at the end, not plain
    // false, because the constructor calls this with the mark set and still has work to do.
    m_updating = true;
    const tMixTable table = m_mixer->mixEdit;
    for (int c = 0; c < kChannels; ++c) {
        const size_t k = idx(c);
        const mixerChSetting& r = table[k];
        // Index 0 suits the kinds with one value and the MSB of a voice. The LSB is handled apart,
        // since on the drum channel it would get the MSB default 127.
        auto shown = [c](uint8_t v, int kind) { return v == kMixUnset ? defaultOf(c, kind, 0) : v; };
        m_mute[k]->setChecked(r.flag != 0);
        // Stored programs count from 0, shown ones from 1, and unset shows as 1. MSB 0, LSB 112
        // and program 4 read 0-112-5.
        const int program = r.pro == kMixUnset ? 1 : r.pro + 1;
        m_voice[k]->setText(QStringLiteral("%1-%2-%3")
                                .arg(shown(r.msb, dlgMixer::Voice))
                                .arg(r.lsb == kMixUnset ? 0 : r.lsb)
                                .arg(program));
        // Text colour depends on whether the value was edited, background on whether the song
        // itself varies it.
        m_voice[k]->setStyleSheet(mixerform::textColour(m_mixer->editedPro[k] != 0)
                                  + mixerform::background(voiceVaries(c)));
        m_cho[k]->setValue(shown(r.choSend, dlgMixer::Chorus));
        m_cho[k]->setStyleSheet(mixerform::textColour(m_mixer->editedChoSend[k] != 0));
        m_rev[k]->setValue(shown(r.revSend, dlgMixer::Reverb));
        m_rev[k]->setStyleSheet(mixerform::textColour(m_mixer->editedRevSend[k] != 0));
        m_var[k]->setValue(shown(r.varSend, dlgMixer::Variation));
        m_var[k]->setStyleSheet(mixerform::textColour(m_mixer->editedVarSend[k] != 0));
        m_panSpin[k]->setValue(shown(r.pan, dlgMixer::Pan));
        m_panSpin[k]->setStyleSheet(mixerform::textColour(m_mixer->editedPan[k] != 0));
        m_panDial[k]->setValue(shown(r.pan, dlgMixer::Pan));
        m_volSpin[k]->setValue(shown(r.volume, dlgMixer::Volume));
        m_volSpin[k]->setStyleSheet(mixerform::textColour(m_mixer->editedVolume[k] != 0)
                                    + mixerform::background(volumeVaries(c)));
        m_volSlider[k]->setValue(shown(r.volume, dlgMixer::Volume));
    }
    m_updating = was;
}

// Stores the mark without a message, unlike level, and without a refresh, since the button already
// shows its new state.
void dlgMixerForSmf::mute(int c, bool on)
{
    if (m_updating || !m_mixer)
        return;
    tMixTable table = m_mixer->mixEdit;
    table[idx(c)].flag = on ? 1 : 0;
    m_mixer->markChanged(table);
    m_mixer->edited = 1;
}

// Stores a value, announces it, then updates the controls. `mirror` is the second control for the
// same value, or null for the sends. Setting the third pan spin box to 80 stores 80 for channel 2,
// sends (2, Pan, 80, 0, 0) and moves the dial without a second message.
void dlgMixerForSmf::level(int c, int kind, int v, QWidget* mirror)
{
    if (m_updating || !m_mixer)
        return;
    tMixTable table = m_mixer->mixEdit;
    // fieldOf gives a pointer to the record's member for this kind, so one line serves all five
    // level kinds.
    table[idx(c)].*mixerform::fieldOf(kind) = static_cast<uint8_t>(v);
    m_mixer->markChanged(table);
    m_mixer->edited = 1;
    // Sent after the store, so a receiver that reads the mixer finds the edit already made.
    emit signalEdit(static_cast<char>(c), static_cast<char>(kind), static_cast<char>(v), 0, 0);
    // Has to be set before the mirror moves: its valueChanged would otherwise come back into
    // level, and the value would be stored and sent again.
    m_updating = true;
    if (mirror)
        mixerform::setValue(mirror, v);
    updateCtrl();
    m_updating = false;
}

// Announces what the mixer holds, not what a control shows, so the table has to be changed first.
// The default MSB is passed along because it depends on the channel.
void dlgMixerForSmf::emitStored(int c, int kind)
{
    const auto v = mixerform::messageValues(m_mixer->mixEdit[idx(c)], kind, defaultOf(c, dlgMixer::Voice, 0));
    emit signalEdit(static_cast<char>(c), static_cast<char>(kind), v[0], v[1], v[2]);
}

// The label's position in m_voice is the channel; a label not found there changes nothing.
void dlgMixerForSmf::clickedEditPro(KvClickedLabel* label)
{
    if (!m_mixer)
        return;
    const auto found = std::find(m_voice.begin(), m_voice.end(), label);
    if (found == m_voice.end())
        return;
    const int c = static_cast<int>(found - m_voice.begin());
    const mixerChSetting& r = m_mixer->mixEdit[idx(c)];
    // Unset values enter the dialog as defaults, with the program counted from 1. OK stores all
    // three, so a voice that was unset becomes set even if nothing was touched.
    uchar msb = r.msb == kMixUnset ? defaultOf(c, dlgMixer::Voice, 0) : r.msb;
    uchar lsb = r.lsb == kMixUnset ? 0 : r.lsb;
    uchar pro = r.pro == kMixUnset ? 1 : static_cast<uchar>(r.pro + 1);
    // The dialog writes into these local bytes while it is open; after Cancel they are simply
    // dropped.
    dlgEditPro dlg(&msb, &lsb, &pro, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Copied after exec, so changes made to the table while the dialog was open are kept.
    tMixTable table = m_mixer->mixEdit;
    table[idx(c)].msb = msb;
    table[idx(c)].lsb = lsb;
    table[idx(c)].pro = static_cast<uint8_t>(pro - 1);
    m_mixer->markChanged(table);
    m_mixer->edited = 1;
    emit signalEdit(static_cast<char>(c), dlgMixer::Voice, static_cast<char>(msb), static_cast<char>(lsb),
                    static_cast<char>(pro - 1));
    m_updating = true;
    updateCtrl();
    m_updating = false;
}

void dlgMixerForSmf::resetChannel(int c)
{
    if (!m_mixer)
        return;
    // Read before the reset, to know what had been edited up to now. The messages follow the reset
    // and carry the values it left, and kinds that were not edited send none.
    const auto flags = mixerform::editFlags(*m_mixer, idx(c));
    m_mixer->resetChannel(static_cast<uint32_t>(c));
    for (int kind = dlgMixer::Voice; kind <= dlgMixer::Variation; ++kind)
        if (flags[static_cast<size_t>(kind)])
            emitStored(c, kind);
    updateCtrl();
}

void dlgMixerForSmf::releasedBtnReset()
{
    if (!m_mixer)
        return;
    // Same order as in resetChannel, but for the whole song: all flags, one clearEdits, then the
    // messages, so no message goes out while some channels still wait for their reset.
    std::array<std::array<bool, 6>, kChannels> flags{};
    for (int c = 0; c < kChannels; ++c)
        flags[idx(c)] = mixerform::editFlags(*m_mixer, idx(c));
    m_mixer->clearEdits();
    for (int c = 0; c < kChannels; ++c)
        for (int kind = dlgMixer::Voice; kind <= dlgMixer::Variation; ++kind)
            if (flags[idx(c)][static_cast<size_t>(kind)])
                emitStored(c, kind);
    updateCtrl();
}

// Shows the marker for a melody channel unless a named section assigns its track to a part from 8
// to 15. Sections without a name or with too few tracks are passed over. Without sections the
// melody test alone decides; without song information every marker is hidden.
void dlgMixerForSmf::updateTblVw()
{
    if (m_table)
        m_table->updateTable();
    for (int c = 0; c < kChannels; ++c) {
        bool hide = !m_info || !m_info->isTrkMelo(c);
        if (!hide && m_sections) {
            const auto count = static_cast<int32_t>(m_sections->sections.size());
            for (int32_t s = 0; s < count && !hide; ++s) {
                if (m_sections->isSecNameEmpty(s) || c >= m_sections->getTrkInfoCount(s))
                    continue;
                const CTrkInfo* t = m_sections->getTrkInfo(s, c);
                // Part 10 hides the marker and ends the search; part 3 or a null track lets it go
                // on.
                hide = t && t->asgn.part >= 8 && t->asgn.part <= 15;
            }
        }
        m_marker[idx(c)]->setVisible(!hide);
    }
}

void dlgMixerForSmf::toggledBtnShowPan(bool b)
{
    m_grpPanOther->setVisible(b);
}

void dlgMixerForSmf::onDoubleClicked(int row, int column)
{
    emit signalDoubleClicked(row, column);
}

// Writes the nine slots of one channel, with n counted from 1: TESS_CHANNEL_SLOTS(10) makes
// valueChangedSpnPan10, which calls level for channel 9 with the dial at index 9 as mirror. Pan
// and volume name their partner control in both directions; the sends have one control and pass
// null.
#define TESS_CHANNEL_SLOTS(n)                                                                                       \
    void dlgMixerForSmf::toggledBtnMute##n(bool b) { mute(n - 1, b); }                                               \
    void dlgMixerForSmf::releasedBtnReset##n() { resetChannel(n - 1); }                                              \
    void dlgMixerForSmf::valueChangedSpnChoSend##n(int val) { level(n - 1, dlgMixer::Chorus, val, nullptr); }        \
    void dlgMixerForSmf::valueChangedSpnRevSend##n(int val) { level(n - 1, dlgMixer::Reverb, val, nullptr); }        \
    void dlgMixerForSmf::valueChangedSpnVarSend##n(int val) { level(n - 1, dlgMixer::Variation, val, nullptr); }     \
    void dlgMixerForSmf::valueChangedSpnPan##n(int val) { level(n - 1, dlgMixer::Pan, val, m_panDial[idx(n - 1)]); } \
    void dlgMixerForSmf::valueChangedSpnVolume##n(int val)                                                          \
    {                                                                                                               \
        level(n - 1, dlgMixer::Volume, val, m_volSlider[idx(n - 1)]);                                               \
    }                                                                                                               \
    void dlgMixerForSmf::valueChangedDialPan##n(int val) { level(n - 1, dlgMixer::Pan, val, m_panSpin[idx(n - 1)]); } \
    void dlgMixerForSmf::valueChangedSliderVolume##n(int val)                                                       \
    {                                                                                                               \
        level(n - 1, dlgMixer::Volume, val, m_volSpin[idx(n - 1)]);                                                 \
    }
TESS_CHANNEL_SLOTS(1)
TESS_CHANNEL_SLOTS(2)
TESS_CHANNEL_SLOTS(3)
TESS_CHANNEL_SLOTS(4)
TESS_CHANNEL_SLOTS(5)
TESS_CHANNEL_SLOTS(6)
TESS_CHANNEL_SLOTS(7)
TESS_CHANNEL_SLOTS(8)
TESS_CHANNEL_SLOTS(9)
TESS_CHANNEL_SLOTS(10)
TESS_CHANNEL_SLOTS(11)
TESS_CHANNEL_SLOTS(12)
TESS_CHANNEL_SLOTS(13)
TESS_CHANNEL_SLOTS(14)
TESS_CHANNEL_SLOTS(15)
TESS_CHANNEL_SLOTS(16)
#undef TESS_CHANNEL_SLOTS

// Voice dialog -----------------------------------------------------------------

dlgEditPro::dlgEditPro(uchar* msb, uchar* lsb, uchar* pro, QWidget* parent)
    : QDialog(parent), m_msb(msb), m_lsb(lsb), m_pro(pro)
{
    using mixerform::at;
    setObjectName(QStringLiteral("dlgEditPro"));
    setWindowTitle(QStringLiteral("Voice"));
    resize(400, 106);
    auto* labelMsb = at(new QLabel(QStringLiteral("MSB"), this), "labelMsb", 30, 10, 50, 12);
    auto* labelLsb = at(new QLabel(QStringLiteral("LSB"), this), "labelLsb", 120, 10, 50, 12);
    auto* labelPro = at(new QLabel(QStringLiteral("Program(1origin)"), this), "labelPro", 210, 10, 101, 16);
    m_spinMsb = at(new QSpinBox(this), "spinMsb", 30, 30, 71, 22);
    m_spinLsb = at(new QSpinBox(this), "spinLsb", 120, 30, 71, 22);
    m_spinPro = at(new QSpinBox(this), "spinPro", 210, 30, 71, 22);
    // Has to come before the values below: a spin box starts with the range 0 to 99 and would cut
    // 127 to 99. The program's 128 still fits a uchar.
    m_spinMsb->setRange(0, 127);
    m_spinLsb->setRange(0, 127);
    m_spinPro->setRange(1, 128);
    auto* box = at(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox", 10, 60,
                   341, 32);
    connect(box, &QDialogButtonBox::accepted, this, &dlgEditPro::accept);
    connect(box, &QDialogButtonBox::rejected, this, &dlgEditPro::reject);
    connect(m_spinMsb, &QSpinBox::valueChanged, this, &dlgEditPro::valueChangedMsb);
    connect(m_spinLsb, &QSpinBox::valueChanged, this, &dlgEditPro::valueChangedLsb);
    connect(m_spinPro, &QSpinBox::valueChanged, this, &dlgEditPro::valueChangedPro);
    devui::applyPixelFont({labelMsb, labelLsb, labelPro, m_spinMsb, m_spinLsb, m_spinPro});
    // Filled while m_updating is still true, so the slots connected above do not write back. A
    // null pointer leaves its box at the lowest value.
    if (m_msb)
        m_spinMsb->setValue(*m_msb);
    if (m_lsb)
        m_spinLsb->setValue(*m_lsb);
    if (m_pro)
        m_spinPro->setValue(*m_pro);
    m_updating = false;
}

// Writes into the caller's byte on each change, before OK is pressed. The spin box range makes the
// cast exact.
void dlgEditPro::valueChangedMsb(int value)
{
    if (!m_updating && m_msb)
        *m_msb = static_cast<uchar>(value);
}

void dlgEditPro::valueChangedLsb(int value)
{
    if (!m_updating && m_lsb)
        *m_lsb = static_cast<uchar>(value);
}

// The byte stays counted from 1; clickedEditPro subtracts 1 before it stores the program.
void dlgEditPro::valueChangedPro(int value)
{
    if (!m_updating && m_pro)
        *m_pro = static_cast<uchar>(value);
}

} // namespace tess
