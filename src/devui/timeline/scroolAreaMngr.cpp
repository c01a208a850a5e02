/*
 * Fills a one-column scroll box with five lanes and keeps them on one tick scale and
 * magnification. buildViews makes or reuses the lanes, connectViews links their signals and needs
 * the track lane to exist, and rescale sets the scale for a song. No lane pointers are kept:
 * methods look lanes up in the box's cells by row and class, and a lane not found is skipped. Edit
 * requests from the lanes leave through this object's own signals, unchanged.
 */
#include "devui/timeline/scroolAreaMngr.h"

#include "devui/timeline/KvSyncScrollBox.h"
#include "devui/timeline/RulerView.h"
#include "devui/timeline/TextView.h"
#include "devui/timeline/TrackView.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace tess {

namespace {

// Indexed by Row. The track row's 485 pixels hold sixteen lanes of kLaneRowHeight 30, which take
// 480; further tracks go past the row height.
constexpr int kRowHeights[scroolAreaMngr::RowCount] = {20, 23, 485, 20, 20};

} // namespace

scroolAreaMngr::scroolAreaMngr(KvSyncScrollBox* box, VelbrookCore* core, QComboBox* sectionCombo)
    : m_box(box), m_core(core), m_sectionCombo(sectionCombo)
{
}

template <class Lane>
Lane* scroolAreaMngr::lane(int row, int column) const
{
    QScrollArea* area = m_box ? m_box->cell(row, column) : nullptr;
    // qobject_cast also accepts subclasses, so asking for SmfView finds each lane and asking for
    // SectionAssignView finds the track lane too. Without a box the result is null, which is why
    // callers that found a lane use m_box unchecked.
    return area ? qobject_cast<Lane*>(area->widget()) : nullptr;
}

void scroolAreaMngr::buildViews()
{
    if (!m_box)
        return;
    m_box->setRowCount(RowCount);
    m_box->setColumnCount(1);
    for (int r = 0; r < RowCount; ++r)
        m_box->setRowHeight(r, kRowHeights[r]);
    const int boxWidth = m_box->width();
    const int tracks = m_core ? static_cast<int>(m_core->getSmf()->getTrackCount()) : 0;
    for (int r = 0; r < RowCount; ++r) {
        SmfView* view = nullptr;
        int minHeight = kRowHeights[r];
        switch (r) {
        case SectionRow:
            view = lane<SectionAssignView>(r);
            // A TrackView passes the cast above as a SectionAssignView, so it is ruled out here
            // and replaced by a plain lane.
            if (!view || qobject_cast<TrackView*>(view))
                view = new SectionAssignView;
            static_cast<SectionAssignView*>(view)->setRowHeight(kLaneRowHeight);
            // The section lane has no channel rows: its part commands need the track lanes.
            static_cast<SectionAssignView*>(view)->setChannelRows(0);
            break;
        case RulerRow:
            view = lane<RulerView>(r);
            if (!view)
                view = new RulerView;
            break;
        case TrackRow:
            view = lane<TrackView>(r);
            if (!view)
                view = new TrackView;
            static_cast<TrackView*>(view)->setRowHeight(kLaneRowHeight);
            minHeight = tracks * kLaneRowHeight;
            break;
        default:
            view = lane<LabelTextView>(r);
            if (!view)
                view = new LabelTextView(m_sectionCombo);
            break;
        }
        view->setCore(m_core);
        view->setMinimumSize(boxWidth, minHeight);
        QScrollArea* area = m_box->cell(r, 0);
        if (area->widget() != view) {
            // setWidget hands ownership of the lane to the scroll area, which deletes the widget
            // it held before, so a replaced lane needs no delete here.
            area->setWidget(view);
            // A scroll area already on screen does not show what it is given.
            view->show();
        }
    }
    m_box->setZoomMode(1);
    m_box->setColumnZoomButtonsVisible(0, true);
}

// Unique connections let connectViews run again after a rebuild without a request arriving twice.
void scroolAreaMngr::connectLane(SectionAssignView* view)
{
    connect(view, &SectionAssignView::signalsUpdateSection, this, &scroolAreaMngr::updateSection, Qt::UniqueConnection);
    connect(view, &SectionAssignView::signalsClearSection, this, &scroolAreaMngr::clearSection, Qt::UniqueConnection);
    connect(view, &SectionAssignView::signalsSwapSection, this, &scroolAreaMngr::swapSection, Qt::UniqueConnection);
    connect(view, &SectionAssignView::signalsChangePartAssign, this, &scroolAreaMngr::changePartAssign,
            Qt::UniqueConnection);
    connect(view, &SectionAssignView::signalsSwapPartAssign, this, &scroolAreaMngr::swapPartAssign,
            Qt::UniqueConnection);
    connect(view, &SectionAssignView::signalsChangeArea, this, &scroolAreaMngr::onChangeArea, Qt::UniqueConnection);
    connect(view, &SmfView::signalUpdateMessage, this, &scroolAreaMngr::updateMessage, Qt::UniqueConnection);
}

void scroolAreaMngr::connectViews()
{
    TrackView* tracks = lane<TrackView>(TrackRow);
    // Without the track lane nothing is connected, the section lane included.
    if (!tracks)
        return;
    connect(m_box, &KvSyncScrollBox::horizontalMagnificationChanged, this,
            &scroolAreaMngr::syncScrollBoxHorizontalMagnificationChanged, Qt::UniqueConnection);
    connectLane(tracks);
    // The section lane offers the same menu; its commands must reach the window too.
    if (SectionAssignView* sections = lane<SectionAssignView>(SectionRow))
        connectLane(sections);
}

