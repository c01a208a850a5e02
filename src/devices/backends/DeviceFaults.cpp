/*
 * Counts each reported fault and passes it to one process-wide handler, which is copied under a
 * mutex and called after the mutex is released, so a handler may itself call setHandler.
 */
#include "devices/backends/DeviceFaults.h"

#include <atomic>
#include <mutex>

namespace tess {

namespace {
std::mutex& handlerMutex()
{
    static std::mutex m;
    return m;
}
DeviceFaults::Handler& handlerSlot()
{
    static DeviceFaults::Handler h;
    return h;
}
std::atomic<unsigned> g_count{0};
thread_local bool t_inReport = false;
} // namespace

void DeviceFaults::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex());
    handlerSlot() = std::move(handler);
}

void DeviceFaults::report(const std::string& backend, const std::string& text)
{
    g_count.fetch_add(1, std::memory_order_relaxed);
    // A nested report on the same thread is counted but not passed on.
    if (t_inReport)
        return;
    t_inReport = true;
    Handler h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        h = handlerSlot();
    }
    if (h)
        h(backend, text);
    t_inReport = false;
}

unsigned DeviceFaults::count()
{
    return g_count.load(std::memory_order_relaxed);
}

} // namespace tess
