#include "app/transfer/FileTransferProcessThread.h"

#include <QDebug>

#include <exception>

namespace tess {

FileTransferProcessThread::~FileTransferProcessThread()
{
    wait();
}

bool FileTransferProcessThread::startTask(Task task, const QString& name, bool overwrite)
{
    if (m_busy.exchange(true))
        return false;
    wait(); // the last run may still be on its way out
    m_task = std::move(task);
    m_name = name;
    m_overwrite = overwrite;
    start(QThread::IdlePriority);
    return true;
}

void FileTransferProcessThread::run()
{
    try {
        if (m_task)
            m_task(m_name, m_overwrite);
    } catch (const std::exception& e) {
        // The task has put its own state back; nothing leaves a thread.
        qDebug() << "file transfer stopped:" << e.what();
    } catch (...) {
        qDebug() << "file transfer stopped";
    }
    m_busy.store(false);
}

} // namespace tess
