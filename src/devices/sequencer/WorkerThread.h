#pragma once
// One worker thread of the sequencers: started with a body, asked whether it
// still runs, waited for with an optional bound. A standard thread, so that
// every hand-over is visible to ThreadSanitizer.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tess {

class WorkerThread {
public:
    enum class Priority { Inherit, TimeCritical };

    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // The owner stops the body first; this only joins.
    ~WorkerThread();

    // Joins a body that has ended, then runs `body` on a new thread. The
    // time-critical priority is asked of the system and quietly not had
    // where the process may not raise it.
    void start(std::function<void()> body, Priority priority = Priority::Inherit);
    // From start until the body has returned.
    bool isRunning() const;
    // True on the worker thread itself.
    bool isCurrent() const;
    // Waits until the body has returned and joins; false when `limit`
    // passed first (the thread is then left running) or when called on the
    // worker itself.
    bool wait(std::chrono::milliseconds limit = std::chrono::milliseconds::max());
    // Gives up a thread that did not end within a bound, at the program's
    // end: it is no longer joined.
    void abandon();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_running = false; // under m_mutex
    std::thread m_thread;   // started and joined by the owner's thread
    std::thread::id m_id;   // under m_mutex
};

} // namespace tess
