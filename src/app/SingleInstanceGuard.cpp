#include "app/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>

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

// The guard is best effort: whatever stops it, this start goes on as the
// first copy, and the log says why.
void stepAside(const QString& what, const QString& why)
{
    qWarning().noquote() << "single-copy lock" << what << ":" << why << "; this start runs without it";
}

// A real folder (not a link to one) of this user that no one else may
// read, write or enter.
bool isOwnPrivateFolder(const QByteArray& path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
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

QString SingleInstanceGuard::lockFolder()
{
    // A relative runtime folder would name another place from each working
    // folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isOwnPrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    // Kept on this machine, like the runtime folder: a lock in a home on a
    // network share would stop starts on every other machine of the user.
    const QString own = QDir::tempPath() + QStringLiteral("/tessaline-") + QString::number(::geteuid());
    const QByteArray name = QFile::encodeName(own);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        stepAside(own, qt_error_string(errno));
        return {};
    }
    if (!isOwnPrivateFolder(name)) {
        stepAside(own, QStringLiteral("not a 0700 folder of this user's own"));
        return {};
    }
    return own;
}

QString SingleInstanceGuard::lockPathFor(const QString& key)
{
    const QString folder = lockFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

SingleInstanceGuard::SingleInstanceGuard(const QString& programPath) : m_path(lockPathFor(keyFor(programPath)))
{
    if (m_path.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(m_path);
    for (int round = 0; round < kLockRounds; ++round) {
        // A link at the name is not followed, so no file is made where it
        // points; a FIFO does not hold the start at its opening.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            stepAside(m_path, qt_error_string(errno));
            return;
        }
        // Only a regular file of this user is a lock of a copy of ours: any
        // other object would end every start or let two copies run.
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            ::close(fd);
            stepAside(m_path, QStringLiteral("not a regular file of this user's own"));
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                m_otherCopy = true;
            else
                stepAside(m_path, qt_error_string(error));
            return;
        }
        // The name still leads to the file locked: not removed meanwhile by
        // a copy that ended.
        struct stat named = {};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
    stepAside(m_path, QStringLiteral("the file kept being removed"));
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
