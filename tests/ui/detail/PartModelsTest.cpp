// The part models of the detail windows and the section buttons' colours.
#include "DetailFixture.h"

#include "editing/DetailColumns.h"
#include "editing/PartAssignTableModel.h"
#include "editing/PartChSettingModel.h"
#include "editing/SectionPlayerModel.h"
#include "editing/TrackFlagModels.h"

namespace tess::test {
namespace {

using DetailEdit::kColumns;

// Checks the models behind the detail windows mostly without their pages. Parts chosen per channel
// in the part model become part numbers, which are handed to the assignment table so that its next
// update can mark the cells about to lose their part. The table and the flag models read the
// core's tracks when they are built or updated, so a change in the core shows only after an
// update.
class PartModelsTest : public DetailFixture {};

TEST_F(PartModelsTest, ChoosingAPartTakesItFromTheChannelThatHadIt)
{
    PartChSettingModel model;
    QSignalSpy indexes(&model, &PartChSettingModel::comboBoxIndexListChanged);
    QSignalSpy candidates(&model, &PartChSettingModel::candidatesPartListChanged);
    model.setChPartList(2, 2); // Bass
    // A part belongs to one channel at most: giving index 2 to channel 7 sets channel 2 back to
    // none.
    model.setChPartList(7, 2);
    EXPECT_EQ(model.comboBoxIndexList().at(2), PartChSettingModel::kNoneIndex);
    EXPECT_EQ(model.comboBoxIndexList().at(7), 2);
    // The selected list holds part numbers, which are the combo indexes plus 8, so index 2 gives
    // 10.
    EXPECT_EQ(model.getSelectedPartList(), QList<int>{10});
    // One signal per accepted call, even though the second call changed two channels.
    EXPECT_EQ(indexes.count(), 2);
    EXPECT_EQ(candidates.count(), 0);

    // Out of range: nothing, not even a signal.
    model.setChPartList(16, 0);
    model.setChPartList(0, 9);
    model.setChPartList(-1, 0);
    model.setChPartList(0, -1);
    // Still the two signals from above: a refused channel or index must not make the page refresh.
    EXPECT_EQ(indexes.count(), 2);
    EXPECT_EQ(model.getSelectedPartList(), QList<int>{10});

    // "-" clears one channel only.
    model.setChPartList(7, PartChSettingModel::kNoneIndex);
    EXPECT_TRUE(model.getSelectedPartList().isEmpty());
}

TEST_F(PartModelsTest, ChosenPartsGreyTheirCellsInEveryColumn)
{
    PartChSettingModel& parts = *detail->partModel();
    PartAssignTableModel& table = *detail->tableModel();
    parts.setChPartList(1, 0); // Rhy1
    parts.setChPartList(4, 5); // Pad
    EXPECT_EQ(parts.getSelectedPartList(), (QList<int>{8, 13}));
    std::array<uint8_t, 16> expected{};
    // 16 stands for no part, so the channels without a choice keep it.
    expected.fill(16);
    expected[1] = 8;
    expected[4] = 13;
    EXPECT_EQ(parts.getChosenParts(), expected);

    // Hands over the parts to be marked; the update below applies them to the cells.
    table.setRemoveScheduledColor(parts.getSelectedPartList());
    QSignalSpy order(&table, &PartAssignTableModel::partAssignTableChanged);
    table.update();
    ASSERT_EQ(order.count(), 1);
    int flagged = 0;
    for (int cell = 0; cell < DetailEdit::kCells; ++cell) {
        const QString text = table.partAssignTable().at(cell);
        const bool scheduled = text == QLatin1String("R1") || text == QLatin1String("Pd");
        // A cell is marked by the part it shows and not by its channel. Rhy1 was chosen for
        // channel index 1, yet the marked cells lie in the row of channel 10, which holds it now.
        EXPECT_EQ(table.isRemoveScheduledColor().at(cell), scheduled) << cell;
        flagged += scheduled ? 1 : 0;
    }
    EXPECT_EQ(flagged, 4); // channel 10's drums in the four sections

    detail->resetPartAssignTable();
    EXPECT_FALSE(table.isRemoveScheduledColor().contains(true));
}

TEST_F(PartModelsTest, TableShowsTheStylePartsOfPresentColumns)
{
    PartAssignTableModel& table = *detail->tableModel();
    // Changed in the engine, so the table shows it only after the update that follows.
    track(1, 2).asgn.part = 16; // Main B, channel 3 without a part
    table.update();
    // Cells are stored row after row, 15 to a row: column 3 of row 1 is 3 + 15 * 1 = 18.
    const auto cell = [&](int column, int row) { return table.partAssignTable().at(column + kColumns * row); };
    EXPECT_EQ(cell(3, 1), "Bs");    // Main A, channel 2
    EXPECT_EQ(cell(3, 9), "R1");    // Main A, drums
    EXPECT_EQ(cell(3, 3), "P1");
    EXPECT_EQ(cell(3, 0), "");      // a song-channel part shows nothing
    EXPECT_EQ(cell(4, 2), "");      // part 16
    EXPECT_EQ(cell(7, 1), "Bs");    // Fill In AA
    EXPECT_EQ(cell(12, 1), "Bs");   // Ending A
    EXPECT_EQ(cell(0, 1), "");      // no Intro A
}

TEST_F(PartModelsTest, TableClicksAreRowFromOneAndColumn)
{
    PartAssignTableModel& table = *detail->tableModel();
    QSignalSpy clicks(&table, &PartAssignTableModel::signalClickTbl);
    QSignalSpy forwarded(detail.get(), &DetailEdit::DetailEditWindow::signalClickTbl);
    // 31 is 2 * 15 + 1 and gives row 3, counted from one, and column 1, counted from zero. 239
    // gives row 16 and column 14. -1 and 240 lie outside and send nothing.
    for (int index : {31, 0, 239, -1, 240})
        table.onClickTbl(index);
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks.at(0), (QList<QVariant>{3, 1}));
    EXPECT_EQ(clicks.at(1), (QList<QVariant>{1, 0}));
    EXPECT_EQ(clicks.at(2), (QList<QVariant>{16, 14}));
    // The window passes on each click of its table with the same two numbers.
    EXPECT_EQ(forwarded.count(), 3);
    EXPECT_EQ(forwarded.at(0), (QList<QVariant>{3, 1}));
}

TEST_F(PartModelsTest, FlagModelsFollowTheTracks)
{
    // Channels 1-4 and 10 play; the others have no enabled track.
    ASSERT_EQ(core.setTrackMelody(3, true), kOk);
    ASSERT_EQ(core.setTrackEnabled(2, false), kOk);
    // Built after the flags were set, as the constructor already reads them from the core.
    MelodyPartModel melody(&core);
    AssignPartModel assign(&core);
    EXPECT_TRUE(melody.validities().at(3));
    EXPECT_FALSE(assign.validities().at(2));
    EXPECT_TRUE(assign.validities().at(3));
    EXPECT_FALSE(assign.validities().at(12));
    ASSERT_EQ(core.setTrackMelody(3, false), kOk);
    // Watches from after the core's change, so the one signal counted is the one from update().
    QSignalSpy changed(&melody, &TrackFlagModel::validitiesChanged);
    melody.update();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(melody.validities().at(3));
}

// Needs no fixture, since the colours and names depend on the index alone.
TEST(SectionPlayerModelTest, ColoursByGroup)
{
    DetailEdit::SectionPlayerModel model;
    struct Case {
        int index;
        const char* start;
        const char* end;
    };
    // 0 and 14 are the first and last columns. -1 and 15 lie just outside and must give black
    // instead of reading past the colour lists.
    const Case cases[] = {
        {0, "#44837d", "#06261f"},  {3, "#f78752", "#691506"}, {10, "#eba554", "#504419"},
        {11, "#4281ad", "#313c53"}, {14, "#8f49d6", "#3a2a48"}, {15, "#000000", "#000000"},
        {-1, "#000000", "#000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.getSectionColorStart(c.index), c.start) << c.index;
        EXPECT_EQ(model.getSectionColorEnd(c.index), c.end) << c.index;
    }
    EXPECT_EQ(model.property("sectionNames_").toStringList().at(11), "BK");
    EXPECT_EQ(model.property("sectionNames2Variation_").toStringList().at(12), "E");
}

} // namespace
} // namespace tess::test
