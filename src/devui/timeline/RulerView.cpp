/*
 * Paints the bar ruler and the two header views. The ruler keeps no bar table: each paint walks
 * the meter list from tick 0 up to the right end of the exposed area, so the bar numbers hold
 * wherever the view is scrolled. The track header splits its height evenly among the tracks and
 * takes each name from the track's events.
 */
#include "devui/timeline/RulerView.h"

#include "devui/timeline/LanePaint.h"
#include "engine/VelbrookCore.h"
#include "model/CSmf.h"
#include "model/CSmfUtilTimePos.h"
#include "model/CTrk.h"
#include "model/MidiBytes.h"

#include <QPaintEvent>
#include <QPainter>

namespace tess {

RulerView::RulerView(QWidget* parent) : SmfView(parent) {}

void RulerView::refresh()
{
    if (m_core)
        repaint();
}

void RulerView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const int h1 = height() - 1;
    if (m_core) {
        const uint64_t endTick = xToTick(event->rect().right());
        const uint16_t div = division();
        const std::vector<tTimeSig>& sigs = m_core->getSmfInfo()->TS;
        size_t next = 0;
        uint32_t beats = 4;
        // A division of 0 would give 0-tick beats: one tick is the least.
        uint64_t beatLen = CSmfUtilTimePos::beatLength(div, 4, 4);
        uint64_t tick = 0;
        int bar = 1;
        do {
            // Entries without a length are passed over; one entry takes effect per bar start.
            while (next < sigs.size() && sigs[next].time <= tick) {
                // A change inside a bar waits for the next bar start: with 1920-tick bars, an
                // entry at 2000 takes effect at 3840.
                const tTimeSig& s = sigs[next++];
                // A meter without length must not take effect: with 0 beats the inner loop would
                // add nothing to tick and the outer loop would not end.
                if (CSmfUtilTimePos::barLength(div, s.numerator, s.denominator) == 0)
                    continue;
                beats = s.numerator;
                beatLen = CSmfUtilTimePos::beatLength(div, s.numerator, s.denominator);
                break;
            }
            // tick is 64 bits wide so that the sum cannot wrap; the bound keeps the cast to 32
            // bits exact.
            for (uint32_t i = 0; i < beats && tick <= UINT32_MAX; ++i) {
                const int x = tickToX(static_cast<uint32_t>(tick));
                if (i == 0) {
                    p.drawLine(x, 0, x, h1);
                    p.drawText(x + 2, h1 - 2, QString::number(bar));
                } else {
                    p.drawLine(x, 0, x, 5);
                }
                tick += beatLen;
            }
            ++bar;
        } while (tick <= endTick);
    }
    drawOpenFrame(p, width() - 1, h1);
}

RulerHeaderView::RulerHeaderView(QWidget* parent) : QWidget(parent) {}

void RulerHeaderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawRect(0, 0, width() - 2, height() - 2);
}

TrackHeaderView::TrackHeaderView(QWidget* parent) : SmfView(parent) {}

void TrackHeaderView::refresh()
{
    if (m_core)
        repaint();
}

namespace {

// Text of the track's last track-name event; UTF-8 when it reads as such, else Latin-1.
QString trackName(const CTrk& trk)
{
    const CEvnt* last = nullptr;
    // There is no break at a match, so a later name event replaces an earlier one.
    for (const CEvnt* e : trk.getEvents())
        if (e->status() == midi::kMeta && e->metaType() == midi::kMetaTrackName)
            last = e;
    if (!last || !last->dataPtr())
        return {};
    const auto* bytes = reinterpret_cast<const char*>(last->dataPtr());
    const auto len = static_cast<qsizetype>(last->dataLength());
    QString text = QString::fromUtf8(bytes, len);
    // fromUtf8 puts the replacement character where bytes are not valid UTF-8, which marks the
    // text for a second reading.
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes, len);
    return text;
}

} // namespace

void TrackHeaderView::paintEvent(QPaintEvent*)
{
    if (!m_core)
        return;
    const CSmf& smf = *m_core->getSmf();
    const uint32_t n = smf.getTrackCount();
    // This also keeps the row height below from dividing by zero.
    if (n == 0)
        return;
    QPainter p(this);
    // Rows are whole pixels: height 100 with 3 tracks gives rows of 33, and the last pixel line
    // stays empty.
    const int rowHeight = height() / static_cast<int>(n);
    const int right = width() - 1;
    for (uint32_t i = 0; i < n; ++i) {
        const CTrk* trk = smf.getTrack(i);
        const int top = static_cast<int>(i) * rowHeight;
        const int bottom = top + rowHeight - 1;
        p.drawText(QRect(QPoint(0, top), QPoint(29, bottom)), Qt::AlignCenter, QString::number(i + 1));
        if (trk)
            p.drawText(QRect(QPoint(30, top), QPoint(right, bottom)), Qt::AlignCenter, trackName(*trk));
        p.drawLine(0, top, 0, bottom);
        p.drawLine(right, top, right, bottom);
        p.drawLine(0, bottom, right, bottom);
        p.drawLine(30, top, 30, bottom);
    }
}

} // namespace tess
