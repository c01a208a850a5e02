/*
 * Lays out a grid of scroll areas and steers them with one outer bar per row and per column. A
 * move of an outer bar or of a cell's hidden bar reaches one of two slots, which reads the row or
 * column from the sender's "index" property and sets the related bars to the same value. A zoom
 * click changes only the stored magnification and emits a signal; the content width is set
 * separately through setColumnContentWidth. Changes of row or column count and resizing end in
 * updateLayout, which places cells, bars and buttons.
 */
#include "devui/timeline/KvSyncScrollBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

// The pictures live in this static library: pull them in by hand.
static void initDevuiResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, which is why this helper stands outside
    // tess.
    Q_INIT_RESOURCE(devui);
}

namespace tess {

namespace {

QIcon zoomIcon(bool zoomIn)
{
    QIcon icon;
    if (zoomIn) {
        icon.addFile(QStringLiteral(":/newPrefix/img/btn_zoom_in_off.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QStringLiteral(":/newPrefix/img/btn_zoom_in_on.png"), QSize(), QIcon::Normal, QIcon::On);
    } else {
        icon.addFile(QStringLiteral(":/newPrefix/img/btn_zoom_out_off.png"), QSize(), QIcon::Normal, QIcon::Off);
        icon.addFile(QStringLiteral(":/newPrefix/img/btn_zoom_out_on.png"), QSize(), QIcon::Normal, QIcon::On);
    }
    return icon;
}

// The button carries all that zoomClicked needs: the row or column, the step for additive zoom,
// the factor for multiplying zoom, and the mode that picks between them. It starts hidden, in
// additive mode.
QPushButton* newZoomButton(QWidget* box, int index, bool zoomIn)
{
    auto* b = new QPushButton(box);
    b->setProperty("index", index);
    b->setProperty("offset", zoomIn ? 1 : -1);
    b->setProperty("magni", zoomIn ? 2.0 : 0.5);
    b->setProperty("mode", 0);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(zoomIcon(zoomIn));
    b->setCheckable(false);
    b->setFlat(true);
    b->hide();
    return b;
}

// Moves a bar without re-entering the box's own slot for it.
template <class Slot>
void setQuietly(QScrollBar* bar, int value, KvSyncScrollBox* box, Slot slot)
{
    if (bar->value() == value)
        return;
    // Only the link to the box's slot is cut, so others still hear of the move. With the link in
    // place, a bar with a shorter range could clamp 100 to 80, report 80 and drag the rest back
    // with it.
    QObject::disconnect(bar, &QScrollBar::valueChanged, box, slot);
    bar->setValue(value);
    QObject::connect(bar, &QScrollBar::valueChanged, box, slot, Qt::UniqueConnection);
}

// The scroll area recomputes its own bars from the placed widget at once,
// not at the next event-loop turn.
void refreshArea(QScrollArea* area)
{
    QEvent ev(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &ev);
}

} // namespace

SyncBarInfo::SyncBarInfo(Qt::Orientation orientation, int index, KvSyncScrollBox* box)
    : bar(new QScrollBar(orientation, box)), zoomIn(newZoomButton(box, index, true)),
      zoomOut(newZoomButton(box, index, false))
{
    bar->setProperty("index", index);
    bar->show();
    const bool column = orientation == Qt::Horizontal;
    // A horizontal bar serves a column, so its buttons go to the horizontal slot. The slot then
    // picks this record out of its list by the index.
    auto slot = column ? &KvSyncScrollBox::horizontalZoomButtonClicked : &KvSyncScrollBox::verticalZoomButtonClicked;
    QObject::connect(zoomIn, &QPushButton::clicked, box, slot);
    QObject::connect(zoomOut, &QPushButton::clicked, box, slot);
}

SyncBarInfo::~SyncBarInfo()
{
    // The three widgets are also children of the box. Deleting one takes it off the parent's list,
    // so nothing is deleted twice, provided the record goes before the box deletes its children.
    delete bar;
    delete zoomIn;
    delete zoomOut;
}

KvSyncScrollBox::KvSyncScrollBox(QWidget* parent) : QWidget(parent)
{
    initDevuiResources();
}

KvSyncScrollBox::~KvSyncScrollBox()
{
    // The placed views go with their scroll areas, which are our children;
    // the records delete their bars and buttons before the children go.
    m_rowBars.clear();
    m_columnBars.clear();
}

QScrollArea* KvSyncScrollBox::newCell(int row, int column)
{
    auto* area = new QScrollArea(this);
    area->setFrameStyle(0);
    // The views take the column's content width; a viewport wider than that fills it.
    area->setWidgetResizable(true);
    // Both bars use the same property name, but the horizontal one holds the column and the
    // vertical one the row. These numbers stay right because rows and columns are added and
    // removed only at the end.
    area->horizontalScrollBar()->setProperty("index", column);
    area->verticalScrollBar()->setProperty("index", row);
    area->show();
    return area;
}

void KvSyncScrollBox::dropCell(QScrollArea* cell)
{
    // QScrollArea owns the widget placed in it, so a view still in the cell is destroyed too.
    delete cell;
}

void KvSyncScrollBox::setRowCount(int count)
{
    count = std::max(count, 0);
    if (count == m_rowCount)
        return;
    if (count > m_rowCount) {
        for (int r = m_rowCount; r < count; ++r) {
            std::vector<QScrollArea*> row;
            // The new row gets a cell for each present column, so that all rows of m_cells stay
            // m_columnCount long; other code indexes them without a further check.
            for (int c = 0; c < m_columnCount; ++c)
                row.push_back(newCell(r, c));
            m_cells.push_back(std::move(row));
            m_rowBars.push_back(std::make_unique<SyncBarInfo>(Qt::Vertical, r, this));
        }
    } else {
        for (int r = m_rowCount - 1; r >= count; --r) {
            for (QScrollArea* cell : m_cells.back())
                dropCell(cell);
            m_cells.pop_back();
            m_rowBars.pop_back();
        }
    }
    // The count is stored before the two calls because both loop up to it. Bars of new rows would
    // otherwise be neither connected nor placed.
    m_rowCount = count;
    connectScrollBars();
    updateLayout();
}

void KvSyncScrollBox::setColumnCount(int count)
{
    count = std::max(count, 0);
    if (count == m_columnCount)
        return;
    if (count > m_columnCount) {
        // Each row is extended, and below each is shortened, by the same number of cells to keep
        // the grid rectangular.
        for (int r = 0; r < m_rowCount; ++r)
            for (int c = m_columnCount; c < count; ++c)
                m_cells[static_cast<size_t>(r)].push_back(newCell(r, c));
        for (int c = m_columnCount; c < count; ++c)
            m_columnBars.push_back(std::make_unique<SyncBarInfo>(Qt::Horizontal, c, this));
    } else {
        for (int c = m_columnCount - 1; c >= count; --c) {
            for (auto& row : m_cells) {
                dropCell(row.back());
                row.pop_back();
            }
            m_columnBars.pop_back();
        }
    }
    m_columnCount = count;
    connectScrollBars();
    updateLayout();
}

void KvSyncScrollBox::setRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // Only noted here; the cells move at the next updateLayout. A negative height puts the row
    // back among those that share the free room.
    m_rowBars[static_cast<size_t>(row)]->fixedSize = height;
}

QScrollArea* KvSyncScrollBox::cell(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return nullptr;
    return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

QScrollBar* KvSyncScrollBox::columnScrollBar(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return nullptr;
    return m_columnBars[static_cast<size_t>(column)]->bar;
}

QScrollBar* KvSyncScrollBox::rowScrollBar(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    return m_rowBars[static_cast<size_t>(row)]->bar;
}

QPushButton* KvSyncScrollBox::columnZoomButton(int column, bool zoomIn) const
{
    if (column < 0 || column >= m_columnCount)
        return nullptr;
    const auto& info = *m_columnBars[static_cast<size_t>(column)];
    return zoomIn ? info.zoomIn : info.zoomOut;
}

int KvSyncScrollBox::columnMagnification(int column) const
{
    // An unknown column reads as magnification 1.
    if (column < 0 || column >= m_columnCount)
        return 1;
    return m_columnBars[static_cast<size_t>(column)]->magnification;
}

void KvSyncScrollBox::setColumnMagnification(int column, int magnification)
{
    if (column < 0 || column >= m_columnCount)
        return;
    auto& info = *m_columnBars[static_cast<size_t>(column)];
    // The maximum is applied last, so it wins if the two limits cross. No signal is emitted and no
    // content is resized, unlike after a click on a zoom button.
    info.magnification = std::min(std::max(magnification, info.minMagnification), info.maxMagnification);
}

void KvSyncScrollBox::setColumnContentWidth(int column, int width, int position)
{
    if (column < 0 || column >= m_columnCount)
        return;
    QScrollBar* bar = m_columnBars[static_cast<size_t>(column)]->bar;
    // The page step is the column's visible width as updateLayout last set it, so this method
    // relies on an earlier layout.
    const int page = bar->pageStep();
    // Content 1000 wide in a page of 400 scrolls from 0 to 600. Content narrower than the page
    // makes the maximum negative, and QScrollBar then uses the minimum, 0.
    bar->setRange(0, width - page);
    bar->setSingleStep(page / 2);
    for (int r = 0; r < m_rowCount; ++r) {
        QScrollArea* area = m_cells[static_cast<size_t>(r)][static_cast<size_t>(column)];
        if (QWidget* w = area->widget()) {
            w->setMinimumWidth(width);
            // The cell's own bar must know its new range before it is moved below, or the value
            // would be clamped to the old one.
            refreshArea(area);
        }
    }
    // The wanted position lands a quarter of a page from the left edge: position 500 with a page
    // of 400 scrolls to 400. Near the start the value stops at 0, and past the end the bar clamps
    // it.
    setQuietly(bar, std::max(0, position - page / 4), this, &KvSyncScrollBox::horizontalScrollBarValueChanged);
    // The cells follow even when the outer value did not change.
    for (int r = 0; r < m_rowCount; ++r)
        setQuietly(m_cells[static_cast<size_t>(r)][static_cast<size_t>(column)]->horizontalScrollBar(),
                   bar->value(), this, &KvSyncScrollBox::horizontalScrollBarValueChanged);
}

void KvSyncScrollBox::setRowContentHeight(int row, int height)
{
    if (row < 0 || row >= m_rowCount)
        return;
    QScrollBar* bar = m_rowBars[static_cast<size_t>(row)]->bar;
    // A smaller range may move the bar's value, which the vertical slot then passes on to the
    // cells.
    bar->setRange(0, height - bar->pageStep());
    for (QScrollArea* area : m_cells[static_cast<size_t>(row)]) {
        if (QWidget* w = area->widget()) {
            w->setMinimumHeight(height);
            refreshArea(area);
        }
    }
    // The cells' ranges have just changed, so they are set to the outer bar's value again even if
    // that did not move.
    for (QScrollArea* area : m_cells[static_cast<size_t>(row)])
        setQuietly(area->verticalScrollBar(), bar->value(), this, &KvSyncScrollBox::verticalScrollBarValueChanged);
}

void KvSyncScrollBox::setColumnMaxMagnification(int column, int maximum)
{
    if (column < 0 || column >= m_columnCount)
        return;
    // The present magnification is not clamped at once: with 8 set and the maximum lowered to 4,
    // it stays 8 until the next zoom click or setColumnMagnification.
    m_columnBars[static_cast<size_t>(column)]->maxMagnification = maximum;
}

void KvSyncScrollBox::setColumnZoomButtonsVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columnCount)
        return;
    auto& info = *m_columnBars[static_cast<size_t>(column)];
    info.zoomShown = visible;
    info.zoomIn->setVisible(visible);
    info.zoomOut->setVisible(visible);
    // The buttons take their room from the end of the bar, so the bar has to be placed anew.
    updateLayout();
}

// Mode 1 multiplies the magnification; any other value adds or subtracts one step. Only buttons
// that exist now are changed, and later ones start in mode 0, so the mode must be set again after
// rows or columns are added.
void KvSyncScrollBox::setZoomMode(int mode)
{
    for (auto* bars : {&m_rowBars, &m_columnBars})
        for (auto& info : *bars) {
            info->zoomIn->setProperty("mode", mode);
            info->zoomOut->setProperty("mode", mode);
        }
}

// Runs over all bars after each change of count. UniqueConnection makes the repeat harmless;
// without it, old bars would call their slot several times per move.
void KvSyncScrollBox::connectScrollBars()
{
    for (int r = 0; r < m_rowCount; ++r) {
        connect(m_rowBars[static_cast<size_t>(r)]->bar, &QScrollBar::valueChanged, this,
                &KvSyncScrollBox::verticalScrollBarValueChanged, Qt::UniqueConnection);
        for (QScrollArea* area : m_cells[static_cast<size_t>(r)]) {
            // The cells' bars are hidden but still hold the scroll position and move, for example
            // with the wheel, so they are connected like the outer ones.
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                    &KvSyncScrollBox::horizontalScrollBarValueChanged, Qt::UniqueConnection);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &KvSyncScrollBox::verticalScrollBarValueChanged, Qt::UniqueConnection);
        }
    }
    for (auto& info : m_columnBars)
        connect(info->bar, &QScrollBar::valueChanged, this, &KvSyncScrollBox::horizontalScrollBarValueChanged,
                Qt::UniqueConnection);
}

