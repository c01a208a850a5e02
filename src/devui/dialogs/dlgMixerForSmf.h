/*
 * Declares the song mixer dialog and the small voice dialog it opens from a channel's label.
 * Controls report to slots numbered from 1, which pass the channel, counted from 0, to private
 * helpers that store into the mixer and, for levels, send the message. updateCtrl shows the
 * mixer's table again and updateTblVw decides which markers are visible, so code that changes the
 * mixer, the sections or the song information elsewhere has to call the one concerned. m_updating
 * separates a user's edits from the dialog's own writes.
 */
#pragma once
// The developers' song mixer over the 16 channels of the song: mute mark,
// voice, volume, pan and the three sends, edited in the song mixer and
// announced through signalEdit, plus the voice dialog that edits one
// channel's bank and program. No window action opens the song mixer; it is
// built over the engine's song mixer, sections and song information, none
// of them owned. GUI thread only.
#include <QDialog>

#include <array>
#include <cstdint>

class QDial;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tess {

class CFabricateSec;
class CInfoSmf;
class KvClickedLabel;
class mixerEditorForSmf;
class tblViewCtrl_MixerInfo;

class dlgMixerForSmf : public QDialog {
    Q_OBJECT
public:
    // Fixes the array sizes, the loops and the width of the form. Slots exist for exactly 16
    // channels, so a larger value also needs new slots, both declared and defined.
    static constexpr int kChannels = 16;

    // Each of the three pointers may be null, which turns off what depends on it: without the
    // mixer edits are ignored, without `info` all markers stay hidden.
    dlgMixerForSmf(mixerEditorForSmf* mixer, CFabricateSec* sections, CInfoSmf* info, QWidget* parent = nullptr);
    ~dlgMixerForSmf() override;

    // The value shown and sent for a value that is not set.
    static uint8_t defaultOf(int channel, int kind, int valueIndex);

