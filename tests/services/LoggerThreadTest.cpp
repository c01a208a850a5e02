// The logger thread: one task per start, the rest released unrun.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include "services/LoggerThread.h"

namespace tess::test {
namespace {

// Counts its runs in a counter that the test owns and this holds by reference, so the counter must
// outlive the thread that still has the task queued.
struct Task final : LoggerThreadTask {
    explicit Task(std::atomic<int>& runs, int sleepMs = 0) : m_runs(runs), m_sleepMs(sleepMs) {}
    void execute() override
    {
        if (m_sleepMs)
            QThread::msleep(static_cast<unsigned long>(m_sleepMs));
        m_runs.fetch_add(1);
    }
    std::atomic<int>& m_runs;
    int m_sleepMs;
};

TEST(LoggerThread, OneTaskPerStart)
{
    std::atomic<int> first{0}, second{0};
    LoggerThread thread;
    thread.start(); // empty queue: ends at once
    ASSERT_TRUE(thread.wait(5000));
    thread.enqueue(std::make_shared<Task>(first));
    thread.enqueue(std::make_shared<Task>(second));
    // Two tasks are queued but this start runs just the first; the second stays queued until the
    // next start, which also shows first in, first out.
    thread.start();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 0);
    thread.start();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 1);
}

TEST(LoggerThread, DestroyingReleasesQueuedTasksUnrunAndWaitsForTheRunningOne)
{
    std::atomic<int> runs{0};
    std::weak_ptr<Task> queued;
    {
        auto thread = std::make_unique<LoggerThread>();
        thread->enqueue(std::make_shared<Task>(runs, 300));
        auto task = std::make_shared<Task>(runs);
        // The weak pointer watches the task without keeping it alive. After the move below the
        // test holds no strong reference, so expiry means the queue has let go.
        queued = task;
        thread->enqueue(std::move(task));
        thread->start();
        QThread::msleep(50); // the first task is running
    }
    // The destructor is entered about 50 ms into a 300 ms task. A count of 1 therefore means it
    // waited for that task, and that the second never ran.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(queued.expired());
}

} // namespace
} // namespace tess::test
