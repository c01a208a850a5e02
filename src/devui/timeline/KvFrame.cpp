/*
 * Rebuilds each mouse move as a new event, shifted by the frame's own position, and sends it to
 * the parent.
 */
#include "devui/timeline/KvFrame.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>

namespace tess {

KvFrame::KvFrame(QWidget* parent) : QFrame(parent) {}

void KvFrame::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // QPointF::toPoint rounds halves away from zero.
    const QPointF local = QPointF(event->position().toPoint() + pos());
    QMouseEvent moved(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), QPointingDevice::primaryPointingDevice());
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(parent, &moved);
}

} // namespace tess
