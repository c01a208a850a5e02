// The developer views' edit slots: the part of a channel in a section (a
// part belongs to one channel of a section at a time), clearing a section or
// the whole document, the tempo and meter dialogs and the lane display kinds.
// GUI thread.
#include "app/MainWindow.h"

#include <QFileInfo>
#include <QUrl>

#include "app/QMLDialog.h"
#include "app/UiUpdateGuard.h"
#include "devui/dialogs/dlgEditMeter.h"
#include "document/timeSigMngr.h"
#include "editing/DocumentEdit.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

// Turns actions in the developer views into changes of m_core. Most edits run as a lambda inside
// recordDeveloperEdit, filed under a section, while clearBuf calls the core directly. Once the
// core has changed, the boxes, labels and lanes are brought back in line with it. m_uiCtrl stays
// null until buildDeveloperViews has run, so the slots test it before use, and m_uiUpdateGuard
// keeps a box set by code from counting as a user's edit.
constexpr int kNoPart = 16;

} // namespace

// Channels are counted from 0 in the code and from 1 in the question: other 2 and channel 8 read
// as Channel3 and Channel9. Both places of %2 are filled by the one arg call.
QString MainWindow::partAssignQuestion(int part, int other, int channel)
{
    return QStringLiteral("The %1 part already has Channel%2 assigned. Do you want to unassign Channel%2 and assign "
                          "Channel%3 instead?")
        .arg(QString::fromStdString(LF_Log_StylePartName(part)))
        .arg(other + 1)
        .arg(channel + 1);
}

Result MainWindow::changePartAssign(int sec, int trk, int part)
{
    // Only 8 to 15 name a part; anything else means "no part". A part of 3 becomes 16 here, and
    // the error text below then reports part=16.
    if (part < 8 || part > 15)
        part = kNoPart;
    const auto slot = static_cast<uint32_t>(sec);
    const auto channel = static_cast<uint8_t>(trk);
    const auto partByte = static_cast<uint8_t>(part);
    const QString error =
        QStringLiteral("error in changePartAssign( sec=%1, trk=%2, part=%3 )").arg(sec).arg(trk).arg(part);
    Result code = kOk;
    // The lambda writes code by reference, so the cause of a failure inside the edit survives next
    // to the recorder's own result. The second argument of nest tells the steps apart: 1 the
    // lookup, 2 the unassignment, 3 the assignment, 4 the recording itself.
    const Result r = recordDeveloperEdit(sec, [&] {
        int32_t other = -1;
        if (const Result e = m_core->findChannelWithPart(slot, channel, partByte, other); e != kOk) {
            code = nest(e, 1);
            return EditOutcome::failed(error);
        }
        uint8_t reason = 0;
        // other starts at -1 and counts as a holder of the part only from 0 to 15, so a free part
        // is assigned without a question.
        if (other >= 0 && other <= 15) {
            if (ask(partAssignQuestion(part, other, trk), QStringLiteral("YES"), QStringLiteral("NO")) != 0)
                return EditOutcome::unchanged(); // NO: both channels keep what they had
            // The old holder gives the part up before the new channel takes it, so that the two
            // never hold it together.
            if (const Result e = m_core->assignPart(slot, static_cast<uint8_t>(other), kNoPart, 1, reason)) {
                code = nest(e, 2);
                return EditOutcome::failed(error);
            }
        }
        // A refusal takes the other channel's unassignment back as well.
        if (const Result e = m_core->assignPart(slot, channel, partByte, 1, reason)) {
            code = nest(e, 3);
            return EditOutcome::failed(error);
        }
        return EditOutcome::done();
    });
    // code is looked at first because it names the step that failed; r alone covers a failure
    // outside the lambda's own steps.
    if (failed(code))
        return code;
    if (failed(r))
        return nest(r, 4);
    // The refresh selects the section, which must not come back here.
    if (m_uiCtrl)
        disconnect(&m_uiCtrl->timeLine(), &scroolAreaMngr::signalsChangePartAssign, this,
                   &MainWindow::changePartAssign);
    cmbSec->setCurrentIndex(sec);
    if (m_uiCtrl) {
        m_uiCtrl->refreshAll(false);
        // Must follow the refresh, and no return may come between the disconnect and here, or
        // later part choices would go unheard. The unique connection keeps one choice from running
        // the slot twice.
        connect(&m_uiCtrl->timeLine(), &scroolAreaMngr::signalsChangePartAssign, this, &MainWindow::changePartAssign,
                Qt::UniqueConnection);
    }
    m_auditionStyleOutdated = true;
    return kOk;
}

// The range check sits inside the recorded edit, so a bad slot fails the same way as a refusal by
// the core. With 15 entries in the box, 14 is the last slot accepted and 15 gives fail(1).
Result MainWindow::clearSection(int sec)
{
    // A slot outside the section box would select no section at all.
    const Result r = recordDeveloperEdit(
        sec,
        [&] { return sec >= 0 && sec < cmbSec->count() ? m_core->clearSection(static_cast<uint32_t>(sec)) : fail(1); },
        QStringLiteral("error in clear section process"));
    if (r != kOk)
        return nest(r, 1);
    // Setting a combo box to the index it already has emits no change signal, so a cleared section
    // that is on display has to be refreshed by hand.
    if (sec == cmbSec->currentIndex() && m_uiCtrl) {
        m_uiCtrl->refreshAfterSectionEdit(m_currentStyleSection);
        // Without the guard, setting the key box would enter currentIndexChangedCmbSecKeySig and
        // record a key edit nobody made. It ends with this block, before the section box is set.
        const UiUpdateGuard guard(m_uiUpdateGuard);
        cmbSecKeySig->setCurrentIndex(m_core->getSectionKey(static_cast<uint32_t>(m_currentStyleSection)));
    }
    cmbSec->setCurrentIndex(sec);
    m_auditionStyleOutdated = true;
    return kOk;
}

