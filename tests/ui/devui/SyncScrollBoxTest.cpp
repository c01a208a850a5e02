// The synchronised scroll box: grid, shares, zoom steps and limits, bar
// syncing, content sizes; the clickable label.
#include "devui/timeline/KvClickedLabel.h"
#include "devui/timeline/KvFrame.h"
#include "devui/timeline/KvSyncScrollBox.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// A box of `rows` x 1 with a plain widget of the given size in every cell.
std::unique_ptr<KvSyncScrollBox> makeBox(int rows, QSize boxSize, QSize content)
{
    auto box = std::make_unique<KvSyncScrollBox>();
    box->resize(boxSize);
    // The grid has to have its size before cells are fetched, since cell() gives null outside it.
    box->setRowCount(rows);
    box->setColumnCount(1);
    for (int r = 0; r < rows; ++r) {
        auto* w = new QWidget;
        w->setMinimumSize(content);
        // The scroll area takes ownership of the widget, so it is never deleted here.
        box->cell(r, 0)->setWidget(w);
    }
    // Shown, so that a resize lays out at once.
    box->show();
    box->updateLayout();
    return box;
}

TEST(SyncScrollBox, CellsOutsideTheGridAreNull)
{
    auto box = makeBox(2, {300, 200}, {100, 50});
    EXPECT_NE(box->cell(1, 0), nullptr);
    // Negative indices and those equal to the count are both outside; the column bars follow the
    // same rule.
    EXPECT_EQ(box->cell(-1, 0), nullptr);
    EXPECT_EQ(box->cell(0, 1), nullptr);
    EXPECT_EQ(box->cell(2, 0), nullptr);
    EXPECT_EQ(box->columnScrollBar(1), nullptr);
    EXPECT_NE(box->columnScrollBar(0), nullptr);
}

TEST(SyncScrollBox, RowsShareTheRoomLeft)
{
    auto box = std::make_unique<KvSyncScrollBox>();
    box->show();
    box->setRowCount(3);
    box->setColumnCount(1);
    const int barHeight = box->columnScrollBar(0)->sizeHint().height();
    // The bar's height depends on the style, so it is added on top to leave exactly 100 pixels for
    // the rows. 100 / 3 is 33 with 1 left over, which goes to the first row: 34, 33, 33. The third
    // row therefore starts at 67.
    box->resize(200, 100 + barHeight);
    box->updateLayout();
    EXPECT_EQ(box->cell(0, 0)->height(), 34);
    EXPECT_EQ(box->cell(1, 0)->height(), 33);
    EXPECT_EQ(box->cell(2, 0)->height(), 33);
    EXPECT_EQ(box->cell(2, 0)->y(), 67);

    // The time line's five fixed rows; the one column takes the width less the row bars.
    box->setRowCount(5);
    const int heights[] = {20, 23, 485, 20, 20};
    for (int r = 0; r < 5; ++r)
        box->setRowHeight(r, heights[r]);
    // The fixed heights add up to 568, more than the box's 300, and are kept all the same instead
    // of being shrunk to fit. No updateLayout() is needed, as the box is shown.
    box->resize(640, 300);
    int y = 0;
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(box->cell(r, 0)->geometry(), QRect(0, y, 640 - box->rowScrollBar(0)->sizeHint().width(), heights[r]))
            << r;
        y += heights[r];
    }
}

TEST(SyncScrollBox, UnchangedCountDoesNotLayOutAgain)
{
    auto box = makeBox(2, {300, 200}, {100, 50});
    // An odd geometry serves as a marker: any new layout would overwrite it.
    box->cell(0, 0)->setGeometry(1, 2, 3, 4);
    box->setRowCount(2);
    box->setColumnCount(1);
    EXPECT_EQ(box->cell(0, 0)->geometry(), QRect(1, 2, 3, 4));
}

// One click on a zoom button. Mode 0 steps by one; mode 1 doubles or halves.
struct ZoomCase {
    int mode;
    int from;
    bool zoomIn;
    int maximum;
    int expected; // equal to `from`: no signal
};

TEST(SyncScrollBox, ZoomStepsAndLimits)
{
    // The new step is first raised to the minimum of 1 and then lowered to the maximum, so a
    // maximum of 0 gives 0. From 3, halving gives 1.5 and so 1; from 8, doubling gives 16 and so
    // 13.
    const ZoomCase cases[] = {
        {0, 1, false, 13, 1}, // 0 raised to the minimum: unchanged
        {0, 4, true, 13, 5},
        {1, 3, false, 13, 1}, // 1.5 truncated
        {1, 8, true, 13, 13}, // 16 lowered to the maximum
        {1, 1, true, 0, 0},   // a maximum below the minimum wins
        {1, 4, false, 0, 0},
    };
    for (const ZoomCase& c : cases) {
        auto box = makeBox(1, {300, 100}, {100, 50});
        box->setZoomMode(c.mode);
        box->setColumnMagnification(0, c.from);
        box->setColumnMaxMagnification(0, c.maximum);
        // Attached after the starting values are set, so that it counts the click alone.
        QSignalSpy spy(box.get(), &KvSyncScrollBox::horizontalMagnificationChanged);
        box->columnZoomButton(0, c.zoomIn)->click();
        const bool changed = c.expected != c.from;
        ASSERT_EQ(spy.count(), changed ? 1 : 0) << c.mode << " " << c.from;
        if (changed) {
            // The signal carries the column first and the magnification second.
            EXPECT_EQ(spy.at(0).at(1).toInt(), c.expected) << c.mode << " " << c.from;
        }
    }

    // Mode 1 from the defaults: in 1, 2, 4, 8, 13; out 13, 6, 3, 1.
    auto box = makeBox(1, {300, 100}, {100, 50});
    box->setZoomMode(1);
    std::vector<int> seen;
    QObject::connect(box.get(), &KvSyncScrollBox::horizontalMagnificationChanged,
                     [&](int, int m) { seen.push_back(m); });
    // Five clicks each way, but seven values: the fifth click in finds 13 already reached, and the
    // last two out find 1. Unchanged steps aren't announced.
    for (int i = 0; i < 5; ++i)
        box->columnZoomButton(0, true)->click();
    for (int i = 0; i < 5; ++i)
        box->columnZoomButton(0, false)->click();
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 8, 13, 6, 3, 1}));
}

