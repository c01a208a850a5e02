/*
 * Fits file names between the standard dialogs and the disk. filterSuffixes reads the extensions
 * out of a filter text, and their order decides both which one a save adds and which file an open
 * tries first. The save helper works on the text alone, while the open helper and the start-folder
 * search look at the file system.
 */
#include "app/FileDialogNames.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tess {

QStringList filterSuffixes(const QString& filter)
{
    // "Songs (*.mid *.kar);;All (*.*)" gives mid and kar.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    QStringList suffixes;
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    for (auto it = pattern.globalMatch(first); it.hasNext();)
        suffixes << it.next().captured(1);
    return suffixes;
}

QString withFilterSuffix(const QString& path, const QString& filter)
{
    const QStringList suffixes = filterSuffixes(filter);
    if (path.isEmpty() || suffixes.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    for (const QString& s : suffixes) {
        // The size test asks for something before the dot: with sty the name needs more than 4
        // characters, so a bare ".sty" becomes ".sty.sty".
        if (name.endsWith(QLatin1Char('.') + s, Qt::CaseInsensitive) && name.size() > s.size() + 1)
            return path;
    }
    return path + QLatin1Char('.') + suffixes.first();
}

QString existingWithFilterSuffix(const QString& path, const QString& filter)
{
    if (path.isEmpty() || QFileInfo(path).isFile())
        return path;
    for (const QString& s : filterSuffixes(filter)) {
        const QString candidate = path + QLatin1Char('.') + s;
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return path;
}

namespace {
bool takesNewFile(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Opening the probe really creates a file, which shows whether the folder takes one;
    // QTemporaryFile removes it again when the probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tessaline-XXXXXX")));
    return probe.open();
}
} // namespace

QString writableSaveStart(const QString& remembered, const QString& fileName)
{
    const QString candidates[] = {remembered, QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                  QDir::homePath()};
    // Home remains the answer even when no candidate passes the probe.
    QString folder = QDir::homePath();
    for (const QString& c : candidates) {
        if (takesNewFile(c)) {
            folder = c;
            break;
        }
    }
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

QString messageWithFileName(const QString& text, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return text;
    return text.isEmpty() ? name : text + QLatin1Char('\n') + name;
}

} // namespace tess
