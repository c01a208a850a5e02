#pragma once
// A worker thread that performs one queued task per start: the front task,
// run while the queue's lock is held, then removed. Nothing in the program
// creates one today; tasks still queued when it is destroyed are released
// without being run.
#include <QMetaType>
#include <QMutex>
#include <QThread>

#include <deque>
#include <memory>

#include "services/LoggerThreadTask.h"

namespace tess {

class LoggerThread : public QThread {
    Q_OBJECT
public:
    LoggerThread();
    ~LoggerThread() override;

    // Appends a task at the back under the lock; does not start the thread.
    void enqueue(std::shared_ptr<LoggerThreadTask> task);

protected:
    void run() override;

private:
    std::deque<std::shared_ptr<LoggerThreadTask>> m_tasks;
    QMutex m_mutex; // guards m_tasks; not recursive: a task cannot queue onto its own thread
};

} // namespace tess

Q_DECLARE_METATYPE(tess::LoggerThread*)
