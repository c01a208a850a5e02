// The editor over the window's real view-models (through the window's
// adapter): undo and redo move the section selection, hide the section
// panel and clear the area selection; the player reads bar texts and section
// starts from them.
#include "EditFixture.h"

#include <QSignalSpy>

#include "app/MainWindowViews.h"
#include "viewmodels/AreaSelectorViewModel.h"
#include "viewmodels/PartPanelViewModel.h"
#include "viewmodels/PositionConverter.h"
#include "viewmodels/ScreenArrangement.h"
#include "viewmodels/SectionLabelViewModel.h"
#include "viewmodels/SectionPlayInfo.h"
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
    AreaSelectorViewModel area(&converter);
    area.begTime = 100;
    area.orgEndTime = 200;
    area.sectionEditLabelVisible = true;
    SectionPlayInfo playInfo;
    MainWindowViews real({&core, &converter, &sections, &labels, &arrangement, &area, &playInfo});
    SectionEditor realEditor(&core, &stack, &real, &player);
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
    stack.undo();
    EXPECT_EQ(sections.selectedSectionId(), 1);
    EXPECT_EQ(panelSpy.count(), 2); // hidden already: the signal all the same

    realEditor.editAllBeat(20, 3, 4);
    EXPECT_EQ(sections.timeSigNumerator(), 3);
    EXPECT_EQ(area.begTime, 0);
    EXPECT_EQ(area.orgEndTime, 0);
    EXPECT_FALSE(area.sectionEditLabelVisible);

    realEditor.updateSectionArea(1, 9600, 11520);
    EXPECT_EQ(arrangement.property("selectEndTime").toInt(), 11520);

    EXPECT_EQ(real.playSectionNo(), -1);
    playInfo.playSectionNo = 1;
    EXPECT_EQ(real.playSectionNo(), 1);
    EXPECT_EQ(real.sectionStartTime(1), 9600);
    EXPECT_EQ(real.sectionStartTime(2), 0);
    EXPECT_EQ(real.timeToBarBeatText(1920), QStringLiteral("2.1"));
}

} // namespace
} // namespace tess::test
