#pragma once
// The section lane: analysed sections as coloured spans, a bar-snapped area
// chosen with the mouse, and a menu of six section and part edits, each
// confirmed in a small picker and sent out as a signal. The track lane
// inherits all of it and paints differently. GUI thread only.
#include "devui/timeline/SmfView.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAction;

namespace tess {

struct SectionItem {
    uint32_t timeS = 0;
    uint32_t timeE = 0;
    std::string name;
};

struct TrackPartItem {
    uint32_t timeS = 0;
    uint32_t timeE = 0;
    int track = 0;      // index of the track record in the section
    uint8_t part = 16;  // style-part code, 16 none
    std::string name;   // the section's name
};

class SectionAssignView : public SmfView {
    Q_OBJECT
public:
    explicit SectionAssignView(QWidget* parent = nullptr);

    void setCurrentSectionName(const std::string& name) { m_currentSectionName = name; }
    const std::string& currentSectionName() const { return m_currentSectionName; }
    void setAreaSnap(bool snapStart, bool snapEnd);
    void setSelectArea(int start, int end);
    void setRowHeight(int rowHeight) { m_rowHeight = rowHeight; }
    int rowHeight() const { return m_rowHeight; }
    // Rows from the top that stand for a channel each; a right press below
    // them names no channel, and the channel's part commands do nothing.
    void setChannelRows(int rows) { m_channelRows = rows; }
    virtual int channelRows() const { return m_channelRows; }
    int areaStart() const { return m_areaStart; }
    int areaEnd() const { return m_areaEnd; }
    int menuSection() const { return m_menuSection; }
    int menuRow() const { return m_menuRow; }
    const std::vector<SectionItem>& sectionItems() const { return m_sectionItems; }
    const std::vector<TrackPartItem>& trackItems() const { return m_trackItems; }
    const std::vector<QAction*>& menuActions() const { return m_menuActions; }

    // Reloads both item lists from the analysis and repaints at once.
    virtual void rebuildItems();
    void refresh() override;

signals:
    void signalsUpdateSection(int kind, const ulng start, const ulng end);
    void signalsClearSection(int kind);
    void signalsSwapSection(int kind1, int kind2);
    void signalsChangePartAssign(int kind, int track, int part);
    void signalsChangeArea(int start, int end);
    void signalsSwapPartAssign(int kind, int track1, int track2);

public slots:
    void onUpdateSection();
    void onClearSection();
    void onSwapSection();
    void onChangePartAssign();
    void onRemovePartAssign();
    void onSwapPartAssign();

protected:
    virtual void drawSections(QPainter& p);
    void drawLocation(QPainter& p);
    void drawSelectStart(QPainter& p);
    // Fills the rectangle with the highlight colour when the name is the current section's.
    QColor sectionColour(const std::string& name) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    std::vector<SectionItem> m_sectionItems;
    std::vector<TrackPartItem> m_trackItems;
    std::string m_currentSectionName;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_areaStart = 0;   // ticks
    int m_areaEnd = 0;     // ticks
    int m_menuSection = -1;
    int m_menuRow = 0;
    bool m_snapStart = true;
    bool m_snapEnd = false;
    int m_rowHeight = 20;
    int m_channelRows = 16;

private:
    // 0 when all six actions exist.
    uint32_t buildMenu();
    bool inside(QPoint at) const;
    // Snaps the area to the song's bar grid from the two ends' x.
    void areaFromDrag(int lo, int hi);
    void reportArea(QPoint at);
    QString menuTarget(const QString& what) const;

    std::vector<QAction*> m_menuActions;
};

} // namespace tess
