// The developer main-surface controller over the main window's form.
#include "app/ui/Ui_MainWindow.h"
#include "devui/tables/mainUiCtrl.h"
#include "devui/timeline/KvSyncScrollBox.h"
#include "devui/timeline/SectionAssignView.h"
#include "devui/timeline/TextView.h"

#include "DevuiFixtures.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Members are destroyed in reverse order, so the controller goes first, while the form, window and
// core it was given still exist.
struct Surface {
    std::unique_ptr<VelbrookCore> core;
    QMainWindow window;
    Ui_MainWindow form;
    std::unique_ptr<mainUiCtrl> ctrl;

    explicit Surface(int tracks = 3) : core(test::makeCore())
    {
        for (int i = 0; i < tracks; ++i)
            test::addTrack(*core);
        // There are sixteen track records whatever the number of tracks, so the table has 16 rows
        // even when the core holds 17 tracks.
        core->getSmfInfo()->trkInfo.resize(16);
        form.setupUi(&window);
        ctrl = std::make_unique<mainUiCtrl>(&form, core.get());
    }

    // Gives null when the cell's widget is not an SmfView; the cell itself has to exist.
    SmfView* lane(int row) const { return qobject_cast<SmfView*>(form.syncScrollBox->cell(row, 0)->widget()); }
};

TEST(MainSurface, TrackLaneHeightFollowsTheTracks)
{
    Surface s(17);
    s.ctrl->refreshAll(false);
    // 17 tracks at 30 pixels each make 510.
    EXPECT_EQ(s.lane(2)->minimumHeight(), 510);
    EXPECT_EQ(s.form.tblVwSmfInfo->model()->rowCount(), 16);
}

TEST(MainSurface, RescaleUsesTheSongMeter)
{
    Surface s;
    // The song list still says 4/4 from makeCore, which would give five beats of 480 ticks. Ten
    // beats therefore show that the mixer's meter is the one used.
    s.core->getMixer()->getSetup().setTimeSig(tTimeSig{0, 6, 8});
    CTrk& trk = *s.core->getSmf()->getTrack(0);
    test::addNote(trk, 0, 2400, 60); // ends at 2400: ten beats of 240
    s.ctrl->refreshAll(true);
    // At most ten beats of magnification: the zoom-in steps stop at 8.
    std::vector<int> steps;
    QObject::connect(s.form.syncScrollBox, &KvSyncScrollBox::horizontalMagnificationChanged,
                     [&](int, int m) { steps.push_back(m); });
    for (int i = 0; i < 5; ++i)
        s.form.syncScrollBox->columnZoomButton(0, true)->click();
    // Doubling gives 2, 4 and 8; 16 would pass the ten beats, so the fourth click lands on 10 and
    // the fifth emits nothing.
    EXPECT_EQ(steps, (std::vector<int>{2, 4, 8, 10}));
    EXPECT_EQ(s.lane(1)->timeScale(), 5); // 2400 / 480

    // A meter without a denominator gives no beat: no zoom at all.
    s.core->getMixer()->getSetup().setTimeSig(tTimeSig{0, 6, 0});
    s.ctrl->refreshAll(true);
    // Cleared after the refresh, so that only the click below can add a step.
    steps.clear();
    s.form.syncScrollBox->columnZoomButton(0, true)->click();
    EXPECT_TRUE(steps.empty());
}

TEST(MainSurface, InfoLabels)
{
    Surface s;
    s.core->getMixer()->getSetup().setTimeSig(tTimeSig{0, 3, 4});
    // With an empty song list the label falls back to 4 / 4. Once the list has an entry, the label
    // shows the mixer's 3 / 4 and not the entry's own 4/4.
    s.core->getSmfInfo()->TS.clear();
    s.ctrl->updateInfoLabels();
    EXPECT_EQ(s.form.mEditMeter->text(), "4 / 4");
    EXPECT_EQ(s.form.mEditDiv->text(), "480");
    EXPECT_EQ(s.form.mEditTempo->text(), QString::number(s.core->getEditTempo()));
    EXPECT_EQ(s.form.radiorRsetTempo->text(), QStringLiteral("MainA=%1").arg(s.core->getTempoMainA()));
    s.core->getSmfInfo()->TS = {{0, 4, 4}};
    s.ctrl->updateInfoLabels();
    EXPECT_EQ(s.form.mEditMeter->text(), "3 / 4");
}

