// The section and part pickers as they open.
#include "devui/dialogs/dlgChangePartAssign.h"
#include "devui/dialogs/dlgUpdateSec.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tess {
namespace {

TEST(PickerDialogs, SectionPickerListsTheTwentyKinds)
{
    dlgUpdateSec dlg;
    EXPECT_EQ(dlg.windowTitle(), "Update Section");
    for (QComboBox* c : {dlg.cmbSec1(), dlg.cmbSec2()}) {
        ASSERT_EQ(c->count(), 20);
        EXPECT_EQ(c->itemText(0), "Main A");
        EXPECT_EQ(c->itemText(4), "Fill In AA");
        EXPECT_EQ(c->itemText(19), "Fill In DC");
        EXPECT_EQ(c->font().pixelSize(), 12);
    }
    EXPECT_EQ(dlg.cmbSec1()->currentText(), "Main A");
    EXPECT_EQ(dlg.cmbSec2()->currentIndex(), -1);
    // The dialog is not shown here, so isVisible() would be false for any child. isVisibleTo asks
    // whether the box would appear along with the dialog.
    EXPECT_FALSE(dlg.cmbSec2()->isVisibleTo(&dlg));
}

TEST(PickerDialogs, PartPickerFillings)
{
    dlgChangePartAssign dlg;
    EXPECT_FALSE(dlg.edit1()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.edit1()->isReadOnly());
    // Filling twice in a row checks that the second list replaces the first: 17 part names remain
    // rather than 33 entries, and the second box, which had channel numbers, ends up empty.
    dlg.fillChannelNumbers();
    dlg.fillPartList();
    const QStringList parts = {"-",  "ch1", "ch2",     "ch3",      "ch4",  "ch5", "ch6", "ch7", "ch8",
                               "AddDrum", "MainDrum", "Bass", "C1", "C2", "PAD", "P1", "P2"};
    QStringList shown;
    for (int i = 0; i < dlg.cmbPart1()->count(); ++i)
        shown << dlg.cmbPart1()->itemText(i);
    EXPECT_EQ(shown, parts);
    EXPECT_EQ(dlg.cmbPart1()->currentText(), "AddDrum");
    EXPECT_EQ(dlg.cmbPart2()->count(), 0);

    // Going back from parts to channels refills both boxes and moves the selection from AddDrum to
    // the first channel.
    dlg.fillChannelNumbers();
    for (QComboBox* c : {dlg.cmbPart1(), dlg.cmbPart2()}) {
        ASSERT_EQ(c->count(), 16);
        EXPECT_EQ(c->currentText(), "1");
        EXPECT_EQ(c->itemText(15), "16");
    }
}

} // namespace
} // namespace tess
