#include "devui/timeline/KvClickedLabel.h"

#include <QMouseEvent>

namespace tess {

KvClickedLabel::KvClickedLabel(QWidget* parent) : QLabel(parent) {}

void KvClickedLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Not passed on to the label: the release is ours.
    event->accept();
    emit clicked(this);
}

} // namespace tess
