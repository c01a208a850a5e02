/*
 * Turns button, scroll-bar and threshold input into view state, and passes section and play
 * commands on as signals. Each axis is a magnification and a position; a button or bar slot
 * changes them and calls refreshView, which hands all four values to updateView to set the bars.
 * While m_updating is set, the bar and threshold slots return at once, so values written by the
 * code do not come back as user input. The range from setPlayRange serves both playback and the
 * bounds of an updated section.
 */
#include "devui/dialogs/wavViewer.h"

#include "devui/DevUi.h"
#include "devui/dialogs/dlgUpdateSec.h"
#include "engine/analysis/CAnadInfo.h"
#include "model/NameTables.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace tess {

namespace {

// One scroll-bar unit is one step.
constexpr double kUnitsPerPosition = 50.0;

} // namespace

wavViewer::wavViewer(const CAnadInfo* analysis, wavPlayer* player, std::vector<wavPlot*> plots, QWidget* parent)
    : QDialog(parent), m_analysis(analysis), m_player(player), m_plots(std::move(plots)),
      m_scrollX(new QScrollBar(Qt::Horizontal, this)), m_scrollY1(new QScrollBar(Qt::Vertical, this)),
      m_play(new QPushButton(QStringLiteral("Play"), this))
{
    setWindowTitle(QStringLiteral("Waveform Viewer"));
    auto* grid = new QGridLayout(this);
    struct Button {
        const char* text;
        void (wavViewer::*slot)();
    };
    const Button buttons[] = {
        {"<", &wavViewer::releasedBtnHorViewPrev},    {">", &wavViewer::releasedBtnHorViewNext},
        {"X+", &wavViewer::releasedBtnHorZoomIn},     {"X-", &wavViewer::releasedBtnHorZoomOut},
        {"^", &wavViewer::releasedBtnY1ViewUp},       {"v", &wavViewer::releasedBtnY1ViewDown},
        {"Y+", &wavViewer::releasedBtnY1ZoomIn},      {"Y-", &wavViewer::releasedBtnY1ZoomOut},
    };
    int column = 0;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        connect(button, &QPushButton::released, this, b.slot);
        grid->addWidget(button, 0, column++);
    }
    // Entry k belongs to box k and to the slot numbered k + 1.
    void (wavViewer::*thresholdSlots[8])(double) = {
        &wavViewer::valueChangedSpnThresh1, &wavViewer::valueChangedSpnThresh2, &wavViewer::valueChangedSpnThresh3,
        &wavViewer::valueChangedSpnThresh4, &wavViewer::valueChangedSpnThresh5, &wavViewer::valueChangedSpnThresh6,
        &wavViewer::valueChangedSpnThresh7, &wavViewer::valueChangedSpnThresh8};
    m_updating = true;
    for (size_t k = 0; k < 8; ++k) {
        auto* box = new QDoubleSpinBox(this);
        // Three decimals are needed to show kThresholdGap (0.001). Decimals and range come before
        // the value because the spin box rounds and clamps what it is given.
        box->setDecimals(3);
        box->setSingleStep(0.01);
        box->setRange(-1.0e6, 1.0e6);
        box->setValue(m_thresholds[k]);
        connect(box, &QDoubleSpinBox::valueChanged, this, thresholdSlots[k]);
        m_thresholdBoxes[k] = box;
        grid->addWidget(box, 1, static_cast<int>(k));
    }
    m_updating = false;
    grid->addWidget(m_scrollX, 2, 0, 1, 8);
    grid->addWidget(m_scrollY1, 0, 8, 3, 1);
    m_play->setCheckable(true);
    grid->addWidget(m_play, 3, 0);
    connect(m_scrollX, &QScrollBar::valueChanged, this, &wavViewer::valueChangeScrollBarX);
    connect(m_scrollY1, &QScrollBar::valueChanged, this, &wavViewer::valueChangeScrollBarY1);
    connect(m_play, &QPushButton::toggled, this, &wavViewer::toggledBtnPlay);
    if (m_player)
        connect(m_player, &wavPlayer::signalStop, this, &wavViewer::onStop);
}

// Only stores the values; the bars follow at the next refreshView. Magnifications must be at least
// 1, since the zoom methods divide by them.
void wavViewer::setView(int hMagnification, double hPosition, int vMagnification, double vPosition)
{
    m_hMag = hMagnification;
    m_hPos = hPosition;
    m_vMag = vMagnification;
    m_vPos = vPosition;
}

void wavViewer::setPlayRange(int start, int end)
{
    m_playStart = start;
    m_playEnd = end;
}

// Takes the values as given, so ascending order is up to the caller. The guard keeps each setValue
// from running the neighbour test and the copy into the first plot.
void wavViewer::setThresholds(const std::array<double, 8>& values)
{
    m_thresholds = values;
    m_updating = true;
    for (size_t k = 0; k < 8; ++k)
        m_thresholdBoxes[k]->setValue(values[k]);
    m_updating = false;
}

