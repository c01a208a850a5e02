#pragma once
// The process-wide usage-report service: events are dropped while the user
// does not allow sending. GUI thread.
#include <string>

namespace tess {

class FirebaseManager {
public:
    static FirebaseManager& getInstance()
    {
        static FirebaseManager manager;
        return manager;
    }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setUserId(const std::string& id) { m_userId = id; }
    const std::string& userId() const { return m_userId; }

private:
    FirebaseManager() = default;
    bool m_enabled = true;
    std::string m_userId;
};

} // namespace tess
