/*
 * Diverts file-open events from QApplication's own handling to the window held in a guarded
 * pointer, which reads null once that window is destroyed.
 */
#include "app/DropAcceptApplication.h"

#include <QEvent>

namespace tess {

DropAcceptApplication::DropAcceptApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DropAcceptApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    return forwardFileOpen(event, m_mainWindow.data());
}

bool DropAcceptApplication::forwardFileOpen(QEvent* event, QWidget* window)
{
    // The event queue deletes what is posted, so it gets a clone and the caller keeps its
    // original.
    if (window)
        QCoreApplication::postEvent(window, event->clone(), Qt::NormalEventPriority);
    return true; // handled, forwarded or not
}

} // namespace tess
