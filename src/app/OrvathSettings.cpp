#include "app/OrvathSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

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
constexpr qsizetype kMaxLineBytes = 64 * 1024;
// What the kept keys may fill: well under the cap, so the file left in
// place is never set aside again, whatever lines it kept.
constexpr qsizetype kMaxKeptBytes = kMaxFileBytes / 2;
// One read of the scan; a line begun in it is carried into the next.
constexpr qsizetype kReadChunk = qsizetype{1} << 20;
// Earlier set-aside files are the user's too: each new one takes a free name.
constexpr int kMaxAsideNames = 1000;

constexpr std::string_view kKeys[] = {
    "styleFileMaxSize", "MaxSumDeltaTime", "openChordPalleteAutomatically", "allowDataToBeSent",
    "displayMarkerIndex", "useSectionPartMarker", "userID", "model_mode", "file_path", "midi_out_dev_name",
    "audio_out_dev_name", "sMainWindowX", "sMainWindowY", "sWidthEasy", "sWidthEdit", "chordPaletteWindowX",
    "chordPaletteWindowY", "chordPaletteWindowWidth", "detailEditWindowX", "detailEditWindowY",
    "detailEditWindowWidth", "not_show_update_notification", "dbg_qml_easy_page_no", "dbg_qml_ft_mode",
    "dbg_qml_file_path",
};
// Qt writes each as a section of its own ("[inputPortArray]" with
// "1\value=..." and "size=2"); a hand-edited file may hold them at the top.
constexpr std::string_view kArrays[] = {"recent_filepath_array", "inputPortArray"};
constexpr int kArrayCount = static_cast<int>(std::size(kArrays));

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The program's keys of a file as Qt's own reading takes them: the last line
// of a key counts, and a list's own section over the same key at the top
// level wherever each stands (Qt reads the top level first).
class KeptKeys {
public:
    void takeLine(std::string_view line);
    QByteArray text() const;

private:
    static constexpr int kTopLevel = -1;
    static constexpr int kOtherSection = -2;
    void takeEntry(int array, std::string_view key, std::string_view value, bool ownSection);
    struct Entry {
        std::optional<std::string> value;
        bool ownSection = false;
    };

    int m_section = kTopLevel; // lines before any section are top-level keys
    std::optional<std::string> m_plain[std::size(kKeys)];
    // [0] the size, [i] entry i.
    Entry m_arrays[kArrayCount][OrvathSettings::kMaxArrayEntries + 1];
};

void KeptKeys::takeLine(std::string_view line)
{
    line = trimmed(line);
    if (line.empty())
        return;
    if (line.front() == '[') {
        const std::string_view name = trimmed(line.substr(1, line.find(']') - 1));
        m_section = kOtherSection;
        if (QByteArrayView(name.data(), static_cast<qsizetype>(name.size()))
                .compare("General", Qt::CaseInsensitive) == 0)
            m_section = kTopLevel;
        for (int a = 0; a < kArrayCount; ++a) {
            if (name == kArrays[a])
                m_section = a;
        }
        return;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || m_section == kOtherSection)
        return;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (m_section != kTopLevel) {
        takeEntry(m_section, key, value, true);
        return;
    }
    for (size_t k = 0; k < std::size(kKeys); ++k) {
        if (key == kKeys[k]) {
            m_plain[k] = value;
            return;
        }
    }
    for (int a = 0; a < kArrayCount; ++a) {
        const std::string_view name = kArrays[a];
        if (key.size() > name.size() && key.starts_with(name) && key[name.size()] == '\\')
            takeEntry(a, key.substr(name.size() + 1), value, false);
    }
}

// "size" or "3\value", the index as Qt writes it (no leading zero).
void KeptKeys::takeEntry(int array, std::string_view key, std::string_view value, bool ownSection)
{
    int index = 0;
    size_t digits = 0;
    for (; digits < key.size() && digits < 4 && key[digits] >= '0' && key[digits] <= '9'; ++digits)
        index = index * 10 + (key[digits] - '0');
    if (key != "size" && (digits == 0 || key[0] == '0' || index > OrvathSettings::kMaxArrayEntries ||
                          key.substr(digits) != "\\value"))
        return;
    Entry& entry = m_arrays[array][index];
    if (ownSection || !entry.ownSection)
        entry = {std::string(value), ownSection};
}

