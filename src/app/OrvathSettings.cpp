#include "app/OrvathSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tess {

namespace {
const QString kArrayEntry = QStringLiteral("value");

// A file the program wrote stays far below this: some thirty keys and two
// lists of at most 256 paths. A larger one was not written by it, and a
// start would pay for parsing all of it.
constexpr qint64 kMaxFileBytes = qint64{1} << 20;
// Longer lines hold no key of the program's (a path is far shorter).
constexpr qsizetype kMaxLineBytes = 64 * 1024;
// What the kept keys may fill: well under the cap, so the file left in
// place is never set aside again, whatever lines it kept.
constexpr qsizetype kMaxKeptBytes = kMaxFileBytes / 2;
// One read of the scan.
constexpr qint64 kReadChunk = qint64{1} << 20;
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

// The path of the file set aside last, until the window has told the user.
QString g_setAsideNotice;

// What Qt's reading skips before a line: blank lines included.
constexpr bool isLineSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What Qt trims off a key and a section name.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return isLineSpace(c) || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends a key as Qt stores it: "\" is "/", "%XX" and "%UXXXX" stand for
// one character, any other "%" is itself. False when it holds anything but
// ASCII, which no key of the program's does.
bool appendUnescapedKey(std::string_view key, std::string* out)
{
    for (size_t i = 0; i < key.size();) {
        const char c = key[i];
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (c == '\\') {
            out->push_back('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < key.size()) {
            const size_t first = key[i + 1] == 'U' ? i + 2 : i + 1;
            const size_t digits = key[i + 1] == 'U' ? 4 : 2;
            int value = 0;
            bool hex = first + digits <= key.size();
            for (size_t d = 0; hex && d < digits; ++d) {
                const int digit = hexDigit(key[first + d]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                if (value == 0 || value >= 0x80)
                    return false;
                out->push_back(static_cast<char>(value));
                i = first + digits;
                continue;
            }
        }
        out->push_back(c);
        ++i;
    }
    return true;
}

// The program's keys of a file as Qt's own reading takes them: within a
// section the last line of a key counts, and across sections the one whose
// name sorts last (Qt reads sections in name order, the top level first), so
// a list's own section wins over the same key at the top level.
class KeptKeys {
public:
    // A whole line as Qt cuts it, `equals` the first '=' outside quotes.
    void takeLine(std::string_view line, size_t equals);
    // Only a section header changes what a foreign section's lines are.
    bool inOwnSection() const { return m_own; }
    QByteArray text() const;

private:
    void takeHeader(std::string_view line);
    void takeEntry(int array, std::string_view key, std::string_view value);
    struct Entry {
        std::optional<std::string> value;
        std::string section;
    };

    std::string m_section; // lines before any section are top-level keys
    bool m_own = true;
    std::string m_path;    // the key being matched, as Qt names it
    std::optional<std::string> m_plain[std::size(kKeys)];
    // [0] the size, [i] entry i.
    Entry m_arrays[kArrayCount][OrvathSettings::kMaxArrayEntries + 1];
};

// "recent_filepath_array/size" or ".../3/value", the index as Qt writes it
// (no leading zero); false for anything else.
bool arrayEntryIndex(std::string_view rest, int* index)
{
    if (rest == "size") {
        *index = 0;
        return true;
    }
    int value = 0;
    size_t digits = 0;
    for (; digits < rest.size() && digits < 4 && rest[digits] >= '0' && rest[digits] <= '9'; ++digits)
        value = value * 10 + (rest[digits] - '0');
    if (digits == 0 || rest[0] == '0' || value > OrvathSettings::kMaxArrayEntries)
        return false;
    *index = value;
    return rest.substr(digits) == "/value";
}

void KeptKeys::takeHeader(std::string_view line)
{
    std::string_view name = line.substr(1, line.find(']') - 1);
    name = trimmed(name);
    m_section.clear();
    if (QByteArrayView(name.data(), static_cast<qsizetype>(name.size())).compare("General", Qt::CaseInsensitive) !=
        0) {
        if (QByteArrayView(name.data(), static_cast<qsizetype>(name.size()))
                .compare("%General", Qt::CaseInsensitive) == 0)
            m_section = name.substr(1);
        else if (!appendUnescapedKey(name, &m_section))
            m_section = "\x7f"; // no key of the program's
        m_section += '/';
    }
    // The top level, a list's own section or one of an entry ("[inputPortArray\2]").
    m_own = m_section.empty();
    for (const std::string_view array : kArrays) {
        const std::string_view section = m_section;
        int index = 0;
        if (section.size() > array.size() && section.starts_with(array) && section[array.size()] == '/') {
            const std::string_view rest = section.substr(array.size() + 1);
            m_own = m_own || rest.empty() ||
                    (arrayEntryIndex(std::string(rest) + "value", &index) && index > 0);
        }
    }
}

void KeptKeys::takeLine(std::string_view line, size_t equals)
{
    if (line.front() == '[') {
        takeHeader(line);
        return;
    }
    if (!m_own || equals == std::string_view::npos)
        return;
    m_path = m_section;
    if (!appendUnescapedKey(trimmed(line.substr(0, equals)), &m_path))
        return;
    // Kept as it stands: Qt reads the same bytes the same way in the kept file.
    const std::string_view value = line.substr(equals + 1);
    const std::string_view path = m_path;
    for (size_t k = 0; k < std::size(kKeys); ++k) {
        if (path == kKeys[k]) {
            m_plain[k] = value;
            return;
        }
    }
    for (int a = 0; a < kArrayCount; ++a) {
        const std::string_view name = kArrays[a];
        if (path.size() > name.size() && path.starts_with(name) && path[name.size()] == '/')
            takeEntry(a, path.substr(name.size() + 1), value);
    }
}

void KeptKeys::takeEntry(int array, std::string_view key, std::string_view value)
{
    int index = 0;
    if (!arrayEntryIndex(key, &index))
        return;
    Entry& entry = m_arrays[array][index];
    if (!entry.value || m_section >= entry.section)
        entry = {std::string(value), m_section};
}

// Cuts a file into lines as Qt's reading does: a line ends at "\n" or "\r"
// outside quotes, or at a ";" outside quotes (the rest is a comment, as is a
// line that begins with one); a backslash takes the next character into the
// line, so it carries a line on past its end ("\r\n" and "\n\r" as one).
// Only the lines `keys` may want are collected, each up to kMaxLineBytes;
// the rest are stepped over.
class IniLines {
public:
    explicit IniLines(KeptKeys* keys) : m_keys(keys) {}
    void read(const char* data, size_t size);
    // The file's end: the line in progress counts, kept so that it reads
    // the same with more lines after it.
    void end();

private:
    enum class At { LineStart, Line, Escaped, AfterEscaped, Comment };
    void add(const char* data, size_t size);
    void endLine();

    KeptKeys* m_keys;
    At m_at = At::LineStart;
    bool m_quoted = false;
    bool m_collect = false;
    bool m_tooLong = false;
    char m_escaped = 0;
    size_t m_length = 0; // of the line so far, collected or not
    size_t m_equals = std::string_view::npos;
    std::string m_line;
};

constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (const char c : {'\n', '\r', '"', ';', '=', '\\'})
        special[static_cast<unsigned char>(c)] = true;
    return special;
}();

void IniLines::add(const char* data, size_t size)
{
    m_length += size;
    if (!m_collect || m_tooLong)
        return;
    if (m_line.size() + size > static_cast<size_t>(kMaxLineBytes)) {
        // A header stays one by what it begins with; any other line is skipped.
        m_tooLong = true;
        m_line.append(data, static_cast<size_t>(kMaxLineBytes) - m_line.size());
        return;
    }
    m_line.append(data, size);
}

void IniLines::endLine()
{
    if (m_collect && !m_line.empty() && (!m_tooLong || m_line.front() == '['))
        m_keys->takeLine(m_line, m_tooLong ? std::string_view::npos : m_equals);
    m_at = At::LineStart;
}

void IniLines::read(const char* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        switch (m_at) {
        case At::LineStart:
            while (i < size && isLineSpace(data[i]))
                ++i;
            if (i == size)
                return;
            if (data[i] == ';') {
                m_at = At::Comment;
                ++i;
                break;
            }
            m_at = At::Line;
            m_quoted = false;
            m_tooLong = false;
            m_length = 0;
            m_equals = std::string_view::npos;
            m_line.clear();
            m_collect = data[i] == '[' || m_keys->inOwnSection();
            break;
        case At::Comment:
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
            if (i < size)
                m_at = At::LineStart;
            break;
        case At::Escaped:
            m_escaped = data[i];
            add(data + i, 1);
            ++i;
            m_at = At::AfterEscaped;
            break;
        case At::AfterEscaped:
            if ((m_escaped == '\n' && data[i] == '\r') || (m_escaped == '\r' && data[i] == '\n')) {
                add(data + i, 1);
                ++i;
            }
            m_at = At::Line;
            break;
        case At::Line: {
            const size_t from = i;
            while (i < size && !kSpecial[static_cast<unsigned char>(data[i])])
                ++i;
            add(data + from, i - from);
            if (i == size)
                return;
            const char c = data[i];
            if (!m_quoted && (c == '\n' || c == '\r' || c == ';')) {
                endLine();
                if (c == ';') {
                    m_at = At::Comment;
                    ++i;
                }
                break;
            }
            if (c == '=' && !m_quoted && m_equals == std::string_view::npos)
                m_equals = m_length;
            else if (c == '"')
                m_quoted = !m_quoted;
            else if (c == '\\')
                m_at = At::Escaped;
            add(data + i, 1);
            ++i;
            break;
        }
        }
    }
}

void IniLines::end()
{
    if (m_at == At::Escaped || m_at == At::AfterEscaped) {
        // Qt reads a backslash at the end, and a line end after it, as nothing.
        const bool lineEnd = m_at == At::Escaped || m_escaped == '\n' || m_escaped == '\r';
        if (lineEnd && m_collect && !m_tooLong)
            m_line.resize(m_line.size() - (m_at == At::Escaped ? 1 : 2));
        m_at = At::Line;
    }
    if (m_at == At::Line) {
        // The file's end closes a quote; in the kept file the next line would.
        if (m_quoted && m_collect && !m_tooLong)
            m_line += '"';
        endLine();
    }
    m_at = At::LineStart;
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

// Reads the whole file a chunk at a time; a UTF-8 mark at its start is not
// part of its first line.
bool scanFile(const QString& path, KeptKeys* keys)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    IniLines lines(keys);
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        const qint64 got = in.read(buffer.data(), kReadChunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const QByteArrayView chunk(buffer.constData(), got);
        const qsizetype mark = first && chunk.startsWith("\xef\xbb\xbf") ? 3 : 0;
        first = false;
        lines.read(chunk.data() + mark, static_cast<size_t>(got - mark));
    }
    lines.end();
    return true;
}

// Sets a file too large to parse at every start aside (next to it, as
// ".oversized", or ".oversized.1" and on when that is taken) and leaves in
// its place the program's own keys from it. Through a link, the file it
// names is the one set aside and rewritten: the link stays the user's.
void setLargeFileAside(const QString& settingsPath)
{
    const QString path = QFileInfo(settingsPath).canonicalFilePath();
    if (path.isEmpty())
        return;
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
    qWarning().noquote() << "The settings file was over 1 MiB: set aside as" << aside
                         << "and left with Tessaline's own settings from it";
    g_setAsideNotice = aside;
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

QString OrvathSettings::takeSetAsideFile()
{
    return std::exchange(g_setAsideNotice, QString());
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
