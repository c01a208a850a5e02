#include "viewmodels/AppSeams.h"


#include <array>

#include "app/QMLDialog.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"

namespace tess {

namespace {

void noUsageEvent(const QString&, const QStringList&, const QStringList&) {}

int bridgeDialog(int kind, const QString& title, const QString& text, const QString& first, const QString& second)
{
    return static_cast<int>(QMLDialog::ShowMessageDialog(static_cast<unsigned>(kind), title.toStdString(),
                                                         text.toStdString(), first.toStdString(),
                                                         second.toStdString()));
}

} // namespace

AppSeams defaultAppSeams()
{
    AppSeams s{};
    s.smfStop = &LF_Smf_Stop;
    s.smfSetPlayPosition = &LF_Smf_SetPlayPosition;
    s.smfSetPlayArea = &LF_Smf_SetPlayArea;
    s.smfClearPlayArea = &LF_Smf_ClearPlayArea;
    s.smfGetPlayPosition = &LF_Smf_GetPlayPosition;
    s.smfGetEndTime = &LF_Smf_GetEndTime;
    s.setChannelEnabled = &midiMngrSetChannelEnabled;
    s.logEvent = &noUsageEvent;
    s.showMessage = &bridgeDialog;
    return s;
}

AppSeams& appSeams()
{
    static AppSeams seams = defaultAppSeams();
    return seams;
}

void logUsageEvent(const QString& event, const QStringList& keys, const QStringList& values)
{
    appSeams().logEvent(event, keys, values);
}

void logUsageEventKeyValue(const QString& event, const QString& key, const QString& value)
{
    appSeams().logEvent(event, QStringList{key}, QStringList{value});
}

QString usageSectionName(int kind)
{
    static constexpr std::array<const char*, 18> kNames = {
        "MainA", "MainB", "MainC", "MainD", "FillA", "FillB", "FillC", "FillD", "IntroI",
        "IntroII", "IntroIII", "", "EndingI", "EndingII", "EndingIII", "", "", "Break"};
    if (kind < 0 || kind >= static_cast<int>(kNames.size()))
        return {};
    return QString::fromLatin1(kNames[static_cast<size_t>(kind)]);
}

QString usageStylePartName(int part)
{
    static constexpr std::array<const char*, 8> kNames = {"Rhythm1", "Rhythm2", "Bass",    "Chord1",
                                                          "Chord2",  "Pad",     "Phrase1", "Phrase2"};
    if (part < 8 || part > 15)
        return {};
    return QString::fromLatin1(kNames[static_cast<size_t>(part - 8)]);
}

void showErrorMessage(const QString& text)
{
    const QString ok = QStringLiteral("OK");
    appSeams().showMessage(3, kMessageTitle, text, ok, ok);
}

bool askYesNo(const QString& text)
{
    return appSeams().showMessage(0, kMessageTitle, text, QStringLiteral("YES"), QStringLiteral("NO")) == 0;
}

void showWaitingNotice(const QString& text)
{
    const QString ok = QStringLiteral("OK");
    appSeams().showMessage(0, kMessageTitle, text, ok, ok);
}

} // namespace tess
