#include "app/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tess {

namespace {

// A file lost between its opening and its locking (its holder ended and
// removed it) is opened afresh; a few rounds are plenty.
constexpr int kLockRounds = 8;

bool sameFile(int fd, const QByteArray& path)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

QString SingleInstanceGuard::keyFor(const QString& programPath)
{
    QString name = programPath;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    return QLatin1String(kKeyPrefix) + name;
}

QString SingleInstanceGuard::lockPathFor(const QString& key)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QDir::tempPath();
    return folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

SingleInstanceGuard::SingleInstanceGuard(const QString& programPath) : m_path(lockPathFor(keyFor(programPath)))
{
    const QByteArray path = QFile::encodeName(m_path);
    for (int round = 0; round < kLockRounds; ++round) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Best effort: without a lock file this copy runs as the first.
            qDebug() << "single-instance lock" << m_path << ":" << qt_error_string(errno);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                m_otherCopy = true;
            else
                qDebug() << "single-instance lock" << m_path << ":" << qt_error_string(error);
            return;
        }
        if (sameFile(fd, path)) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: a start that opened it meanwhile finds it
    // gone once it has the lock, and opens a new one.
    (void)::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

} // namespace tess
