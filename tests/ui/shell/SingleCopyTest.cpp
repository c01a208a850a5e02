// One running copy: the program itself started as separate processes.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#ifdef TESS_PROGRAM
namespace {

// The program under a name of this run's own, so that no other run of the
// tests on the machine shares its single-copy key.
class SingleCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        program = copyAs(QStringLiteral("tessaline-%1").arg(QCoreApplication::applicationPid()));
    }
    void TearDown() override
    {
        for (QProcess* process : started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }
    QString copyAs(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESS_PROGRAM), path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QProcess* start(const QString& path, const QStringList& arguments = {},
                    QProcess::ProcessChannelMode channels = QProcess::MergedChannels)
    {
        auto* process = new QProcess;
        started.push_back(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(channels);
        process->start(path, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }
    // Up once the page set-up has run.
    static bool waitUntilUp(QProcess* process)
    {
        QByteArray seen;
        for (int i = 0; i < 200 && process->state() == QProcess::Running; ++i) {
            process->waitForReadyRead(100);
            seen += process->readAll();
            if (seen.contains("isNotDevelopMode"))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    QString program;
    std::vector<QProcess*> started;
};

TEST_F(SingleCopyTest, SecondStartLeavesAtOnceAndOnlyALiveCopyCounts)
{
    QProcess* first = start(program);
    ASSERT_TRUE(waitUntilUp(first));

    // The same program again, even with a file: exit 0 at once, nothing shown
    // but one line on standard error.
    QProcess* second = start(program, {dir.filePath(QStringLiteral("song.mid"))}, QProcess::SeparateChannels);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), QByteArray());
    const QByteArray said = second->readAllStandardError();
    EXPECT_TRUE(said.startsWith("Tessaline is already running")) << said.constData();
    EXPECT_EQ(said.count('\n'), 1) << said.constData();
    EXPECT_EQ(first->state(), QProcess::Running);

    // A copy under another name is another program.
    QProcess* other = start(copyAs(QStringLiteral("tessaline-other-%1").arg(QCoreApplication::applicationPid())));
    EXPECT_TRUE(waitUntilUp(other));

    // A copy killed without cleaning up leaves its segment; the next start
    // must still run.
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(5000));
    QProcess* third = start(program);
    EXPECT_TRUE(waitUntilUp(third));
}

} // namespace
#endif
