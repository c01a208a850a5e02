#include "app/FileDialogNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tess {

QStringList filterSuffixes(const QString& filter)
{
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

QString messageWithFileName(const QString& text, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return text;
    return text.isEmpty() ? name : text + QLatin1Char('\n') + name;
}

} // namespace tess
