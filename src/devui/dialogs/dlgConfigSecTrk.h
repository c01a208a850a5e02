#pragma once
// The developers' settings of one section and its sixteen channels: key
// signature, channel-table zones, attribute, quantize, style-part
// assignment, range, meter and chords, plus an audition of the unsaved
// edits with a chord palette beside it. Every control writes into the
// caller's section copies; only the main window's current section slot and
// the key option byte ("Auto affect to parameters") are written straight
// through. GUI thread only.
#include "document/CSecInfo.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;

namespace tess {

class CInfoSmf;
class CMidiAccessor;
class VelbrookCore;
struct tOrvathOptions;
struct SecTrkForm;

class dlgConfigSecTrk : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = 20;
    static constexpr int kChannels = 16;

    // How the dialog tells whether an audition runs and whether the window
    // may start one. None of it is owned.
    struct AuditionLink {
        CMidiAccessor* midi = nullptr;
        uint8_t* sequenceMode = nullptr; // 0 Internal(Loop), 1 Internal(Auto), 2 External
        int* sectionSlot = nullptr;
        // Asked in place of the accessor when set (tests, other players).
        std::function<bool()> isRunning;
    };

    // Makes the chord palette beside the dialog (the developers' Widgets
    // palette unless a test gives another); null restores it.
    using PaletteFactory = QWidget* (*)(QWidget* parent);
    static void setPaletteFactory(PaletteFactory factory);

    // `sections` holds one record per section kind (twenty); `info` is the
    // song information whose length, division and time signatures are read.
    dlgConfigSecTrk(VelbrookCore* core, CInfoSmf* info, tOrvathOptions* flags, int* sectionSlot,
                    uint8_t* firstChannel, std::vector<CSecInfo>* sections, AuditionLink link, uint8_t* chordRoot,
                    uint8_t* chordType, uint8_t* bassRoot, uint8_t* bassType, QWidget* parent = nullptr);
    ~dlgConfigSecTrk() override;

    uint8_t currentChannel() const { return m_ch; }
    QWidget* palette() const { return m_palette; }
    // The form's control of that object name, for the opener's and tests' eyes.
    template <class W>
    W* control(const char* name) const
    {
        return findChild<W*>(QString::fromLatin1(name));
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalPrepareAudition(const void* sections);
    void signalStopAudition();
    void signalsChordRoot(int root);
    void signalsChordType(int type);

public slots:
    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentIndexChangedCmbSec(int index);
    void currentIndexChangedCmbTrk(int index);
    void currentIndexChangedCmbAtri(int index);
    void currentIndexChangedCmbSplit(int index);
    void currentIndexChangedCmbPart(int index);
    void currentIndexChangedCmbCtabMain(int index);
    void currentIndexChangedCmbConvMain(int index);
    void currentIndexChangedCmbConvLo(int index);
    void currentIndexChangedCmbQntLen(int index);
    void currentIndexChangedCmbQntSlitRatio(int index);
    void currentIndexChangedCmbQntOffsetRatio(int index);
    void currentIndexChangedCmbKeySigSmf(int index);
    void currentIndexChangedCmbKeySigEst(int index);
    void currentIndexChangedCmbKeySigMan(int index);
    void currentIndexChangedCmbKeySigSec(int index);
    void currentIndexChangedCmbHiKeyLo(int index);
    void currentIndexChangedCmbHiKeyMain(int index);
    void currentIndexChangedCmbLoLimLo(int index);
    void currentIndexChangedCmbLoLimMain(int index);
    void currentIndexChangedCmbHiLimLo(int index);
    void currentIndexChangedCmbHiLimMain(int index);
    void checkedChkQnt(bool checked);
    void clickedChkKeySigSmf(bool checked);
    void clickedChkKeySigEst(bool checked);
    void clickedChkKeySigMan(bool checked);
    void clickedChkKeySigAffect(bool checked);
    void valueChangedSpinAdjustMain(int value);
    void valueChangedSpinAdjustLo(int value);
    void checkedRadioFlarenote(bool checked);
    void currentIndexChangedCmbPartADrum(int index);
    void currentIndexChangedCmbPartMDrum(int index);
    void currentIndexChangedCmbPartBass(int index);
    void currentIndexChangedCmbPartC1(int index);
    void currentIndexChangedCmbPartC2(int index);
    void currentIndexChangedCmbPartPad(int index);
    void currentIndexChangedCmbPartP1(int index);
    void currentIndexChangedCmbPartP2(int index);
    void releasedBtnChordInfo();
    void editingFinishedEditMeter();
    void releasedBtnSftPreStart();
    void releasedBtnSftNextStart();
    void releasedBtnSftPreEnd();
    void releasedBtnSftNextEnd();
    void toggledBtnPlay(bool checked);
    void toggledBtnShowAll(bool checked);

public:
    // Routines the section, key, zone and part controls share.
    void refreshSectionTrack();
    void fillMainConvList();
    void fillLoConvList();
    void showConvAdjust();
    void showHiKeys();
    void showPartChannels();
    void showSectionRange();
    int mainCtabIndexOf(uint8_t code) const;
    uint8_t mainCtabCodeAt(int index) const;
    int loCtabIndexOf(uint8_t code) const;
    int mainConvIndexOf(uint8_t code) const;
    uint8_t mainConvCodeAt(int index) const;
    int loConvIndexOf(uint8_t code) const;
    uint8_t loConvCodeAt(int index) const;
    // A fresh copy of the twenty edited records for an audition.
    std::unique_ptr<std::vector<CSecInfo>> buildAuditionSections() const;

private:
    CSecInfo* section() const;
    CTrkInfo* track() const;
    // Sets a selector to a code, or to no entry for a code past its entries.
    void select(QComboBox* combo, int code) const;
    void showTrack(bool withLoCtab);
    void showKeys();
    uint8_t effectiveKey() const;
    void keyFollowUp();
    void chooseKeySource(uint8_t mode, bool checked);
    void storeKey(uint8_t CSecInfo::*field, int index);
    // Refills a conversion selector with what the zone allows and replaces
    // a stored conversion it does not allow by the default.
    void fillConvList(bool mainZone);
    bool mainConvAllowed(uint8_t conv) const;
    bool loConvAllowed(uint8_t conv) const;
    void assignPartToChannel(int channel, uint8_t part);
    void partSelectorChanged(int index, uint8_t part);
    uint64_t barLength() const;
    void wirePalette();
    void stopAudition();

    VelbrookCore* m_core;
    CInfoSmf* m_info;
    tOrvathOptions* m_flags;
    int* m_sectionSlot;
    uint8_t* m_firstChannel;
    std::vector<CSecInfo>* m_sections;
    AuditionLink m_link;
    uint8_t* m_chordRoot;
    uint8_t* m_chordType;
    uint8_t m_ch = 0;
    std::unique_ptr<SecTrkForm> ui;
    QWidget* m_palette = nullptr; // a tool window of its own, child of the dialog
    // Set while the dialog fills its own controls: change handlers return at once.
    bool m_updating = true;
};

} // namespace tess
