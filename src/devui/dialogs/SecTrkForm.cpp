/*
 * Builds the section and track dialog in one pass: setupUi creates each control through make, sets
 * its caption where it has one, and stores its address in the SecTrkForm member of the same name.
 * Controls inside a group take that group box as parent, so their coordinates count from the
 * group's corner. After creation come the checkable buttons, the spin range, the controls that
 * start disabled, and last the tab chain, which needs its widgets to exist. Combo boxes leave here
 * empty and no signal is connected; both are left to the user of the form.
 */
#include "devui/dialogs/SecTrkForm.h"

#include <QDialog>

namespace tess {

namespace {

// W needs a constructor that takes just the parent widget. The parent owns the result and deletes
// it, so the returned pointer must not be deleted by hand while the parent lives. x and y are
// relative to that parent, not to the dialog.
template <class W>
W* make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

// Runs once for a dialog: a second call would add a second set of children and overwrite the
// pointers to the first. dlg must not be null, since it is used at once and becomes the owner of
// the whole tree.
void SecTrkForm::setupUi(QDialog* dlg)
{
    dlg->setObjectName(QStringLiteral("dlgConfigSecTrk"));
    // The size follows from the fixed positions below: grpTrk ends at 10 + 671 = 681, which leaves
    // 10 pixels on the right, and buttonBox ends at 655 + 32 = 687. No layout is used, so
    // enlarging a control means moving its neighbours by hand.
    dlg->resize(691, 700);
    dlg->setWindowTitle(QStringLiteral("setting and information of section and track"));
    labelSec = make<QLabel>(dlg, "labelSec", 10, 10, 50, 20);
    labelSec->setText(QStringLiteral("section"));
    cmbSec = make<QComboBox>(dlg, "cmbSec", 60, 10, 120, 22);
    editStart = make<QLineEdit>(dlg, "editStart", 190, 10, 80, 22);
    label1 = make<QLabel>(dlg, "label1", 275, 10, 20, 20);
    label1->setText(QStringLiteral("to"));
    editEnd = make<QLineEdit>(dlg, "editEnd", 295, 10, 80, 22);
    btnPlay = make<QPushButton>(dlg, "btnPlay", 600, 10, 80, 24);
    btnPlay->setText(QStringLiteral("Play"));
    labelMeter = make<QLabel>(dlg, "labelMeter", 10, 40, 90, 20);
    labelMeter->setText(QStringLiteral("Section Meter"));
    editMeter = make<QLineEdit>(dlg, "editMeter", 100, 40, 60, 22);
    // Two pairs of shift buttons stand on either side of the bars field: the start pair covers x
    // 190 to 243, the field 250 to 300, and the end pair 340 to 393.
    btnSftPreStart = make<QPushButton>(dlg, "btnSftPreStart", 190, 40, 25, 22);
    btnSftPreStart->setText(QStringLiteral("<"));
    btnSftNextStart = make<QPushButton>(dlg, "btnSftNextStart", 218, 40, 25, 22);
    btnSftNextStart->setText(QStringLiteral(">"));
    editBars = make<QLineEdit>(dlg, "editBars", 250, 40, 50, 22);
    label2 = make<QLabel>(dlg, "label2", 305, 40, 30, 20);
    label2->setText(QStringLiteral("bars"));
    btnSftPreEnd = make<QPushButton>(dlg, "btnSftPreEnd", 340, 40, 25, 22);
    btnSftPreEnd->setText(QStringLiteral("<"));
    btnSftNextEnd = make<QPushButton>(dlg, "btnSftNextEnd", 368, 40, 25, 22);
    btnSftNextEnd->setText(QStringLiteral(">"));
    btnChordInfo = make<QPushButton>(dlg, "btnChordInfo", 420, 40, 100, 24);
    btnChordInfo->setText(QStringLiteral("Chord info."));
    // The eight style parts fill a grid of two columns and four rows. Rows are 25 pixels apart
    // (75, 100, 125, 150); the second column repeats the first one 160 pixels to the right.
    labelPartADrum = make<QLabel>(dlg, "labelPartADrum", 10, 75, 80, 20);
    labelPartADrum->setText(QStringLiteral("Add Drum"));
    cmbPartADrum = make<QComboBox>(dlg, "cmbPartADrum", 90, 75, 60, 22);
    labelPartMDrum = make<QLabel>(dlg, "labelPartMDrum", 10, 100, 80, 20);
    labelPartMDrum->setText(QStringLiteral("Main Drum"));
    cmbPartMDrum = make<QComboBox>(dlg, "cmbPartMDrum", 90, 100, 60, 22);
    labelPartBass = make<QLabel>(dlg, "labelPartBass", 10, 125, 80, 20);
    labelPartBass->setText(QStringLiteral("Bass"));
    cmbPartBass = make<QComboBox>(dlg, "cmbPartBass", 90, 125, 60, 22);
    labelPartC1 = make<QLabel>(dlg, "labelPartC1", 10, 150, 80, 20);
    labelPartC1->setText(QStringLiteral("Chord 1"));
    cmbPartC1 = make<QComboBox>(dlg, "cmbPartC1", 90, 150, 60, 22);
    // Member and object name are both spelled labelParC2, so a lookup by name or a style sheet has
    // to use that spelling.
    labelParC2 = make<QLabel>(dlg, "labelParC2", 170, 75, 80, 20);
    labelParC2->setText(QStringLiteral("Chord 2"));
    cmbPartC2 = make<QComboBox>(dlg, "cmbPartC2", 250, 75, 60, 22);
    labelPartPad = make<QLabel>(dlg, "labelPartPad", 170, 100, 80, 20);
    labelPartPad->setText(QStringLiteral("Pad"));
    cmbPartPad = make<QComboBox>(dlg, "cmbPartPad", 250, 100, 60, 22);
    labelPartP1 = make<QLabel>(dlg, "labelPartP1", 170, 125, 80, 20);
    labelPartP1->setText(QStringLiteral("Phrase 1"));
    cmbPartP1 = make<QComboBox>(dlg, "cmbPartP1", 250, 125, 60, 22);
    labelPartP2 = make<QLabel>(dlg, "labelPartP2", 170, 150, 80, 20);
    labelPartP2->setText(QStringLiteral("Phrase 2"));
    cmbPartP2 = make<QComboBox>(dlg, "cmbPartP2", 250, 150, 60, 22);
    // From here the parent changes to the group box: a check box at x 10 in this group appears at
    // 330 + 10 = 340 in the dialog.
    grpKeySig = make<QGroupBox>(dlg, "grpKeySig", 330, 70, 350, 115);
    grpKeySig->setTitle(QStringLiteral("KeySignature"));
    chkKeySigSmf = make<QCheckBox>(grpKeySig, "chkKeySigSmf", 10, 20, 90, 20);
    chkKeySigSmf->setText(QStringLiteral("SMF"));
    cmbKeySigSmf = make<QComboBox>(grpKeySig, "cmbKeySigSmf", 100, 20, 100, 22);
    chkKeySigEst = make<QCheckBox>(grpKeySig, "chkKeySigEst", 10, 47, 90, 20);
    chkKeySigEst->setText(QStringLiteral("Estimate"));
    cmbKeySigEst = make<QComboBox>(grpKeySig, "cmbKeySigEst", 100, 47, 100, 22);
    chkKeySigMan = make<QCheckBox>(grpKeySig, "chkKeySigMan", 10, 74, 90, 20);
    chkKeySigMan->setText(QStringLiteral("Manual"));
    cmbKeySigMan = make<QComboBox>(grpKeySig, "cmbKeySigMan", 100, 74, 100, 22);
    chkKeySigAffect = make<QCheckBox>(grpKeySig, "chkKeySigAffect", 210, 20, 135, 20);
    chkKeySigAffect->setText(QStringLiteral("Auto affect to parameters"));
    cmbKeySigSec = make<QComboBox>(grpKeySig, "cmbKeySigSec", 10, 20, 120, 22);
    // The zone and quantize groups below are children of this one, so hiding or disabling it takes
    // all of them along. It ends at 190 + 455 = 645, just above the bottom buttons.
    grpTrk = make<QGroupBox>(dlg, "grpTrk", 10, 190, 671, 455);
    grpTrk->setTitle(QStringLiteral("ch"));
    labelTrk = make<QLabel>(grpTrk, "labelTrk", 10, 22, 40, 20);
    labelTrk->setText(QStringLiteral("track"));
    cmbTrk = make<QComboBox>(grpTrk, "cmbTrk", 55, 20, 50, 22);
    labelAtri = make<QLabel>(grpTrk, "labelAtri", 120, 22, 60, 20);
    labelAtri->setText(QStringLiteral("attribute"));
    cmbAtri = make<QComboBox>(grpTrk, "cmbAtri", 180, 20, 110, 22);
    labelPart = make<QLabel>(grpTrk, "labelPart", 300, 22, 60, 20);
    labelPart->setText(QStringLiteral("style part"));
    cmbPart = make<QComboBox>(grpTrk, "cmbPart", 360, 20, 70, 22);
    // Rows in the zone groups are 27 pixels apart, with each label 2 pixels lower than its field:
    // fields at 20, 47, 74 and so on, labels at 22, 49, 76.
    grpMainZone = make<QGroupBox>(grpTrk, "grpMainZone", 10, 55, 320, 190);
    grpMainZone->setTitle(QStringLiteral("Main Zone"));
    labelCtabMain = make<QLabel>(grpMainZone, "labelCtabMain", 10, 22, 150, 20);
    labelCtabMain->setText(QStringLiteral("Style playing parameter"));
    cmbCtabMain = make<QComboBox>(grpMainZone, "cmbCtabMain", 160, 20, 150, 22);
    labelConvMain = make<QLabel>(grpMainZone, "labelConvMain", 10, 49, 150, 20);
    labelConvMain->setText(QStringLiteral("Convert to Style parameter"));
    cmbConvMain = make<QComboBox>(grpMainZone, "cmbConvMain", 160, 47, 150, 22);
    labelAdjustMain = make<QLabel>(grpMainZone, "labelAdjustMain", 10, 76, 150, 20);
    labelAdjustMain->setText(QStringLiteral("Adjust"));
    spinAdjustMain = make<QSpinBox>(grpMainZone, "spinAdjustMain", 160, 74, 150, 22);
    labelHiKeyMain = make<QLabel>(grpMainZone, "labelHiKeyMain", 10, 103, 150, 20);
    labelHiKeyMain->setText(QStringLiteral("HiKey"));
    cmbHiKeyMain = make<QComboBox>(grpMainZone, "cmbHiKeyMain", 160, 101, 150, 22);
    labelLoLimMain = make<QLabel>(grpMainZone, "labelLoLimMain", 10, 130, 150, 20);
    labelLoLimMain->setText(QStringLiteral("LoLim"));
    cmbLoLimMain = make<QComboBox>(grpMainZone, "cmbLoLimMain", 160, 128, 150, 22);
    labelHiLimMain = make<QLabel>(grpMainZone, "labelHiLimMain", 10, 157, 150, 20);
    labelHiLimMain->setText(QStringLiteral("HiLim"));
    cmbHiLimMain = make<QComboBox>(grpMainZone, "cmbHiLimMain", 160, 155, 150, 22);
    // Has the rows of the main zone with the split row put in front, so each shared field sits 27
    // pixels lower: cmbCtabMain is at 20, cmbCtabLo at 47.
    grpLoZone = make<QGroupBox>(grpTrk, "grpLoZone", 340, 55, 320, 215);
    grpLoZone->setTitle(QStringLiteral("Lo Zone"));
    labelSplit = make<QLabel>(grpLoZone, "labelSplit", 10, 22, 150, 20);
    labelSplit->setText(QStringLiteral("split"));
    cmbSplit = make<QComboBox>(grpLoZone, "cmbSplit", 160, 20, 150, 22);
    labelCtabLo = make<QLabel>(grpLoZone, "labelCtabLo", 10, 49, 150, 20);
    labelCtabLo->setText(QStringLiteral("Style playing parameter"));
    cmbCtabLo = make<QComboBox>(grpLoZone, "cmbCtabLo", 160, 47, 150, 22);
    labelConvLo = make<QLabel>(grpLoZone, "labelConvLo", 10, 76, 150, 20);
    labelConvLo->setText(QStringLiteral("Convert to Style parameter"));
    cmbConvLo = make<QComboBox>(grpLoZone, "cmbConvLo", 160, 74, 150, 22);
    labelAdjustLo = make<QLabel>(grpLoZone, "labelAdjustLo", 10, 103, 150, 20);
    labelAdjustLo->setText(QStringLiteral("Adjust"));
    spinAdjustLo = make<QSpinBox>(grpLoZone, "spinAdjustLo", 160, 101, 150, 22);
    labelHiKeyLo = make<QLabel>(grpLoZone, "labelHiKeyLo", 10, 130, 150, 20);
    labelHiKeyLo->setText(QStringLiteral("HiKey"));
    cmbHiKeyLo = make<QComboBox>(grpLoZone, "cmbHiKeyLo", 160, 128, 150, 22);
    labelLoLimLo = make<QLabel>(grpLoZone, "labelLoLimLo", 10, 157, 150, 20);
    labelLoLimLo->setText(QStringLiteral("LoLim"));
    cmbLoLimLo = make<QComboBox>(grpLoZone, "cmbLoLimLo", 160, 155, 150, 22);
    labelHiLimLo = make<QLabel>(grpLoZone, "labelHiLimLo", 10, 184, 150, 20);
    labelHiLimLo->setText(QStringLiteral("HiLim"));
    cmbHiLimLo = make<QComboBox>(grpLoZone, "cmbHiLimLo", 160, 182, 150, 22);
    // Placed under the main zone with a gap of 5 pixels: 55 + 190 + 5 = 250. A change to the
    // height of grpMainZone has to move this group too.
    grpHiZone = make<QGroupBox>(grpTrk, "grpHiZone", 10, 250, 320, 130);
    grpHiZone->setTitle(QStringLiteral("Hi Zone"));
    radioFlarenote = make<QRadioButton>(grpHiZone, "radioFlarenote", 10, 20, 120, 20);
    radioFlarenote->setText(QStringLiteral("Flarenote"));
    labelHiKeyHi = make<QLabel>(grpHiZone, "labelHiKeyHi", 10, 47, 150, 20);
    labelHiKeyHi->setText(QStringLiteral("HiKey"));
    cmbHiKeyHi = make<QComboBox>(grpHiZone, "cmbHiKeyHi", 160, 45, 150, 22);
    labelLoLimHi = make<QLabel>(grpHiZone, "labelLoLimHi", 10, 74, 150, 20);
    labelLoLimHi->setText(QStringLiteral("LoLim"));
    cmbLoLimHi = make<QComboBox>(grpHiZone, "cmbLoLimHi", 160, 72, 150, 22);
    labelHiLimHi = make<QLabel>(grpHiZone, "labelHiLimHi", 10, 101, 150, 20);
    labelHiLimHi->setText(QStringLiteral("HiLim"));
    cmbHiLimHi = make<QComboBox>(grpHiZone, "cmbHiLimHi", 160, 99, 150, 22);
    // Placed under the lower zone in the same way: 55 + 215 + 5 = 275.
    grpQnt = make<QGroupBox>(grpTrk, "grpQnt", 340, 275, 320, 130);
    grpQnt->setTitle(QStringLiteral("quantize"));
    chkQnt = make<QCheckBox>(grpQnt, "chkQnt", 10, 20, 100, 20);
    chkQnt->setText(QStringLiteral("Quantize"));
    labelQntLen = make<QLabel>(grpQnt, "labelQntLen", 10, 47, 150, 20);
    labelQntLen->setText(QStringLiteral("length"));
    cmbQntLen = make<QComboBox>(grpQnt, "cmbQntLen", 160, 45, 150, 22);
    labelQntSlitRatio = make<QLabel>(grpQnt, "labelQntSlitRatio", 10, 74, 150, 20);
    labelQntSlitRatio->setText(QStringLiteral("slit ratio"));
    cmbQntSlitRatio = make<QComboBox>(grpQnt, "cmbQntSlitRatio", 160, 72, 150, 22);
    labelQntOffsetRatio = make<QLabel>(grpQnt, "labelQntOffsetRatio", 10, 101, 150, 20);
    labelQntOffsetRatio->setText(QStringLiteral("offset ratio"));
    cmbQntOffsetRatio = make<QComboBox>(grpQnt, "cmbQntOffsetRatio", 160, 99, 150, 22);
    // The bottom row belongs to the dialog again, not to grpTrk, and so stays usable when that
    // group is disabled.
    btnAnalyze = make<QPushButton>(dlg, "btnAnalyze", 10, 660, 100, 26);
    btnAnalyze->setText(QStringLiteral("re-analyze"));
    btnShowAll = make<QPushButton>(dlg, "btnShowAll", 120, 660, 100, 26);
    btnShowAll->setText(QStringLiteral("show all"));
    buttonBox = make<QDialogButtonBox>(dlg, "buttonBox", 430, 655, 250, 32);
    // Both buttons keep their pressed state, so code that reacts to them has to handle being
    // switched off as well as on.
    btnPlay->setCheckable(true);
    btnShowAll->setCheckable(true);
    // The box only emits accepted and rejected; the dialog closes on them only once they are
    // connected, which does not happen here.
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // editMeter is left out and stays open for input, unlike the other three line edits.
    for (QLineEdit* e : {editStart, editEnd, editBars})
        e->setEnabled(false);
    // Has to precede any setValue: a QSpinBox starts with the range 0 to 99 and clamps to it, so
    // -12 would turn into 0.
    for (QSpinBox* s : {spinAdjustMain, spinAdjustLo})
        s->setRange(-64, 64);
    // Shown, never chosen: the song's and the estimated key.
    cmbKeySigSmf->setEnabled(false);
    cmbKeySigEst->setEnabled(false);
    // Of the two playing parameter boxes only the one for the lower zone starts disabled;
    // cmbCtabMain can be changed.
    cmbCtabLo->setEnabled(false);
    // The three limits of the upper zone start disabled while radioFlarenote above them stays
    // enabled. Code that wants them editable has to enable them itself.
    for (QComboBox* c : {cmbHiKeyHi, cmbLoLimHi, cmbHiLimHi})
        c->setEnabled(false);
    // Each call moves its second widget directly behind its first, so the calls form one chain in
    // which the second widget of a line is the first of the next. To insert a control, split one
    // link into two and keep the order of the lines. Disabled widgets may stay in the chain, as
    // the Tab key passes over them.
    QWidget::setTabOrder(btnAnalyze, cmbSec);
    QWidget::setTabOrder(cmbSec, chkKeySigSmf);
    QWidget::setTabOrder(chkKeySigSmf, cmbKeySigSmf);
    QWidget::setTabOrder(cmbKeySigSmf, chkKeySigEst);
    QWidget::setTabOrder(chkKeySigEst, cmbKeySigEst);
    QWidget::setTabOrder(cmbKeySigEst, chkKeySigMan);
    QWidget::setTabOrder(chkKeySigMan, cmbKeySigMan);
    QWidget::setTabOrder(cmbKeySigMan, cmbTrk);
    QWidget::setTabOrder(cmbTrk, cmbAtri);
    QWidget::setTabOrder(cmbAtri, cmbPart);
    // From the track row the focus goes to the lower zone first, then to the main and the upper
    // zone. This differs from the order of creation, which would otherwise decide.
    QWidget::setTabOrder(cmbPart, cmbSplit);
    QWidget::setTabOrder(cmbSplit, cmbCtabLo);
    QWidget::setTabOrder(cmbCtabLo, cmbConvLo);
    QWidget::setTabOrder(cmbConvLo, spinAdjustLo);
    QWidget::setTabOrder(spinAdjustLo, cmbHiKeyLo);
    QWidget::setTabOrder(cmbHiKeyLo, cmbLoLimLo);
    QWidget::setTabOrder(cmbLoLimLo, cmbHiLimLo);
    QWidget::setTabOrder(cmbHiLimLo, cmbCtabMain);
    QWidget::setTabOrder(cmbCtabMain, cmbConvMain);
    QWidget::setTabOrder(cmbConvMain, spinAdjustMain);
    QWidget::setTabOrder(spinAdjustMain, cmbHiKeyMain);
    QWidget::setTabOrder(cmbHiKeyMain, cmbLoLimMain);
    QWidget::setTabOrder(cmbLoLimMain, cmbHiLimMain);
    QWidget::setTabOrder(cmbHiLimMain, cmbHiKeyHi);
    QWidget::setTabOrder(cmbHiKeyHi, cmbLoLimHi);
    QWidget::setTabOrder(cmbLoLimHi, cmbHiLimHi);
    // The quantize controls close the chain. Controls not named in it, such as radioFlarenote and
    // btnPlay, get no explicit place.
    QWidget::setTabOrder(cmbHiLimHi, chkQnt);
    QWidget::setTabOrder(chkQnt, cmbQntLen);
    QWidget::setTabOrder(cmbQntLen, cmbQntSlitRatio);
    QWidget::setTabOrder(cmbQntSlitRatio, cmbQntOffsetRatio);
}

} // namespace tess
