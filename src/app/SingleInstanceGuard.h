#pragma once
// One running copy per program file name. The running copy holds an
// exclusive lock on a file named after the whole key, in a folder that only
// this user can reach: the kernel drops the lock with the process however it
// ends, so a copy that crashed or was killed never blocks a start, and two
// keys name two files, so different names never meet. (Qt's System V
// segments and semaphores reach the kernel through ftok, which keeps only 16
// bits of the key file's inode: two names could get one segment.)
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
    // The folder of the lock files: XDG_RUNTIME_DIR when it is this user's
    // own 0700 folder (one per user session), otherwise "tessaline-<uid>" in
    // the temporary folder, made 0700. Empty, with a line in the log, when
    // that one is not the user's own either: a folder others can write lets
    // them plant links, FIFOs or files held locked at a name they can guess.
    static QString lockFolder();
    // The lock file of a key in lockFolder(); empty when there is none.
    static QString lockPathFor(const QString& key);
    // True when another live copy holds the lock. Without a usable lock
    // (no folder of the user's own, an object at the lock's name that is
    // not the user's regular file) this start runs as the first copy.
    bool anotherCopyRuns() const { return m_otherCopy; }

private:
    QString m_path;
    int m_fd = -1; // open while this copy holds the lock
    bool m_otherCopy = false;
};

} // namespace tess
