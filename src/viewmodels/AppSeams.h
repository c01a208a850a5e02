#pragma once
// The outside calls of the transport, mixer and editing layer, gathered in one
// replaceable table: the song player (LF_Smf_*), the song channel switches,
// usage events and the message dialog. The program keeps the defaults; tests
// swap in recorders and scripted answers. GUI thread only.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace tess {

struct AppSeams {
    // Song player.
    int32_t (*smfStop)();
    int32_t (*smfSetPlayPosition)(uint32_t tick);
    int32_t (*smfSetPlayArea)(uint32_t begin, uint32_t end);
    int32_t (*smfClearPlayArea)();
    int32_t (*smfGetPlayPosition)(uint32_t* tick);
    int32_t (*smfGetEndTime)(uint32_t* tick);
    // Song sequencer channel switch.
    void (*setChannelEnabled)(int32_t channel, bool enabled);
    // Usage event: keys and values of equal length.
    void (*logEvent)(const QString& event, const QStringList& keys, const QStringList& values);
    // Message dialog: kind 0 question (waits, returns the pressed button's
    // index), 1 device warning, 2 notice, 3 error. A single button is passed
    // as two equal texts.
    int (*showMessage)(int kind, const QString& title, const QString& text, const QString& first,
                       const QString& second);
};

// The table in force; starts with the program's defaults.
AppSeams& appSeams();
// The program's defaults (what appSeams() starts with).
AppSeams defaultAppSeams();

// Convenience forms of the two usage calls.
void logUsageEvent(const QString& event, const QStringList& keys, const QStringList& values);
void logUsageEventKeyValue(const QString& event, const QString& key, const QString& value);
// Names used in usage events: section kinds 0-10, 12-14, 17; style parts 8-15.
QString usageSectionName(int kind);
QString usageStylePartName(int part);

// The product name every message carries as its title.
inline const QString kMessageTitle = QStringLiteral("Tessaline");
// An error (kind 3) with one "OK" button.
void showErrorMessage(const QString& text);
// A question (kind 0) with "YES" and "NO"; true for "YES".
bool askYesNo(const QString& text);
// A notice that waits (kind 0) with one "OK" button.
void showWaitingNotice(const QString& text);

} // namespace tess
