#pragma once
// The worker on which one transfer runs, at the lowest priority. It refuses
// a start while a transfer runs; a start that comes while it is only
// finishing waits for it.
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

namespace tess {

class FileTransferProcessThread : public QThread {
    Q_OBJECT
public:
    using Task = std::function<void(const QString& name, bool overwrite)>;

    using QThread::QThread;
    ~FileTransferProcessThread() override;

    // False (and nothing changes) while a task runs.
    bool startTask(Task task, const QString& name, bool overwrite);
    // True from a start until the task has returned.
    bool isBusy() const { return m_busy.load(); }

protected:
    void run() override;

private:
    Task m_task;
    QString m_name;
    bool m_overwrite = false;
    std::atomic<bool> m_busy{false};
};

} // namespace tess
