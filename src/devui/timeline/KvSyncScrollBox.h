#pragma once
// The developers' time-line container: a grid of scroll areas whose own bars
// are hidden. One outer bar per row (right edge) and per column (bottom edge)
// keeps every cell of that row or column at one position, and each row and
// column carries a magnification with two zoom buttons. The box only counts
// and announces the magnification; the owner of the views rescales them.
// GUI thread only.
#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QScrollArea;
class QScrollBar;

namespace tess {

class KvSyncScrollBox;

// One record per row and per column.
struct SyncBarInfo {
    int fixedSize = -1;       // pixels; -1 takes a share of the room left
    bool zoomShown = false;   // zoom buttons visible and taking room
    int magnification = 1;
    int minMagnification = 1;
    int maxMagnification = 13;
    QScrollBar* bar = nullptr;       // child of the box
    QPushButton* zoomIn = nullptr;   // child of the box
    QPushButton* zoomOut = nullptr;  // child of the box

    // Qt::Horizontal for a column, Qt::Vertical for a row.
    SyncBarInfo(Qt::Orientation orientation, int index, KvSyncScrollBox* box);
    ~SyncBarInfo();
    SyncBarInfo(const SyncBarInfo&) = delete;
    SyncBarInfo& operator=(const SyncBarInfo&) = delete;
};

class KvSyncScrollBox : public QWidget {
    Q_OBJECT
public:
    explicit KvSyncScrollBox(QWidget* parent = nullptr);
    ~KvSyncScrollBox() override;

    void setRowCount(int count);
    void setColumnCount(int count);
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    // -1 makes the row share the room; the layout is not redone.
    void setRowHeight(int row, int height);
    QScrollArea* cell(int row, int column) const;
    QScrollBar* columnScrollBar(int column) const;
    QScrollBar* rowScrollBar(int row) const;
    void setColumnContentWidth(int column, int width, int position);
    void setRowContentHeight(int row, int height);
    void setColumnMaxMagnification(int column, int maximum);
    int columnMagnification(int column) const;
    // Clamped to the column's limits; no signal (the owner sets the lanes itself).
    void setColumnMagnification(int column, int magnification);
    void setColumnZoomButtonsVisible(int column, bool visible);
    // 0 steps the magnification by the button's "offset", 1 multiplies by "magni".
    void setZoomMode(int mode);
    QPushButton* columnZoomButton(int column, bool zoomIn) const;

    void updateLayout();
    void connectScrollBars();

signals:
    void horizontalMagnificationChanged(int column, int magnification);
    void verticalMagnificationChanged(int row, int magnification);

public slots:
    void horizontalScrollBarValueChanged(int value);
    void verticalScrollBarValueChanged(int value);
    void horizontalZoomButtonClicked();
    void verticalZoomButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* newCell(int row, int column);
    // Drops a detached cell together with the view placed in it.
    static void dropCell(QScrollArea* cell);
    // Shares `room` among the records without a fixed size (first ones take the extra pixel).
    static std::vector<int> shareRoom(const std::vector<std::unique_ptr<SyncBarInfo>>& bars, int room);
    void zoomClicked(std::vector<std::unique_ptr<SyncBarInfo>>& bars, bool horizontal);

    int m_rowCount = 0;
    int m_columnCount = 0;
    std::vector<std::unique_ptr<SyncBarInfo>> m_rowBars;
    std::vector<std::unique_ptr<SyncBarInfo>> m_columnBars;
    std::vector<std::vector<QScrollArea*>> m_cells; // [row][column], children of the box
};

} // namespace tess