void wavViewer::onUndo()
{
    emit signalUndo();
}

void wavViewer::onRedo()
{
    emit signalRedo();
}

void wavViewer::updateView(int hMagnification, double hPosition, int vMagnification, double vPosition, bool, bool)
{
    ++m_viewUpdates;
    // The bars span the positions of the view; moving them is no user scroll.
    m_updating = true;
    // The range is set before the value, which the bar would otherwise clamp to the old range.
    // Magnification 4 at position 1.5 gives the range 0..150 and the value 75. The cast drops
    // fractions of a unit, but the guard stops the cut value from replacing the stored position.
    m_scrollX->setRange(0, static_cast<int>(kUnitsPerPosition * std::max(0, hMagnification - 1)));
    m_scrollX->setValue(static_cast<int>(kUnitsPerPosition * hPosition));
    m_scrollY1->setRange(0, static_cast<int>(kUnitsPerPosition * std::max(0, vMagnification - 1)));
    m_scrollY1->setValue(static_cast<int>(kUnitsPerPosition * vPosition));
    m_updating = false;
    update();
}

void wavViewer::refreshView()
{
    updateView(m_hMag, m_hPos, m_vMag, m_vPos, false, false);
}

namespace {

QString sectionName(int kind)
{
    // Negative kinds are caught before the cast, which would turn them into huge indexes.
    return kind < 0 ? QString() : devui::nameOf(kSecKindNames, static_cast<size_t>(kind), QString());
}

} // namespace

void wavViewer::updateSection(int kind)
{
    CSecInfo sec;
    sec.name = sectionName(kind).toStdString();
    sec.timeS = m_playStart;
    sec.timeE = m_playEnd;
    // The signal carries a reference to this local record, so a receiver must copy what it wants
    // to keep before the emit returns.
    emit signalUpdateSec(sec);
}

// Only the name is filled in; the play range is not sent along, unlike in updateSection.
void wavViewer::clearSection(int kind)
{
    CSecInfo sec;
    sec.name = sectionName(kind).toStdString();
    emit signalClearSec(sec);
}

void wavViewer::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
}

void wavViewer::accept()
{
    QDialog::accept();
}

void wavViewer::reject()
{
    QDialog::reject();
}

// Upper limit for zoomIn. Without an analysis it is 0, which zoomIn raises to a magnification of
// 1.
int wavViewer::valueListCount() const
{
    return m_analysis ? static_cast<int>(m_analysis->anadValues.valueLists64.size()) : 0;
}

void wavViewer::stepBack(double& position)
{
    position = std::max(0.0, position - kStep);
}

// The last position is magnification - 1, so at magnification 1 the view stays at 0. At
// magnification 2, a step from 0.99 reaches 1.01 and is cut to 1.
void wavViewer::stepForward(int magnification, double& position)
{
    position += kStep;
    if (position >= magnification - 1)
        position = magnification - 1;
}

void wavViewer::zoomIn(int& magnification, double& position)
{
    // The ratio is taken before the magnification changes, so the position keeps its relative
    // place. Magnification 2 at position 1 becomes 4 at 2; with only three value lists it becomes
    // 3 at 1.5.
    const double r = position / magnification;
    // Never below 1, so a later zoom never divides by 0.
    magnification = std::max(1, std::min(2 * magnification, valueListCount()));
    position = magnification * r;
}

void wavViewer::zoomOut(int& magnification, double& position)
{
    const double r = position / magnification;
    // Integer halving, so 3 goes straight to 1, where 0 is the only position.
    magnification = std::max(1, magnification / 2);
    if (magnification == 1) {
        position = 0.0;
        return;
    }
    position = magnification * r;
    // Scaling alone can pass the last position: magnification 4 at position 3 gives 2 at 1.5,
    // which is pulled back to 1.
    if (position + 1 >= magnification)
        position = magnification - 1;
}

void wavViewer::releasedBtnHorViewPrev()
{
    stepBack(m_hPos);
    refreshView();
}

void wavViewer::releasedBtnHorViewNext()
{
    stepForward(m_hMag, m_hPos);
    refreshView();
}

void wavViewer::releasedBtnHorZoomIn()
{
    zoomIn(m_hMag, m_hPos);
    refreshView();
}

void wavViewer::releasedBtnHorZoomOut()
{
    zoomOut(m_hMag, m_hPos);
    refreshView();
}

void wavViewer::releasedBtnY1ViewUp()
{
    stepBack(m_vPos);
    refreshView();
}

void wavViewer::releasedBtnY1ViewDown()
{
    stepForward(m_vMag, m_vPos);
    refreshView();
}

void wavViewer::releasedBtnY1ZoomIn()
{
    zoomIn(m_vMag, m_vPos);
    refreshView();
}

void wavViewer::releasedBtnY1ZoomOut()
{
    zoomOut(m_vMag, m_vPos);
    refreshView();
}

