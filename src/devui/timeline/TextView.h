#pragma once
// Text lanes: short texts at ticks along the song, with the text in effect
// under a press shown as a tooltip. LabelTextView fills the list from one of
// six kinds of analysis result.
#include "devui/timeline/SmfView.h"

#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;

namespace tess {

struct TextItem {
    uint32_t tick = 0;
    QString text;
};

class TextView : public SmfView {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);

    const std::vector<TextItem>& items() const { return m_items; }
    // The text in effect at the tick; the generic lane has none.
    virtual QString labelAt(uint32_t tick) const;
    void refresh() override;

protected:
    virtual void drawItems(QPainter& p, const QRect& exposed);
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    std::vector<TextItem> m_items;
};

class LabelTextView : public TextView {
    Q_OBJECT
public:
    // What the lane shows; the two combo boxes list them in this order.
    enum Kind : int { RhythmLabel = 0, ChSuite, RhythmMatch, Melody, ChordOrg, ChordSection, KindCount };

    // The combo names the section of kind 5; not owned, may be null.
    explicit LabelTextView(QComboBox* sectionCombo, QWidget* parent = nullptr);

    // 0..5 rebuild the list and repaint at once; any other value is only stored.
    void setKind(int kind);
    int kind() const { return m_kind; }
    QString labelAt(uint32_t tick) const override;

private:
    // The items of the kind from the core's analysis; false when kind 5 names
    // no section (the items are then the song's chords).
    bool collect(int kind, std::vector<TextItem>& out) const;

    QComboBox* m_sectionCombo;
    int m_kind = RhythmLabel;
};

} // namespace tess
