#pragma once
// Paints the edit page's time axis: the ruler with a bar number every
// measureStep bars, or the bar lines over the channel lanes. Keeps no state
// of its own: everything comes from the converter and the scroll offset.
// The item is one view wide; contentX is the scrolled-off width.
#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

namespace tess {

class PositionConverter;

class TimeGridItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QObject* converter READ converter WRITE setConverter NOTIFY converterChanged)
    Q_PROPERTY(int contentX READ contentX WRITE setContentX NOTIFY contentXChanged)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)

public:
    enum Mode { Ruler = 0, Grid = 1 };
    Q_ENUM(Mode)

    explicit TimeGridItem(QQuickItem* parent = nullptr);

    QObject* converter() const;
    void setConverter(QObject* c);
    int contentX() const { return m_contentX; }
    void setContentX(int v);
    int mode() const { return m_mode; }
    void setMode(int v);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c);

    void paint(QPainter* painter) override;

signals:
    void converterChanged();
    void contentXChanged();
    void modeChanged();
    void lineColorChanged();
    void textColorChanged();

private:
    QPointer<PositionConverter> m_converter;
    int m_contentX = 0;
    int m_mode = Ruler;
    QColor m_lineColor{0x3a, 0x3f, 0x46};
    QColor m_textColor{0xa3, 0xa6, 0xab};
};

} // namespace tess