void MainWindow::clearBuf()
{
    file1Info->clear();
    resultInfo->clear();
    // The core is emptied before the refresh, so the views redraw from the cleared document.
    m_core->clear();
    if (m_uiCtrl)
        m_uiCtrl->refreshAll(false);
    m_auditionStyleOutdated = true;
}

void MainWindow::checkedFixTempo(bool on)
{
    discard(recordDeveloperEdit(m_currentStyleSection,
                                [&] {
                                    m_core->setFixTempo(on);
                                    return EditOutcome::done();
                                }),
            "shown");
}

void MainWindow::doubleClickedEditTempo(KvClickedLabel*)
{
    // The dialog works on this local copy through a pointer; a cancelled dialog leaves the core as
    // it was.
    auto tempo = static_cast<int16_t>(m_core->getEditTempo());
    dlgEditTempo dialog(&tempo, this);
    if (dialog.exec() == QDialog::Accepted)
        discard(recordDeveloperEdit(m_currentStyleSection,
                                    [&] {
                                        // The fixed-tempo flag is read back and passed along, so
                                        // that changing the tempo does not switch it.
                                        m_core->setEditTempo(static_cast<uint16_t>(tempo), m_core->getFixTempo());
                                        return EditOutcome::done();
                                    }),
                "shown");
    if (m_uiCtrl)
        m_uiCtrl->updateInfoLabels();
}

void MainWindow::doubleClickedEditMeter(KvClickedLabel*)
{
    // The manager is given pointers into the core's own section and mixer data and is used again
    // inside the edit below, so it has to outlive the dialog.
    timeSigMngr meters(&m_core->getAnadInfo()->fabriSec, &m_core->getMixer()->getSetup());
    tTimeSig meter = meters.getSongTimeSignature();
    uint8_t numerator = meter.numerator;
    uint8_t denominator = meter.denominator;
    dlgEditMeter dialog(&numerator, &denominator, this);
    if (dialog.exec() == QDialog::Accepted)
        discard(recordDeveloperEdit(m_currentStyleSection,
                                    [&] {
                                        meter.numerator = numerator;
                                        meter.denominator = denominator;
                                        meters.setAllTimeSignature(meter);
                                        // The meter goes in through the manager and not through a
                                        // setter of the core, so the style is marked as changed
                                        // here.
                                        m_core->styleDirty = true;
                                        return EditOutcome::done();
                                    }),
                "shown");
    if (m_uiCtrl)
        m_uiCtrl->updateInfoLabels();
}

void MainWindow::currentIndexChangedCmbChordDisp(int index)
{
    if (!m_uiCtrl)
        return;
    m_uiCtrl->chordDispKind = static_cast<uint8_t>(index);
    // The lanes take both kinds in one call, so the stored label kind goes along unchanged.
    m_uiCtrl->timeLine().setTextViewKinds(m_uiCtrl->chordDispKind, m_uiCtrl->labelDispKind);
}

void MainWindow::currentIndexChangedCmbLabelDisp(int index)
{
    if (!m_uiCtrl)
        return;
    m_uiCtrl->labelDispKind = static_cast<uint8_t>(index);
    m_uiCtrl->timeLine().setTextViewKinds(m_uiCtrl->chordDispKind, m_uiCtrl->labelDispKind);
}

void MainWindow::currentIndexChangedCmbSecKeySig(int index)
{
    // Stops the echo when code, such as clearSection, sets the box under the guard.
    if (m_uiUpdateGuard)
        return;
    discard(recordDeveloperEdit(m_currentStyleSection,
                                [&] {
                                    m_core->setSectionKey(static_cast<uint32_t>(m_currentStyleSection),
                                                          static_cast<uint8_t>(index));
                                    return EditOutcome::done();
                                }),
            "shown");
}

// Files are joined in the order given, as "/a/x.mid, /a/y.mid". A URL that is not a local file
// yields an empty entry. releasedBtnAnalyze takes any text in this box as a sign that a file was
// specified.
void MainWindow::showFileNames(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.toLocalFile();
    file1Info->setText(paths.join(QStringLiteral(", ")));
}

// These connections are not unique ones: a second call would make each click or choice run its
// slot twice.
void MainWindow::connectDeveloperEditSlots()
{
    connect(mEditTempo, &KvClickedLabel::clicked, this, &MainWindow::doubleClickedEditTempo);
    connect(mEditMeter, &KvClickedLabel::clicked, this, &MainWindow::doubleClickedEditMeter);
    connect(cmbChordDisp, &QComboBox::currentIndexChanged, this, &MainWindow::currentIndexChangedCmbChordDisp);
    connect(cmbLabelDisp, &QComboBox::currentIndexChanged, this, &MainWindow::currentIndexChangedCmbLabelDisp);
}

void MainWindow::buildDeveloperViews()
{
    // A repeated call keeps the existing views and does not connect their signals again.
    if (m_uiCtrl)
        return;
    m_uiCtrl = std::make_unique<mainUiCtrl>(this, m_core);
    scroolAreaMngr* timeLine = &m_uiCtrl->timeLine();
    connect(timeLine, &scroolAreaMngr::signalsClearSection, this, &MainWindow::clearSection);
    connect(timeLine, &scroolAreaMngr::signalsChangePartAssign, this, &MainWindow::changePartAssign,
            Qt::UniqueConnection);
    connectDeveloperViewCommands();
    m_uiCtrl->updateInfoLabels();
}

} // namespace tess
