// Page state: scrolling and the page range, the interface status stack,
// side views, page mode with its usage event, and the separate windows'
// geometry against displays.
#include "viewmodels/ScreenArrangement.h"

#include "document/CInfoSmf.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/SectionViewModel.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tess {
namespace {

// Keeps the statuses in the order they are reported, so a test can compare what the listener heard
// with what the property returns.
struct StatusLog : ScreenArrangement::Notification {
    QList<int> seen;
    void uiStatusChanged(int uiStatus) override { seen << uiStatus; }
};

// Stands in for the page's root: records the geometry function calls.
class FakeRoot : public QObject {
    Q_OBJECT
public:
    // One text per call across the functions, which lets a test check their order as well as their
    // arguments.
    QStringList calls;
    // Invokable with QVariant arguments, the form in which functions of a QML page are called by
    // name from C++.
    Q_INVOKABLE void setChordPaletteGeometry(const QVariant& x, const QVariant& y, const QVariant& w)
    {
        calls << QStringLiteral("palette %1 %2 %3").arg(x.toInt()).arg(y.toInt()).arg(w.toInt());
    }
    Q_INVOKABLE void setDetailEditGeometry(const QVariant& x, const QVariant& y, const QVariant& w)
    {
        calls << QStringLiteral("detail %1 %2 %3").arg(x.toInt()).arg(y.toInt()).arg(w.toInt());
    }
    Q_INVOKABLE void raiseChordPaletteWindow() { calls << QStringLiteral("raise palette"); }
};

// An arrangement with what it depends on. The converter, the sections and the log come before it
// because it is given their addresses; settings and events take the place of the program's stores.
struct Page {
    VelbrookCore core;
    PositionConverter conv{&core};
    SectionViewModel sections{&core};
    StatusLog log;
    ScreenArrangement sa{&conv, &sections, &log};
    std::map<QString, int> settings;
    QStringList events;

    Page()
    {
        // Three services: read a setting, write one, send a usage event. The reader returns false
        // for an unknown key and leaves the value alone, so the caller can keep its default. The
        // functions capture this Page, so it has to stay where it is.
        sa.setServices({[this](const QString& k, int& v) {
                            auto it = settings.find(k);
                            if (it == settings.end())
                                return false;
                            v = it->second;
                            return true;
                        },
                        [this](const QString& k, int v) { settings[k] = v; },
                        [this](const QString& e, const QString& k, const QString& v) {
                            events << e + " " + k + "=" + v;
                        }});
    }
    // A song of 12,000 ticks (ten per pixel) at zoom level `zoom`.
    void song(int zoom)
    {
        core.getSmfInfo()->SongLength = 12000;
        core.getSmfInfo()->BarLine = {0, 1920, 3840};
        // Comes before setZoom, whose widths build on the ticks per pixel taken from the song
        // length here.
        conv.updateForSmf();
        conv.setZoom(zoom);
    }
};

TEST(ScreenArrangement, ScrollPositionIsLimitedAndSetsThePageRange)
{
    Page p;
    p.song(1); // 1252 pixels to scroll
    QSignalSpy spy(&p.sa, &ScreenArrangement::scrollPositionChanged);
    struct Case {
        double asked;
        double stored;
        int begX;
        int emits;
    };
    // 1.5 emits even over a stored 1.0: the unlimited argument is compared.
    for (const Case c : {Case{0.5, 0.5, 626, 1}, Case{0.5, 0.5, 626, 0}, Case{1.5, 1.0, 1252, 1},
                         Case{1.5, 1.0, 1252, 1}, Case{-2.0, 0.0, 0, 1}}) {
        // The cases build on each other: the second 0.5 stays silent because the first one stored
        // it. The page begins at position x 1252, so 0.5 gives 626, and ends one view further on.
        spy.clear();
        p.sa.setScrollPosition(c.asked);
        EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), c.stored) << c.asked;
        EXPECT_EQ(p.sa.pageBegX(), c.begX) << c.asked;
        EXPECT_EQ(p.sa.pageEndX(), c.begX + 1252) << c.asked;
        EXPECT_EQ(spy.count(), c.emits) << c.asked;
    }
    // The position is the tick's share of the song length, 3000 / 12000, not its x over the scroll
    // width.
    p.sa.setPositionFromTick(12000 / 4);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.25);
    // A step is a share of one view. At zoom 1 the view and the scrollable width are both 1252, so
    // half a view adds 0.5. The next step would reach 1.75 and stops at 1.
    p.sa.pageUp(0.5);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.75);
    p.sa.pageUp(1.0);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 1.0);
    p.sa.pageDown(0.25);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.75);
    p.sa.moveScrollPosition(0.5);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 1.25) << "moves are not limited";
}