void wavViewer::valueChangeScrollBarX(int val)
{
    if (m_updating)
        return;
    // Undoes the scaling of updateView: bar value 75 is position 1.5.
    m_hPos = val / kUnitsPerPosition;
    refreshView();
}

void wavViewer::valueChangeScrollBarY1(int val)
{
    if (m_updating)
        return;
    m_vPos = val / kUnitsPerPosition;
    refreshView();
}

// Stores an edit of threshold k (1..8) and keeps it between its neighbours by moving the edited
// value, not them. With the defaults, setting threshold 2 to 0.05 gives 0.101, and setting it to
// 0.35 gives 0.299. An edit that arrives while m_updating is set is not stored.
void wavViewer::thresholdChanged(int k, double val)
{
    if (m_updating)
        return;
    const auto i = static_cast<size_t>(k - 1);
    m_thresholds[i] = val;
    // Writing the corrected value makes the box emit valueChanged again; the guard ends that
    // nested call at once.
    auto showOwn = [&] {
        m_updating = true;
        m_thresholdBoxes[i]->setValue(m_thresholds[i]);
        m_updating = false;
    };
    if (k > 1 && val <= m_thresholds[i - 1]) {
        m_thresholds[i] = m_thresholds[i - 1] + kThresholdGap;
        showOwn();
    }
    // Tested on the value received: when both apply, the upper neighbour decides.
    if (k < 8 && val >= m_thresholds[i + 1]) {
        m_thresholds[i] = m_thresholds[i + 1] - kThresholdGap;
        showOwn();
    }
    // Only the first plot receives thresholds, and only the edited one is copied.
    if (!m_plots.empty() && m_plots[0])
        m_plots[0]->thresholds[i] = m_thresholds[i];
    update();
}

// valueChanged carries no box number, so each box has its own slot to supply it.
void wavViewer::valueChangedSpnThresh1(double val) { thresholdChanged(1, val); }
void wavViewer::valueChangedSpnThresh2(double val) { thresholdChanged(2, val); }
void wavViewer::valueChangedSpnThresh3(double val) { thresholdChanged(3, val); }
void wavViewer::valueChangedSpnThresh4(double val) { thresholdChanged(4, val); }
void wavViewer::valueChangedSpnThresh5(double val) { thresholdChanged(5, val); }
void wavViewer::valueChangedSpnThresh6(double val) { thresholdChanged(6, val); }
void wavViewer::valueChangedSpnThresh7(double val) { thresholdChanged(7, val); }
void wavViewer::valueChangedSpnThresh8(double val) { thresholdChanged(8, val); }

void wavViewer::onSelectAll() {}

// Blocks until the picker closes. Cancel and a box without a current item both give -1, on which
// the callers do nothing.
int wavViewer::pickSection()
{
    dlgUpdateSec dlg(nullptr);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    const int kind = dlg.cmbSec1()->currentIndex();
    return kind >= 0 && kind <= 20 ? kind : -1;
}

void wavViewer::onUpdateSection()
{
    const int kind = pickSection();
    if (kind >= 0)
        updateSection(kind);
}

void wavViewer::onClearSection()
{
    const int kind = pickSection();
    if (kind >= 0)
        clearSection(kind);
}

// Replaces the markers of the marker plot with two per section: the start with the section's name,
// the end with an empty text. The list is built afresh, so repeated calls do not pile up markers.
// It needs an analysis and at least 11 plots with a non-null entry at index 10.
void wavViewer::onUpdateContents()
{
    if (m_plots.size() <= static_cast<size_t>(kMarkerPlot) || !m_plots[kMarkerPlot] || !m_analysis)
        return;
    const CFabricateSec& secs = m_analysis->fabriSec;
    std::vector<std::pair<int32_t, std::string>> markers;
    for (int32_t i = 0; i < static_cast<int32_t>(secs.sections.size()); ++i) {
        markers.emplace_back(secs.getSecTimeS(i), secs.getSecName(i));
        markers.emplace_back(secs.getSecTimeE(i), std::string());
    }
    m_plots[kMarkerPlot]->markers = std::move(markers);
}

// Also runs when onStop releases a checked button, so listeners get a false with the range then
// too.
void wavViewer::toggledBtnPlay(bool playStop)
{
    emit signalToggledBtnPlay(playStop, m_playStart, m_playEnd);
}

void wavViewer::onStop()
{
    if (!m_player) {
        m_play->setChecked(false);
        return;
    }
    // Unchecking the button emits signalToggledBtnPlay(false). Should a listener answer by
    // stopping the player, its signalStop would re-enter this slot, so the connection is cut until
    // the button is up.
    disconnect(m_player, &wavPlayer::signalStop, this, &wavViewer::onStop);
    m_play->setChecked(false);
    connect(m_player, &wavPlayer::signalStop, this, &wavViewer::onStop);
}

} // namespace tess
