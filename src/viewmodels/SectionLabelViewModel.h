#pragma once
// The section lane of the edit page: one label per existing section over its
// bars, overlapping labels stacked inside the 22-pixel band, which section
// of an overlapping group draws the shared area frame, the spread-out
// "hover" of a stack of three or more, and per section the part of each
// channel and which channels carry a track. Published as
// "sectionLabelViewModel"; GUI thread.
#include <QObject>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <vector>

namespace tess {

class PartPanelViewModel;
class PositionConverter;
class ScreenArrangement;
class SectionViewModel;
class VelbrookCore;

class SectionLabelViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList sectionInfoList READ sectionInfoList NOTIFY sectionInfoListChanged)
    Q_PROPERTY(QVariantList sectionPartList READ sectionPartList NOTIFY sectionPartListChanged)
    Q_PROPERTY(QVariantList sectionValidTrackList READ sectionValidTrackList NOTIFY sectionValidTrackListChanged)
    Q_PROPERTY(QVariantList sectionHoverList READ sectionHoverList NOTIFY sectionHoverListChanged)
    Q_PROPERTY(QVariantList groupFirstFlagList READ groupFirstFlagList NOTIFY groupFirstFlagListChanged)
    Q_PROPERTY(int hoverRectX READ hoverRectX NOTIFY hoverRectXChanged)
    Q_PROPERTY(int hoverRectWidth READ hoverRectWidth NOTIFY hoverRectWidthChanged)
    Q_PROPERTY(int hoverRectHeight READ hoverRectHeight NOTIFY hoverRectHeightChanged)
    Q_PROPERTY(bool hoverOn READ hoverOn NOTIFY hoverOnChanged)
    // The labels of sectionInfoList in the order the keys visit them: by the
    // section's start, then from the top row down. Each entry has a seventh
    // value, its place in sectionInfoList (the drawing order). Changes only
    // with a new layout.
    Q_PROPERTY(QVariantList labelKeyOrderList READ labelKeyOrderList NOTIFY labelKeyOrderListChanged)

public:
    static constexpr int kSlotCount = 20;
    static constexpr unsigned kLaneHeight = 22;   // the stack's band
    static constexpr unsigned kHoverRowHeight = 22;
    static constexpr int kHoverRowPitch = 23;     // row plus its gap
    static constexpr unsigned kSelectedPriority = 100;

    struct Label {
        int sectionId = 0;
        unsigned begX = 0;
        unsigned endX = 0;     // at least begX + the minimum label width
        unsigned areaEndX = 0; // the section's end
        unsigned yPos = 0;
        unsigned drawPriority = 0;
    };

    SectionLabelViewModel(SectionViewModel* sections, VelbrookCore* core, PositionConverter* converter,
                          ScreenArrangement* arrangement, PartPanelViewModel* partPanel, QObject* parent = nullptr);

    QVariantList sectionInfoList() const { return m_sectionInfoList; }
    QVariantList sectionPartList() const { return m_sectionPartList; }
    QVariantList sectionValidTrackList() const { return m_sectionValidTrackList; }
    QVariantList sectionHoverList() const { return m_sectionHoverList; }
    QVariantList groupFirstFlagList() const { return m_groupFirstFlagList; }
    int hoverRectX() const { return m_hoverRectX; }
    int hoverRectWidth() const { return m_hoverRectWidth; }
    int hoverRectHeight() const { return m_hoverRectHeight; }
    bool hoverOn() const { return m_hoverOn; }
    QVariantList labelKeyOrderList() const { return m_labelKeyOrderList; }

    // Null outside 0..19.
    const Label* label(int slot) const;
    int minLabelWidth() const { return m_minLabelWidth; }

    Q_INVOKABLE bool openHover(int inSectionID);
    Q_INVOKABLE void closeHover();
    Q_INVOKABLE bool isHovered(int inSectionID) const;
    // Where the page draws a label at rest, [y, height]: a stack shares the
    // lane's two label rows out equally, so each name keeps a band it can be
    // read in (the published yPos leaves a middle label of four 7 px).
    Q_INVOKABLE QVariantList labelRow(int inSectionID) const;

    void updateSectionInfoList();
    void updatePartAndTrackLists();
    void updateForSmf(int firstSection);
    void resetHoverAndLists();

public slots:
    void updateForSection();

signals:
    void sectionInfoListChanged();
    void sectionPartListChanged();
    void sectionValidTrackListChanged();
    void sectionHoverListChanged();
    void groupFirstFlagListChanged();
    void hoverRectXChanged();
    void hoverRectWidthChanged();
    void hoverRectHeightChanged();
    void hoverOnChanged();
    void labelKeyOrderListChanged();

private:
    using Matrix = std::array<std::array<int, kSlotCount>, kSlotCount>;

    void computeOverlap(bool useAreaEnd, Matrix& m, std::array<int, kSlotCount>& count) const;
    void stackLabels();
    void markGroupFirst();
    // Ascending by section start, then kind group, then kind order.
    void orderStack(std::vector<int>& members) const;
    int sectionStart(int slot) const;
    void updatePartList();
    void updateValidTrackList();
    static QVariantList entry(const Label& l);
    void updateKeyOrder(const std::vector<int>& drawn);

    SectionViewModel* m_sections;
    VelbrookCore* m_core;
    PositionConverter* m_converter;
    ScreenArrangement* m_arrangement;
    PartPanelViewModel* m_partPanel;

    QVariantList m_sectionInfoList;
    QVariantList m_sectionPartList;
    QVariantList m_sectionValidTrackList;
    QVariantList m_sectionHoverList;
    QVariantList m_groupFirstFlagList;
    QVariantList m_labelKeyOrderList;
    int m_hoverRectX = 0;
    int m_hoverRectWidth = 0;
    int m_hoverRectHeight = 0;
    bool m_hoverOn = false;

    int m_minLabelWidth = 60;
    std::array<Label, kSlotCount> m_labels{};
    Matrix m_labelOverlap{};
    Matrix m_areaOverlap{};
    std::array<int, kSlotCount> m_labelCount{};
    std::array<int, kSlotCount> m_areaCount{};
    std::array<bool, kSlotCount> m_groupFirst{};
    std::vector<Label> m_hoverEntries;
};

} // namespace tess
