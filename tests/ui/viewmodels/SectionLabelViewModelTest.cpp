// The section lane: stacking of overlapping labels, the area frames of
// overlapping sections, the hover of a stack, drawing order, and the part
// and track lists per section.
#include "viewmodels/SectionLabelViewModel.h"

#include "document/CInfoSmf.h"
#include "model/NameTables.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionViewModel.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tess {
namespace {

struct Span {
    std::string name;
    int32_t start;
    int32_t end;
};

struct Lane {
    VelbrookCore core;
    PositionConverter conv{&core};
    SectionViewModel sections{&core};
    ScreenArrangement sa{&conv, &sections, nullptr};
    PartPanelViewModel panel{&labels, &conv};
    SectionLabelViewModel labels{&sections, &core, &conv, &sa, &panel};

    // Ten ticks per pixel; `select` is the slot to select (the first by default).
    explicit Lane(const std::vector<Span>& spans, int select = -1)
    {
        core.getSmfInfo()->SongLength = 12000;
        for (const Span& s : spans)
            test::addSection(core, s.name, s.start, s.end);
        conv.updateForSmf();
        sections.updateForSmf(select);
        labels.updateForSmf(select);
    }
    // yPos by slot, from the published list.
    std::map<int, unsigned> yPos() const
    {
        std::map<int, unsigned> out;
        for (const QVariant& e : labels.sectionInfoList())
            out[e.toList()[4].toInt()] = e.toList()[5].toUInt();
        return out;
    }
    QList<int> drawOrder() const
    {
        QList<int> out;
        for (const QVariant& e : labels.sectionInfoList())
            out << e.toList()[4].toInt();
        return out;
    }
    bool groupFirst(int slot) const { return labels.groupFirstFlagList()[slot].toBool(); }
};

TEST(SectionLabelViewModel, OverlappingLabelsStackInsideTheLane)
{
    struct Case {
        std::vector<Span> spans;
        std::map<int, unsigned> yPos; // slot -> y
    };
    const std::vector<Case> cases = {
        {{{"Main A", 0, 1920}, {"Main B", 0, 1920}}, {{0, 0}, {1, 22}}},
        {{{"Main A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920}}, {{8, 0}, {0, 11}, {1, 22}}},
        {{{"Main A", 0, 1920}, {"Ending A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920}},
         {{8, 0}, {0, 7}, {1, 14}, {12, 22}}},
        // Earlier starts stack higher whatever the kind.
        {{{"Intro A", 960, 2880}, {"Main A", 0, 1920}}, {{0, 0}, {8, 22}}},
        // Labels that only touch do not overlap.
        {{{"Main A", 0, 1920}, {"Main B", 1920, 3840}}, {{0, 0}, {1, 0}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Lane lane(cases[i].spans);
        EXPECT_EQ(lane.yPos(), cases[i].yPos) << "case " << i;
    }
}

TEST(SectionLabelViewModel, AtRestAStackSharesTheLanesTwoRowsOut)
{
    // slot -> [y, height] as the page draws it: rows in the stack's order,
    // the last taking what the division leaves.
    struct Case {
        std::vector<Span> spans;
        std::map<int, std::pair<int, int>> rows;
    };
    const std::vector<Case> cases = {
        {{{"Main A", 0, 1920}}, {{0, {0, 22}}}},
        {{{"Main A", 0, 1920}, {"Main B", 1920, 3840}}, {{0, {0, 22}}, {1, {0, 22}}}},
        {{{"Main A", 0, 1920}, {"Main B", 0, 1920}}, {{0, {0, 22}}, {1, {22, 22}}}},
        {{{"Main A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920}}, {{8, {0, 14}}, {0, {14, 14}}, {1, {28, 16}}}},
        {{{"Main A", 0, 1920}, {"Ending A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920}},
         {{8, {0, 11}}, {0, {11, 11}}, {1, {22, 11}}, {12, {33, 11}}}},
        // A label bridging two others joins them into one stack of three.
        {{{"Main A", 0, 1920}, {"Fill In AA", 1500, 2400}, {"Main B", 1920, 3840}},
         {{0, {0, 14}}, {4, {14, 14}}, {1, {28, 16}}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Lane lane(cases[i].spans);
        std::map<int, std::pair<int, int>> rows;
        for (const auto& [slot, row] : cases[i].rows) {
            const QVariantList got = lane.labels.labelRow(slot);
            rows[slot] = {got[0].toInt(), got[1].toInt()};
        }
        EXPECT_EQ(rows, cases[i].rows) << "case " << i;
    }
    Lane lane({{"Main A", 0, 1920}});
    EXPECT_EQ(lane.labels.labelRow(-1), (QVariantList{0, 22}));
    EXPECT_EQ(lane.labels.labelRow(20), (QVariantList{0, 22}));
}

TEST(SectionLabelViewModel, AStackOfEveryKindOrdersByKindGroup)
{
    std::vector<Span> all;
    for (const auto name : kSecKindNames)
        all.push_back({std::string(name), 0, 1920});
    Lane lane(all);
    // Step 22 / 19 = 1: the stack's order shows as yPos 0, 1, 2, ... and 22 for the last.
    const std::vector<int> order = {11, 15, 16, 18, 19, 8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14};
    std::map<int, unsigned> expected;
    for (size_t j = 0; j < order.size(); ++j)
        expected[order[j]] = j + 1 < order.size() ? static_cast<unsigned>(j) : 22u;
    EXPECT_EQ(lane.yPos(), expected);
}

TEST(SectionLabelViewModel, AreaFramesBelongToTheEarliestOfAGroup)
{
    {
        Lane lane({{"Main A", 0, 1920}, {"Main B", 960, 2880}, {"Main C", 3840, 5760}});
        EXPECT_TRUE(lane.groupFirst(0));
        EXPECT_FALSE(lane.groupFirst(1));
        EXPECT_TRUE(lane.groupFirst(2));
        EXPECT_FALSE(lane.groupFirst(3)) << "absent";
    }
    {
        // A one-pixel section's label is widened to the minimum width and
        // overlaps the next label, but their areas do not touch.
        Lane lane({{"Main A", 0, 10}, {"Main B", 300, 3000}});
        ASSERT_GT(lane.labels.minLabelWidth(), 30);
        EXPECT_EQ(lane.labels.label(0)->endX, static_cast<unsigned>(lane.labels.minLabelWidth()));
        EXPECT_EQ(lane.labels.label(0)->areaEndX, 1u);
        EXPECT_EQ(lane.yPos(), (std::map<int, unsigned>{{0, 0}, {1, 22}}));
        EXPECT_TRUE(lane.groupFirst(0));
        EXPECT_TRUE(lane.groupFirst(1));
    }
}

TEST(SectionLabelViewModel, SelectedLabelIsPublishedLast)
{
    Lane lane({{"Main A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920}, {"Ending A", 5000, 7000}}, 0);
    // Main B lowest (0), Intro A top of the stack (2), the lone Ending (0), the selected Main A (100).
    EXPECT_EQ(lane.drawOrder().back(), 0);
    EXPECT_EQ(lane.labels.label(8)->drawPriority, 2u);
    EXPECT_EQ(lane.labels.label(0)->drawPriority, 100u);
    lane.sections.selectSection(12);
    lane.labels.updateForSection();
    EXPECT_EQ(lane.drawOrder().back(), 12);
    EXPECT_EQ(lane.drawOrder().size(), 4);
}

// The keys run by start, then row, whatever is selected; each entry names
// its place in the drawing order, so the page keeps drawing as before.
TEST(SectionLabelViewModel, KeysVisitLabelsByTimeThenRowWhateverIsSelected)
{
    Lane lane({{"Ending A", 5000, 7000}, {"Main A", 0, 1920}, {"Main B", 0, 1920}, {"Intro A", 0, 1920},
               {"Fill In AA", 1920, 2400}});
    const auto keys = [&] {
        QList<int> order;
        for (const QVariant& e : lane.labels.labelKeyOrderList()) {
            const QVariantList v = e.toList();
            EXPECT_EQ(lane.labels.sectionInfoList().value(v[6].toInt()).toList().value(4), v[4]) << "draw rank";
            EXPECT_EQ(v.mid(0, 6), lane.labels.sectionInfoList().value(v[6].toInt()).toList());
            order << v[4].toInt();
        }
        return order;
    };
    // Intro A tops the stack at 0, Main A below, Main B at the bottom; the
    // fill starts at 1920.
    const QList<int> want{8, 0, 1, 4, 12};
    EXPECT_EQ(keys(), want);
    QSignalSpy spy(&lane.labels, &SectionLabelViewModel::labelKeyOrderListChanged);
    for (int slot : {12, 1, 4, 0}) {
        lane.sections.selectSection(slot);
        lane.labels.updateForSection();
        EXPECT_EQ(keys(), want) << "selected " << slot;
        EXPECT_EQ(lane.drawOrder().back(), slot);
    }
    EXPECT_EQ(spy.count(), 4) << "once a layout";
    lane.labels.closeHover();
    EXPECT_EQ(spy.count(), 4) << "the hover lays nothing out";
}

TEST(SectionLabelViewModel, HoverSpreadsAStackOfThreeOrMore)
{
    Lane lane({{"Main A", 0, 1920}, {"Main B", 0, 2880}, {"Intro A", 960, 1920}});
    QSignalSpy on(&lane.labels, &SectionLabelViewModel::hoverOnChanged);
    ASSERT_TRUE(lane.labels.openHover(0));
    EXPECT_TRUE(lane.labels.hoverOn());
    EXPECT_EQ(lane.labels.hoverRectHeight(), 69);
    EXPECT_EQ(lane.labels.hoverRectX(), 0);
    EXPECT_EQ(lane.labels.hoverRectWidth(), 288);
    std::vector<std::pair<int, unsigned>> rows;
    for (const QVariant& e : lane.labels.sectionHoverList())
        rows.emplace_back(e.toList()[4].toInt(), e.toList()[5].toUInt());
    EXPECT_EQ(rows, (std::vector<std::pair<int, unsigned>>{{0, 0}, {1, 22}, {8, 44}}));
    EXPECT_TRUE(lane.labels.isHovered(8));
    EXPECT_EQ(on.count(), 1);

    lane.labels.closeHover();
    EXPECT_FALSE(lane.labels.hoverOn());
    EXPECT_TRUE(lane.labels.sectionHoverList().isEmpty());
    EXPECT_FALSE(lane.labels.isHovered(8));
    for (int bad : {-1, 20, 5})
        EXPECT_FALSE(lane.labels.openHover(bad)) << bad;

    Lane two({{"Main A", 0, 1920}, {"Main B", 0, 1920}});
    EXPECT_FALSE(two.labels.openHover(0)) << "two labels open no hover";
    EXPECT_FALSE(two.labels.hoverOn());
}

TEST(SectionLabelViewModel, PartAndTrackListsPerSlot)
{
    Lane lane({});
    test::addSection(lane.core, "Main A", 0, 1920);
    CSecInfo& mainA = lane.core.getAnadInfo()->fabriSec.sections.back();
    mainA.trkInfo[3].asgn.part = 10;
    mainA.trkInfo[3].asgn.atri = 6;
    mainA.trkInfo[9].asgn.atri = 1;
    mainA.trkInfo[11].asgn.atri = 11; // "Other", the last attribute
    mainA.trkInfo[12].asgn.atri = 12; // no attribute has this code
    test::addSection(lane.core, "Main C", 500, 500); // no bars
    lane.sections.updateAndSelectFirstSection();
    test::SignalRecorder rec(&lane.labels);
    lane.labels.updateForSmf(0);
    EXPECT_EQ(rec.names,
              (QStringList{"sectionInfoListChanged", "hoverOnChanged", "sectionInfoListChanged",
                           "groupFirstFlagListChanged", "labelKeyOrderListChanged", "sectionPartListChanged",
                           "sectionValidTrackListChanged"}));
    const QVariantList parts = lane.labels.sectionPartList();
    ASSERT_EQ(parts.size(), 20);
    ASSERT_EQ(parts[0].toList().size(), 16);
    EXPECT_EQ(parts[0].toList()[3].toInt(), 10);
    EXPECT_EQ(parts[0].toList()[0].toInt(), 16) << "no part";
    EXPECT_TRUE(parts[2].toList().isEmpty()) << "start not before end";
    EXPECT_TRUE(parts[1].toList().isEmpty()) << "absent";
    const QVariantList valid = lane.labels.sectionValidTrackList();
    ASSERT_EQ(valid.size(), 20);
    EXPECT_EQ(valid[0].toList()[3].toInt(), 1);
    EXPECT_EQ(valid[0].toList()[9].toInt(), 1);
    EXPECT_EQ(valid[0].toList()[4].toInt(), 0);
    EXPECT_EQ(valid[0].toList()[11].toInt(), 1);
    EXPECT_EQ(valid[0].toList()[12].toInt(), 0);
    EXPECT_EQ(valid[5].toList().size(), 16);
}

} // namespace
} // namespace tess
