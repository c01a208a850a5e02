#pragma once
// Paints one channel lane of the piano roll from the flat note list of the
// current zoom level (x, y, width, height per note). Keeps no state of its
// own; the item is one view wide and contentX is the scrolled-off width.
#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QVariant>

namespace tess {

class NoteLaneItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariant notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(int contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit NoteLaneItem(QQuickItem* parent = nullptr);

    QVariant notes() const { return QVariant::fromValue(m_notes); }
    void setNotes(const QVariant& v);
    int contentX() const { return m_contentX; }
    void setContentX(int v);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    int noteCount() const { return static_cast<int>(m_notes.size() / 4); }

    void paint(QPainter* painter) override;

signals:
    void notesChanged();
    void contentXChanged();
    void colorChanged();

private:
    QList<int> m_notes;
    int m_contentX = 0;
    QColor m_color{0x6b, 0x70, 0x78};
};

} // namespace tess
