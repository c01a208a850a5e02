#pragma once
// The logging functions through which every part of the program reports a
// usage event, and the two name tables their callers use. Callable from any
// thread; the client hands events from other threads to its own. Texts are
// UTF-8.
#include <QString>

#include <string>
#include <vector>

namespace tess {

// The program's own version, as reported at start.
inline constexpr char kProgramVersion[] = "1.2.0";

void LF_Log_Event(const std::string& name, const std::vector<std::string>& keys,
                  const std::vector<std::string>& values);
void LF_Log_EventKeyValue(const std::string& name, const std::string& key, const std::string& value);
// Blocks for at most one second (used as the program closes).
void LF_Log_EventKeyValueSync(const std::string& name, const std::string& key, const std::string& value);
// Stores the user id, sends "app_start", and "environment_info" on the first start.
void LF_Log_Init(const std::string& userId, bool firstStart);
void LF_Log_EnvironmentInfo();
// "" outside the tables.
std::string LF_Log_SectionName(int index);
std::string LF_Log_StylePartName(int index);

// "OS" of the environment event: the system's name and major.minor version.
QString environmentOsText();

// Every event that passed the consent and count checks, latest last, as
// tests read them (at most the last kRecordedEvents). GUI thread.
struct UsageEvent {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    bool waited = false; // sent with the one-second wait for the reply
};
inline constexpr size_t kRecordedEvents = 1024;
const std::vector<UsageEvent>& recordedUsageEvents();
void clearRecordedUsageEvents();

} // namespace tess
