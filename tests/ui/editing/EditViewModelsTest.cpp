// The editor over the window's real view-models: undo and redo move the
// section selection, hide the section panel and clear the area selection;
// the player reads bar texts and section starts from them.
#include "EditFixture.h"

#include <QSignalSpy>

#include "editing/SectionEditViewModels.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PlayerViewModels.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionViewModel.h"

namespace tess::test {
namespace {

using EditViewModels = EditFixture;

TEST_F(EditViewModels, UndoAndRedoMoveTheSelectionAndResetThePanels)
{
    PositionConverter converter(&core);
    SectionViewModel sections(&core);
    ScreenArrangement arrangement(&converter, &sections, nullptr);
    PartPanelViewModel panel(nullptr, &converter);
    SectionLabelViewModel labels(&sections, &core, &converter, &arrangement, &panel);
    QObject area;
    area.setProperty("begTime", 100);
    area.setProperty("sectionEditLabelVisible", true);
    int detailRefreshes = 0;
    SectionEditor realEditor(&core, &stack, &sections, &labels, &arrangement, &player, &area);
    realEditor.setDetailWindowHooks([&] { ++detailRefreshes; }, nullptr);
    converter.updateForSmf();
    sections.updateForSmf(1);
    ASSERT_EQ(sections.selectedSectionId(), 1);

    arrangement.setProperty("setctionSelectPanelVisible", true);
    QSignalSpy panelSpy(&arrangement, &ScreenArrangement::setctionSelectPanelVisibleChanged);
    realEditor.removeSection(1);
    EXPECT_FALSE(sections.isPresent(1));
    EXPECT_EQ(sections.selectedSectionId(), 0); // the first present section
    EXPECT_FALSE(arrangement.property("setctionSelectPanelVisible").toBool());
    EXPECT_EQ(panelSpy.count(), 1);
    EXPECT_EQ(detailRefreshes, 1);
    stack.undo();
    EXPECT_EQ(sections.selectedSectionId(), 1);
    EXPECT_EQ(panelSpy.count(), 2); // hidden already: the signal all the same

    realEditor.editAllBeat(20, 3, 4);
    EXPECT_EQ(sections.timeSigNumerator(), 3);
    EXPECT_EQ(area.property("begTime").toInt(), 0);
    EXPECT_FALSE(area.property("sectionEditLabelVisible").toBool());

    realEditor.updateSectionArea(1, 9600, 11520);
    EXPECT_EQ(arrangement.property("selectEndTime").toInt(), 11520);

    QObject playInfo;
    PlayerViewModels readers(&converter, &sections, &playInfo);
    PlayerController windowPlayer(&converter, &sections, &playInfo, &host, &core);
    windowPlayer.updateForSmf(QStringLiteral("edit.mid"), 1920);
    EXPECT_EQ(windowPlayer.transportInfo()->maxPositionString(), QStringLiteral("2.1"));
    EXPECT_EQ(readers.playSectionNo(), -1);
    playInfo.setProperty("playSectionNo", 1);
    EXPECT_EQ(readers.playSectionNo(), 1);
    EXPECT_EQ(readers.sectionStartTime(1), 9600);
    EXPECT_EQ(readers.sectionStartTime(2), 0);
    EXPECT_EQ(readers.timeToBarBeatText(1920), QStringLiteral("2.1"));
}

} // namespace
} // namespace tess::test
