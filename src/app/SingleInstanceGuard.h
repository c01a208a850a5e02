#pragma once
// One running copy per program file name. The running copy holds an
// exclusive lock on a file named after the whole key, in the user's runtime
// folder: the kernel drops the lock with the process however it ends, so a
// copy that crashed or was killed never blocks a start, and two keys name two
// files, so different names never meet. (Qt's System V segments and
// semaphores reach the kernel through ftok, which keeps only 16 bits of the
// key file's inode: two names could get one segment.)
#include <QString>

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
    // The lock file of a key: XDG_RUNTIME_DIR when it names a folder (one
    // per user session), otherwise the temporary folder.
    static QString lockPathFor(const QString& key);
    // True when another live copy holds the lock.
    bool anotherCopyRuns() const { return m_otherCopy; }

private:
    QString m_path;
    int m_fd = -1; // open while this copy holds the lock
    bool m_otherCopy = false;
};

} // namespace tess
