#include "app/OrvathSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace tess {

namespace {
const QString kArrayEntry = QStringLiteral("value");

// A file the program wrote stays far below this: some thirty keys and two
// lists of at most 256 paths. A larger one was not written by it, and a
// start would pay for parsing all of it.
constexpr qint64 kMaxFileBytes = qint64{1} << 20;
// What a start reads of a larger file, at most, to keep the program's keys.
constexpr qint64 kMaxScanBytes = qint64{64} << 20;
// Longer lines hold no key of the program's (a path is far shorter).
constexpr qint64 kMaxLineBytes = 64 * 1024;

const char* const kKeys[] = {
    "styleFileMaxSize", "MaxSumDeltaTime", "openChordPalleteAutomatically", "allowDataToBeSent",
    "displayMarkerIndex", "useSectionPartMarker", "userID", "model_mode", "file_path", "midi_out_dev_name",
    "audio_out_dev_name", "sMainWindowX", "sMainWindowY", "sWidthEasy", "sWidthEdit", "chordPaletteWindowX",
    "chordPaletteWindowY", "chordPaletteWindowWidth", "detailEditWindowX", "detailEditWindowY",
    "detailEditWindowWidth", "not_show_update_notification", "dbg_qml_easy_page_no", "dbg_qml_ft_mode",
    "dbg_qml_file_path",
};
const char* const kArrays[] = {"recent_filepath_array", "inputPortArray"};

// A key as the file spells it ("recent_filepath_array\3\value").
bool isProgramKey(const QByteArray& key)
{
    for (const char* known : kKeys) {
        if (key == known)
            return true;
    }
    for (const char* array : kArrays) {
        const QByteArray prefix = QByteArray(array) + '\\';
        if (!key.startsWith(prefix))
            continue;
        const QByteArray rest = key.mid(prefix.size());
        if (rest == "size")
            return true;
        const qsizetype slash = rest.indexOf('\\');
        bool ok = false;
        const int index = rest.left(slash).toInt(&ok);
        return slash > 0 && ok && index >= 1 && index <= OrvathSettings::kMaxArrayEntries &&
               rest.mid(slash + 1) == "value";
    }
    return false;
}

// Sets a file too large to parse at every start aside (next to it, as
// ".oversized") and leaves in its place the program's own keys from it.
void setLargeFileAside(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray kept = "[General]\n";
    bool topLevel = true; // lines before any section are top-level keys too
    qint64 scanned = 0;
    while (scanned < kMaxScanBytes && !in.atEnd()) {
        QByteArray line = in.readLine(kMaxLineBytes);
        scanned += line.size();
        if (!line.endsWith('\n') && !in.atEnd()) { // too long: skip to its end
            while (scanned < kMaxScanBytes && !in.atEnd() && !line.endsWith('\n')) {
                line = in.readLine(kMaxLineBytes);
                scanned += line.size();
            }
            continue;
        }
        line = line.trimmed();
        if (line.startsWith('[')) {
            topLevel = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (topLevel && equals > 0 && isProgramKey(line.left(equals).trimmed()))
            kept += line + '\n';
    }
    in.close();
    const QString aside = path + QStringLiteral(".oversized");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return;
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size())
        (void)out.commit(); // a failed write is not reported, as any settings write
}

// The path the base class opens, once the file is one a start can afford.
// One QSettings stays open on it for the process: Qt's objects on one file
// share its parsed content while any of them lives, so each access costs a
// look at the file's size and time, not a parse.
QString preparedFilePath()
{
    static QSettings* shared = nullptr; // lives to the end of the process
    const QString path = OrvathSettings::filePath();
    if (QFileInfo(path).size() > kMaxFileBytes)
        setLargeFileAside(path);
    if (!shared || shared->fileName() != path) {
        delete shared;
        shared = new QSettings(path, QSettings::IniFormat);
    }
    return path;
}
} // namespace

OrvathSettings::OrvathSettings() : QSettings(preparedFilePath(), QSettings::IniFormat) {}

QString OrvathSettings::dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    while (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/Korvane/Tessaline/");
}

QString OrvathSettings::filePath()
{
    return dataFolder() + QStringLiteral("Tessaline.ini");
}

bool OrvathSettings::getInt(const QString& key, int* out) const
{
    if (key.isEmpty() || !out || !contains(key))
        return false;
    *out = value(key).toInt(); // text that is no number reads as 0
    return true;
}

bool OrvathSettings::getString(const QString& key, QString* out) const
{
    if (key.isEmpty() || !out || !contains(key))
        return false;
    *out = value(key).toString();
    return true;
}

bool OrvathSettings::getStringArray(const QString& key, QStringList* out, int maxEntries)
{
    if (!out)
        return false;
    out->clear();
    if (key.isEmpty())
        return false;
    const int size = std::min(beginReadArray(key), maxEntries);
    for (int i = 0; i < size; ++i) {
        setArrayIndex(i);
        out->append(value(kArrayEntry).toString());
    }
    endArray();
    return !out->isEmpty();
}

bool OrvathSettings::setInt(const QString& key, const int* value)
{
    if (key.isEmpty() || !value)
        return false;
    QSettings::setValue(key, *value);
    return true;
}

bool OrvathSettings::setString(const QString& key, const QString& value)
{
    if (key.isEmpty())
        return false;
    QSettings::setValue(key, value);
    return true;
}

bool OrvathSettings::setStringArray(const QString& key, const QStringList& values)
{
    if (key.isEmpty())
        return false;
    beginWriteArray(key, static_cast<int>(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        setArrayIndex(i);
        QSettings::setValue(kArrayEntry, values.at(i));
    }
    endArray();
    return true;
}

QString OrvathSettings::getVoiceListPath()
{
    return dataFolder() + QStringLiteral("voicelist.txt");
}

} // namespace tess
