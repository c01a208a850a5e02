// The time-line manager: the five lanes, rescale limits, zoom relay, auto
// scroll and the relay of both lanes' edit requests.
#include "devui/timeline/KvSyncScrollBox.h"
#include "devui/timeline/RulerView.h"
#include "devui/timeline/TextView.h"
#include "devui/timeline/TrackView.h"
#include "devui/timeline/scroolAreaMngr.h"

#include "DevuiFixtures.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Drives the time-line manager through a real scroll box and checks what reaches the lanes. The
// fixture fills a core with three tracks, sizes and shows the box, then has the manager build the
// views before connecting them. After that the tests click the box's zoom button, set play
// positions or emit lane signals, and read the result back from the lanes, the scroll bars or
// spies on the manager. The core, the box and the section combo are shared with the manager by
// pointer.
struct TimeLine {
    std::unique_ptr<VelbrookCore> core;
    KvSyncScrollBox box;
    QComboBox sections;
    // Declared last because it is built from pointers to the three members above, and so is
    // destroyed before them.
    scroolAreaMngr mngr;

    explicit TimeLine(int32_t songLength = 48000) : core(test::makeCore(songLength)), mngr(&box, core.get(), &sections)
    {
        // The tracks must exist before buildViews(): the track lane's minimum height is later
        // expected to be 3 * 30.
        for (int i = 0; i < 3; ++i)
            test::addTrack(*core);
        box.resize(600, 640);
        box.show();
        mngr.buildViews();
        mngr.connectViews();
    }

    template <class Lane = SmfView>
    Lane* lane(int row) const
    {
        // The cast gives null when the lane is of another class, which BuildsFiveLanes uses to
        // tell lanes apart. The row must be 0 to 4, as the cell is dereferenced unchecked.
        return qobject_cast<Lane*>(box.cell(row, 0)->widget());
    }

    std::vector<int> magnifications() const
    {
        std::vector<int> m;
        for (int r = 0; r < 5; ++r)
            m.push_back(lane(r)->magnification());
        return m;
    }

    // Clicks zoom-in `n` times; the magnifications announced.
    std::vector<int> zoomIn(int n)
    {
        std::vector<int> seen;
        // The lambda writes to the local `seen`, so it is disconnected before the return; a later
        // click would otherwise write to a dead vector.
        const QMetaObject::Connection c = QObject::connect(
            &box, &KvSyncScrollBox::horizontalMagnificationChanged, [&](int, int m) { seen.push_back(m); });
        for (int i = 0; i < n; ++i)
            box.columnZoomButton(0, true)->click();
        QObject::disconnect(c);
        return seen;
    }
};

TEST(TimeLineManager, BuildsFiveLanes)
{
    TimeLine tl;
    ASSERT_EQ(tl.box.rowCount(), 5);
    ASSERT_EQ(tl.box.columnCount(), 1);
    EXPECT_NE(tl.lane<SectionAssignView>(0), nullptr);
    EXPECT_EQ(tl.lane<TrackView>(0), nullptr);
    EXPECT_NE(tl.lane<RulerView>(1), nullptr);
    EXPECT_NE(tl.lane<TrackView>(2), nullptr);
    EXPECT_NE(tl.lane<LabelTextView>(3), nullptr);
    EXPECT_NE(tl.lane<LabelTextView>(4), nullptr);
    const int heights[] = {20, 23, 485, 20, 20};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(tl.box.cell(r, 0)->height(), heights[r]) << r;
    EXPECT_EQ(tl.lane(2)->minimumHeight(), 3 * 30);
    EXPECT_EQ(tl.lane<TrackView>(2)->rowHeight(), 30);
    EXPECT_TRUE(tl.box.columnZoomButton(0, true)->isVisibleTo(&tl.box));

    // A second build keeps the lanes.
    SmfView* ruler = tl.lane(1);
    tl.mngr.buildViews();
    EXPECT_EQ(tl.lane(1), ruler);
}

TEST(TimeLineManager, RescaleLimitsTheZoom)
{
    struct Case {
        unsigned endTick;
        unsigned ticksPerBeat;
        std::vector<int> steps;
    };
    // Four clicks are made per case. 3840 / 480 is 8 beats, so the zoom doubles to 8 and the
    // fourth click announces nothing.
    const Case cases[] = {
        {3840, 480, {2, 4, 8}}, // 8 beats
        {300, 480, {}},         // under one beat
        {3840, 0, {}},          // no beat length
    };
    for (const Case& c : cases) {
        TimeLine tl;
        tl.mngr.rescale(c.endTick, c.ticksPerBeat);
        EXPECT_EQ(tl.zoomIn(4), c.steps) << c.endTick << "/" << c.ticksPerBeat;
    }
    // A rescale starts the zoom again from 1.
    TimeLine tl;
    tl.mngr.rescale(48000, 480);
    tl.zoomIn(3);
    tl.mngr.rescale(48000, 480);
    EXPECT_EQ(tl.magnifications(), std::vector<int>(5, 1));
    // Announcing 2 and not 16 shows that the box's own magnification was reset too, not just the
    // lanes'.
    EXPECT_EQ(tl.zoomIn(1), std::vector<int>{2});
}

