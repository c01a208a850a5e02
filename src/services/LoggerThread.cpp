/*
 * Runs the front task of a mutex-guarded queue; enqueue adds work and a started thread takes one
 * task.
 */
#include "services/LoggerThread.h"

#include <QMutexLocker>

namespace tess {

LoggerThread::LoggerThread() : QThread(nullptr) {}

LoggerThread::~LoggerThread()
{
    wait();
    terminate(); // no effect once finished
}

void LoggerThread::enqueue(std::shared_ptr<LoggerThreadTask> task)
{
    QMutexLocker lock(&m_mutex);
    m_tasks.push_back(std::move(task));
}

void LoggerThread::run()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_tasks.empty())
            return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_tasks.front()->execute();
    }
    QMutexLocker lock(&m_mutex);
    // Popped after execute() returns, so the queue keeps its reference during the run.
    m_tasks.pop_front();
}

} // namespace tess
