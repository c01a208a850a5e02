#include "services/UsageLog.h"

#include "services/FirebaseManager.h"

#include <iterator>

namespace tess {

namespace {
std::vector<UsageEvent>& record()
{
    static std::vector<UsageEvent> events;
    return events;
}

void add(UsageEvent event)
{
    if (!FirebaseManager::getInstance().isEnabled())
        return; // the user does not allow sending
    record().push_back(std::move(event));
}
} // namespace

void LF_Log_Event(const std::string& name, const std::vector<std::string>& keys,
                  const std::vector<std::string>& values)
{
    add({name, keys, values, false});
}

void LF_Log_EventKeyValue(const std::string& name, const std::string& key, const std::string& value)
{
    add({name, {key}, {value}, false});
}

void LF_Log_EventKeyValueSync(const std::string& name, const std::string& key, const std::string& value)
{
    add({name, {key}, {value}, true});
}

void LF_Log_Init(const std::string& userId, bool firstStart)
{
    FirebaseManager::getInstance().setUserId(userId);
    add({"app_start", {"Method", "Version"}, {"LF_Log_Init", "0.1.0"}, false});
    if (firstStart)
        add({"environment", {"Method"}, {"LF_Log_Init"}, false});
}

std::string LF_Log_SectionName(int index)
{
    static const char* const names[] = {"MainA", "MainB",   "MainC",    "MainD",     "FillA", "FillB",
                                        "FillC", "FillD",   "IntroI",   "IntroII",   "IntroIII", "",
                                        "EndingI", "EndingII", "EndingIII", "",        "",      "Break"};
    if (index < 0 || index >= static_cast<int>(std::size(names)))
        return {};
    return names[index];
}

std::string LF_Log_StylePartName(int channel)
{
    static const char* const names[] = {"Rhythm1", "Rhythm2", "Bass", "Chord1", "Chord2", "Pad", "Phrase1", "Phrase2"};
    if (channel < 8 || channel > 15)
        return {};
    return names[channel - 8];
}

const std::vector<UsageEvent>& recordedUsageEvents()
{
    return record();
}

void clearRecordedUsageEvents()
{
    record().clear();
}

} // namespace tess
