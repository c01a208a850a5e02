#include "app/BuiltInResources.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQuickStyle>
#include <QResource>
#include <QtGlobal>

// The collections live in a static library: without these calls the linker
// would drop them from the program. Outside any namespace, as the macro
// declares the initialisers it calls.
static void initCollections()
{
    Q_INIT_RESOURCE(qml);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(img);
    Q_INIT_RESOURCE(buttons);
    Q_INIT_RESOURCE(fonts);
    Q_INIT_RESOURCE(chordpalette);
    Q_INIT_RESOURCE(voicelist);
    Q_INIT_RESOURCE(help);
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

void loadEmbeddedFonts()
{
    static const bool done = [] {
        for (const QString& face : QDir(QStringLiteral(":/font/MPlus")).entryList(QDir::Files))
            QFontDatabase::addApplicationFont(QStringLiteral(":/font/MPlus/") + face);
        return true;
    }();
    Q_UNUSED(done);
}

void useDesignedControlsStyle()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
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