// As Qt writes them. A line past the budget is left out, and an array cut
// short says so in its size, so no entry reads as an empty one. Entries are
// counted with their size line; a size line alone is one line at most, so
// the file stays far under the cap.
QByteArray KeptKeys::text() const
{
    const auto bytes = [](std::string_view text) {
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    const auto line = [&](std::string_view key, std::string_view value) {
        return bytes(key) + '=' + bytes(value) + '\n';
    };
    QByteArray out = "[General]\n";
    for (size_t k = 0; k < std::size(kKeys); ++k) {
        const QByteArray kept = m_plain[k] ? line(kKeys[k], *m_plain[k]) : QByteArray();
        if (out.size() + kept.size() <= kMaxKeptBytes)
            out += kept;
    }
    for (int a = 0; a < kArrayCount; ++a) {
        const Entry* const entries = m_arrays[a];
        const std::optional<std::string>& storedSize = entries[0].value;
        QByteArray section = "\n[" + bytes(kArrays[a]) + "]\n";
        QByteArray size = storedSize ? line("size", *storedSize) : QByteArray();
        bool any = storedSize.has_value();
        for (int i = 1; i <= OrvathSettings::kMaxArrayEntries; ++i) {
            if (!entries[i].value)
                continue;
            const QByteArray kept = line(std::to_string(i) + "\\value", *entries[i].value);
            if (out.size() + section.size() + kept.size() + size.size() > kMaxKeptBytes) {
                if (storedSize && QByteArray::fromStdString(*storedSize).toInt() >= i)
                    size = line("size", std::to_string(i - 1));
                break;
            }
            section += kept;
            any = true;
        }
        if (any)
            out += section + size;
    }
    return out;
}

// Reads up to kMaxScanBytes of the file a chunk at a time, handing each line
// of at most kMaxLineBytes to `keys`; longer lines are skipped whole.
bool scanFile(const QString& path, KeptKeys* keys)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray buffer(kReadChunk + kMaxLineBytes + 1, Qt::Uninitialized);
    qsizetype held = 0;    // bytes of a line begun in the last chunk
    bool skipping = false; // inside a line too long to keep
    qint64 scanned = 0;
    while (scanned < kMaxScanBytes) {
        const qint64 got = in.read(buffer.data() + held, std::min<qint64>(kReadChunk, kMaxScanBytes - scanned));
        if (got <= 0)
            break;
        scanned += got;
        const char* const data = buffer.constData();
        const qsizetype end = held + static_cast<qsizetype>(got);
        qsizetype at = 0;
        while (const void* found = std::memchr(data + at, '\n', static_cast<size_t>(end - at))) {
            const qsizetype newline = static_cast<const char*>(found) - data;
            if (!skipping && newline - at <= kMaxLineBytes)
                keys->takeLine(std::string_view(data + at, static_cast<size_t>(newline - at)));
            skipping = false;
            at = newline + 1;
        }
        held = end - at;
        if (skipping || held > kMaxLineBytes) {
            skipping = true;
            held = 0;
        } else {
            std::memmove(buffer.data(), data + at, static_cast<size_t>(held));
        }
    }
    // A last line without its newline counts; one cut by the reading cap
    // does not (its value would be cut short).
    if (held > 0 && in.atEnd())
        keys->takeLine(std::string_view(buffer.constData(), static_cast<size_t>(held)));
    return true;
}

// Sets a file too large to parse at every start aside (next to it, as
// ".oversized", or ".oversized.1" and on when that is taken) and leaves in
// its place the program's own keys from it.
void setLargeFileAside(const QString& path)
{
    // A link is taken too, even to nothing: a rename onto it would write
    // through it to wherever it points.
    const auto taken = [](const QString& name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    };
    QString aside = path + QStringLiteral(".oversized");
    for (int n = 1; taken(aside); ++n) {
        if (n >= kMaxAsideNames)
            return; // keep the file whole rather than lose any set-aside one
        aside = path + QStringLiteral(".oversized.") + QString::number(n);
    }
    KeptKeys keys;
    if (!scanFile(path, &keys) || !QFile::rename(path, aside))
        return;
    const QByteArray kept = keys.text();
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
    // A file that could not be set aside is not tried again until it changes:
    // each access would read it all.
    static QString triedPath;
    static qint64 triedSize = -1;
    static QDateTime triedTime;
    const QFileInfo info(path);
    if (info.size() > kMaxFileBytes &&
        (path != triedPath || info.size() != triedSize || info.lastModified() != triedTime)) {
        setLargeFileAside(path);
        const QFileInfo after(path);
        triedPath = path;
        triedSize = after.size();
        triedTime = after.lastModified();
    }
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
