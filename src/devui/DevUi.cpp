/*
 * Sets font sizes on groups of controls and fills combo boxes from name tables.
 */
#include "devui/DevUi.h"

#include <QComboBox>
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

void addItems(QComboBox* combo, const std::string_view* names, std::size_t count)
{
    // Items are appended, so item i is name i only in a combo that was empty.
    for (std::size_t i = 0; i < count; ++i)
        combo->addItem(text(names[i]));
}

} // namespace tess::devui
