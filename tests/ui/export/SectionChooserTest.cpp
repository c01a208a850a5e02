// The two-Main section chooser: the lists it offers, the Fill Ins that follow
// the chosen Mains, the refused OK, and the record its OK leaves.
#include "document/CVariConvert.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/SelectSectionDialog.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Runs the chooser without a window: it needs only a record to read and write, and the message
// seam, which is replaced here.
class SectionChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seams are shared by the whole process, so they are copied here and put back in
        // TearDown; otherwise the message stub would stay in place for later tests.
        saved = appSeams();
        appSeams().showMessage = [](int kind, const QString&, const QString& text, const QString&, const QString&) {
            messages() << QStringLiteral("%1:%2").arg(kind).arg(text);
            return 0;
        };
        messages().clear();
    }
    void TearDown() override { appSeams() = saved; }
    // Static, so the stub needs no pointer to the fixture. The list therefore outlives each test
    // and SetUp has to empty it.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

    // Main A, Main C and Fill In CC; Intro B; Ending A and B.
    static CVariConvert songRecord()
    {
        CVariConvert r;
        r.intros = {9};
        r.mains = {0, 2};
        r.fills = {6};
        r.endings = {12, 13};
        r.intro = 9;
        r.firstMain = 0;
        r.secondMain = 2;
        r.ending = -1;
        return r;
    }

    AppSeams saved{};
};

TEST_F(SectionChooser, ListsEndInNoneAndPreselectTheRecordsChoices)
{
    CVariConvert record = songRecord();
    SelectSectionDialog chooser(&record);
    // Connected before updateLists, which sends the signals being counted.
    QSignalSpy fillB(&chooser, &SelectSectionDialog::fillBChanged);
    chooser.updateLists();
    EXPECT_EQ(chooser.introList(), (QStringList{"Intro II", "-"}));
    EXPECT_EQ(chooser.mainAList(), (QStringList{"Main A", "Main C", "-"}));
    EXPECT_EQ(chooser.mainBList(), (QStringList{"Main A", "Main C", "-"}));
    EXPECT_EQ(chooser.endingList(), (QStringList{"Ending I", "Ending II", "-"}));
    EXPECT_EQ(chooser.secNoIntro(), 0);
    EXPECT_EQ(chooser.secNoMainA(), 0);
    // These are positions in the lists, not kinds: Main C is kind 2 but stands at position 1.
    EXPECT_EQ(chooser.secNoMainB(), 1);
    EXPECT_EQ(chooser.secNoEnding(), 2) << "a choice of -1 preselects the trailing \"-\"";
    EXPECT_EQ(chooser.fillA(), "-") << "no Fill In AA in the song";
    EXPECT_EQ(chooser.fillB(), "Fill C");
    EXPECT_EQ(fillB.count(), 2) << "first and last of the signal run";
    EXPECT_EQ(chooser.result(), SelectSectionDialog::kCancel) << "nothing tapped yet";
}

TEST_F(SectionChooser, TheFillFollowsTheChosenMain)
{
    CVariConvert record = songRecord();
    SelectSectionDialog chooser(&record);
    chooser.updateLists();
    struct Case {
        int index;
        QString fill;
    };
    // Position 1 is Main C, which has a fill; 0 is Main A, which has none; 2 is the trailing "-";
    // 7 lies outside the list.
    for (const Case& c : {Case{1, "Fill C"}, Case{0, "-"}, Case{2, "-"}, Case{7, "-"}}) {
        chooser.setSecNoMainA(c.index);
        chooser.setFill(4);
        EXPECT_EQ(chooser.fillA(), c.fill) << c.index;
    }
    // Choosing a Main does not change the fill text by itself. Main A has no fill, yet the text
    // below stays "Fill C" because setFill got a number it ignores.
    chooser.setSecNoMainB(0);
    chooser.setFill(6); // not a fill row: nothing
    EXPECT_EQ(chooser.fillB(), "Fill C");
    EXPECT_EQ(chooser.fillNameOfMain(QStringLiteral("main c")), "-") << "names compare exactly";
}

