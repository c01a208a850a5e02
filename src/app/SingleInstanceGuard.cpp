#include "app/SingleInstanceGuard.h"

#include <QDebug>
#include <algorithm>

namespace tess {

QString SingleInstanceGuard::keyFor(const QString& programPath)
{
    QString name = programPath;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    return QLatin1String(kKeyPrefix) + name;
}

SingleInstanceGuard::SingleInstanceGuard(const QString& programPath)
{
    const QString key = keyFor(programPath);
    m_semaphore = std::make_unique<QSystemSemaphore>(key + QStringLiteral(".semaphore"), 1, QSystemSemaphore::Open);
    const bool locked = m_semaphore->acquire();
    m_segment = std::make_unique<QSharedMemory>(key + QStringLiteral(".sharedmemory"));
    // A copy that crashed leaves its segment behind; attaching alone would
    // take it for a live copy. Detaching lets the system drop a segment that
    // nobody else holds, so the create below fails only while a live copy
    // keeps it attached.
    if (m_segment->attach(QSharedMemory::ReadWrite))
        (void)m_segment->detach();
    if (!m_segment->create(1, QSharedMemory::ReadWrite)) {
        if (m_segment->error() == QSharedMemory::AlreadyExists) {
            m_otherCopy = true;
        } else {
            // Best effort: without a segment this copy runs as the first.
            qDebug() << "single-instance segment:" << m_segment->errorString();
        }
    }
    if (locked)
        (void)m_semaphore->release();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    m_segment.reset(); // detaches; the system drops it with its last holder
    m_semaphore.reset();
}

} // namespace tess
