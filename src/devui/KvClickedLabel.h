#pragma once
// A label of the developer views that reports a click with itself.
#include <QLabel>
#include <QMouseEvent>

class KvClickedLabel : public QLabel {
    Q_OBJECT
public:
    explicit KvClickedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void clicked(KvClickedLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        emit clicked(this);
    }
};
