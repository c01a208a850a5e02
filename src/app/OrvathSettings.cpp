#include "app/OrvathSettings.h"

#include <QStandardPaths>

#include <algorithm>

namespace tess {

namespace {
const QString kArrayEntry = QStringLiteral("value");
}

OrvathSettings::OrvathSettings() : QSettings(filePath(), QSettings::IniFormat) {}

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
