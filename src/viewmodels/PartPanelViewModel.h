#pragma once
// The small panel in which the user picks the style part of one channel of
// one section; it hands the choice to the section editor. Published as
// "partPanelViewModel"; GUI thread.
#include <QObject>
#include <QString>

#include <functional>

namespace tess {

class PositionConverter;
class SectionLabelViewModel;

class PartPanelViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)
    Q_PROPERTY(int x READ x NOTIFY xChanged)
    Q_PROPERTY(int y READ y NOTIFY yChanged)
    Q_PROPERTY(int sectionID READ sectionID NOTIFY sectionIDChanged)
    // Why the opened channel takes no part in this section; empty when it
    // can. It changes only as the panel opens.
    Q_PROPERTY(QString refusal_ READ refusal NOTIFY visibleChanged)

public:
    static constexpr int kWidth = 132;
    static constexpr int kRowHeight = 32;
    static constexpr int kMaxY = 437; // the lowest rows open the panel above them

    // The section editor's part assignment (section slot, channel, part).
    using PartAssigner = std::function<void(int sectionID, int trackNo, int partID)>;

    PartPanelViewModel(SectionLabelViewModel* labelLane, PositionConverter* converter, QObject* parent = nullptr);
    void setPartAssigner(PartAssigner assigner) { m_assignPart = std::move(assigner); }

    bool visible() const { return m_visible; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int sectionID() const { return m_sectionID; }
    int trackNo() const { return m_trackNo; }
    QString refusal() const { return m_refusal; }

    Q_INVOKABLE void open(int sectionID, int trackNo);
    Q_INVOKABLE void close();
    Q_INVOKABLE void decidePart(int partID);

signals:
    void visibleChanged();
    void xChanged();
    void yChanged();
    void sectionIDChanged();

private:
    bool m_visible = false;
    int m_x = 0;
    int m_y = 0;
    int m_trackNo = 0;
    int m_sectionID = 0;
    QString m_refusal;
    SectionLabelViewModel* m_labelLane;
    PartAssigner m_assignPart;
    PositionConverter* m_converter;
};

} // namespace tess
