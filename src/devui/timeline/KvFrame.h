#pragma once
// A frame that hands its mouse moves to its parent, in the parent's coordinates.
#include <QFrame>

namespace tess {

class KvFrame : public QFrame {
    Q_OBJECT
public:
    explicit KvFrame(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace tess
