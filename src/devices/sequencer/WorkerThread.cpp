/*
 * Runs a function on one std::thread and lets other threads ask or wait for its end. m_running is
 * raised by start before the thread exists and cleared by the worker after the body returns, both
 * under m_mutex, and m_ended then wakes the waiters. The join comes later, in wait, the next start
 * or the destructor.
 */
#include "devices/sequencer/WorkerThread.h"

#include <pthread.h>
#include <sched.h>

namespace tess {

WorkerThread::~WorkerThread()
{
    // Destroying a joinable std::thread ends the program, and a thread cannot join itself, hence
    // the detach on the worker.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
}

void WorkerThread::start(std::function<void()> body, Priority priority)
{
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
    }
    m_thread = std::thread([this, body = std::move(body)] {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_id = std::this_thread::get_id();
        }
        body();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_id = std::thread::id();
        m_ended.notify_all();
    });
    if (priority == Priority::TimeCritical) {
        sched_param param{};
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
        // Refused without the right to real-time scheduling: it then runs
        // at the normal priority.
        static_cast<void>(pthread_setschedparam(m_thread.native_handle(), SCHED_FIFO, &param));
    }
}

bool WorkerThread::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool WorkerThread::isCurrent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running && m_id == std::this_thread::get_id();
}

bool WorkerThread::wait(std::chrono::milliseconds limit)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_running && m_id == std::this_thread::get_id())
            return false;
        // Adding the largest duration to the clock would overflow, so no limit means a plain wait.
        if (limit == std::chrono::milliseconds::max())
            m_ended.wait(lock, [this] { return !m_running; });
        else if (!m_ended.wait_for(lock, limit, [this] { return !m_running; }))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void WorkerThread::abandon()
{
    // The body's thread still locks m_mutex when the body returns, so this object must outlive it.
    if (m_thread.joinable())
        m_thread.detach();
}

} // namespace tess
