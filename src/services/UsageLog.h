#pragma once
// The usage-event calls the window makes. Until the reporting client exists
// they only record what would be sent (tests read the record); nothing
// leaves the machine.
#include <string>
#include <vector>

namespace tess {

struct UsageEvent {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    bool waited = false; // sent with the one-second wait for the reply
};

void LF_Log_Event(const std::string& name, const std::vector<std::string>& keys,
                  const std::vector<std::string>& values);
void LF_Log_EventKeyValue(const std::string& name, const std::string& key, const std::string& value);
void LF_Log_EventKeyValueSync(const std::string& name, const std::string& key, const std::string& value);
// Stores the id and sends "app_start"; the first start adds the environment report.
void LF_Log_Init(const std::string& userId, bool firstStart);
std::string LF_Log_SectionName(int index);
std::string LF_Log_StylePartName(int channel);

// The record of every event so far (GUI thread).
const std::vector<UsageEvent>& recordedUsageEvents();
void clearRecordedUsageEvents();

} // namespace tess
