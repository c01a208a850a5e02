// The single-copy guard in this process: which starts meet a running copy.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "app/SingleInstanceGuard.h"

namespace tess {
namespace {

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
    }
    void TearDown() override
    {
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    static QString program(const char* name)
    {
        return QStringLiteral("/opt/tessaline/%1-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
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
};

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

} // namespace
} // namespace tess