// Fixed sizes are taken off first, and the flexible entries share what is left, each rounded up
// from the remaining room. With room 100, one entry fixed at 30 and three flexible ones, the 70
// left is split into 24, 23 and 23, so no pixel is lost. If the fixed sizes use up more than the
// room, flexible entries get 0.
std::vector<int> KvSyncScrollBox::shareRoom(const std::vector<std::unique_ptr<SyncBarInfo>>& bars, int room)
{
    std::vector<int> sizes(bars.size(), 0);
    int flexible = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (bars[i]->fixedSize >= 0) {
            sizes[i] = bars[i]->fixedSize;
            room -= sizes[i];
        } else {
            ++flexible;
        }
    }
    for (size_t i = 0; i < bars.size() && flexible > 0; ++i) {
        if (bars[i]->fixedSize >= 0)
            continue;
        const int q = room / flexible;
        const int take = std::max(0, q * flexible != room ? q + 1 : q);
        sizes[i] = take;
        room -= take;
        --flexible;
    }
    return sizes;
}

void KvSyncScrollBox::updateLayout()
{
    // The first bar's size hint stands for all of them; without rows or columns nothing is
    // reserved.
    const int rowBarWidth = m_rowCount > 0 ? m_rowBars[0]->bar->sizeHint().width() : 0;
    const int colBarHeight = m_columnCount > 0 ? m_columnBars[0]->bar->sizeHint().height() : 0;
    const std::vector<int> rowHeights = shareRoom(m_rowBars, height() - colBarHeight);
    const std::vector<int> colWidths = shareRoom(m_columnBars, width() - rowBarWidth);

    int y = 0;
    int xEnd = 0;
    for (int r = 0; r < m_rowCount; ++r) {
        const int h = rowHeights[static_cast<size_t>(r)];
        int x = 0;
        for (int c = 0; c < m_columnCount; ++c) {
            const int w = colWidths[static_cast<size_t>(c)];
            m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)]->setGeometry(x, y, w, h);
            x += w;
        }
        xEnd = x;
        auto& info = *m_rowBars[static_cast<size_t>(r)];
        // The two square buttons follow the bar: in a row 200 high with bars 16 wide, the bar
        // keeps 200 - 32 = 168.
        const int len = h - (info.zoomShown ? 2 * rowBarWidth : 0);
        info.bar->setGeometry(xEnd, y, width() - xEnd, len);
        info.bar->setPageStep(h);
        // The row's content height is read back from the widget in its first cell, where
        // setRowContentHeight left it as minimum height. A row without a widget there keeps its
        // range.
        if (m_columnCount > 0)
            if (QWidget* w = m_cells[static_cast<size_t>(r)][0]->widget())
                info.bar->setRange(0, w->minimumHeight() - h);
        if (info.zoomShown) {
            info.zoomOut->setGeometry(xEnd, y + len, rowBarWidth, rowBarWidth);
            info.zoomIn->setGeometry(xEnd, y + len + rowBarWidth, rowBarWidth, rowBarWidth);
        }
        y += h;
    }
    const int yEnd = y;
    int x = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        const int w = colWidths[static_cast<size_t>(c)];
        auto& info = *m_columnBars[static_cast<size_t>(c)];
        const int len = w - (info.zoomShown ? 2 * colBarHeight : 0);
        const int v = info.bar->value();
        info.bar->setGeometry(x, yEnd, len, height() - yEnd);
        // Must come before setColumnContentWidth, which takes the range and the quarter-page
        // offset from the page step.
        info.bar->setPageStep(w);
        if (m_rowCount > 0)
            setColumnContentWidth(c, w, v);
        if (info.zoomShown) {
            info.zoomOut->setGeometry(x + len, yEnd, colBarHeight, colBarHeight);
            info.zoomIn->setGeometry(x + len + colBarHeight, yEnd, colBarHeight, colBarHeight);
        }
        x += w;
    }
}

void KvSyncScrollBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void KvSyncScrollBox::horizontalScrollBarValueChanged(int value)
{
    // sender() is set only while a signal is being delivered; called directly, the slot finds no
    // index and does nothing.
    const QObject* s = sender();
    const QVariant index = s ? s->property("index") : QVariant();
    if (!index.isValid())
        return;
    const int c = index.toInt();
    if (c < 0 || c >= m_columnCount)
        return;
    constexpr auto slot = &KvSyncScrollBox::horizontalScrollBarValueChanged;
    // The bar that sent the signal already has this value, so setQuietly leaves it alone and only
    // the others move.
    setQuietly(m_columnBars[static_cast<size_t>(c)]->bar, value, this, slot);
    for (int r = 0; r < m_rowCount; ++r)
        setQuietly(m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)]->horizontalScrollBar(), value, this, slot);
}

// Works like the horizontal slot, except that the index is a row and all cells of that row follow.
void KvSyncScrollBox::verticalScrollBarValueChanged(int value)
{
    const QObject* s = sender();
    const QVariant index = s ? s->property("index") : QVariant();
    if (!index.isValid())
        return;
    const int r = index.toInt();
    if (r < 0 || r >= m_rowCount)
        return;
    constexpr auto slot = &KvSyncScrollBox::verticalScrollBarValueChanged;
    setQuietly(m_rowBars[static_cast<size_t>(r)]->bar, value, this, slot);
    for (QScrollArea* area : m_cells[static_cast<size_t>(r)])
        setQuietly(area->verticalScrollBar(), value, this, slot);
}