// A wheel or a page step moves the page range with the view, so a drag
// inside the view does not scroll it; the range is that of the position shown.
TEST(ScreenArrangement, PageRangeFollowsEveryScroll)
{
    Page p;
    p.song(2); // 3,756 pixels to scroll
    p.sa.setScrollPosition(0.0);
    p.sa.moveScrollPosition(0.5);
    // Half of the 3756 scrollable pixels.
    EXPECT_EQ(p.sa.pageBegX(), 1878);
    EXPECT_EQ(p.sa.pageEndX(), 1878 + 1252);
    QSignalSpy spy(&p.sa, &ScreenArrangement::scrollPositionChanged);
    p.sa.pageScrollIfNeeded(1878 + 600, 0.25);
    EXPECT_EQ(spy.count(), 0) << "a point inside the view scrolls nothing";
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.5);
    // The view ends at 1878 + 1252 = 3130, and this point is at 3178, so the view moves on by a
    // quarter of its width: 0.25 x 1252 / 3756 is about 0.083 of the scroll range.
    p.sa.pageScrollIfNeeded(1878 + 1300, 0.25);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(p.sa.pageBegX(), int(3756 * (0.5 + 0.25 * 1252 / 3756.0)));
    p.sa.pageDown(1.0);
    // Written as the sum of the steps taken, so that the rounding in the expected value matches.
    // One whole view back from about 0.583 is a third of the range, leaving 0.25.
    EXPECT_EQ(p.sa.pageBegX(), int(3756 * (0.5 + 0.25 * 1252 / 3756.0 - 1252 / 3756.0)));
    // The stored position may leave 0 to 1 after a move, but the page range is limited to what can
    // be shown.
    p.sa.moveScrollPosition(3.0);
    EXPECT_EQ(p.sa.pageBegX(), 3756) << "past the end the view shows the end";
    p.sa.moveScrollPosition(-9.0);
    EXPECT_EQ(p.sa.pageBegX(), 0);
}

TEST(ScreenArrangement, NoScrollableWidthGivesTheEndsNeverNaN)
{
    Page p;
    // At zoom 0 the roll is as wide as the view, so the scrollable width that page steps divide by
    // is zero.
    p.song(0);
    QSignalSpy spy(&p.sa, &ScreenArrangement::scrollPositionChanged);
    p.sa.pageUp(0.25);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 1.0);
    p.sa.pageDown(0.25);
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.0);
    // Zero divided by zero is the step that would produce NaN, and a NaN stored once would spread
    // into each later move.
    p.sa.pageUp(0.0);
    EXPECT_FALSE(std::isnan(p.sa.scrollPosition()));
    // Tick 20000 is at x 2000, past the view, but with nothing to scroll the position goes to the
    // start.
    p.sa.followPlayPosition(20000); // past the view
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.0);
    p.sa.setBaseTick(100); // the whole song is visible: no span
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), 0.0);
    // Four signals from the five calls above.
    EXPECT_EQ(spy.count(), 4);
}

TEST(ScreenArrangement, FollowPlayPositionKeepsThePlayLineInView)
{
    Page p;
    p.song(1);
    p.sa.setScrollPosition(0.0);
    QSignalSpy spy(&p.sa, &ScreenArrangement::scrollPositionChanged);
    // Zoom 1 puts 5000 ticks at 5000 / 10 x 2 = 1000, inside the first view of 1252 pixels, so
    // nothing scrolls.
    p.sa.followPlayPosition(5000); // x 1000: in view
    EXPECT_EQ(spy.count(), 0);
    p.sa.followPlayPosition(9000); // x 1800, less half the first bar (192)
    EXPECT_EQ(spy.count(), 1);
    // Half a bar is kept visible before the play line: the first bar is 384 pixels wide, so the
    // view starts at 1800 - 192 = 1608. The stored value is about 1.28, because following, like
    // moving, does not limit it to 1.
    EXPECT_DOUBLE_EQ(p.sa.scrollPosition(), (1800.0 - 192) / 1252);
    p.sa.setPageLockOn(true);
    p.sa.followPlayPosition(100);
    EXPECT_EQ(spy.count(), 1) << "page lock keeps the view";
    // Takes an x, not a tick, and holds it between the two ends of the page shown.
    EXPECT_EQ(p.sa.limitPosition(5000), p.sa.pageEndX());
    EXPECT_EQ(p.sa.limitPosition(-5), p.sa.pageBegX());
}

TEST(ScreenArrangement, UiStatusIsAStack)
{
    Page p;
    QSignalSpy spy(&p.sa, &ScreenArrangement::uiStatusChanged);
    p.sa.setUiStatus(0); // empty stack: stays 0, still signals and notifies
    for (int s : {3, 5, 0})
        p.sa.setUiStatus(s);
    // A value other than 0 is pushed and 0 takes the top one off: after 3 and 5 the 0 removes 5
    // and shows 3 again. The listener receives the status that results, not the argument.
    EXPECT_EQ(p.sa.uiStatus(), 3);
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(p.log.seen, (QList<int>{0, 3, 5, 3}));
}

