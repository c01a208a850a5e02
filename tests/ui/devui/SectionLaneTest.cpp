// The section lane: bar-snapped areas from drags and clicks, the right press
// that picks a section and a row, and the six menu commands.
#include "app/QMLDialog.h"
#include "devui/timeline/SectionAssignView.h"

#include "DevuiFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// 10 ticks per pixel: x 52 is tick 500, x 194 tick 1920.
struct Lane {
    // Declared before the view, which keeps a plain pointer to it, so the core outlives the view.
    // 5760 ticks are three bars of 1920.
    std::unique_ptr<VelbrookCore> core = test::makeCore(5760);
    SectionAssignView view;

    Lane()
    {
        view.setCore(core.get());
        view.setTimeScale(5760);
        view.setRowHeight(30);
        // 90 pixels hold three rows of 30. The song ends at x 578, which leaves a strip on the
        // right that lies past every section.
        view.resize(600, 90);
    }
};

// One left drag: the snap flags, the press and release x, and the area expected afterwards.
struct DragCase {
    bool snapStart;
    bool snapEnd;
    int fromX;
    int toX;
    int start;
    int end;
    const char* status; // how the status text ends
};

TEST(SectionLane, DragsSnapToBars)
{
    // x 52 is tick 500 and x 194 is tick 1920. With the start flag the end goes to the next bar
    // line even from a bar line, so 1920 becomes 3840; with the end flag 1920 stays. In the fifth
    // case ticks 2480 and 3980 widen to 1920 and 5760.
    const DragCase cases[] = {
        {true, false, 52, 194, 0, 3840, "snapS"}, // 1920 is a bar line: the end goes to the next one
        {true, false, 194, 52, 0, 3840, "snapS"}, // either direction
        {true, true, 52, 100, 0, 1920, "snapS"},  // the start flag wins
        {false, true, 52, 194, 0, 1920, "snapE"},
        {false, true, 250, 400, 1920, 5760, "snapE"},
        {false, false, 52, 194, 100, 200, "snapE"}, // no snapping: the area stays
    };
    for (const DragCase& c : cases) {
        Lane lane;
        // Neither bound is a bar line, so an area left alone can't be mistaken for a snapped one.
        lane.view.setSelectArea(100, 200);
        lane.view.setAreaSnap(c.snapStart, c.snapEnd);
        QSignalSpy status(&lane.view, &SmfView::signalUpdateMessage);
        QSignalSpy area(&lane.view, &SectionAssignView::signalsChangeArea);
        test::leftDrag(lane.view, {c.fromX, 10}, {c.toX, 12});
        EXPECT_EQ(lane.view.areaStart(), c.start) << c.fromX << "->" << c.toX;
        EXPECT_EQ(lane.view.areaEnd(), c.end) << c.fromX << "->" << c.toX;
        ASSERT_EQ(status.count(), 1);
        EXPECT_TRUE(status.at(0).at(0).toString().endsWith(c.status)) << status.at(0).at(0).toString().toStdString();
        // The area is reported once per drag even when nothing snaps; the last case then sends the
        // old 100 and 200.
        ASSERT_EQ(area.count(), 1);
        EXPECT_EQ(area.at(0).at(0).toInt(), c.start);
        EXPECT_EQ(area.at(0).at(1).toInt(), c.end);
    }
    // A new lane without setAreaSnap() shows the default, which is start snapping. The text gives
    // the release point first, then the resulting area.
    Lane lane;
    QSignalSpy status(&lane.view, &SmfView::signalUpdateMessage);
    test::leftDrag(lane.view, {52, 10}, {194, 12});
    EXPECT_EQ(status.at(0).at(0).toString(), "mouse moved [ 194 , 12 ] -> [ 0 - 3840 ] snapS");
}

