/*
 * Gives each style part its own set of controls and handles a change on any of them by part
 * number. Numbered slots receive the bare value from a widget, and the private helpers take the
 * part along with it, so the parts can share their handling. The mixer pointer, the updating mark
 * and the widget arrays are the state behind this. The song mixer dialog uses the same message
 * kinds and defaults; its reset loops run from Voice to Variation, so the kinds have to stay
 * contiguous, with these two at the ends.
 */
#pragma once
// The developers' style mixer: voice, volume, pan and the three sends of the
// eight style parts for all sections, with a mute mark per part. Every edit
// goes into the engine's style mixer at once and every sound-relevant edit
// is announced through signalEdit; the caller keeps a copy of the mixer and
// puts it back unless the dialog ends with OK. GUI thread only.
#include <QDialog>

#include <array>
#include <cstdint>

// Only pointers to these widgets appear here, so the Qt widget headers are not needed. Code that
// calls something on a returned control has to include that widget's own header.
class QComboBox;
class QDial;
class QGroupBox;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tess {

class mixerMngr;

class dlgMixer : public QDialog {
    Q_OBJECT
public:
    // Sizes every widget array below and matches the slot suffixes 1 to 8. The slots are written
    // out by hand, so a larger value would give more array places but no slots for them.
    static constexpr int kParts = 8;
    // Message kinds of signalEdit.
    enum Kind : char { Voice = 0, Volume = 1, Pan = 2, Reverb = 3, Chorus = 4, Variation = 5 };

    // The mixer is the engine's and outlives the dialog.
    explicit dlgMixer(mixerMngr* mixer, QWidget* parent = nullptr);
    ~dlgMixer() override;

    // The value a message carries for a value that is not set.
    static uint8_t defaultOf(int part, int kind, int valueIndex);

