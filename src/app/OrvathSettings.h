#pragma once
// The one way into the settings file: a caller makes a new object for each
// access (or one short run of accesses) and lets it go out of scope, which
// writes what it changed. GUI thread only.
#include <QSettings>
#include <QString>
#include <QStringList>

namespace tess {

class OrvathSettings : public QSettings {
public:
    // More than any array the program writes.
    static constexpr int kMaxArrayEntries = 256;

    OrvathSettings();

    // The folder of the settings file and the imported voice list, ending
    // in "/".
    static QString dataFolder();
    static QString filePath();
    // Where the settings were set aside (too large a file) since the last
    // call, or empty: the window tells the user once.
    static QString takeSetAsideFile();

    // A missing or empty key leaves *out as the caller set it (its default).
    bool getInt(const QString& key, int* out) const;
    bool getString(const QString& key, QString* out) const;
    // Empties *out first; true when the array has entries. Reads at most
    // `maxEntries`: the stored size is outside input and may be anything.
    bool getStringArray(const QString& key, QStringList* out, int maxEntries = kMaxArrayEntries);
    bool setInt(const QString& key, const int* value);
    bool setString(const QString& key, const QString& value);
    bool setStringArray(const QString& key, const QStringList& values);
    static QString getVoiceListPath();
};

} // namespace tess
