/*
 * Binds the call table to the program's own functions and turns Qt strings into standard ones on
 * the way out. Callers share one writable table through appSeams(), so a swapped entry takes
 * effect from the next call. The usage and dialog helpers go through the table as well, whereas
 * the two name lookups call LF_Log_* directly and are not affected by a swap.
 */
#include "viewmodels/AppSeams.h"


#include <string>
#include <vector>

#include "app/QMLDialog.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

std::vector<std::string> utf8(const QStringList& list)
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

void usageLog(const QString& event, const QStringList& keys, const QStringList& values)
{
    LF_Log_Event(event.toStdString(), utf8(keys), utf8(values));
}

int bridgeDialog(int kind, const QString& title, const QString& text, const QString& first, const QString& second)
{
    return static_cast<int>(QMLDialog::ShowMessageDialog(static_cast<unsigned>(kind), title.toStdString(),
                                                         text.toStdString(), first.toStdString(),
                                                         second.toStdString()));
}

} // namespace

AppSeams defaultAppSeams()
{
    // Entries start as null pointers, so a member added to the table needs a line here before it
    // can be called.
    AppSeams s{};
    s.smfStop = &LF_Smf_Stop;
    s.smfSetPlayPosition = &LF_Smf_SetPlayPosition;
    s.smfSetPlayArea = &LF_Smf_SetPlayArea;
    s.smfClearPlayArea = &LF_Smf_ClearPlayArea;
    s.smfGetPlayPosition = &LF_Smf_GetPlayPosition;
    s.smfGetEndTime = &LF_Smf_GetEndTime;
    s.setChannelEnabled = &midiMngrSetChannelEnabled;
    s.logEvent = &usageLog;
    s.showMessage = &bridgeDialog;
    return s;
}

AppSeams& appSeams()
{
    // Built on the first call and kept from then on; assigning defaultAppSeams() to the returned
    // reference undoes earlier swaps.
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
    return QString::fromStdString(LF_Log_SectionName(kind));
}

QString usageStylePartName(int part)
{
    return QString::fromStdString(LF_Log_StylePartName(part));
}

void showErrorMessage(const QString& text)
{
    const QString ok = QStringLiteral("OK");
    appSeams().showMessage(3, kMessageTitle, text, ok, ok);
}

bool askYesNo(const QString& text)
{
    // Index 0 is the first button, "YES"; every other result counts as no.
    return appSeams().showMessage(0, kMessageTitle, text, QStringLiteral("YES"), QStringLiteral("NO")) == 0;
}

void showWaitingNotice(const QString& text)
{
    const QString ok = QStringLiteral("OK");
    appSeams().showMessage(0, kMessageTitle, text, ok, ok);
}

} // namespace tess
