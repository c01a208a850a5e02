/*
 * Builds the time line manager and the three table controllers on one form's widgets, passes their
 * signals on, and redraws them after a change. Both full refreshes go through refreshViews, which
 * fills the tables before it rebuilds the lanes and sets their height. Nothing shown is cached
 * here: figures are read from the core at each call.
 */
#include "devui/tables/mainUiCtrl.h"

#include "app/ui/Ui_MainWindow.h"
#include "devui/DevUi.h"
#include "document/timeSigMngr.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/NameTables.h"

#include <QScrollBar>

namespace tess {

// The track table keeps the pointer getSmfInfo returns here, while the other two tables keep the
// core and ask it again at each update. That object must therefore stay in place as long as the
// track table lives.
mainUiCtrl::mainUiCtrl(Ui_MainWindow* form, VelbrookCore* core)
    : m_timeLine(form->syncScrollBox, core, form->cmbSec), m_form(form), m_core(core),
      m_trackTable(16, form->tblVwSmfInfo, core->getSmfInfo()),
      m_sectionTable(16, form->tblVwSmfInfoSec, core, form->cmbSec), m_candidateTable(form->tblVwSecCandi, core)
{
    m_timeLine.buildViews();
    m_timeLine.connectViews();
    // The two tables show the same sixteen channels: they scroll together.
    QScrollBar* trk = form->tblVwSmfInfo->verticalScrollBar();
    QScrollBar* sec = form->tblVwSmfInfoSec->verticalScrollBar();
    // The two links form a loop, but it ends by itself: a QScrollBar emits valueChanged only when
    // its value really changes.
    connect(trk, &QScrollBar::valueChanged, sec, &QScrollBar::setValue);
    connect(sec, &QScrollBar::valueChanged, trk, &QScrollBar::setValue);
    connect(&m_sectionTable, &tblViewCtrl::signalDoubleClicked, this, &mainUiCtrl::onDoubleClicked_TblSec);
    connect(&m_trackTable, &tblViewCtrl::signalDoubleClicked, this, &mainUiCtrl::onDoubleClicked_TblTrk);
    connect(&m_trackTable, &tblViewCtrl_Trk::signalItemChanged, this, &mainUiCtrl::onItemChanged_TblTrk);
    connect(&m_candidateTable, &tblViewCtrl_SecCandi::signalsButtonClicked, this,
            &mainUiCtrl::onButtonClicked_SecCandi);
    // This link runs the other way: the table listens to this object's signal, so emitting it
    // recolours cells.
    connect(this, &mainUiCtrl::signalsChangeIndicate_SecCandi, &m_candidateTable,
            &tblViewCtrl_SecCandi::onChangeIndicate_SecCandi);
}

void mainUiCtrl::refreshViews()
{
    m_trackTable.updateTable();
    m_sectionTable.updateTable();
    m_candidateTable.updateTable();
    m_timeLine.rebuildViews();
    constexpr int kTrackLaneRow = scroolAreaMngr::TrackRow;
    // The lane row needs its height again after each rebuild, as an edit may have changed the
    // track count.
    m_timeLine.setRowContentHeight(kTrackLaneRow,
                                   static_cast<int>(m_core->getSmf()->getTrackCount()) * scroolAreaMngr::kLaneRowHeight);
    // The kinds are plain public fields read here, so storing a new one has no effect until it is
    // passed on.
    m_timeLine.setTextViewKinds(chordDispKind, labelDispKind);
}

void mainUiCtrl::refreshAfterSectionEdit(int kind)
{
    // The kind is checked before the cast to size_t, so -1 gives an empty name and not a huge
    // index.
    const std::string name =
        kind >= 0 && kind < static_cast<int>(kSecKindNames.size()) ? std::string(kSecKindNames[static_cast<size_t>(kind)])
                                                                   : std::string();
    // The section table finds its section by the text in cmbSec, not by kind, so the combo box
    // must show the right section before this call.
    refreshViews();
    updateInfoLabels();
    m_timeLine.setCurrentSectionName(name);
    m_timeLine.setTextViewKinds(chordDispKind, labelDispKind);
}

void mainUiCtrl::refreshAll(bool rescale)
{
    if (rescale) {
        mixerMngr* mixer = m_core->getMixer();
        const tTimeSig song = timeSigMngr(mixer->getSections(), &mixer->getSetup()).getSongTimeSignature();
        // The division is scaled from quarter notes to the song's beat: 480 in a meter of 6 / 8
        // gives 480 * 4 / 8 = 240. A negative division becomes 0 first, as the cast would make it
        // huge.
        const auto division = static_cast<unsigned>(std::max(m_core->getSmfInfo()->division, 0));
        // A denominator of 0 gives no beat; the manager then allows no zoom.
        const unsigned ticksPerBeat = song.denominator == 0 ? 0 : division * 4 / song.denominator;
        m_timeLine.rescale(m_core->getSmfEndTime(), ticksPerBeat);
    }
    refreshViews();
    updateInfoLabels();
}

void mainUiCtrl::updateTrackTable()
{
    m_trackTable.updateTable();
}

void mainUiCtrl::updateInfoLabels()
{
    // A form that lacks one of these three fields gets none of them filled, nor the radio button's
    // text.
    if (!m_form->mEditDiv || !m_form->mEditMeter || !m_form->mEditTempo)
        return;
    const CInfoSmf& info = *m_core->getSmfInfo();
    m_form->mEditDiv->setText(QString::number(info.division));
    // A song without time signatures shows a fixed 4 / 4 and the sections are not consulted.
    if (info.TS.empty()) {
        m_form->mEditMeter->setText(QStringLiteral("4 / 4"));
    } else {
        mixerMngr* mixer = m_core->getMixer();
        const tTimeSig song = timeSigMngr(mixer->getSections(), &mixer->getSetup()).getSongTimeSignature();
        m_form->mEditMeter->setText(QStringLiteral("%1 / %2").arg(song.numerator).arg(song.denominator));
    }
    m_form->mEditTempo->setText(QString::number(m_core->getEditTempo()));
    if (m_form->radiorRsetTempo)
        m_form->radiorRsetTempo->setText(QStringLiteral("MainA=%1").arg(m_core->getTempoMainA()));
}

void mainUiCtrl::setSelectArea(int begin, int end)
{
    m_timeLine.setSelectArea(begin, end);
}

void mainUiCtrl::setAreaSnap(bool snapStart, bool snapEnd)
{
    m_timeLine.setAreaSnap(snapStart, snapEnd);
}

void mainUiCtrl::setLocation(unsigned tick)
{
    m_timeLine.setLocation(tick);
}

void mainUiCtrl::onDoubleClicked_TblSec(int row, int column)
{
    emit signalDoubleClicked_TblSec(row, column);
}

void mainUiCtrl::onStylePartChanged(int value)
{
    emit signalCommitData(value);
}

void mainUiCtrl::onDoubleClicked_TblTrk(int row, int column)
{
    emit signalDoubleClicked_TblTrk(row, column);
}

void mainUiCtrl::onItemChanged_TblTrk(int row, int column, bool checked)
{
    emit signalItemChanged_TblTrk(row, column, checked);
}

void mainUiCtrl::onButtonClicked_SecCandi(const ulng start, const ulng end, int action, int row)
{
    emit signalsButtonClicked_SecCandi(start, end, action, row);
}

// Emitting the signal is what colours the table, through the link made in the constructor.
void mainUiCtrl::onChangeIndicate_SecCandi(int row, int column, bool on)
{
    emit signalsChangeIndicate_SecCandi(row, column, on);
}

} // namespace tess