TEST(SectionLane, ClicksAndReleasesOutside)
{
    Lane lane;
    QSignalSpy area(&lane.view, &SectionAssignView::signalsChangeArea);
    test::leftDrag(lane.view, {250, 10}, {251, 10}); // a click: the bar line at or before it
    EXPECT_EQ(lane.view.areaStart(), 1920);
    EXPECT_EQ(lane.view.areaEnd(), 1920);
    // With the end flag a click at tick 2480 goes up to 3840, where the start flag took it down to
    // 1920.
    lane.view.setAreaSnap(false, true);
    test::leftDrag(lane.view, {250, 10}, {249, 10}); // the bar line at or after it
    EXPECT_EQ(lane.view.areaStart(), 3840);
    ASSERT_EQ(area.count(), 2);

    // Outside the lane nothing is reported.
    test::mouse(lane.view, QEvent::MouseButtonRelease, {601, 10}, Qt::LeftButton, Qt::NoButton);
    test::mouse(lane.view, QEvent::MouseButtonRelease, {10, -1}, Qt::LeftButton, Qt::NoButton);
    // This point is inside the lane, but a right release sets no area.
    test::mouse(lane.view, QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(area.count(), 2);
}

TEST(SectionLane, MeterWithoutLengthLeavesTheArea)
{
    // With a zero in either of the last two fields there is no bar length to snap to. The drag
    // must then leave the area as it was.
    for (tTimeSig meter : {tTimeSig{0, 0, 4}, tTimeSig{0, 4, 0}}) {
        Lane lane;
        lane.core->getMixer()->getSetup().setTimeSig(meter);
        lane.view.setSelectArea(100, 200);
        test::leftDrag(lane.view, {52, 10}, {194, 12});
        EXPECT_EQ(lane.view.areaStart(), 100);
        EXPECT_EQ(lane.view.areaEnd(), 200);
    }
}

// A right press over "Main B" (slot 1, ticks 1920..5760) in row 1.
void rightPressOnMainB(Lane& lane)
{
    test::addSection(*lane.core, "Main A", 0, 1920);
    test::addSection(*lane.core, "Main B", 1920, 5760);
    // x 300 is tick 2980, inside Main B, and y 45 / 30 gives row 1.
    test::mouse(lane.view, QEvent::MouseButtonPress, {300, 45}, Qt::RightButton, Qt::RightButton);
    // These assertions leave just this helper when they fail; the calling test runs on.
    ASSERT_EQ(lane.view.menuSection(), 1);
    ASSERT_EQ(lane.view.menuRow(), 1);
}

TEST(SectionLane, RightPressPicksSectionAndRow)
{
    Lane lane;
    rightPressOnMainB(lane);
    // x 590 is tick 5880, past the end at 5760, and y 80 / 30 gives row 2. The row is picked even
    // though no section is.
    test::mouse(lane.view, QEvent::MouseButtonPress, {590, 80}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(lane.view.menuSection(), -1); // past every section
    EXPECT_EQ(lane.view.menuRow(), 2);
    ASSERT_EQ(lane.view.menuActions().size(), 6u);
    EXPECT_EQ(lane.view.menuActions()[4]->text(), "Remove Part Assign");
}

// One menu command: the picker is answered by `answer`, the spies see what is emitted.
struct MenuCase {
    const char* name;
    // A pointer to the slot, so that the command runs directly without opening the context menu.
    void (SectionAssignView::*slot)();
    std::function<void(QDialog&)> answer;
    std::vector<int> emitted; // empty: nothing
};

// Looks a picker's widget up by object name. The result is null for an unknown name or a different
// class, and callers dereference it unchecked.
template <class Combo = QComboBox>
Combo* child(QDialog& d, const char* name)
{
    return d.findChild<Combo*>(QString::fromLatin1(name));
}

// Makes the answer to a picker: sets up to two combos, then accepts or rejects. A null name leaves
// that combo at the value the dialog preset, which is how the preset cases work.
std::function<void(QDialog&)> pick(const char* combo1, int i1, const char* combo2 = nullptr, int i2 = 0,
                                   bool ok = true)
{
    // Captured by value because the answer runs after pick() has returned. The names are copied as
    // pointers, so they have to outlive the call, as string literals do.
    return [=](QDialog& d) {
        if (combo1)
            child(d, combo1)->setCurrentIndex(i1);
        if (combo2)
            child(d, combo2)->setCurrentIndex(i2);
        ok ? d.accept() : d.reject();
    };
}

TEST(SectionLane, MenuCommandsEmitWhatThePickerAnswers)
{
    using V = SectionAssignView;
    // The press picked section 1 and row 1, which lead most of the expected lists. Change Part
    // Assign sends the combo index less one, so entry 0 gives -1 and entry 16 gives 15. Swap Part
    // Assign sends both indices as they are: 2 and 4. A section swap with no second section chosen
    // sends nothing.
    const std::vector<MenuCase> cases = {
        {"update", &V::onUpdateSection, pick("cmbSec1", 3), {3, 1920, 5760}},
        {"update cancelled", &V::onUpdateSection, pick("cmbSec1", 3, nullptr, 0, false), {}},
        {"clear preset", &V::onClearSection, pick(nullptr, 0), {1}},
        {"swap without second", &V::onSwapSection, pick(nullptr, 0), {}},
        {"swap", &V::onSwapSection, pick("cmbSec2", 5), {1, 5}},
        {"part preset", &V::onChangePartAssign, pick(nullptr, 0), {1, 1, 8}},
        {"part none", &V::onChangePartAssign, pick("cmbPart1", 0), {1, 1, -1}},
        {"part P2", &V::onChangePartAssign, pick("cmbPart1", 16), {1, 1, 15}},
        {"part swap", &V::onSwapPartAssign, pick("cmbPart1", 2, "cmbPart2", 4), {1, 2, 4}},
    };
    for (const MenuCase& c : cases) {
        Lane lane;
        rightPressOnMainB(lane);
        // The area equals Main B's span, and the update case expects these bounds after the chosen
        // section.
        lane.view.setSelectArea(1920, 5760);
        std::vector<int> got;
        // One generic recorder serves signals with different argument lists by turning the values
        // into ints. If nothing is emitted `got` stays empty, which is what the cancelled case
        // expects.
        auto record = [&](auto... v) { got = {static_cast<int>(v)...}; };
        QObject::connect(&lane.view, &V::signalsUpdateSection, record);
        QObject::connect(&lane.view, &V::signalsClearSection, record);
        QObject::connect(&lane.view, &V::signalsSwapSection, record);
        QObject::connect(&lane.view, &V::signalsChangePartAssign, record);
        QObject::connect(&lane.view, &V::signalsSwapPartAssign, record);
        QString title;
        QString label;
        // Has to be set up before the slot is called, since the slot doesn't return until its
        // modal dialog is closed. Title and label are read before the answer closes the dialog.
        test::onNextModal([&](QDialog& d) {
            title = d.windowTitle();
            label = child<QLabel>(d, "label")->text();
            c.answer(d);
        });
        (lane.view.*c.slot)();
        EXPECT_EQ(got, c.emitted) << c.name;
        if (c.slot == &V::onChangePartAssign) {
            EXPECT_EQ(title, "Change Part Assign");
            // Row 1 is shown as ch2: the label counts channels from one.
            EXPECT_EQ(label, "Change Part Assign - Main B - ch2");
        }
        if (c.slot == &V::onClearSection) {
            EXPECT_EQ(label, "Clear section assign.");
        }
    }
}

TEST(SectionLane, RemovePartAssignAsksFirst)
{
    // The loop value is both the answer and the number of signals expected: 0 for CANCEL, 1 for
    // OK.
    for (int answer : {0, 1}) {
        Lane lane;
        rightPressOnMainB(lane);
        // Requests and hook are static state of QMLDialog, so anything recorded by an earlier test
        // has to go first.
        QMLDialog::clearRecordedRequests();
        QMLDialog::setAnswerHook([&](const QMLDialog::Request&) { return answer == 1 ? "OK" : "CANCEL"; });
        QSignalSpy spy(&lane.view, &SectionAssignView::signalsChangePartAssign);
        lane.view.onRemovePartAssign();
        const QList<QMLDialog::Request> asked = QMLDialog::recordedRequests();
        // Cleared before the assertions, because a failing ASSERT leaves the test at once and the
        // hook refers to the local `answer`.
        QMLDialog::setAnswerHook({});
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].kind, QMLDialog::kQuestion);
        EXPECT_EQ(asked[0].title, "Remove Part Assign");
        EXPECT_EQ(asked[0].message, "Remove Part Assign - Main B - ch2");
        EXPECT_EQ(asked[0].buttons, (QStringList{"OK", "CANCEL"})); // the page shows the default (first) last
        ASSERT_EQ(spy.count(), answer);
        if (answer == 1) {
            // Removing sends 16 as the part, unlike the -1 that the picker's first entry sends.
            EXPECT_EQ(spy.at(0), (QList<QVariant>{1, 1, 16}));
        }
    }
}

