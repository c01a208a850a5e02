// A user's pause in a benchmark or test: the events that come due within ms
// run, as the window's own loop would run them (idle timers among them).
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace tess::test {

inline void pauseFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::processEvents();
}

} // namespace tess::test
