#pragma once
// The bar ruler of the time line, and the two header views of the lane family.
#include "devui/timeline/SmfView.h"

namespace tess {

class RulerView : public SmfView {
    Q_OBJECT
public:
    explicit RulerView(QWidget* parent = nullptr);
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A framed corner piece.
class RulerHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit RulerHeaderView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One numbered, named row per song track.
class TrackHeaderView : public SmfView {
    Q_OBJECT
public:
    explicit TrackHeaderView(QWidget* parent = nullptr);
    void refresh() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tess