// A lane without channel rows (the time line's section lane): Swap Part
// Assign, whose picker names both channels, still works; the commands on the
// channel under the press do nothing.
TEST(SectionLane, WithoutChannelRowsOnlyTheSwapActs)
{
    Lane lane;
    // Without channel rows a press still finds its section, but the row is -1.
    lane.view.setChannelRows(0);
    test::addSection(*lane.core, "Main A", 0, 1920);
    test::addSection(*lane.core, "Main B", 1920, 5760);
    test::mouse(lane.view, QEvent::MouseButtonPress, {300, 5}, Qt::RightButton, Qt::RightButton);
    ASSERT_EQ(lane.view.menuSection(), 1);
    EXPECT_EQ(lane.view.menuRow(), -1);
    QSignalSpy parts(&lane.view, &SectionAssignView::signalsChangePartAssign);
    QSignalSpy swaps(&lane.view, &SectionAssignView::signalsSwapPartAssign);
    QMLDialog::clearRecordedRequests();
    // Answering OK makes the check strict: if the command did ask, it would go on to emit and the
    // count of `parts` would show it.
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
    lane.view.onRemovePartAssign();
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    QMLDialog::setAnswerHook({});
    // Set after the remove command, so the swap's picker is the dialog that gets this answer.
    test::onNextModal(pick("cmbPart1", 2, "cmbPart2", 4));
    lane.view.onSwapPartAssign();
    EXPECT_EQ(parts.count(), 0);
    ASSERT_EQ(swaps.count(), 1);
    EXPECT_EQ(swaps.at(0), (QList<QVariant>{1, 2, 4}));
}