TEST(MainSurface, TablesScrollTogether)
{
    Surface s;
    s.form.tblVwSmfInfo->resize(300, 90);
    s.form.tblVwSmfInfoSec->resize(300, 90);
    s.window.show();
    s.ctrl->refreshAll(false);
    QScrollBar* trk = s.form.tblVwSmfInfo->verticalScrollBar();
    QScrollBar* sec = s.form.tblVwSmfInfoSec->verticalScrollBar();
    // Set after the refresh and by hand, so both bars can reach 3 and 6 whatever the row heights
    // are; setValue would otherwise clamp to the range.
    trk->setRange(0, 13);
    sec->setRange(0, 13);
    trk->setValue(3);
    EXPECT_EQ(sec->value(), 3);
    // The link works both ways without looping, because a scroll bar set to the value it already
    // has emits no change.
    sec->setValue(6);
    EXPECT_EQ(trk->value(), 6);
}

TEST(MainSurface, SectionEditRefreshesAndNamesTheSection)
{
    Surface s;
    test::addSection(*s.core, "Main B", 0, 1920);
    // The only section sits at index 0 of the list, so the 1 passed here is not its zero-based
    // position.
    s.ctrl->refreshAfterSectionEdit(1);
    auto* sections = qobject_cast<SectionAssignView*>(s.lane(0));
    ASSERT_EQ(sections->sectionItems().size(), 1u);
    auto* chords = qobject_cast<LabelTextView*>(s.lane(3));
    EXPECT_EQ(chords->kind(), 5);
    auto* tracks = qobject_cast<SectionAssignView*>(s.lane(2));
    EXPECT_EQ(sections->currentSectionName(), "Main B");
    EXPECT_EQ(tracks->currentSectionName(), "Main B");

    test::addSection(*s.core, "Main C", 1920, 3840);
    // Set before the refresh, which is when lane 4 takes over the kind. The 20 passed next matches
    // no section, so both names become empty although the lanes are rebuilt.
    s.ctrl->labelDispKind = 2;
    s.ctrl->refreshAfterSectionEdit(20);
    EXPECT_EQ(sections->sectionItems().size(), 2u); // still refreshed
    EXPECT_EQ(sections->currentSectionName(), "");
    EXPECT_EQ(tracks->currentSectionName(), "");
    EXPECT_EQ(qobject_cast<LabelTextView*>(s.lane(4))->kind(), 2);
}

TEST(MainSurface, RelaysTableSignals)
{
    Surface s;
    // The spies listen from before the refresh, so a count of one also shows that filling the
    // table is not relayed as an edit.
    QSignalSpy items(s.ctrl.get(), &mainUiCtrl::signalItemChanged_TblTrk);
    QSignalSpy doubles(s.ctrl.get(), &mainUiCtrl::signalDoubleClicked_TblSec);
    s.ctrl->refreshAll(false);
    s.form.tblVwSmfInfo->model()->setData(s.form.tblVwSmfInfo->model()->index(2, 1), Qt::Checked,
                                          Qt::CheckStateRole);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.at(0), (QList<QVariant>{2, 1, true}));
    emit s.ctrl->sectionTable().signalDoubleClicked(4, 0);
    EXPECT_EQ(doubles.count(), 1);

    // An indication from the window reaches the candidate table.
    s.core->getSectionCandidates()->push_back({0, 1920, "", 1, 0});
    s.ctrl->refreshAll(false);
    emit s.ctrl->signalsChangeIndicate_SecCandi(0, 4, true);
    EXPECT_EQ(s.ctrl->candidateTable().model()->item(0, 4)->background().color(), QColor(Qt::cyan));
}

} // namespace
} // namespace tess
