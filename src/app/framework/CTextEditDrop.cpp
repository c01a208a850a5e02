/*
 * Applies one test, canTake, when a drag enters, moves and drops, so the cursor's answer and the
 * drop agree. An accepted drop goes out as a signal and is not inserted as text, because the base
 * class handlers are not called.
 */
#include "app/framework/CTextEditDrop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QUrl>

namespace DududaDezor {

CTextEditDrop::CTextEditDrop(QWidget* parent) : QTextEdit(parent)
{
    setAcceptDrops(true);
}

bool CTextEditDrop::canTake(const QMimeData* mime) const
{
    if (!mime || !mime->hasUrls())
        return false;
    for (const QUrl& url : mime->urls()) {
        const QString path = url.toLocalFile();
        // A URL that is not a local file gives an empty path.
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.isDir()) {
            if (m_acceptFolder)
                return true;
            continue;
        }
        // The suffix is the text after the last dot, without the dot: "a.tar.gz" is matched as
        // "gz".
        if (m_suffixes.contains(info.suffix(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void CTextEditDrop::dragEnterEvent(QDragEnterEvent* event)
{
    if (canTake(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CTextEditDrop::dragMoveEvent(QDragMoveEvent* event)
{
    if (canTake(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CTextEditDrop::dropEvent(QDropEvent* event)
{
    if (!canTake(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The data belongs to the drag, so receivers must read it during this call.
    emit acceptDrop(event->mimeData());
}

void CTextEditDrop::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit mouseDoubleClicked();
}

} // namespace DududaDezor
