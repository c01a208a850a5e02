#include "app/BuiltInResources.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QtGlobal>

// The collections live in a static library: without these calls the linker
// would drop them from the program. Outside any namespace, as the macro
// declares the initialisers it calls.
static void initCollections()
{
    Q_INIT_RESOURCE(qml);
}

namespace tess {

void registerBuiltInResources()
{
    static const bool done = [] {
        initCollections();
        return true;
    }();
    Q_UNUSED(done);
}

QString waveTableResourcePath(const QString& programDir)
{
    return QDir(programDir).filePath(QStringLiteral("SorrelData.rcc"));
}

bool registerWaveTableResource(const QString& programDir)
{
    const QString path = waveTableResourcePath(programDir);
    if (!QFileInfo::exists(path))
        return false;
    return QResource::registerResource(path);
}

} // namespace tess
