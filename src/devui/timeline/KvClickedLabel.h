#pragma once
// A label that announces every mouse release, whatever the button.
#include <QLabel>

namespace tess {

class KvClickedLabel : public QLabel {
    Q_OBJECT
public:
    explicit KvClickedLabel(QWidget* parent = nullptr);

signals:
    void clicked(KvClickedLabel* label);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tess