TEST(ScreenArrangement, SideViewsHideBeforeTheNextOpens)
{
    Page p;
    test::SignalRecorder rec(&p.sa);
    p.sa.openStyModalView(1, 0);
    p.sa.openStyModalView(2, 7);
    // The first open signals once. The second signals twice, hiding the left view and showing it
    // again, so a page sees a close between two views on the same side.
    EXPECT_EQ(rec.names, (QStringList{"leftStackViewVisibleChanged", "leftStackViewVisibleChanged",
                                      "leftStackViewVisibleChanged"}));
    EXPECT_TRUE(p.sa.leftStackViewVisible());
    EXPECT_EQ(p.sa.modalViewID(), 2);
    EXPECT_EQ(p.sa.modalOption(), 7);
    rec.clear();
    p.sa.openStyModalView(3, 0);
    // View 3 belongs to the right side; the left one is hidden first, so the two are not visible
    // together.
    EXPECT_EQ(rec.names, (QStringList{"leftStackViewVisibleChanged", "rightStackViewVisibleChanged"}));
    EXPECT_FALSE(p.sa.leftStackViewVisible());
    EXPECT_TRUE(p.sa.rightStackViewVisible());
    p.sa.closeStyModalView();
    EXPECT_FALSE(p.sa.rightStackViewVisible());
    EXPECT_EQ(p.sa.modalViewID(), 0);

    // The section panel and the tool tip signal every time.
    rec.clear();
    p.sa.openSectionPannel();
    // The property name has to match its declaration letter for letter. An unknown name gives an
    // invalid variant that reads as false, so it is this true check that shows the name is found.
    EXPECT_TRUE(p.sa.property("setctionSelectPanelVisible").toBool());
    p.sa.closeSectionPannel();
    EXPECT_FALSE(p.sa.property("setctionSelectPanelVisible").toBool());
    p.sa.openToolTip(12, 34, 0);
    EXPECT_EQ(p.sa.property("toolTipX").toInt(), 12);
    EXPECT_EQ(p.sa.property("toolTipY").toInt(), 34);
    EXPECT_TRUE(p.sa.property("toolTipVisible").toBool());
    p.sa.closeToolTip();
    EXPECT_FALSE(p.sa.property("toolTipVisible").toBool());
    EXPECT_EQ(rec.names, (QStringList{"setctionSelectPanelVisibleChanged", "setctionSelectPanelVisibleChanged",
                                      "toolTipXChanged", "toolTipYChanged", "toolTipVisibleChanged",
                                      "toolTipVisibleChanged"}));
}

TEST(ScreenArrangement, PageModeSendsItsUsageEventEveryTime)
{
    Page p;
    QSignalSpy spy(&p.sa, &ScreenArrangement::ftModeChanged);
    p.sa.setFtMode(1);
    p.sa.setFtMode(1);
    p.sa.setFtMode(0);
    // The change signal skips the repeated 1, while the usage event goes out for all three calls.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(p.events, (QStringList{"change_mode_edit Method=ScreenArrangement::setFtMode",
                                     "change_mode_edit Method=ScreenArrangement::setFtMode",
                                     "change_mode_easy Method=ScreenArrangement::setFtMode"}));
}

TEST(ScreenArrangement, SelectionFollowsTheSelectedSection)
{
    Page p;
    // The section is selected by id 1 although it is the sole one in the song, so an id is not a
    // position in the list.
    test::addSection(p.core, "Main B", 1920, 5760);
    p.sections.updateForSmf(1);
    p.sa.updateForSection();
    EXPECT_EQ(p.sa.selectBegTime(), 1920);
    EXPECT_EQ(p.sa.selectEndTime(), 5760);
    // With the list emptied, selecting the first section yields -1, the case that the arrangement
    // must not use as an index.
    p.core.getAnadInfo()->fabriSec.clear();
    p.sections.updateAndSelectFirstSection();
    ASSERT_EQ(p.sections.selectedSectionId(), -1);
    QSignalSpy spy(&p.sa, &ScreenArrangement::scrollPositionChanged);
    p.sa.updateForSection();
    EXPECT_EQ(p.sa.selectBegTime(), 0) << "no section: the empty range at the start";
    EXPECT_EQ(p.sa.selectEndTime(), 0);
    // The scroll signal still comes, so the page goes back to the start along with the empty
    // range.
    EXPECT_EQ(spy.count(), 1);
}

