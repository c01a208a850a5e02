// The channel-conversion dialog over a small table built by hand.
#include "app/QMLDialog.h"
#include "devui/dialogs/dlgChConv.h"
#include "document/chConv.h"

#include "DevuiFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Channel 4 (row 3) carries the variation, is recommended Bass, gets blocks
// 0 and 2 from the song (0 -> 1, 2 -> none) and the parts Bass and C2;
// channel 6 (row 5) gets block 4, converted to block 5.
chConv sampleTable()
{
    chConv t;
    t.varPart = 3;
    t.recommendPartHard[3] = 10;
    t.InsAssgn = {{0, 3}, {2, 3}, {4, 5}};
    t.ins = {{0, 1}, {4, 5}};
    t.partAssgn[3] = {10, 12};
    t.partAssgn[7] = {14};
    t.enable[3] = 1;
    t.multi[3] = 1;
    return t;
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST(ChannelConversionDialog, RowsShowTheTable)
{
    chConv table = sampleTable();
    dlgChConv dlg(&table);
    EXPECT_EQ(dlg.windowTitle(), "Conversion for Insertion type Effect");
    EXPECT_EQ(dlg.summaryField(3)->text(), "Var < ch4 , Ins1 > Ins2 , Ins3 > x : Bass, C2");
    EXPECT_EQ(dlg.variationField(3)->text(), "Var Multi");
    EXPECT_TRUE(dlg.enableBox(3)->isChecked());
    EXPECT_EQ(dlg.partBox(3)->currentText(), "Bass");
    EXPECT_EQ(items(dlg.sourceBox(3)), (QStringList{"-", "Ins1", "Ins3"}));
    EXPECT_EQ(dlg.sourceBox(3)->currentIndex(), 1); // the first source, with its target
    EXPECT_EQ(dlg.targetBox(3)->currentText(), "Ins2");
    EXPECT_EQ(dlg.targetBox(3)->count(), 9);
    // No insertion effects: "-" alone in both boxes; the summary starts with the separator.
    EXPECT_EQ(items(dlg.sourceBox(0)), QStringList{"-"});
    EXPECT_EQ(items(dlg.targetBox(0)), QStringList{"-"});
    EXPECT_EQ(dlg.summaryField(0)->text(), "");
    EXPECT_EQ(dlg.summaryField(7)->text(), " : P1");
    EXPECT_EQ(dlg.partBox(0)->currentText(), "-");
    // Opening changed nothing.
    EXPECT_EQ(table.ins, sampleTable().ins);
    EXPECT_EQ(table.recommendPartSoft, sampleTable().recommendPartSoft);

    // Choosing a source only changes what the target box shows.
    dlg.sourceBox(3)->setCurrentIndex(2);
    EXPECT_EQ(dlg.targetBox(3)->currentText(), "-");
    EXPECT_EQ(table.ins, sampleTable().ins);
}

TEST(ChannelConversionDialog, TargetEdits)
{
    chConv table = sampleTable();
    dlgChConv dlg(&table);
    QMLDialog::clearRecordedRequests();
    QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QString(); });

    // A block another source uses: refused, nothing changes, the box goes back.
    dlg.targetBox(3)->setCurrentIndex(6); // block 5, channel 6's
    EXPECT_EQ(table.ins, sampleTable().ins);
    EXPECT_EQ(dlg.targetBox(3)->currentText(), "Ins2");
    const QList<QMLDialog::Request> asked = QMLDialog::recordedRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QMLDialog::kError);
    EXPECT_EQ(asked[0].title, "Insertion conversion");
    EXPECT_EQ(asked[0].message, "This number is already used by other Insertion.");

    // A free block replaces the target; "-" removes it.
    dlg.targetBox(3)->setCurrentIndex(4);
    EXPECT_EQ(table.getInsByCh(0), 3);
    EXPECT_EQ(dlg.summaryField(3)->text(), "Var < ch4 , Ins1 > Ins4 , Ins3 > x : Bass, C2");
    dlg.targetBox(3)->setCurrentIndex(0);
    EXPECT_EQ(table.getInsByCh(0), chConv::kNone);
    EXPECT_EQ(dlg.summaryField(3)->text(), "Var < ch4 , Ins1 > x , Ins3 > x : Bass, C2");

    // With "-" as the source a target change is ignored.
    const auto before = table.ins;
    dlg.sourceBox(3)->setCurrentIndex(0);
    dlg.targetBox(3)->setCurrentIndex(7);
    EXPECT_EQ(table.ins, before);
    EXPECT_EQ(dlg.targetBox(3)->currentIndex(), 0);
    EXPECT_EQ(table.getChByIns(6), chConv::kNone);
    QMLDialog::setAnswerHook({});
}

TEST(ChannelConversionDialog, OpenerKeepsTheCopyOnlyAfterOk)
{
    for (bool ok : {false, true}) {
        chConv live = sampleTable();
        chConv copy(live);
        dlgChConv dlg(&copy);
        test::onNextModal([&](QDialog& d) {
            dlg.targetBox(3)->setCurrentIndex(0);
            ok ? d.accept() : d.reject();
        });
        if (dlg.exec() == QDialog::Accepted)
            live = copy;
        EXPECT_EQ(live.getInsByCh(0), ok ? chConv::kNone : 1) << ok;
    }
}

} // namespace
} // namespace tess