TEST(TimeLineManager, ZoomReachesEveryLane)
{
    TimeLine tl;
    tl.mngr.rescale(48000, 480);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(tl.lane(r)->timeScale(), 100) << r;
    tl.box.columnZoomButton(0, true)->click();
    tl.box.columnZoomButton(0, true)->click();
    EXPECT_EQ(tl.magnifications(), std::vector<int>(5, 4));
    // The content width follows the top lane.
    const int width = tl.lane(0)->contentWidth();
    // At magnification 4 this is 192000 / 98 = 1959 in whole numbers, plus 2: 1961 pixels.
    EXPECT_EQ(width, 2 + 48000 * 4 / 98);
    EXPECT_EQ(tl.box.columnScrollBar(0)->maximum(), width - tl.box.columnScrollBar(0)->pageStep());
}

TEST(TimeLineManager, AutoScrollFollowsThePlayPosition)
{
    TimeLine tl(480000);
    tl.mngr.rescale(480000, 480);
    tl.zoomIn(3); // magnification 8: 8000 pixels wide
    QScrollBar* bar = tl.box.columnScrollBar(0);
    SmfView& tracks = *tl.lane(2);
    const int page = bar->pageStep();
    const int keep = page * 9 / 10;
    bar->setValue(1000);

    // The ticks are taken from the lane's own conversion, so the cases hold whatever page width
    // the platform style leaves.
    const uint32_t lastVisible = tracks.xToTick(1000 + page);
    struct Case {
        uint8_t autoScroll;
        uint32_t tick;
        int from;
        int to;
    };
    // With a page of 500, keep is 450. A tick at the right edge, x 1500, moves the bar to 1450 and
    // so ends up 50 pixels into the page. A tick just left of the page scrolls back until it sits
    // 450 pixels in.
    const Case cases[] = {
        {1, lastVisible, 1000, 1000 + keep},      // at the right edge: on by 9/10 of a page
        {1, lastVisible - 1, 1000, 1000},          // visible: nothing moves
        {1, tracks.xToTick(1000) - 1, 1000, tracks.tickToX(tracks.xToTick(1000) - 1) - keep},
        {0, lastVisible + 5000, 1000, 1000},       // following off
    };
    for (const Case& c : cases) {
        tl.core->engine.config.autoScroll = c.autoScroll;
        // The previous case may have moved the bar, so it is put back before the position is set.
        bar->setValue(c.from);
        tl.mngr.setLocation(c.tick);
        EXPECT_EQ(bar->value(), c.to) << c.tick;
        EXPECT_EQ(tl.box.cell(0, 0)->horizontalScrollBar()->value(), c.to) << c.tick;
        // The position is stored in the lanes even when nothing scrolls.
        EXPECT_EQ(tracks.location(), c.tick);
        EXPECT_EQ(tl.lane(0)->location(), c.tick);
    }
}

TEST(TimeLineManager, RelaysBothLanesEditRequests)
{
    TimeLine tl;
    QSignalSpy clears(&tl.mngr, &scroolAreaMngr::signalsClearSection);
    QSignalSpy parts(&tl.mngr, &scroolAreaMngr::signalsChangePartAssign);
    QSignalSpy areas(&tl.mngr, &scroolAreaMngr::signalsChangeArea);
    QSignalSpy messages(&tl.mngr, &scroolAreaMngr::signalUpdateMessage);
    // The signals are emitted straight from the lanes, without mouse input, so this tests the
    // connections alone. The section lane and the track lane take turns as sender.
    emit tl.lane<SectionAssignView>(0)->signalsClearSection(4);
    emit tl.lane<TrackView>(2)->signalsChangePartAssign(1, 2, 10);
    emit tl.lane<TrackView>(2)->signalsChangeArea(1920, 3840);
    emit tl.lane<SectionAssignView>(0)->signalUpdateMessage("hello");
    ASSERT_EQ(clears.count(), 1);
    EXPECT_EQ(clears.at(0).at(0).toInt(), 4);
    ASSERT_EQ(parts.count(), 1);
    EXPECT_EQ(parts.at(0), (QList<QVariant>{1, 2, 10}));
    ASSERT_EQ(areas.count(), 1);
    EXPECT_EQ(tl.lane(2)->location(), 1920u); // the area's start becomes the play position
    EXPECT_EQ(messages.count(), 1);

    // Kinds, snapping and the area reach the lanes they belong to.
    tl.mngr.setTextViewKinds(4, 2);
    // The first kind goes to lane 3, the second to lane 4.
    EXPECT_EQ(tl.lane<LabelTextView>(3)->kind(), 4);
    EXPECT_EQ(tl.lane<LabelTextView>(4)->kind(), 2);
    tl.mngr.setSelectArea(100, 200);
    EXPECT_EQ(tl.lane<TrackView>(2)->areaEnd(), 200);
    EXPECT_EQ(tl.lane<SectionAssignView>(0)->areaEnd(), 200);
}

} // namespace
} // namespace tess