TEST(ScreenArrangement, MaximumWidthsFitTheDisplay)
{
    struct Case {
        QRect display;
        int palette;
        int detail;
    };
    // The detail widths fit (height - 30) x 1180 / 720: 1010 gives 1655 and 698 gives 1143. They
    // do not go below 550, even on a display 400 wide. The palette stays between 327 and 654, and
    // on the tall display its limit is the width of 400.
    for (const Case c : {Case{QRect(0, 0, 1920, 1040), 654, 1655}, Case{QRect(0, 0, 1366, 728), 589, 1143},
                         Case{QRect(0, 0, 800, 400), 327, 606}, Case{QRect(0, 0, 500, 300), 327, 550},
                         Case{QRect(0, 0, 400, 2000), 400, 550}}) {
        Page p;
        // A static call: the display is shared by all arrangements, so each case sets its own
        // before asking for widths.
        ScreenArrangement::setAllCurrentDisplays(c.display);
        QSignalSpy spy(&p.sa, &ScreenArrangement::chordPaletteWindowMaxWidthChanged);
        p.sa.updateChordPaletteMaxWidth();
        p.sa.updateDetailEditMaxWidth();
        EXPECT_EQ(p.sa.chordPaletteWindowMaxWidth(), c.palette) << c.display.width();
        EXPECT_EQ(p.sa.detailEditWindowMaxWidth(), c.detail) << c.display.width();
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(ScreenArrangement, WindowGeometryIsStoredLoadedAndFittedToTheDisplay)
{
    Page p;
    FakeRoot root;
    ScreenArrangement::setRootObject(&root);
    // Leaves 728 - 30 = 698 pixels of height below the corner at y 30 to which windows are moved.
    ScreenArrangement::setAllCurrentDisplays(QRect(0, 0, 1366, 728));
    struct Case {
        int x, y, width;
        QString call;
    };
    // The order of the checks shows in the cases: a place that fits is kept, else the corner is
    // tried with the same size, and the smaller size is used if that fails too. In the last case
    // 30 + 698 = 728 meets the bottom edge exactly and still counts as fitting.
    for (const Case& c : {Case{100, 100, 436, "palette 100 100 436"},
                          Case{5000, 100, 436, "palette 0 30 436"},  // off every display: to the corner
                          Case{5000, 100, 654, "palette 0 30 327"},  // too tall even there: fallback size
                          Case{0, 30, 590, "palette 0 30 590"}}) {  // 590 x 698 touches the bottom edge
        root.calls.clear();
        p.settings = {{"chordPaletteWindowX", c.x}, {"chordPaletteWindowY", c.y}, {"chordPaletteWindowWidth", c.width}};
        QSignalSpy spy(&p.sa, &ScreenArrangement::chordPaletteWindowXChanged);
        p.sa.loadChordPaletteGeometry();
        EXPECT_EQ(spy.count(), 0) << "loading does not signal";
        // Loading stores the value as read, even 5000, which lies off the display; the fitting
        // step is what brings the window back.
        EXPECT_EQ(p.sa.chordPaletteWindowX(), c.x);
        p.sa.fitChordPaletteGeometryToDesctop();
        EXPECT_EQ(root.calls, QStringList{c.call});
    }
    // Missing keys keep the values; saving writes all six keys.
    p.settings.clear();
    p.sa.loadDetailEditGeometry();
    EXPECT_EQ(p.sa.detailEditWindowWidth(), 1180);
    p.sa.saveWindowGeometry();
    // Checked before the lookups below, because the index operator of std::map would itself add a
    // key that is missing. Six is x, y and width for each of two windows.
    EXPECT_EQ(p.settings.size(), 6u);
    EXPECT_EQ(p.settings["detailEditWindowWidth"], 1180);
    // 590 comes from the last case above, the one saved here.
    EXPECT_EQ(p.settings["chordPaletteWindowWidth"], 590);
    root.calls.clear();
    p.sa.fitDetailEditGeometryToDesctop();
    p.sa.raiseChordPaletteWindow();
    EXPECT_EQ(root.calls, (QStringList{"detail 0 30 550", "raise palette"})) << "1180 x 720 does not fit 1366 x 698";

    // A screen change finds the display holding the window's point.
    p.sa.setChordPaletteCurrentDisplay(10, 10);
    p.sa.screenChanged(1);
    // The point 10, 10 is expected on the primary screen, whose real geometry now replaces the
    // 1366 x 728 rectangle set earlier.
    EXPECT_EQ(ScreenArrangement::chordPaletteDisplay(), QGuiApplication::primaryScreen()->availableGeometry());
    // The root pointer is static and outlives the test, while the object it names is a local one,
    // so it is cleared before that object is gone.
    ScreenArrangement::setRootObject(nullptr);
}

} // namespace
} // namespace tess

#include "ScreenArrangementTest.moc"
