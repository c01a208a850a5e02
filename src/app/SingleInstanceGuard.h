#pragma once
// One running copy per program file name: a one-byte shared-memory segment
// marks the running copy, a system semaphore makes the check atomic across
// processes.
#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

#include <memory>

namespace tess {

class SingleInstanceGuard {
public:
    // The maker's reverse-domain prefix of every key.
    static constexpr const char* kKeyPrefix = "com.korvane.";

    // key = prefix + the file name of programPath (extension included).
    explicit SingleInstanceGuard(const QString& programPath);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    static QString keyFor(const QString& programPath);
    // True when another live copy holds the segment.
    bool anotherCopyRuns() const { return m_otherCopy; }

private:
    std::unique_ptr<QSystemSemaphore> m_semaphore;
    std::unique_ptr<QSharedMemory> m_segment;
    bool m_otherCopy = false;
};

} // namespace tess
