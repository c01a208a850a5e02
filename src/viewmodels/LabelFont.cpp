#include "viewmodels/LabelFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace tess {

namespace {

QString labelFamily()
{
    // Registering the file twice would add a second copy of the family.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/font/MPlus/mplus-1c-bold.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace

QFont boldLabelFont(int pixelSize)
{
    QFont font;
    const QString family = labelFamily();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace tess