    // Channels run from 0 to 15 in these accessors, with no range check. A new value set on a
    // returned spin box is stored and announced like a user's edit.
    QPushButton* muteButton(int c) const { return m_mute[idx(c)]; }
    KvClickedLabel* voiceLabel(int c) const { return m_voice[idx(c)]; }
    QSpinBox* chorusSpin(int c) const { return m_cho[idx(c)]; }
    QSpinBox* reverbSpin(int c) const { return m_rev[idx(c)]; }
    QSpinBox* variationSpin(int c) const { return m_var[idx(c)]; }
    QSpinBox* panSpin(int c) const { return m_panSpin[idx(c)]; }
    QSpinBox* volumeSpin(int c) const { return m_volSpin[idx(c)]; }
    QDial* panDial(int c) const { return m_panDial[idx(c)]; }
    QSlider* volumeSlider(int c) const { return m_volSlider[idx(c)]; }
    QLabel* rowMarker(int c) const { return m_marker[idx(c)]; }
    QGroupBox* panGroup() const { return m_grpPanOther; }

signals:
    // The channel counts from 0. Voice fills the values with MSB, LSB and program, the program
    // counted from 0; a level edit puts its value first and sends 0 for the other two. Mute
    // changes send nothing.
    void signalEdit(char channel, char kind, char value1, char value2, char value3);
    void signalDoubleClicked(int row, int column);

public slots:
    // Neither touches the mixer: edits are already in it, and Cancel does not take them back. A
    // caller that wants the earlier state again has to keep its own copy.
    void accept() override { QDialog::accept(); }
    void reject() override { QDialog::reject(); }
    // The signals carry a state or a value but not their sender, so the number in the name tells
    // the channel. setupForm connects by name, so the spelling has to stay.
    void toggledBtnMute1(bool b);
    void toggledBtnMute2(bool b);
    void toggledBtnMute3(bool b);
    void toggledBtnMute4(bool b);
    void toggledBtnMute5(bool b);
    void toggledBtnMute6(bool b);
    void toggledBtnMute7(bool b);
    void toggledBtnMute8(bool b);
    void toggledBtnMute9(bool b);
    void toggledBtnMute10(bool b);
    void toggledBtnMute11(bool b);
    void toggledBtnMute12(bool b);
    void toggledBtnMute13(bool b);
    void toggledBtnMute14(bool b);
    void toggledBtnMute15(bool b);
    void toggledBtnMute16(bool b);
    // Resets one channel, while releasedBtnReset without a number resets the whole song.
    void releasedBtnReset1();
    void releasedBtnReset2();
    void releasedBtnReset3();
    void releasedBtnReset4();
    void releasedBtnReset5();
    void releasedBtnReset6();
    void releasedBtnReset7();
    void releasedBtnReset8();
    void releasedBtnReset9();
    void releasedBtnReset10();
    void releasedBtnReset11();
    void releasedBtnReset12();
    void releasedBtnReset13();
    void releasedBtnReset14();
    void releasedBtnReset15();
    void releasedBtnReset16();
    void valueChangedSpnChoSend1(int val);
    void valueChangedSpnChoSend2(int val);
    void valueChangedSpnChoSend3(int val);
    void valueChangedSpnChoSend4(int val);
    void valueChangedSpnChoSend5(int val);
    void valueChangedSpnChoSend6(int val);
    void valueChangedSpnChoSend7(int val);
    void valueChangedSpnChoSend8(int val);
    void valueChangedSpnChoSend9(int val);
    void valueChangedSpnChoSend10(int val);
    void valueChangedSpnChoSend11(int val);
    void valueChangedSpnChoSend12(int val);
    void valueChangedSpnChoSend13(int val);
    void valueChangedSpnChoSend14(int val);
    void valueChangedSpnChoSend15(int val);
    void valueChangedSpnChoSend16(int val);
    void valueChangedSpnRevSend1(int val);
    void valueChangedSpnRevSend2(int val);
    void valueChangedSpnRevSend3(int val);
    void valueChangedSpnRevSend4(int val);
    void valueChangedSpnRevSend5(int val);
    void valueChangedSpnRevSend6(int val);
    void valueChangedSpnRevSend7(int val);
    void valueChangedSpnRevSend8(int val);
    void valueChangedSpnRevSend9(int val);
    void valueChangedSpnRevSend10(int val);
    void valueChangedSpnRevSend11(int val);
    void valueChangedSpnRevSend12(int val);
    void valueChangedSpnRevSend13(int val);
    void valueChangedSpnRevSend14(int val);
    void valueChangedSpnRevSend15(int val);
    void valueChangedSpnRevSend16(int val);
    void valueChangedSpnVarSend1(int val);
    void valueChangedSpnVarSend2(int val);
    void valueChangedSpnVarSend3(int val);
    void valueChangedSpnVarSend4(int val);
    void valueChangedSpnVarSend5(int val);
    void valueChangedSpnVarSend6(int val);
    void valueChangedSpnVarSend7(int val);
    void valueChangedSpnVarSend8(int val);
    void valueChangedSpnVarSend9(int val);
    void valueChangedSpnVarSend10(int val);
    void valueChangedSpnVarSend11(int val);
    void valueChangedSpnVarSend12(int val);
    void valueChangedSpnVarSend13(int val);
    void valueChangedSpnVarSend14(int val);
    void valueChangedSpnVarSend15(int val);
    void valueChangedSpnVarSend16(int val);
    // Spin box and dial stand for one pan value; the slot of either moves the other along without
    // a second message. Volume does the same with its slider.
    void valueChangedSpnPan1(int val);
    void valueChangedSpnPan2(int val);
    void valueChangedSpnPan3(int val);
    void valueChangedSpnPan4(int val);
    void valueChangedSpnPan5(int val);
    void valueChangedSpnPan6(int val);
    void valueChangedSpnPan7(int val);
    void valueChangedSpnPan8(int val);
    void valueChangedSpnPan9(int val);
    void valueChangedSpnPan10(int val);
    void valueChangedSpnPan11(int val);
    void valueChangedSpnPan12(int val);
    void valueChangedSpnPan13(int val);
    void valueChangedSpnPan14(int val);
    void valueChangedSpnPan15(int val);
    void valueChangedSpnPan16(int val);
    void valueChangedSpnVolume1(int val);
    void valueChangedSpnVolume2(int val);
    void valueChangedSpnVolume3(int val);
    void valueChangedSpnVolume4(int val);
    void valueChangedSpnVolume5(int val);
    void valueChangedSpnVolume6(int val);
    void valueChangedSpnVolume7(int val);
    void valueChangedSpnVolume8(int val);
    void valueChangedSpnVolume9(int val);
    void valueChangedSpnVolume10(int val);
    void valueChangedSpnVolume11(int val);
    void valueChangedSpnVolume12(int val);
    void valueChangedSpnVolume13(int val);
    void valueChangedSpnVolume14(int val);
    void valueChangedSpnVolume15(int val);
    void valueChangedSpnVolume16(int val);
    void valueChangedDialPan1(int val);
    void valueChangedDialPan2(int val);
    void valueChangedDialPan3(int val);
    void valueChangedDialPan4(int val);
    void valueChangedDialPan5(int val);
    void valueChangedDialPan6(int val);
    void valueChangedDialPan7(int val);
    void valueChangedDialPan8(int val);
    void valueChangedDialPan9(int val);
    void valueChangedDialPan10(int val);
    void valueChangedDialPan11(int val);
    void valueChangedDialPan12(int val);
    void valueChangedDialPan13(int val);
    void valueChangedDialPan14(int val);
    void valueChangedDialPan15(int val);
    void valueChangedDialPan16(int val);
    void valueChangedSliderVolume1(int val);
    void valueChangedSliderVolume2(int val);
    void valueChangedSliderVolume3(int val);
    void valueChangedSliderVolume4(int val);
    void valueChangedSliderVolume5(int val);
    void valueChangedSliderVolume6(int val);
    void valueChangedSliderVolume7(int val);
    void valueChangedSliderVolume8(int val);
    void valueChangedSliderVolume9(int val);
    void valueChangedSliderVolume10(int val);
    void valueChangedSliderVolume11(int val);
    void valueChangedSliderVolume12(int val);
    void valueChangedSliderVolume13(int val);
    void valueChangedSliderVolume14(int val);
    void valueChangedSliderVolume15(int val);
    void valueChangedSliderVolume16(int val);
    void clickedEditPro(KvClickedLabel* label);
    // Depends on the sections and the song information, not on the mixer's values.
    void updateTblVw();
    // Leaves m_updating as it found it, so it can be called both from outside and while the dialog
    // is writing its controls.
    void updateCtrl();
    void releasedBtnReset();
    void toggledBtnShowPan(bool b);
    void onDoubleClicked(int row, int column);

private:
    // Unchecked conversion; a negative channel would become a huge index.
    static size_t idx(int c) { return static_cast<size_t>(c); }
    void setupForm();
    void mute(int c, bool on);
    // `kind` runs from Volume to Variation; a voice has three values and goes through
    // clickedEditPro.
    void level(int c, int kind, int v, QWidget* mirror);
    // Does not check m_mixer; its callers do that first.
    void emitStored(int c, int kind);
    void resetChannel(int c);
    // Both tests only affect the background colour in updateCtrl and are false when there is
    // nothing to compare.
    bool voiceVaries(int c) const;
    bool volumeVaries(int c) const;

