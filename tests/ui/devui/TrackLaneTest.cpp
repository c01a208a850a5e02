// The track lanes rendered to an image: note rows, part labels, selection.
#include "devui/timeline/TrackView.h"

#include "DevuiFixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tess {
namespace {

// 98 ticks per pixel at magnification 1.
struct Lanes {
    std::unique_ptr<VelbrookCore> core = test::makeCore(48000);
    TrackView view;

    explicit Lanes(int tracks)
    {
        for (int i = 0; i < tracks; ++i)
            test::addTrack(*core);
        view.setCore(core.get());
        view.setTimeScale(48000);
        view.setRowHeight(30);
        view.resize(300, tracks * 30);
    }
};

// Pixel rows of column x inside [top, top + 29) that are black.
std::vector<int> blackRows(const QImage& img, int x, int top)
{
    std::vector<int> rows;
    for (int y = top; y < top + 29; ++y)
        if (img.pixel(x, y) == qRgb(0, 0, 0))
            rows.push_back(y - top);
    return rows;
}

TEST(TrackLane, NotesTakeTheirRowInTheTrack)
{
    Lanes lanes(2);
    CTrk& t1 = *lanes.core->getSmf()->getTrack(1);
    test::addNote(t1, 0, 1960, 127);       // x 2..21
    test::addNote(t1, 1960, 3920, 0);      // x 22..41
    test::addNote(t1, 3920, 5880, 64);     // x 42..61
    // A second note-on restarts the note; an unmatched note-off and a note left open draw nothing.
    discard(t1.appendEvent(test::newEvent(5880, 0x90, 0, 60, 90)), "fixture");
    test::addNote(t1, 7840, 9800, 60);     // x 82..101 only
    discard(t1.appendEvent(test::newEvent(10000, 0x80, 0, 61, 0)), "fixture");
    discard(t1.appendEvent(test::newEvent(11760, 0x90, 0, 62, 90)), "fixture");
    const QImage img = test::renderWidget(lanes.view);
    struct Case {
        int x;
        std::vector<int> rows;
    };
    const Case cases[] = {{10, {0}}, {30, {28}}, {50, {14}}, {70, {}}, {90, {15}}, {150, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(blackRows(img, c.x, 30), c.rows) << c.x;
    // The first track has no notes; both rows end in a bottom line.
    EXPECT_EQ(blackRows(img, 30, 0), std::vector<int>{});
    EXPECT_TRUE(test::isDark(img, 150, 29));
    EXPECT_TRUE(test::isDark(img, 150, 59));
}

QRgb overWhite(std::initializer_list<QColor> fills)
{
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(Qt::white);
    QPainter p(&one);
    p.setOpacity(0.6);
    for (const QColor& c : fills)
        p.fillRect(0, 0, 1, 1, c);
    p.end();
    return one.pixel(0, 0);
}

bool hasRedText(const QImage& img, int left, int top)
{
    for (int y = top; y <= top + 14; ++y)
        for (int x = left; x < left + 40; ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > c.green() + 20)
                return true;
        }
    return false;
}

TEST(TrackLane, PartLabelsShowOnTheirTrack)
{
    Lanes lanes(5);
    // Track 3 plays Bass in the section, track 1 a song channel (no label).
    test::addSection(*lanes.core, "Main A", 980, 19600, {16, 2, 16, 10});
    lanes.view.rebuildItems();
    const QImage img = test::renderWidget(lanes.view);
    const QColor green(0, 255, 64), yellow(255, 255, 64);
    EXPECT_EQ(img.pixel(100, 3 * 30 + 25), overWhite({green, yellow}));
    EXPECT_EQ(img.pixel(100, 1 * 30 + 25), overWhite({yellow}));
    EXPECT_TRUE(hasRedText(img, 14, 3 * 30));
    EXPECT_FALSE(hasRedText(img, 14, 1 * 30));
    // The span stops three pixels before the section's end (x 202).
    EXPECT_EQ(img.pixel(199, 3 * 30 + 25), overWhite({green, yellow}));
    EXPECT_EQ(img.pixel(200, 3 * 30 + 25), qRgb(255, 255, 255));
}

TEST(TrackLane, SelectionAndNoCore)
{
    Lanes lanes(1);
    lanes.view.setSelectArea(4900, 9800); // x 52..102
    QImage img = test::renderWidget(lanes.view);
    EXPECT_EQ(img.pixel(80, 10), overWhite({QColor(0, 255, 255)}));
    EXPECT_EQ(img.pixel(102, 10), qRgb(255, 255, 255));
    // An empty area covers nothing.
    lanes.view.setSelectArea(4900, 4900);
    img = test::renderWidget(lanes.view);
    EXPECT_EQ(img.pixel(51, 10), qRgb(255, 255, 255));

    TrackView bare;
    bare.resize(50, 30);
    img = test::renderWidget(bare);
    EXPECT_EQ(img.pixel(2, 10), qRgb(255, 255, 255));
}

// A right press names the channel of the track row under it, and none
// below the song's last track (the lane fills its scroll area) or in a lane
// without channel rows.
TEST(TrackLane, RightPressNamesTheChannelOfItsRow)
{
    Lanes lanes(3);
    lanes.view.resize(300, 485);
    test::addSection(*lanes.core, "Main A", 0, 48000);
    struct Case {
        int y;
        int row;
    };
    for (const Case& c : {Case{0, 0}, Case{45, 1}, Case{89, 2}, Case{90, -1}, Case{480, -1}}) {
        test::mouse(lanes.view, QEvent::MouseButtonPress, {100, c.y}, Qt::RightButton, Qt::RightButton);
        EXPECT_EQ(lanes.view.menuSection(), 0) << c.y;
        EXPECT_EQ(lanes.view.menuRow(), c.row) << c.y;
    }
    SectionAssignView sections;
    sections.setCore(lanes.core.get());
    sections.setTimeScale(48000);
    sections.setRowHeight(30);
    sections.resize(300, 20);
    sections.setChannelRows(0);
    test::mouse(sections, QEvent::MouseButtonPress, {100, 10}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(sections.menuSection(), 0);
    EXPECT_EQ(sections.menuRow(), -1);
}

} // namespace
} // namespace tess