void KvSyncScrollBox::zoomClicked(std::vector<std::unique_ptr<SyncBarInfo>>& bars, bool horizontal)
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    const QVariant index = button->property("index");
    const QVariant offset = button->property("offset");
    if (!index.isValid() || !offset.isValid())
        return;
    const int i = index.toInt();
    // The sign is tested before the cast, so a negative index gives no record and not a huge
    // position.
    SyncBarInfo* info = (i >= 0 && static_cast<size_t>(i) < bars.size()) ? bars[static_cast<size_t>(i)].get() : nullptr;
    const int cur = info ? info->magnification : 1;
    // In mode 0 a magnification of 4 goes to 5 or 3. In mode 1 it is doubled or halved and the
    // fraction dropped, so 5 halves to 2; halving 1 gives 0, which the lower limit then catches.
    int next = cur + offset.toInt();
    if (button->property("mode").toInt() == 1)
        next = static_cast<int>(button->property("magni").toFloat() * static_cast<float>(cur));
    // Without a record both limits and the current value are 1, so the method returns below with
    // no signal.
    const int lo = info ? info->minMagnification : 1;
    const int hi = info ? info->maxMagnification : 1;
    if (next < lo)
        next = lo;
    if (next > hi)
        next = hi;
    // A click at the limit changes nothing and stays silent.
    if (next == cur)
        return;
    // Stored before the signal goes out, so a listener that asks columnMagnification gets the new
    // value.
    if (info)
        info->magnification = next;
    if (horizontal)
        emit horizontalMagnificationChanged(i, next);
    else
        emit verticalMagnificationChanged(i, next);
}

void KvSyncScrollBox::horizontalZoomButtonClicked()
{
    zoomClicked(m_columnBars, true);
}

void KvSyncScrollBox::verticalZoomButtonClicked()
{
    zoomClicked(m_rowBars, false);
}

} // namespace tess
