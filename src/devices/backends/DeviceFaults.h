#pragma once
// Faults that arrive after a call has returned (a device lost, a driver
// error) go through this one report function. A re-entry guard keeps a
// handler that itself causes a fault from recursing. The handler is called on
// the thread that saw the fault; the window hands it on as a queued signal.
#include <functional>
#include <string>

namespace tess {

class DeviceFaults {
public:
    using Handler = std::function<void(const std::string& backend, const std::string& text)>;
    static void setHandler(Handler handler);
    static void report(const std::string& backend, const std::string& text);
    // Faults reported since the start; for tests and diagnostics.
    static unsigned count();
};

} // namespace tess