void scroolAreaMngr::applyMagnification(int column, int magnification)
{
    bool first = true;
    for (int r = 0; r < m_box->rowCount(); ++r) {
        SmfView* view = lane<SmfView>(r, column);
        if (!view)
            continue;
        view->setMagnification(magnification);
        // One lane speaks for the column, since all share scale, magnification and core. Its width
        // is read after setMagnification, or the column would keep the old extent.
        if (first)
            m_box->setColumnContentWidth(column, view->contentWidth(), view->locationX());
        first = false;
        view->refresh();
    }
}

void scroolAreaMngr::rescale(unsigned endTick, unsigned ticksPerBeat)
{
    if (!m_box)
        return;
    // No beat length: the column cannot zoom.
    const unsigned beats = ticksPerBeat != 0 ? endTick / ticksPerBeat : 0;
    // At the limit one beat is about as wide as the whole song at magnification 1: 96000 ticks at
    // 480 a beat allow 200.
    const int maxMagnification = beats == 0 ? 1 : static_cast<int>(std::min<unsigned>(beats, INT_MAX));
    for (int c = 0; c < m_box->columnCount(); ++c) {
        m_box->setColumnMaxMagnification(c, maxMagnification);
        m_box->setColumnMagnification(c, 1);
        // Every lane takes the new scale before any repaints.
        for (int r = 0; r < m_box->rowCount(); ++r)
            if (SmfView* view = lane<SmfView>(r, c))
                view->setTimeScale(endTick);
        applyMagnification(c, 1);
    }
}

void scroolAreaMngr::syncScrollBoxHorizontalMagnificationChanged(int column, int magnification)
{
    applyMagnification(column, magnification);
}

void scroolAreaMngr::setRowContentHeight(int row, int height)
{
    if (m_box)
        m_box->setRowContentHeight(row, height);
}

void scroolAreaMngr::setCurrentSectionName(const std::string& name)
{
    for (int r : {SectionRow, TrackRow})
        if (SectionAssignView* view = lane<SectionAssignView>(r))
            view->setCurrentSectionName(name);
}

void scroolAreaMngr::setSelectArea(int startTick, int endTick)
{
    for (int r : {SectionRow, TrackRow})
        if (SectionAssignView* view = lane<SectionAssignView>(r))
            view->setSelectArea(startTick, endTick);
}

void scroolAreaMngr::setAreaSnap(bool snapStart, bool snapEnd)
{
    for (int r : {SectionRow, TrackRow})
        if (SectionAssignView* view = lane<SectionAssignView>(r))
            view->setAreaSnap(snapStart, snapEnd);
}

void scroolAreaMngr::setTextViewKinds(uint8_t chordKind, uint8_t labelKind)
{
    // setKind refills the list from the core, so this is also how the text lanes take up a new
    // analysis; rebuildViews covers only the section and track lanes.
    if (LabelTextView* view = lane<LabelTextView>(ChordTextRow))
        view->setKind(chordKind);
    if (LabelTextView* view = lane<LabelTextView>(LabelTextRow))
        view->setKind(labelKind);
}

void scroolAreaMngr::rebuildViews()
{
    for (int r : {SectionRow, TrackRow})
        if (SectionAssignView* view = lane<SectionAssignView>(r))
            view->rebuildItems();
}

void scroolAreaMngr::setLocation(unsigned tick)
{
    if (SectionAssignView* view = lane<SectionAssignView>(SectionRow))
        view->setLocation(tick);
    TrackView* tracks = lane<TrackView>(TrackRow);
    if (!tracks)
        return;
    tracks->setLocation(tick);
    // Both lanes have the new position by now; turning auto scroll off stops only the scrolling.
    if (!m_core || m_core->engine.config.autoScroll == 0)
        return;
    for (int c = 0; c < m_box->columnCount(); ++c) {
        SmfView* view = lane<SmfView>(TrackRow, c);
        if (!view)
            continue;
        const QScrollBar* bar = m_box->columnScrollBar(c);
        // The bar's value serves as the x of the left edge, so first and last are the ticks at the
        // two edges of the visible page.
        const int v = bar->value();
        const int page = bar->pageStep();
        const uint32_t first = view->xToTick(v);
        const uint32_t last = view->xToTick(v + page);
        // A tenth of the page stays in view as overlap. With v 2000 and page 1000, passing x 3000
        // scrolls to 2900; a jump back to x 1500 scrolls to 600, which puts the position at nine
        // tenths of the page. A negative target is bounded by the scroll bar.
        const int keep = page * 9 / 10;
        int next = 0;
        if (tick >= last)
            next = v + keep;
        else if (tick < first)
            next = view->tickToX(tick) - keep;
        else
            continue;
        m_box->cell(TrackRow, c)->horizontalScrollBar()->setValue(next);
    }
}

// Choosing an area also moves the play position to its start, before signalsChangeArea goes out.
// The other lane is not given the area here; setSelectArea does that.
void scroolAreaMngr::onChangeArea(int start, int end)
{
    setLocation(static_cast<unsigned>(start));
    emit signalsChangeArea(start, end);
}

void scroolAreaMngr::updateSection(int kind, const ulng start, const ulng end)
{
    emit signalsUpdateSection(kind, start, end);
}

void scroolAreaMngr::clearSection(int kind)
{
    emit signalsClearSection(kind);
}

void scroolAreaMngr::swapSection(int kind1, int kind2)
{
    emit signalsSwapSection(kind1, kind2);
}

void scroolAreaMngr::changePartAssign(int kind, int track, int part)
{
    emit signalsChangePartAssign(kind, track, part);
}

void scroolAreaMngr::swapPartAssign(int kind, int track1, int track2)
{
    emit signalsSwapPartAssign(kind, track1, track2);
}

void scroolAreaMngr::updateMessage(QString text)
{
    emit signalUpdateMessage(text);
}

} // namespace tess
