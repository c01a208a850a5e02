#pragma once
// Drawing steps the lanes share.
#include <QPainter>
#include <QRect>

namespace tess {

// The top, right and bottom edges; the left edge stays open so that
// neighbouring lanes read as one strip.
inline void drawOpenFrame(QPainter& p, int w1, int h1)
{
    p.drawLine(0, 0, w1, 0);
    p.drawLine(w1, 0, w1, h1);
    p.drawLine(w1, h1, 0, h1);
}

// Fills the rectangle with both corners included; one whose right or bottom
// lies before its left or top covers nothing.
inline void fillCorners(QPainter& p, int left, int top, int right, int bottom, const QColor& colour)
{
    if (right < left || bottom < top)
        return;
    p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), colour);
}

} // namespace tess
