// The single-copy guard in this process: which starts meet a running copy.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/SingleInstanceGuard.h"

namespace tess {
namespace {

QStringList g_log;

// Run before the next lock calls of this process: a holder that ends, or a
// start that comes, between a start's opening of the lock file and its
// locking, which no two real processes can be made to hit on cue.
std::function<void()> g_beforeLock;
std::atomic<int> g_beforeLockCalls{0};

struct BeforeLock {
    BeforeLock(int calls, std::function<void()> what)
    {
        g_beforeLock = std::move(what);
        g_beforeLockCalls = calls;
    }
    ~BeforeLock() { g_beforeLockCalls = 0; }
    BeforeLock(const BeforeLock&) = delete;
    BeforeLock& operator=(const BeforeLock&) = delete;
};

void keepLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    g_log.append(line);
}

// The user id that owns the objects another user plants; making them needs
// root (chown), as the suite runs here.
constexpr uid_t kOtherUser = 65534;

// Rows that need another user's objects run only where this process can
// make them; the rest are named in the case's skip.
struct RowsLeftOut {
    bool leaves(const char* what, bool otherUser)
    {
        if (!otherUser || ::geteuid() == 0)
            return false;
        names += (names.empty() ? "" : "; ") + std::string(what);
        return true;
    }
    std::string names;
};

bool giveAway(const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

struct Node {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};

Node nodeAt(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_mode, st.st_uid, st.st_ino};
}

// Another process holding an exclusive lock on a file, as a live copy would.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            const char up = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &up, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char up = 0;
        m_holds = m_child > 0 && ::read(ready[0], &up, 1) == 1 && up == 'y';
        ::close(ready[0]);
    }
    ~HeldElsewhere()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        (void)::waitpid(m_child, &status, 0);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    bool holds() const { return m_holds; }

private:
    pid_t m_child = -1;
    bool m_holds = false;
};

