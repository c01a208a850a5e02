/*
 * Shows the picture of the selected key and turns mouse presses into key numbers. A press goes
 * through keyAt, which tests fixed pixel bounds, then sets m_key, signals it and repaints. setKey
 * changes the same m_key without a signal.
 */
#include "devui/CKeyboardWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "model/NameTables.h"

namespace tess {

namespace {

constexpr int kWidth = 299;
constexpr int kHeight = 70;
constexpr int kBlackBand = 32;     // black keys lie above this line
constexpr int kWhitePitch = 41;    // a white key and its gap
constexpr int kWhiteLastPixel = 38; // pixels 0..38 of a white key count
constexpr int kBlackFirstX = 3;
// Right bounds of keys 0..11 within the black-key band.
constexpr std::array<int, 12> kBandBounds{24, 53, 71, 100, 126, 147, 176, 192, 221, 237, 266, 285};

} // namespace

CKeyboardWidget::CKeyboardWidget(QWidget* parent) : QWidget(parent)
{
    for (size_t i = 0; i < m_pictures.size(); ++i)
        m_pictures[i] = QImage(QStringLiteral(":/img/NewDesign/ChordPalette/ChordPaletteKb%1.png")
                                   .arg(static_cast<int>(i), 2, 10, QLatin1Char('0')));
}

void CKeyboardWidget::setKey(int key)
{
    m_key = key;
    update();
}

int CKeyboardWidget::keyAt(int x, int y, int current)
{
    // All twelve keys have a stretch of this band: x 60 is past 53 but below 71, so it is key 2.
    if (y < kBlackBand) {
        if (x < kBlackFirstX)
            return current;
        for (size_t i = 0; i < kBandBounds.size(); ++i)
            if (x < kBandBounds[i])
                return static_cast<int>(i);
        return current;
    }
    // Division truncates towards 0, so x = -5 would otherwise count as the first white key.
    if (x < 0)
        return current;
    const int white = x / kWhitePitch;
    // x 100 is pixel 18 of white key 2; x 80 is pixel 39 of white key 1, in the gap, and keeps the
    // current key.
    if (x % kWhitePitch <= kWhiteLastPixel && white < static_cast<int>(kWhiteKeys.size()))
        return kWhiteKeys[static_cast<size_t>(white)];
    return current;
}

void CKeyboardWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Nearest whole pixel, halves away from zero.
    const int x = static_cast<int>(std::lround(p.x()));
    const int y = static_cast<int>(std::lround(p.y()));
    m_key = keyAt(x, y, m_key);
    // Sent even when the press leaves the key unchanged.
    emit keyboardSelected(m_key);
    update();
}

void CKeyboardWidget::paintEvent(QPaintEvent*)
{
    // setKey stores any number; one without a picture draws nothing.
    if (m_key < 0 || m_key >= static_cast<int>(m_pictures.size()))
        return;
    QPainter painter(this);
    painter.drawImage(QRect(0, 0, kWidth, kHeight), m_pictures[static_cast<size_t>(m_key)]);
}

} // namespace tess
