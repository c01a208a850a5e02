/*
 * Paints notes as plain filled rectangles from a flat list of four integers each: x, y, width and
 * height. Setters ignore equal values, otherwise signal and request a repaint; painting shifts
 * each note left by the content offset and skips those outside the item.
 */
#include "viewmodels/NoteLaneItem.h"

#include <QJSValue>
#include <QPainter>

namespace tess {

NoteLaneItem::NoteLaneItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void NoteLaneItem::setNotes(const QVariant& v)
{
    // The model hands a QList<int>; a page may pass it through as a JS array.
    QVariant value = v;
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    QList<int> notes = value.value<QList<int>>();
    // An empty result may mean the direct conversion failed, so the values are then read one by
    // one.
    if (notes.isEmpty() && value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        notes.reserve(list.size());
        for (const QVariant& item : list)
            notes.append(item.toInt());
    }
    if (notes == m_notes)
        return;
    m_notes = std::move(notes);
    emit notesChanged();
    update();
}

void NoteLaneItem::setContentX(int v)
{
    if (m_contentX == v)
        return;
    m_contentX = v;
    emit contentXChanged();
    update();
}

void NoteLaneItem::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void NoteLaneItem::paint(QPainter* painter)
{
    const int64_t left = m_contentX;
    const int64_t right = left + static_cast<int64_t>(width());
    // An incomplete group of fewer than four values at the end is ignored.
    for (qsizetype i = 0; i + 3 < m_notes.size(); i += 4) {
        const int64_t x = m_notes[i];
        const int64_t w = m_notes[i + 2];
        // With offset 1000, a note at x 990 and width 20 ends at 1010, so it is drawn from -10.
        if (x + w < left || x > right)
            continue;
        painter->fillRect(QRect(static_cast<int>(x - left), m_notes[i + 1], static_cast<int>(w), m_notes[i + 3]),
                          m_color);
    }
}

} // namespace tess