TEST_F(SectionChooser, OkMapsNamesBackToKindsAndRefusesNoMain)
{
    struct Case {
        int intro, mainA, mainB, ending;
        bool accepted;
        std::vector<tVariPair> pairs;
    };
    // Each pair is target, then source. In the first row intro position 0 is kind 9, giving {9,
    // 9}. First Main position 1 is Main C, giving {0, 2} and its fill {4, 6}. Second Main position
    // 0 is Main A, giving {1, 0} and no fill pair, as the song has none for it. Ending position 1
    // is kind 13.
    const std::vector<Case> cases = {
        {0, 1, 0, 1, true, {{9, 9}, {0, 2}, {4, 6}, {1, 0}, {13, 13}}},
        {1, 1, 2, 2, true, {{0, 2}, {4, 6}}},   // Main B "-" only: no target 1
        {0, 0, 0, 0, true, {{9, 9}, {0, 0}, {1, 0}, {13, 12}}}, // one Main twice
        {9, 1, 0, 9, true, {{0, 2}, {4, 6}, {1, 0}}}, // intro and ending outside their lists: none
        {0, 2, 2, 0, false, {}},                // both "-": refused, stays open
        {0, 3, 0, 0, false, {}},                // an index outside its list: nothing
    };
    for (const Case& c : cases) {
        messages().clear();
        // An accepted OK writes into the record, so each row starts from a new one.
        CVariConvert record = songRecord();
        SelectSectionDialog chooser(&record);
        chooser.updateLists();
        chooser.setSecNoIntro(c.intro);
        chooser.setSecNoMainA(c.mainA);
        chooser.setSecNoMainB(c.mainB);
        chooser.setSecNoEnding(c.ending);
        // Shown without exec, so the row can check whether OK hides the dialog or leaves it open.
        chooser.setDialogVisible(true);
        chooser.onTapOK();
        EXPECT_EQ(chooser.dialogVisible(), !c.accepted) << c.mainA << c.mainB;
        EXPECT_EQ(chooser.result() == SelectSectionDialog::kOK, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(record.firstMain, 0) << "the record keeps its choices";
            continue;
        }
        std::vector<tVariPair> pairs;
        record.toPairs(pairs);
        EXPECT_EQ(pairs, c.pairs) << c.intro << c.mainA << c.mainB << c.ending;
    }
    // The list is emptied at the start of each row, so this looks at the last row only. The row
    // with both Mains "-" does give a message, which has its own test.
    EXPECT_EQ(messages(), QStringList{}) << "the out-of-range case says nothing";
}

TEST_F(SectionChooser, BothMainsNoneShowsTheMessage)
{
    CVariConvert record = songRecord();
    SelectSectionDialog chooser(&record);
    chooser.updateLists();
    // Position 2 is the trailing "-" in both Main lists.
    chooser.setSecNoMainA(2);
    chooser.setSecNoMainB(2);
    chooser.onTapOK();
    EXPECT_EQ(messages(), QStringList{"3:The current Style data cannot be converted, since it does not contain any "
                                      "Main sections."});
}

TEST_F(SectionChooser, ExecBlocksUntilATapAndReturnsItsResult)
{
    struct Case {
        void (SelectSectionDialog::*tap)();
        int result;
    };
    // Closing the dialog counts as a cancel and gives the same result, 1.
    for (const Case& c : {Case{&SelectSectionDialog::onTapCancel, 1}, Case{&SelectSectionDialog::onTapSaveToComputer, 2},
                          Case{&SelectSectionDialog::onTapSaveToInstrument, 3}, Case{&SelectSectionDialog::onTapOK, 0},
                          Case{&SelectSectionDialog::close, 1}}) {
        CVariConvert record = songRecord();
        const CVariConvert before = record;
        SelectSectionDialog chooser(&record);
        // Queued before exec, which does not return until something is tapped. Capturing by
        // reference works because the locals live until exec has returned.
        QTimer::singleShot(0, &chooser, [&] {
            EXPECT_TRUE(chooser.dialogVisible());
            (chooser.*c.tap)();
        });
        EXPECT_EQ(chooser.exec(), c.result);
        EXPECT_FALSE(chooser.dialogVisible());
        // Whatever ends the dialog other than OK must leave the record's ending choice as it was.
        if (c.result != 0) {
            EXPECT_EQ(record.ending, before.ending);
        }
    }
}

} // namespace
} // namespace tess
