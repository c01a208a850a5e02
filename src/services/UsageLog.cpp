/*
 * Connects the program's std::string events to the Qt usage client. The logging functions convert
 * the texts and pass them to the single UsageEventClient, which decides whether to send.
 * LF_Log_Init should run before other events, because the user id it stores becomes part of their
 * address. Two constant tables turn engine codes into the names callers report.
 */
#include "services/UsageLog.h"

#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

#include <array>

#include "services/UsageEventClient.h"

namespace tess {

namespace {

// Indexed by a channel's style-part code; 8..15 are the eight parts.
constexpr std::array<const char*, 16> kStylePartNames = {
    "", "", "", "", "", "", "", "", "Rhythm1", "Rhythm2", "Bass", "Chord1", "Chord2", "Pad", "Phrase1", "Phrase2"};
// Indexed by the engine's section kind.
constexpr std::array<const char*, 18> kSectionNames = {
    "MainA",   "MainB",    "MainC", "MainD",   "FillA",    "FillB",     "FillC", "FillD", "IntroI",
    "IntroII", "IntroIII", "",      "EndingI", "EndingII", "EndingIII", "",      "",      "Break"};

// N comes from the table itself, so the bound follows its size. Section 8 gives "IntroI"; 11, a
// gap, and 18, past the end, both give "".
template <size_t N>
std::string fromTable(const std::array<const char*, N>& table, int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : "";
}

QStringList toList(const std::vector<std::string>& texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list.append(QString::fromStdString(text));
    return list;
}

} // namespace

void LF_Log_Event(const std::string& name, const std::vector<std::string>& keys,
                  const std::vector<std::string>& values)
{
    UsageEventClient::getInstance()->sendEvent(QString::fromStdString(name), toList(keys), toList(values));
}

void LF_Log_EventKeyValue(const std::string& name, const std::string& key, const std::string& value)
{
    LF_Log_Event(name, {key}, {value});
}

void LF_Log_EventKeyValueSync(const std::string& name, const std::string& key, const std::string& value)
{
    // Goes straight to the client, since LF_Log_Event ends in the send that does not wait.
    UsageEventClient::getInstance()->sendEventSync(QString::fromStdString(name), {QString::fromStdString(key)},
                                                   {QString::fromStdString(value)});
}

void LF_Log_Init(const std::string& userId, bool firstStart)
{
    // Stored before "app_start" is sent, because the address is built from it.
    UsageEventClient::getInstance()->setUserId(QString::fromStdString(userId));
    LF_Log_Event("app_start", {"Method", "Version"}, {"LF_Log_Init", kProgramVersion});
    if (firstStart)
        LF_Log_EnvironmentInfo();
}

QString environmentOsText()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Windows");
#else
    const QString name = QSysInfo::productType();
#endif
    // Keeps the first two numbers and drops leading zeros: "22.04" becomes "22.4", and "12"
    // becomes "12.0" as a missing minor reads as 0. No space separates name and version.
    const QVersionNumber version = QVersionNumber::fromString(QSysInfo::productVersion());
    return name + QString::number(version.majorVersion()) + "." + QString::number(version.minorVersion());
}

void LF_Log_EnvironmentInfo()
{
    // The locale name has the form language_TERRITORY, such as "en_US".
    LF_Log_Event("environment_info", {"OS", "Language"},
                 {environmentOsText().toStdString(), QLocale().name().toStdString()});
}

std::string LF_Log_StylePartName(int index)
{
    return fromTable(kStylePartNames, index);
}

std::string LF_Log_SectionName(int index)
{
    return fromTable(kSectionNames, index);
}

} // namespace tess
