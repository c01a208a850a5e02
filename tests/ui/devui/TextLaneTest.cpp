// Text lanes: the six kinds of analysis text, chord names, the text in
// effect at a tick, and lists that do not match the bar list.
#include "devui/timeline/TextView.h"

#include "DevuiFixtures.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace tess {
namespace {

std::vector<std::pair<uint32_t, QString>> itemsOf(const LabelTextView& lane)
{
    std::vector<std::pair<uint32_t, QString>> out;
    for (const TextItem& i : lane.items())
        out.emplace_back(i.tick, i.text);
    return out;
}

using Items = std::vector<std::pair<uint32_t, QString>>;

TEST(TextLane, ChordNames)
{
    auto core = test::makeCore();
    core->getSmfInfo()->chord = {
        {0, 0x31, 0, 127, 127},     {100, 0x21, 8, 127, 127}, {200, 0x46, 10, 0x31, 0},
        {300, 0x46, 10, 0x46, 0},   {400, 0x00, 2, 127, 127}, {500, 0x35, 44, 127, 127},
        {600, 0x35, 33, 127, 127},  {700, 0x32, 59, 127, 127},
    };
    LabelTextView lane(nullptr);
    lane.setCore(core.get());
    lane.setKind(LabelTextView::ChordOrg);
    EXPECT_EQ(itemsOf(lane), (Items{{0, "C"},
                                   {100, "Cbmin"},
                                   {200, "A#m7/C"},
                                   {300, "A#m7"},
                                   {400, "-bbbM7"},
                                   {500, "G1+3 "},
                                   {600, "G1+2+5"},
                                   {700, "D-"}}));
}

TEST(TextLane, AnalysisTextsPerBar)
{
    auto core = test::makeCore(3 * 1920); // bars at 0, 1920, 3840
    CAnadInfo& a = *core->getAnadInfo();
    CNoteAlncLabel plain;
    plain.label = 3;
    CNoteAlncLabel sub = plain;
    sub.subLabel = 2;
    a.drumBarLabels = {plain, sub}; // shorter than the bar list
    a.chSuiteList = {{5, 0, {}}, {5, 2, {}}, {7, 0, {}}, {9, 0, {}}}; // longer
    a.rhythmFillMarks = {1, 4, 9};
    a.labelRecords = {{7, 2, 500, 0, 0}, {8, 0, 2500, 0, 0}};

    LabelTextView lane(nullptr);
    lane.setCore(core.get());
    struct Case {
        int kind;
        Items items;
    };
    const Case cases[] = {
        {LabelTextView::RhythmLabel, {{0, "3"}, {1920, "3.1"}}},
        {LabelTextView::ChSuite, {{0, "5"}, {1920, "2.5"}, {3840, "7"}}},
        {LabelTextView::RhythmMatch, {{0, "S"}, {1920, "F"}, {3840, ""}}},
        {LabelTextView::Melody, {{500, "7.2"}, {2500, "8.0"}}},
    };
    for (const Case& c : cases) {
        lane.setKind(c.kind);
        EXPECT_EQ(itemsOf(lane), c.items) << c.kind;
    }
    lane.setKind(LabelTextView::RhythmLabel);
    EXPECT_EQ(lane.labelAt(0), "3");
    EXPECT_EQ(lane.labelAt(1919), "3");
    EXPECT_EQ(lane.labelAt(5000), "3.1");
    lane.setKind(LabelTextView::Melody);
    EXPECT_EQ(lane.labelAt(499), ""); // before the first text
    EXPECT_EQ(lane.labelAt(2499), "7.2");

    // Any other kind is only stored: the list stays, the answers are empty.
    lane.setKind(7);
    EXPECT_EQ(lane.items().size(), 2u);
    EXPECT_EQ(lane.labelAt(3000), "");
}

TEST(TextLane, SectionChordsFollowTheCombo)
{
    auto core = test::makeCore();
    core->getSmfInfo()->chord = {{0, 0x31, 0, 127, 127}};
    CSecInfo& sec = test::addSection(*core, "Main A", 1920, 9600);
    sec.chord = {{0, 0x35, 19, 127, 127}, {960, 0x34, 0, 127, 127}};

    QComboBox combo;
    combo.addItems({"Main A", "Main B"});
    LabelTextView lane(&combo);
    lane.setCore(core.get());
    lane.setKind(LabelTextView::ChordSection);
    EXPECT_EQ(itemsOf(lane), (Items{{1920, "G7"}, {2880, "F"}}));
    EXPECT_EQ(lane.labelAt(3000), "F");

    // No section of that name: the song's chords are drawn, the tooltip says nothing.
    combo.setCurrentIndex(1);
    lane.setKind(LabelTextView::ChordSection);
    EXPECT_EQ(itemsOf(lane), (Items{{0, "C"}}));
    EXPECT_EQ(lane.labelAt(100), "");
}

} // namespace
} // namespace tess