TEST(SectionLane, PartCommandsNeedASectionUnderThePress)
{
    Lane lane; // no right press yet: no section
    QSignalSpy spy(&lane.view, &SectionAssignView::signalsChangePartAssign);
    QSignalSpy swaps(&lane.view, &SectionAssignView::signalsSwapPartAssign);
    QMLDialog::clearRecordedRequests();
    // As above, OK would let a wrongly asked question through to a signal.
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
    // None of them opens a picker or asks.
    lane.view.onChangePartAssign();
    lane.view.onRemovePartAssign();
    lane.view.onSwapPartAssign();
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    QMLDialog::setAnswerHook({});
    EXPECT_EQ(spy.count() + swaps.count(), 0);
}

// The colour of `c` painted at half opacity over white.
QRgb halfOverWhite(const QColor& c)
{
    // Qt does the blending itself, so the expected values carry the same rounding as the lane's
    // own painting; black, for example, comes out as a mid grey.
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(Qt::white);
    QPainter p(&one);
    p.setOpacity(0.5);
    p.fillRect(0, 0, 1, 1, c);
    // Painting has to end before the pixel is read back.
    p.end();
    return one.pixel(0, 0);
}

TEST(SectionLane, PaintsSpansAndLeavesTheFillOpacity)
{
    // x = 2 + tick / 10; the fills cover rows 0..86 of the 90-pixel lane.
    const QColor black(0, 0, 0), red(255, 0, 0), yellow(255, 255, 64), pink(255, 156, 255);
    struct Case {
        const char* what;
        QPoint at;
        QRgb colour;
    };
    Lane lane;
    // The position mark is set past both sections added later, so no span colour lies under it at
    // x 482.
    lane.view.setLocation(4800); // x 482
    QImage img = test::renderWidget(lane.view);
    // No section: every line at full strength.
    const Case bare[] = {{"position", {482, 40}, qRgb(255, 0, 0)}, {"top edge", {500, 0}, qRgb(0, 0, 0)}};
    for (const Case& c : bare)
        EXPECT_EQ(img.pixel(c.at), c.colour) << c.what;

    test::addSection(*lane.core, "Main A", 0, 1920);
    test::addSection(*lane.core, "Main B", 1920, 3840);
    lane.view.setCurrentSectionName("Main B");
    lane.view.rebuildItems();
    img = test::renderWidget(lane.view);
    // What follows the first fill is drawn at its half opacity.
    const Case cases[] = {
        {"first start line", {2, 88}, qRgb(0, 0, 0)},
        {"first span", {100, 40}, halfOverWhite(yellow)},
        {"current section", {300, 40}, halfOverWhite(pink)},
        {"second end line", {386, 88}, halfOverWhite(black)},
        {"position", {482, 40}, halfOverWhite(red)},
        {"top edge", {500, 0}, halfOverWhite(black)},
        {"past the spans", {450, 40}, qRgb(255, 255, 255)},
    };
    // x 100 is tick 980 in Main A and x 300 is tick 2980 in Main B, the current section. The line
    // pixels at x 2 and 386, ticks 0 and 3840, are read at y 88, below the fills, so no span
    // colour mixes in. x 450 is tick 4480, after the last span.
    for (const Case& c : cases)
        EXPECT_EQ(img.pixel(c.at), c.colour) << c.what;
}

} // namespace
} // namespace tess
