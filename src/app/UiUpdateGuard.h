#pragma once
// Sets the window's update guard while the window sets its own controls, so
// that their change slots ignore what it does; restores the earlier value.
#include <cstdint>

namespace tess {

class UiUpdateGuard {
public:
    explicit UiUpdateGuard(uint8_t& guard) : m_guard(guard), m_saved(guard) { m_guard = 1; }
    ~UiUpdateGuard() { m_guard = m_saved; }
    UiUpdateGuard(const UiUpdateGuard&) = delete;
    UiUpdateGuard& operator=(const UiUpdateGuard&) = delete;

private:
    uint8_t& m_guard;
    uint8_t m_saved;
};

} // namespace tess
