#include "devui/DevUi.h"

#include <QWidget>

namespace tess::devui {

void applyPixelFont(std::initializer_list<QWidget*> controls, int pixelSize)
{
    for (QWidget* w : controls) {
        QFont f = w->font();
        f.setPixelSize(pixelSize);
        w->setFont(f);
    }
}

} // namespace tess::devui