    mixerEditorForSmf* m_mixer;
    CFabricateSec* m_sections;
    CInfoSmf* m_info;
    tblViewCtrl_MixerInfo* m_table = nullptr; // none in this form
    // Set while the dialog writes its own controls: handlers return at once.
    bool m_updating = true;

    // The widgets are children of the dialog or of this group, so Qt deletes them with it and the
    // destructor has nothing to do.
    QGroupBox* m_grpPanOther = nullptr;
    QPushButton* m_btnReset = nullptr;
    QPushButton* m_btnShowPan = nullptr;
    std::array<QLabel*, kChannels> m_marker{};
    std::array<QPushButton*, kChannels> m_mute{};
    std::array<QPushButton*, kChannels> m_reset{};
    std::array<KvClickedLabel*, kChannels> m_voice{};
    std::array<QSpinBox*, kChannels> m_cho{};
    std::array<QSpinBox*, kChannels> m_rev{};
    std::array<QSpinBox*, kChannels> m_var{};
    std::array<QSpinBox*, kChannels> m_panSpin{};
    std::array<QSpinBox*, kChannels> m_volSpin{};
    std::array<QDial*, kChannels> m_panDial{};
    std::array<QSlider*, kChannels> m_volSlider{};
};

// Edits one channel's bank MSB, bank LSB and program (counted from 1) in the
// caller's bytes at once; the caller uses them only after OK.
class dlgEditPro : public QDialog {
    Q_OBJECT
public:
    // The bytes have to stay alive as long as the dialog can change them. A null pointer is
    // allowed; edits in its spin box then go nowhere.
    dlgEditPro(uchar* msb, uchar* lsb, uchar* pro, QWidget* parent = nullptr);

    QSpinBox* msbSpin() const { return m_spinMsb; }
    QSpinBox* lsbSpin() const { return m_spinLsb; }
    QSpinBox* programSpin() const { return m_spinPro; }

public slots:
    // Cancel does not restore the bytes, which keep the last values entered; clickedEditPro
    // therefore ignores its copies unless the result is Accepted.
    void accept() override { QDialog::accept(); }
    void reject() override { QDialog::reject(); }
    void valueChangedMsb(int value);
    void valueChangedLsb(int value);
    void valueChangedPro(int value);

private:
    uchar* m_msb;
    uchar* m_lsb;
    uchar* m_pro;
    // True while the constructor fills the spin boxes, so the bytes are not written until a value
    // changes afterwards.
    bool m_updating = true;
    QSpinBox* m_spinMsb;
    QSpinBox* m_spinLsb;
    QSpinBox* m_spinPro;
};

} // namespace tess
