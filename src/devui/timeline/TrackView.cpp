/*
 * Paints a row per track with its notes and style parts, placed through the tick mapping of the
 * base lane. paintEvent first draws the rows that touch the exposed area, then lays the sections,
 * the selection and the play position over them, so the order of its calls decides what stays on
 * top. The item lists and the selected area are inherited from the section lane and only read
 * here.
 */
#include "devui/timeline/TrackView.h"

#include "devui/timeline/LanePaint.h"
#include "devui/timeline/PartNames.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"

#include <QPaintEvent>

#include <algorithm>
#include <array>

namespace tess {

TrackView::TrackView(QWidget* parent) : SectionAssignView(parent) {}

// The cap applies only here: with 20 tracks paintEvent still draws 20 rows, but 16 count as
// channels. Without a core there are none.
int TrackView::channelRows() const
{
    constexpr int kChannels = 16;
    return m_core ? std::min(static_cast<int>(m_core->getSmf()->getTrackCount()), kChannels) : 0;
}

void TrackView::drawNotes(QPainter& p, const CTrk& trk, int top, int bottom, const QRect& exposed)
{
    const int w1 = width() - 1;
    // Start tick per note number; a second note-on of a held note restarts it.
    std::array<uint32_t, 128> start{};
    std::array<bool, 128> open{};
    const int span = m_rowHeight - 1;
    // Notes that end left of the exposed area or start right of it draw nothing.
    const uint32_t firstTick = xToTick(exposed.left());
    const int right = exposed.right();
    for (const CEvnt* e : trk.getEvents()) {
        const uint8_t status = e->status();
        if (status != midi::kNoteOn && status != midi::kNoteOff)
            continue;
        const uint8_t note = e->data1() & 0x7F;
        // A note-on with velocity 0 falls through and closes the note, as MIDI defines it.
        if (status == midi::kNoteOn && e->data2() > 0) {
            start[note] = e->time();
            open[note] = true;
            continue;
        }
        // A note-off with no note open is dropped; a note still open at the track's end draws
        // nothing.
        if (!open[note])
            continue;
        open[note] = false;
        // Tested only after the note is closed, so the open flags stay right for notes out of
        // view.
        if (e->time() < firstTick)
            continue;
        const int xs = tickToX(start[note]);
        if (xs > right)
            continue;
        // Note 127 is at the top. With 30-pixel rows span is 29, so note 60 gives 67 * 29 / 128 =
        // 15 and 68 * 29 / 128 = 15; the edges coincide and y2 falls back to yTop.
        const int yTop = top + (127 - note) * span / 128;
        const int yBottom = top + (128 - note) * span / 128;
        const int y2 = yBottom == yTop ? yTop : yBottom - 1;
        fillCorners(p, xs, yTop, tickToX(e->time()) - 1, y2, Qt::black);
    }
    p.drawLine(w1, top, w1, bottom);
    p.drawLine(0, bottom, w1, bottom);
}

void TrackView::drawPartLabels(QPainter& p, int row, int top, int bottom)
{
    for (const TrackPartItem& item : m_trackItems) {
        // Only codes 8 to 15 get a span; the others, 16 for none included, leave the row bare.
        if (item.track != row || item.part < 8 || item.part > 15)
            continue;
        const int xs = tickToX(item.timeS);
        const int xe = tickToX(item.timeE);
        p.setOpacity(0.6);
        fillCorners(p, xs, top, xe - 3, bottom, QColor(0, 255, 64));
        const QPen old = p.pen();
        p.setPen(QColor(255, 0, 0));
        p.drawText(xs + 2, top + 14, devui::partLabel(item.part));
        p.setPen(old);
    }
}

void TrackView::drawSections(QPainter& p)
{
    const int h1 = height() - 1;
    for (const SectionItem& item : m_sectionItems) {
        const int xs = tickToX(item.timeS);
        const int xe = tickToX(item.timeE);
        p.drawLine(xs, 0, xs, h1);
        p.drawLine(xe, 0, xe, h1);
        p.setOpacity(0.6);
        fillCorners(p, xs, 0, xe - 3, h1 - 3, sectionColour(item.name));
    }
}

void TrackView::drawSelection(QPainter& p)
{
    p.setOpacity(0.6);
    const int xs = tickToX(static_cast<uint32_t>(m_areaStart));
    const int xe = tickToX(static_cast<uint32_t>(m_areaEnd));
    const int top = y();
    fillCorners(p, xs, top, xs + (xe - xs) - 1, height() - 1 + top, QColor(0, 255, 255));
}

void TrackView::paintEvent(QPaintEvent* event)
{
    if (!m_core)
        return;
    QPainter p(this);
    const CSmf& smf = *m_core->getSmf();
    const QRect exposed = event->rect();
    const auto tracks = static_cast<int>(smf.getTrackCount());
    for (int c = 0; c < tracks; ++c) {
        const int top = c * m_rowHeight;
        const int bottom = (c + 1) * m_rowHeight - 1;
        // Rows outside the exposed area need neither notes nor labels.
        if (bottom < exposed.top() || top > exposed.bottom())
            continue;
        if (const CTrk* trk = smf.getTrack(static_cast<uint32_t>(c)))
            drawNotes(p, *trk, top, bottom, exposed);
        drawPartLabels(p, c, top, bottom);
    }
    drawSections(p);
    drawSelection(p);
    drawSelectStart(p);
    drawLocation(p);
}

} // namespace tess
