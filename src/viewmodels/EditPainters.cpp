/*
 * Registers the two painted item types with QML; the static initializer makes repeated calls
 * harmless, since the registration runs only on the first.
 */
#include "viewmodels/EditPainters.h"

#include "viewmodels/NoteLaneItem.h"
#include "viewmodels/TimeGridItem.h"

#include <QtQml/qqml.h>

namespace tess {

void registerEditPainters()
{
    static const bool once = [] {
        qmlRegisterType<TimeGridItem>("Tessaline.Edit", 1, 0, "TimeGridItem");
        qmlRegisterType<NoteLaneItem>("Tessaline.Edit", 1, 0, "NoteLaneItem");
        return true;
    }();
    (void)once; // registration happens in the initializer
}

} // namespace tess
