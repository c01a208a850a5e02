/*
 * Holds the pointers through which a dialog reaches its section and track controls. They are null
 * until setupUi has run on a dialog; from then on Qt's parent and child tree owns the widgets, and
 * the struct only refers to them.
 */
#pragma once
// The settings dialog's form, built in code: fixed geometry, object names
// and texts as the developers know them.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// A declaration is enough here because only a pointer to the dialog appears.
class QDialog;

namespace tess {

// Has no destructor and deletes nothing. A copy refers to the same widgets, and the pointers
// dangle once the dialog is destroyed, so the form should not be used for longer than the dialog.
struct SecTrkForm {
    QLabel* labelSec = nullptr;
    QComboBox* cmbSec = nullptr;
    QLineEdit* editStart = nullptr;
    QLabel* label1 = nullptr;
    QLineEdit* editEnd = nullptr;
    QPushButton* btnPlay = nullptr;
    QLabel* labelMeter = nullptr;
    QLineEdit* editMeter = nullptr;
    QPushButton* btnSftPreStart = nullptr;
    QPushButton* btnSftNextStart = nullptr;
    QLineEdit* editBars = nullptr;
    QLabel* label2 = nullptr;
    QPushButton* btnSftPreEnd = nullptr;
    QPushButton* btnSftNextEnd = nullptr;
    QPushButton* btnChordInfo = nullptr;
    // Label and box pairs for the eight style parts; each box is a direct child of the dialog.
    QLabel* labelPartADrum = nullptr;
    QComboBox* cmbPartADrum = nullptr;
    QLabel* labelPartMDrum = nullptr;
    QComboBox* cmbPartMDrum = nullptr;
    QLabel* labelPartBass = nullptr;
    QComboBox* cmbPartBass = nullptr;
    QLabel* labelPartC1 = nullptr;
    QComboBox* cmbPartC1 = nullptr;
    QLabel* labelParC2 = nullptr;
    QComboBox* cmbPartC2 = nullptr;
    QLabel* labelPartPad = nullptr;
    QComboBox* cmbPartPad = nullptr;
    QLabel* labelPartP1 = nullptr;
    QComboBox* cmbPartP1 = nullptr;
    QLabel* labelPartP2 = nullptr;
    QComboBox* cmbPartP2 = nullptr;
    // The check boxes and combo boxes down to cmbKeySigSec are children of this group.
    QGroupBox* grpKeySig = nullptr;
    QCheckBox* chkKeySigSmf = nullptr;
    QComboBox* cmbKeySigSmf = nullptr;
    QCheckBox* chkKeySigEst = nullptr;
    QComboBox* cmbKeySigEst = nullptr;
    QCheckBox* chkKeySigMan = nullptr;
    QComboBox* cmbKeySigMan = nullptr;
    QCheckBox* chkKeySigAffect = nullptr;
    QComboBox* cmbKeySigSec = nullptr;
    // Parent of the track controls and of the four groups that follow, so its enabled and visible
    // state reaches them all.
    QGroupBox* grpTrk = nullptr;
    QLabel* labelTrk = nullptr;
    QComboBox* cmbTrk = nullptr;
    QLabel* labelAtri = nullptr;
    QComboBox* cmbAtri = nullptr;
    QLabel* labelPart = nullptr;
    QComboBox* cmbPart = nullptr;
    QGroupBox* grpMainZone = nullptr;
    QLabel* labelCtabMain = nullptr;
    QComboBox* cmbCtabMain = nullptr;
    QLabel* labelConvMain = nullptr;
    QComboBox* cmbConvMain = nullptr;
    QLabel* labelAdjustMain = nullptr;
    QSpinBox* spinAdjustMain = nullptr;
    QLabel* labelHiKeyMain = nullptr;
    QComboBox* cmbHiKeyMain = nullptr;
    QLabel* labelLoLimMain = nullptr;
    QComboBox* cmbLoLimMain = nullptr;
    QLabel* labelHiLimMain = nullptr;
    QComboBox* cmbHiLimMain = nullptr;
    // Mirrors the main zone member by member, with the split control added in front.
    QGroupBox* grpLoZone = nullptr;
    QLabel* labelSplit = nullptr;
    QComboBox* cmbSplit = nullptr;
    QLabel* labelCtabLo = nullptr;
    QComboBox* cmbCtabLo = nullptr;
    QLabel* labelConvLo = nullptr;
    QComboBox* cmbConvLo = nullptr;
    QLabel* labelAdjustLo = nullptr;
    QSpinBox* spinAdjustLo = nullptr;
    QLabel* labelHiKeyLo = nullptr;
    QComboBox* cmbHiKeyLo = nullptr;
    QLabel* labelLoLimLo = nullptr;
    QComboBox* cmbLoLimLo = nullptr;
    QLabel* labelHiLimLo = nullptr;
    QComboBox* cmbHiLimLo = nullptr;
    // Has key and limit boxes only: no playing parameter, conversion or adjustment as in the other
    // two zones.
    QGroupBox* grpHiZone = nullptr;
    QRadioButton* radioFlarenote = nullptr;
    QLabel* labelHiKeyHi = nullptr;
    QComboBox* cmbHiKeyHi = nullptr;
    QLabel* labelLoLimHi = nullptr;
    QComboBox* cmbLoLimHi = nullptr;
    QLabel* labelHiLimHi = nullptr;
    QComboBox* cmbHiLimHi = nullptr;
    QGroupBox* grpQnt = nullptr;
    QCheckBox* chkQnt = nullptr;
    QLabel* labelQntLen = nullptr;
    QComboBox* cmbQntLen = nullptr;
    QLabel* labelQntSlitRatio = nullptr;
    QComboBox* cmbQntSlitRatio = nullptr;
    QLabel* labelQntOffsetRatio = nullptr;
    QComboBox* cmbQntOffsetRatio = nullptr;
    QPushButton* btnAnalyze = nullptr;
    QPushButton* btnShowAll = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    // Fills in every pointer above. Call it before touching a member, and only once for a dialog.
    void setupUi(QDialog* dlg);
};

} // namespace tess
