#pragma once
// A one-octave keyboard picture from which the developers' chord palette
// picks a root: one picture per selected key, drawn scaled into the widget.
#include <QImage>
#include <QWidget>

#include <array>

namespace tess {

class CKeyboardWidget : public QWidget {
    Q_OBJECT
public:
    explicit CKeyboardWidget(QWidget* parent = nullptr);

    // The key (pitch class 0..11) shown as selected.
    void setKey(int key);
    int key() const { return m_key; }
    // The key a press at this whole-pixel point selects, or `current` when
    // the point lies outside every key.
    static int keyAt(int x, int y, int current);

signals:
    void keyboardSelected(int key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QImage, 12> m_pictures;
    int m_key = 0;
};

} // namespace tess