TEST(SyncScrollBox, OneBarMovesTheWholeColumn)
{
    auto box = makeBox(3, {300, 300}, {2000, 400});
    // Gives the column bar its range; 250 and 40 below both lie within it.
    box->setColumnContentWidth(0, 2000, 0);
    QScrollBar* own = box->cell(1, 0)->horizontalScrollBar();
    // Moves the bar of a middle cell, which has to pass the value to the column bar and to the
    // cells above and below.
    own->setValue(250);
    EXPECT_EQ(box->columnScrollBar(0)->value(), 250);
    EXPECT_EQ(box->cell(0, 0)->horizontalScrollBar()->value(), 250);
    EXPECT_EQ(box->cell(2, 0)->horizontalScrollBar()->value(), 250);

    // The other direction: from the column bar to all three cells.
    box->columnScrollBar(0)->setValue(40);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(box->cell(r, 0)->horizontalScrollBar()->value(), 40) << r;
}

TEST(SyncScrollBox, ContentSizesAndResize)
{
    auto box = makeBox(2, {300, 300}, {100, 50});
    QScrollBar* col = box->columnScrollBar(0);
    const int page = col->pageStep();
    // The third argument is a position to bring into view, placed a quarter of a page from the
    // left edge. With a page of 280 the bar goes to 400 - 70 = 330, its maximum is 720 and its
    // single step 140.
    box->setColumnContentWidth(0, 1000, 400);
    EXPECT_EQ(col->maximum(), 1000 - page);
    EXPECT_EQ(col->singleStep(), page / 2);
    EXPECT_EQ(col->value(), 400 - page / 4);
    // The width is also passed on to the widgets in the cells, here the second row's.
    EXPECT_EQ(box->cell(1, 0)->widget()->minimumWidth(), 1000);

    box->setRowContentHeight(1, 600);
    box->setRowContentHeight(2, 600); // no such row: ignored
    box->setRowContentHeight(-1, 600);
    const int rowMax = box->rowScrollBar(1)->maximum();
    // The range ends where the last page of the content fills the view.
    EXPECT_EQ(rowMax, 600 - box->rowScrollBar(1)->pageStep());

    // A resize leaves the columns no scrolling until the content width is set
    // again; the rows keep their range from the widgets' heights.
    box->resize(320, 300);
    EXPECT_EQ(col->maximum(), 0);
    EXPECT_EQ(col->value(), 0);
    EXPECT_EQ(box->rowScrollBar(1)->maximum(), 600 - box->rowScrollBar(1)->pageStep());
}

TEST(ClickedLabel, EveryButtonReleaseClicks)
{
    KvClickedLabel label;
    QSignalSpy spy(&label, &KvClickedLabel::clicked);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        // A release is sent without a press before it, and the label still counts it as a click.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), b, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &release);
    }
    ASSERT_EQ(spy.count(), 2);
    // The signal carries the label itself, so one receiver can serve several labels.
    EXPECT_EQ(spy.at(1).at(0).value<KvClickedLabel*>(), &label);
}

// Records where the mouse moves it receives land.
struct MoveLog : QObject {
    std::vector<QPoint> moves;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseMove)
            moves.push_back(static_cast<QMouseEvent*>(e)->position().toPoint());
        // False lets the event go on to the watched widget; the filter just listens.
        return false;
    }
};

TEST(Frame, HandsMovesToItsParent)
{
    QWidget parent;
    auto* frame = new KvFrame(&parent);
    frame->move(10, 20);
    MoveLog log;
    parent.installEventFilter(&log);
    // The point is rounded before the frame's offset of (10, 20) is added. -2.5 becomes -3 and
    // then 7; adding first would give 7.5 and round to 8. Likewise 3.5 becomes 4 and then 14.
    for (QPointF at : {QPointF(3.5, 4.4), QPointF(-2.5, 0.6)}) {
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame, &move);
    }
    EXPECT_EQ(log.moves, (std::vector<QPoint>{{14, 24}, {7, 21}})); // halves away from zero

    KvFrame orphan(nullptr); // no parent: nothing to hand on
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // There is nothing to compare: the check is that the event is handled without a parent to send
    // it to.
    QCoreApplication::sendEvent(&orphan, &move);
}

TEST(SyncScrollBox, ZoomButtonsCarryTheirPictures)
{
    auto box = makeBox(1, {300, 100}, {100, 50});
    for (bool in : {true, false}) {
        const QIcon icon = box->columnZoomButton(0, in)->icon();
        // Both states are asked for, since a button can draw its icon in either; a picture that
        // failed to load would give a null pixmap.
        for (QIcon::State state : {QIcon::Off, QIcon::On})
            EXPECT_FALSE(icon.pixmap(QSize(16, 16), QIcon::Normal, state).isNull()) << in << state;
    }
}

} // namespace
} // namespace tess
