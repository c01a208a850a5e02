/*
 * Paints the bar lines of a time axis, either as plain grid lines or as a ruler with bar numbers.
 * The converter gives each bar's position in content coordinates, and m_contentX shifts it into
 * the view. A changed property or converter mapping requests a repaint, and paint works out all
 * positions anew.
 */
#include "viewmodels/TimeGridItem.h"

#include "viewmodels/LabelFont.h"
#include "viewmodels/PositionConverter.h"

#include <QPainter>

#include <algorithm>

namespace tess {

namespace {
constexpr int kCaptionPixelSize = 11;
constexpr int kTickHeight = 8; // the short mark of an unlabelled bar
} // namespace

TimeGridItem::TimeGridItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Without smoothing, a one-pixel line at a whole x stays sharp.
    setAntialiasing(false);
}

QObject* TimeGridItem::converter() const
{
    return m_converter.data();
}

void TimeGridItem::setConverter(QObject* c)
{
    // The cast gives null for null or for an object of another type, so either one clears the
    // converter.
    auto* conv = qobject_cast<PositionConverter*>(c);
    if (m_converter == conv)
        return;
    // Otherwise the former converter would go on triggering repaints.
    if (m_converter)
        disconnect(m_converter, nullptr, this, nullptr);
    m_converter = conv;
    if (conv) {
        // Any change of the mapping moves every line.
        for (auto signal : {&PositionConverter::zoomChanged, &PositionConverter::measureCountChanged,
                            &PositionConverter::measureStepChanged, &PositionConverter::pianoRollWidthChanged})
            connect(conv, signal, this, [this] { update(); });
    }
    emit converterChanged();
    update();
}

void TimeGridItem::setContentX(int v)
{
    if (m_contentX == v)
        return;
    m_contentX = v;
    emit contentXChanged();
    update();
}

void TimeGridItem::setMode(int v)
{
    if (m_mode == v)
        return;
    m_mode = v;
    emit modeChanged();
    update();
}

void TimeGridItem::setLineColor(const QColor& c)
{
    if (m_lineColor == c)
        return;
    m_lineColor = c;
    emit lineColorChanged();
    update();
}

void TimeGridItem::setTextColor(const QColor& c)
{
    if (m_textColor == c)
        return;
    m_textColor = c;
    emit textColorChanged();
    update();
}

void TimeGridItem::paint(QPainter* painter)
{
    if (!m_converter)
        return;
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    // Kept at 1 or more because it is the divisor in bar % step.
    const int step = std::max(m_converter->measureStep(), 1);
    painter->setFont(boldLabelFont(kCaptionPixelSize));
    // Bar lines lie in time order: stop at the first one past the view.
    for (int bar = 0; bar < m_converter->measureCount(); ++bar) {
        // A bar at 500 with a content offset of 450 is drawn at 50.
        const int x = m_converter->measureToX(bar) - m_contentX;
        if (x > w)
            break;
        if (x < -100) // a label reaches at most this far right of its line
            continue;
        // With a step of 4, bars 0, 4 and 8 are labelled and read 1, 5 and 9.
        const bool labelled = bar % step == 0;
        painter->setPen(m_lineColor);
        if (m_mode == Grid) {
            if (labelled || step == 1)
                painter->drawLine(x, 0, x, h);
            continue;
        }
        // An unlabelled bar gets only the bottom tick: from 22 to 30 in an item 30 high.
        painter->drawLine(x, labelled ? 0 : h - kTickHeight, x, h);
        if (labelled) {
            painter->setPen(m_textColor);
            // The offset of 4 and the width of 96 add up to the 100 used in the left cut-off
            // above; change them together.
            painter->drawText(QRect(x + 4, 0, 96, h), Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar + 1));
        }
    }
}

} // namespace tess