    // Parts count from 0 here, so 0 to 7 are valid, while the slot names count from 1 to 8.
    // Neither idx nor the array's operator[] checks the range.
    QPushButton* muteButton(int p) const { return m_mute[idx(p)]; }
    QSpinBox* msbSpin(int p) const { return m_msb[idx(p)]; }
    QSpinBox* lsbSpin(int p) const { return m_lsb[idx(p)]; }
    QSpinBox* programSpin(int p) const { return m_pro[idx(p)]; }
    QSpinBox* chorusSpin(int p) const { return m_cho[idx(p)]; }
    QSpinBox* reverbSpin(int p) const { return m_rev[idx(p)]; }
    QSpinBox* variationSpin(int p) const { return m_var[idx(p)]; }
    QSpinBox* panSpin(int p) const { return m_panSpin[idx(p)]; }
    QSpinBox* volumeSpin(int p) const { return m_volSpin[idx(p)]; }
    // Pan and volume each have two controls for one value, a spin box and a dial or slider.
    // Calling setValue on a returned control emits valueChanged just as a user's edit does.
    QDial* panDial(int p) const { return m_panDial[idx(p)]; }
    QSlider* volumeSlider(int p) const { return m_volSlider[idx(p)]; }
    QPushButton* resetButton(int p) const { return m_reset[idx(p)]; }

signals:
    // The underlying type of Kind is char, so an enumerator fits the second argument as it is.
    // Plain char may be signed, which makes no difference for values from 0 to 127.
    void signalEdit(char part, char kind, char value1, char value2, char value3);

public slots:
    // Both only close the dialog with its result code; nothing is stored or taken back here.
    void accept() override { QDialog::accept(); }
    void reject() override { QDialog::reject(); }
    void currentIndexChangedCmbSec(int val);
    // One slot per part, because toggled(bool) tells the new state but not which button sent it;
    // the number in the name supplies the part.
    void toggledBtnMute1(bool b);
    void toggledBtnMute2(bool b);
    void toggledBtnMute3(bool b);
    void toggledBtnMute4(bool b);
    void toggledBtnMute5(bool b);
    void toggledBtnMute6(bool b);
    void toggledBtnMute7(bool b);
    void toggledBtnMute8(bool b);
    // A voice is made of bank MSB, bank LSB and program, so three groups of slots belong to the
    // single kind Voice.
    void valueChangedSpnMsb1(int val);
    void valueChangedSpnMsb2(int val);
    void valueChangedSpnMsb3(int val);
    void valueChangedSpnMsb4(int val);
    void valueChangedSpnMsb5(int val);
    void valueChangedSpnMsb6(int val);
    void valueChangedSpnMsb7(int val);
    void valueChangedSpnMsb8(int val);
    void valueChangedSpnLsb1(int val);
    void valueChangedSpnLsb2(int val);
    void valueChangedSpnLsb3(int val);
    void valueChangedSpnLsb4(int val);
    void valueChangedSpnLsb5(int val);
    void valueChangedSpnLsb6(int val);
    void valueChangedSpnLsb7(int val);
    void valueChangedSpnLsb8(int val);
    void valueChangedSpnPro1(int val);
    void valueChangedSpnPro2(int val);
    void valueChangedSpnPro3(int val);
    void valueChangedSpnPro4(int val);
    void valueChangedSpnPro5(int val);
    void valueChangedSpnPro6(int val);
    void valueChangedSpnPro7(int val);
    void valueChangedSpnPro8(int val);
    void valueChangedSpnChoSend1(int val);
    void valueChangedSpnChoSend2(int val);
    void valueChangedSpnChoSend3(int val);
    void valueChangedSpnChoSend4(int val);
    void valueChangedSpnChoSend5(int val);
    void valueChangedSpnChoSend6(int val);
    void valueChangedSpnChoSend7(int val);
    void valueChangedSpnChoSend8(int val);
    void valueChangedSpnRevSend1(int val);
    void valueChangedSpnRevSend2(int val);
    void valueChangedSpnRevSend3(int val);
    void valueChangedSpnRevSend4(int val);
    void valueChangedSpnRevSend5(int val);
    void valueChangedSpnRevSend6(int val);
    void valueChangedSpnRevSend7(int val);
    void valueChangedSpnRevSend8(int val);
    void valueChangedSpnVarSend1(int val);
    void valueChangedSpnVarSend2(int val);
    void valueChangedSpnVarSend3(int val);
    void valueChangedSpnVarSend4(int val);
    void valueChangedSpnVarSend5(int val);
    void valueChangedSpnVarSend6(int val);
    void valueChangedSpnVarSend7(int val);
    void valueChangedSpnVarSend8(int val);
    void valueChangedSpnPan1(int val);
    void valueChangedSpnPan2(int val);
    void valueChangedSpnPan3(int val);
    void valueChangedSpnPan4(int val);
    void valueChangedSpnPan5(int val);
    void valueChangedSpnPan6(int val);
    void valueChangedSpnPan7(int val);
    void valueChangedSpnPan8(int val);
    void valueChangedSpnVolume1(int val);
    void valueChangedSpnVolume2(int val);
    void valueChangedSpnVolume3(int val);
    void valueChangedSpnVolume4(int val);
    void valueChangedSpnVolume5(int val);
    void valueChangedSpnVolume6(int val);
    void valueChangedSpnVolume7(int val);
    void valueChangedSpnVolume8(int val);
    void valueChangedDialPan1(int val);
    void valueChangedDialPan2(int val);
    void valueChangedDialPan3(int val);
    void valueChangedDialPan4(int val);
    void valueChangedDialPan5(int val);
    void valueChangedDialPan6(int val);
    void valueChangedDialPan7(int val);
    void valueChangedDialPan8(int val);
    void valueChangedSliderVolume1(int val);
    void valueChangedSliderVolume2(int val);
    void valueChangedSliderVolume3(int val);
    void valueChangedSliderVolume4(int val);
    void valueChangedSliderVolume5(int val);
    void valueChangedSliderVolume6(int val);
    void valueChangedSliderVolume7(int val);
    void valueChangedSliderVolume8(int val);
    void toggledBtnShowPan(bool b);
    void releasedBtnReset();
    void releasedBtnResetPart1();
    void releasedBtnResetPart2();
    void releasedBtnResetPart3();
    void releasedBtnResetPart4();
    void releasedBtnResetPart5();
    void releasedBtnResetPart6();
    void releasedBtnResetPart7();
    void releasedBtnResetPart8();
    void updateCtrl();

private:
    // Turns a part number into an array index without a range check; a negative number would
    // become a huge index.
    static size_t idx(int p) { return static_cast<size_t>(p); }
    void setupForm();
    void connectForm();
    void mute(int p, bool on);
    void voice(int p, int field, int v);
    // Stores one value of the part's all-sections record; `mirror` follows it.
    void level(int p, int kind, int v, QWidget* mirror);
    void afterStore(int p, int kind, QWidget* mirror, int v);
    void emitStored(int p, int kind);
    void resetPart(int p);

    mixerMngr* m_mixer;
    // Set while the dialog writes its own controls: handlers return at once.
    bool m_updating = true;

    // All widget pointers start as null. m_updating starts as true, so handlers do nothing until
    // the dialog clears it.
    QComboBox* m_cmbSection = nullptr;
    QGroupBox* m_grpPanOther = nullptr;
    QPushButton* m_btnReset = nullptr;
    QPushButton* m_btnShowPan = nullptr;
    // Each array is indexed by the part from 0, so one index picks all the controls of a part.
    std::array<QPushButton*, kParts> m_mute{};
    std::array<QPushButton*, kParts> m_reset{};
    std::array<QSpinBox*, kParts> m_msb{};
    std::array<QSpinBox*, kParts> m_lsb{};
    std::array<QSpinBox*, kParts> m_pro{};
    std::array<QSpinBox*, kParts> m_cho{};
    std::array<QSpinBox*, kParts> m_rev{};
    std::array<QSpinBox*, kParts> m_var{};
    std::array<QSpinBox*, kParts> m_panSpin{};
    std::array<QSpinBox*, kParts> m_volSpin{};
    std::array<QDial*, kParts> m_panDial{};
    std::array<QSlider*, kParts> m_volSlider{};
};

} // namespace tess
