#include "app/DropAcceptApplication.h"

#include <QEvent>

namespace tess {

DropAcceptApplication::DropAcceptApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DropAcceptApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    if (QWidget* window = m_mainWindow.data())
        QCoreApplication::postEvent(window, event->clone(), Qt::NormalEventPriority);
    return true; // handled, forwarded or not
}

} // namespace tess