// The runtime and temporary folders of a case are its own.
class SingleCopyGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(dir.path()));
        }
        g_log.clear();
        previousHandler = qInstallMessageHandler(keepLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // The folder made for this user when the runtime folder is not used.
    QString userFolder() const { return dir.filePath(QStringLiteral("tessaline-%1").arg(::geteuid())); }
    QString folder(const char* name, QFile::Permissions permissions) const
    {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    }
    QString plainFile(const char* name) const
    {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }
    static bool logNames(const QString& path)
    {
        return std::any_of(g_log.cbegin(), g_log.cend(), [&](const QString& line) { return line.contains(path); });
    }
    static QString program(const char* name)
    {
        return QStringLiteral("/opt/tessaline/%1-%2")
            .arg(QLatin1String(name))
            .arg(QCoreApplication::applicationPid());
    }
    // Where Qt's System V segment of a key finds its kernel key (by ftok,
    // from the file's inode).
    QString systemVKeyFile(const QString& programPath) const
    {
        const QString key = SingleInstanceGuard::keyFor(programPath) + QStringLiteral(".sharedmemory");
        QString letters;
        for (QChar c : key)
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
                letters += c;
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
        return dir.filePath(QStringLiteral("qipc_sharedmemory_") + letters + QString::fromLatin1(hash));
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir;
    std::vector<Saved> saved;
    QtMessageHandler previousHandler = nullptr;
};

static constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
static constexpr QFile::Permissions kOpen =
    kPrivate | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

TEST_F(SingleCopyGuard, TheKeyIsThePrefixAndTheProgramsFileName)
{
    const struct {
        const char* path;
        const char* key;
    } rows[] = {
        {"/opt/tessaline/Tessaline", "com.korvane.Tessaline"},
        {"C:\\Program Files\\Korvane\\Tessaline.exe", "com.korvane.Tessaline.exe"},
        {"tessaline", "com.korvane.tessaline"},
        {"a\\b/c", "com.korvane.c"},
        {"a/b\\c", "com.korvane.c"},
        {"/x", "com.korvane.x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SingleInstanceGuard::keyFor(QString::fromLatin1(row.path)).toStdString(), row.key);
}

TEST_F(SingleCopyGuard, OnlyALiveCopyOfTheSameNameIsMet)
{
    const QString frame1 = program("tessaline-frame-1"), frame2 = program("tessaline-frame-2");
    const auto holder = std::make_unique<SingleInstanceGuard>(frame1);
    ASSERT_FALSE(holder->anotherCopyRuns());

    // Qt's System V segments take their kernel key from ftok, which keeps 16
    // bits of a key file's inode: a hard link, one inode for two names, is
    // the sure case of two names with one kernel key.
    const QByteArray keyA = QFile::encodeName(systemVKeyFile(program("tessaline-a")));
    const QByteArray keyB = QFile::encodeName(systemVKeyFile(program("tessaline-b")));
    QFile fileA(QFile::decodeName(keyA));
    ASSERT_TRUE(fileA.open(QIODevice::WriteOnly));
    fileA.close();
    ASSERT_EQ(::link(keyA.constData(), keyB.constData()), 0);
    const auto a = std::make_unique<SingleInstanceGuard>(program("tessaline-a"));
    EXPECT_FALSE(a->anotherCopyRuns());

    const struct {
        QString path;
        bool meets;
        const char* what;
    } rows[] = {
        {QStringLiteral("/elsewhere/") + frame1.section(u'/', -1), true, "the same file name in another folder"},
        {frame2, false, "a name that differs only in its digits"},
        {program("tessaline-b"), false, "a name whose System V key is the holder's"},
    };
    for (const auto& row : rows) {
        const SingleInstanceGuard start(row.path);
        EXPECT_EQ(start.anotherCopyRuns(), row.meets) << row.what;
    }
    EXPECT_FALSE(holder->anotherCopyRuns());
}

TEST_F(SingleCopyGuard, ACopyThatEndedOrWasKilledBlocksNoStart)
{
    const QString name = program("tessaline-ended");
    const QString lock = SingleInstanceGuard::lockPathFor(SingleInstanceGuard::keyFor(name));
    EXPECT_TRUE(lock.startsWith(dir.path() + u'/')) << lock.toStdString();
    {
        const SingleInstanceGuard first(name);
        ASSERT_FALSE(first.anotherCopyRuns());
        EXPECT_TRUE(QFile::exists(lock));
    }
    EXPECT_FALSE(QFile::exists(lock)) << "a copy that ends takes its lock file along";

    // A copy killed while it runs leaves its lock file behind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const SingleInstanceGuard held(name);
        const char up = held.anotherCopyRuns() ? 'n' : 'y';
        (void)!::write(ready[1], &up, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char up = 0;
    ASSERT_EQ(::read(ready[0], &up, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(up, 'y');
    EXPECT_TRUE(SingleInstanceGuard(name).anotherCopyRuns()) << "the copy in the other process runs";
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(QFile::exists(lock)) << "nothing cleaned up after the killed copy";
    const SingleInstanceGuard next(name);
    EXPECT_FALSE(next.anotherCopyRuns());
}

// Where XDG_RUNTIME_DIR is not this user's own private folder (or is unset,
// as under sudo and many ssh sessions), the lock goes to a 0700 folder of the
// user in the temporary folder, never to a name anyone could guess there.
TEST_F(SingleCopyGuard, TheRuntimeFolderIsUsedOnlyWhenItIsTheUsersOwnPrivateFolder)
{
    const QString name = program("tessaline-where");
    const QString key = SingleInstanceGuard::keyFor(name);
    // The name the lock had in the temporary folder: a link there, planted by
    // another user, made a start create the file it names.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(victim, dir.filePath(key + QStringLiteral(".lock"))));

    const struct {
        const char* what;
        std::function<QString()> runtime; // null: unset
        bool used;
        bool otherUser;
    } rows[] = {
        {"its own 0700 folder", [&] { return folder("run-own", kPrivate); }, true, false},
        {"unset", nullptr, false, false},
        {"empty", [] { return QString(); }, false, false},
        {"a relative name of its own 0700 folder",
         [&] { return QDir::current().relativeFilePath(folder("run-relative", kPrivate)); }, false, false},
        {"a 0755 folder of the user", [&] { return folder("run-open", kOpen); }, false, false},
        {"a 0700 folder of another user",
         [&] {
             const QString path = folder("run-other", kPrivate);
             EXPECT_TRUE(giveAway(path));
             return path;
         },
         false, true},
        {"a file", [&] { return plainFile("run-file"); }, false, false},
        {"a name with nothing there", [&] { return dir.filePath(QStringLiteral("run-missing")); }, false, false},
    };
    RowsLeftOut left;
    for (const auto& row : rows) {
        if (left.leaves(row.what, row.otherUser))
            continue;
        g_log.clear();
        QString runtime;
        if (row.runtime) {
            runtime = row.runtime();
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        const QString expected = (row.used ? runtime : userFolder()) + u'/' + key + QStringLiteral(".lock");
        EXPECT_EQ(SingleInstanceGuard::lockPathFor(key).toStdString(), expected.toStdString()) << row.what;
        {
            const SingleInstanceGuard first(name);
            EXPECT_FALSE(first.anotherCopyRuns()) << row.what;
            EXPECT_EQ(nodeAt(expected).mode & 07777, 0600u) << row.what << ": only the user reads or writes it";
            EXPECT_TRUE(SingleInstanceGuard(name).anotherCopyRuns()) << row.what << ": the guard works there";
        }
        EXPECT_TRUE(g_log.isEmpty()) << row.what << ": " << g_log.join(u'|').toStdString();
        if (!row.used && !runtime.isEmpty()) {
            EXPECT_FALSE(nodeAt(runtime + u'/' + key + QStringLiteral(".lock")).exists) << row.what;
        }
        EXPECT_FALSE(nodeAt(victim).exists) << row.what;
    }
    const Node made = nodeAt(userFolder());
    EXPECT_TRUE(S_ISDIR(made.mode));
    EXPECT_EQ(made.mode & 07777, 0700u);
    EXPECT_EQ(made.owner, ::geteuid());
    if (!left.names.empty())
        GTEST_SKIP() << "another user's objects need root to make (chown); rows not run: " << left.names;
}

// The user's folder in the temporary folder was there already and is not the
// user's own: this start runs without a lock, says so, and creates nothing.
TEST_F(SingleCopyGuard, AForeignFolderForTheUserTurnsTheGuardOffForThatStart)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString name = program("tessaline-squat");
    const QString elsewhere = folder("elsewhere", kPrivate);
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        bool otherUser;
    } rows[] = {
        {"a 0755 folder", [&](const QString& at) { EXPECT_TRUE(QDir().mkdir(at, kOpen)); }, false},
        {"a 0700 folder of another user",
         [&](const QString& at) {
             EXPECT_TRUE(QDir().mkdir(at, kPrivate));
             EXPECT_TRUE(giveAway(at));
         },
         true},
        {"a file",
         [&](const QString& at) {
             QFile file(at);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"a link to a 0700 folder", [&](const QString& at) { EXPECT_TRUE(QFile::link(elsewhere, at)); }, false},
    };
    RowsLeftOut left;
    for (const auto& row : rows) {
        if (left.leaves(row.what, row.otherUser))
            continue;
        g_log.clear();
        const QString at = userFolder();
        row.make(at);
        const Node before = nodeAt(at);
        EXPECT_EQ(SingleInstanceGuard::lockPathFor(SingleInstanceGuard::keyFor(name)).toStdString(), "")
            << row.what;
        {
            const SingleInstanceGuard first(name);
            EXPECT_FALSE(first.anotherCopyRuns()) << row.what;
            EXPECT_FALSE(SingleInstanceGuard(name).anotherCopyRuns()) << row.what << ": no lock, no copy met";
        }
        EXPECT_TRUE(logNames(at)) << row.what << ": " << g_log.join(u'|').toStdString();
        EXPECT_EQ(nodeAt(at), before) << row.what;
        if (S_ISDIR(before.mode)) {
            EXPECT_TRUE(QDir(at).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                << row.what;
        }
        EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            << row.what;
        EXPECT_TRUE(QFile::remove(at) || QDir(at).removeRecursively()) << row.what;
    }
    if (!left.names.empty())
        GTEST_SKIP() << "another user's objects need root to make (chown); rows not run: " << left.names;
}

// Something at the lock's name that is not this user's regular file: the
// start neither ends nor holds a lock on it, leaves it as it was, and says
// so. Once it is gone the guard works again.
TEST_F(SingleCopyGuard, AnObjectAtTheLocksNameThatIsNotTheUsersFileStepsAside)
{
    const QString name = program("tessaline-odd");
    const QString lock = SingleInstanceGuard::lockPathFor(SingleInstanceGuard::keyFor(name));
    ASSERT_TRUE(lock.startsWith(dir.path() + u'/')) << lock.toStdString();
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const auto file = [&](QFile::Permissions permissions) {
        QFile made(lock);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        EXPECT_TRUE(made.setPermissions(permissions));
        EXPECT_TRUE(giveAway(lock));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        bool otherUser;
        bool heldElsewhere;
    } rows[] = {
        {"a link to a name with nothing there", [&] { EXPECT_TRUE(QFile::link(victim, lock)); }, false, false},
        {"a FIFO", [&] { EXPECT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0666), 0); }, false, false},
        {"a folder", [&] { EXPECT_TRUE(QDir().mkdir(lock)); }, false, false},
        {"a 0666 file of another user held locked by another process",
         [&] {
             file(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                  QFile::WriteOther);
         },
         true, true},
        {"a 0644 file of another user",
         [&] { file(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther); }, true, false},
    };
    RowsLeftOut left;
    for (const auto& row : rows) {
        if (left.leaves(row.what, row.otherUser))
            continue;
        g_log.clear();
        row.make();
        const Node before = nodeAt(lock);
        ASSERT_TRUE(before.exists) << row.what;
        std::unique_ptr<HeldElsewhere> holder;
        if (row.heldElsewhere) {
            holder = std::make_unique<HeldElsewhere>(lock);
            ASSERT_TRUE(holder->holds()) << row.what;
        }
        {
            const SingleInstanceGuard first(name);
            EXPECT_FALSE(first.anotherCopyRuns()) << row.what << ": the start goes on";
            EXPECT_FALSE(SingleInstanceGuard(name).anotherCopyRuns()) << row.what;
        }
        EXPECT_TRUE(logNames(lock)) << row.what << ": " << g_log.join(u'|').toStdString();
        EXPECT_EQ(nodeAt(lock), before) << row.what << ": left as it was";
        EXPECT_FALSE(nodeAt(victim).exists) << row.what << ": nothing made where a link points";
        holder.reset();

        ASSERT_TRUE(QFile::remove(lock) || QDir(lock).removeRecursively()) << row.what;
        g_log.clear();
        const SingleInstanceGuard next(name);
        EXPECT_FALSE(next.anotherCopyRuns()) << row.what;
        EXPECT_TRUE(SingleInstanceGuard(name).anotherCopyRuns()) << row.what << ": the guard is back";
        EXPECT_TRUE(g_log.isEmpty()) << row.what << ": " << g_log.join(u'|').toStdString();
    }
    if (!left.names.empty())
        GTEST_SKIP() << "another user's objects need root to make (chown); rows not run: " << left.names;
}

// The holder ended and removed its lock file while this start had it open
// but not yet locked: the start must not keep a lock on a file that no name
// leads to any more, or the next start makes a new one and runs beside it.
TEST_F(SingleCopyGuard, ALockFileRemovedBetweenOpeningAndLockingIsOpenedAfresh)
{
    const QString name = program("tessaline-race");
    const QString lock = SingleInstanceGuard::lockPathFor(SingleInstanceGuard::keyFor(name));
    const QByteArray lockName = QFile::encodeName(lock);
    std::unique_ptr<HeldElsewhere> otherStart;
    const auto removed = [&] { EXPECT_EQ(::unlink(lockName.constData()), 0); };
    const struct {
        const char* what;
        int times;
        std::function<void()> meanwhile;
        bool holds;
        bool meets;
    } rows[] = {
        {"once", 1, removed, true, false},
        {"once, and another start made it afresh and holds it", 1,
         [&] {
             removed();
             QFile made(lock);
             EXPECT_TRUE(made.open(QIODevice::WriteOnly));
             made.close();
             otherStart = std::make_unique<HeldElsewhere>(lock);
             EXPECT_TRUE(otherStart->holds());
         },
         false, true},
        {"before each of seven tries", 7, removed, true, false},
        {"before every try", 1000, removed, false, false},
    };
    for (const auto& row : rows) {
        g_log.clear();
        auto meanwhile = std::make_unique<BeforeLock>(row.times, row.meanwhile);
        {
            const SingleInstanceGuard first(name);
            meanwhile.reset();
            EXPECT_EQ(first.anotherCopyRuns(), row.meets) << row.what;
            EXPECT_EQ(SingleInstanceGuard(name).anotherCopyRuns(), row.holds || row.meets) << row.what;
            EXPECT_EQ(nodeAt(lock).exists, row.holds || row.meets) << row.what;
        }
        // Only a start that gave up says so; one that met a copy or took
        // the lock runs quietly.
        EXPECT_EQ(logNames(lock), !row.holds && !row.meets) << row.what << ": " << g_log.join(u'|').toStdString();
        otherStart.reset();
        (void)QFile::remove(lock);
    }
}

// A start from a launcher that gave it no standard input gets descriptor 0
// for its lock file: it holds the lock and takes the file along as any other.
TEST_F(SingleCopyGuard, AStartWithoutStandardInputHoldsItsLock)
{
    const QString name = program("tessaline-no-input");
    const QString lock = SingleInstanceGuard::lockPathFor(SingleInstanceGuard::keyFor(name));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(0);
        int faults = 0;
        {
            const SingleInstanceGuard first(name);
            faults |= first.anotherCopyRuns() ? 1 : 0;
            faults |= SingleInstanceGuard(name).anotherCopyRuns() ? 0 : 2;
        }
        faults |= QFile::exists(lock) ? 4 : 0;
        ::_exit(faults);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the start met no copy";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a second start met it";
    EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "its lock file went with it";
}

} // namespace
} // namespace tess

// Every lock call of this program comes here first.
extern "C" int flock(int fd, int operation) noexcept
{
    using Real = int (*)(int, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flock"));
    int left = tess::g_beforeLockCalls.load();
    while (left > 0 && !tess::g_beforeLockCalls.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0)
        tess::g_beforeLock();
    return real(fd, operation);
}
