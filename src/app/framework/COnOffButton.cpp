/*
 * Maps the button's pressed and checked state to two results: a number at one end of the range,
 * and one strip of the combined picture. The button's own signals lead to checkUpdate, which
 * compares the state with the last pair it saw and moves the value. Painting asks currentStrip for
 * the source rectangle and stretches it over the whole widget.
 */
#include "app/framework/COnOffButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace DududaDezor {

COnOffButton::COnOffButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    m_lastDown = isDown();
    m_lastChecked = isChecked();
    connect(this, &QPushButton::pressed, this, &COnOffButton::checkUpdate);
    connect(this, &QPushButton::released, this, &COnOffButton::checkUpdate);
    connect(this, &QPushButton::toggled, this, &COnOffButton::checkUpdate);
}

COnOffButton::~COnOffButton() = default;

void COnOffButton::checkUpdate()
{
    // Only a changed state rewrites the value, so a number given to setValue survives a repeated
    // signal.
    if (isDown() != m_lastDown || isChecked() != m_lastChecked) {
        m_lastDown = isDown();
        m_lastChecked = isChecked();
        m_value = m_lastChecked ? m_maximum : m_minimum;
    }
    update();
}

void COnOffButton::updateCheckedFromValue()
{
    // With a range of 0 to 100 the limit is 50: exactly 50 unchecks, 51 checks. If this changes
    // the state, toggled runs checkUpdate, which moves the value to that end of the range.
    if (isCheckable())
        setChecked(m_value > m_minimum + (m_maximum - m_minimum) * 0.5);
}

bool COnOffButton::pushesState(const QMouseEvent* event) const
{
    return isCheckable() && m_stateTrigger == ButtonPush && event->button() == Qt::LeftButton;
}

void COnOffButton::mousePressEvent(QMouseEvent* event)
{
    if (pushesState(event)) {
        // Neither setDown nor toggle emits pressed, so it is emitted by hand below.
        setDown(true);
        toggle();
        emit pressed();
        event->accept();
    } else {
        QPushButton::mousePressEvent(event);
    }
    emit signalsOfTriggered();
}

void COnOffButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (pushesState(event)) {
        // The press has already toggled the check state; the release only lifts the button.
        setDown(false);
        emit released();
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

QRect COnOffButton::currentStrip() const
{
    const bool down = isDown();
    const bool on = isChecked();
    int count = 0;
    int index = 0;
    switch (m_order) {
    case Off_On:
        count = 2;
        index = (on || down) ? 1 : 0;
        break;
    case Off_PushOn_PushOff_On:
        count = 4;
        if (!on && !down)
            index = 0;
        else if (on && down)
            index = 1;
        else if (!on && down)
            index = 2;
        else
            index = 3;
        break;
    case Off_On_DisableOff_DisableOn:
        count = 4;
        index = (on || down) ? 1 : 0;
        if (!isEnabled())
            index += 2;
        break;
    }
    // An unlisted order leaves count at 0, and this test keeps it from the division below.
    if (count == 0 || m_combinedImage.isNull())
        return {};
    // Whole-number division: a picture 402 wide with four states gives strips of 100, and the last
    // two columns are never drawn.
    const int width = m_combinedImage.width() / count;
    return {index * width, 0, width, m_combinedImage.height()};
}

void COnOffButton::paintEvent(QPaintEvent* event)
{
    if (m_combinedImage.isNull()) {
        if (icon().isNull()) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButtonLabel, option);
        return;
    }
    const QRect strip = currentStrip();
    if (strip.isEmpty())
        return; // an order we do not know draws nothing
    QPainter painter(this);
    painter.drawImage(rect(), m_combinedImage, strip);
}

} // namespace DududaDezor
