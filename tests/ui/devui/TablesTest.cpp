// The developer tables: filling, check-box edits, section rows, candidate
// rows and their buttons, indications.
#include "devui/tables/ComboBoxItemDelegate.h"
#include "devui/tables/tblViewCtrl.h"

#include "DevuiFixtures.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Checks the developer tables through their item models, the signals they send and the editors
// their delegates create. A test sets up a small song or candidate list, fills the table with
// updateTable() and compares the text of single cells; the fill has to come after the data is in
// place, as the table shows what it found then. Two fixtures keep the core, the view and the table
// together. Clicks are simulated by changing an item, sending a mouse event to the delegate or
// calling the slot, and signal spies record the answers.
QString cell(const tblViewCtrl& t, int row, int column)
{
    const QStandardItem* item = t.model()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

TEST(TrackTable, FillsWithoutReportingAndReportsClicks)
{
    CInfoSmf info;
    info.trkInfo.resize(3);
    info.trkInfo[0].setEnable(true);
    info.trkInfo[1].asgn.pro = {8, 3, 40};
    info.trkInfo[1].asgn.atri = 6;
    info.trkInfo[1].setMelo(true);
    info.trkInfo[2].asgn.atri = 12; // out of range
    info.trkInfo[2].role = 7;
    QTableView view;
    tblViewCtrl_Trk table(16, &view, &info);
    // The spy is attached before the fill, so a signal sent while updateTable() sets the check
    // boxes would raise the count above 0.
    QSignalSpy changed(&table, &tblViewCtrl_Trk::signalItemChanged);
    table.updateTable();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(table.model()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table.model()->item(0, 1)->checkState(), Qt::Unchecked);
    // The third program number is shown one higher than it is stored: the default 0 reads 1, and
    // 40 in the next row reads 41.
    EXPECT_EQ(cell(table, 0, 2), "( 0 - 0 - 1 )");
    EXPECT_EQ(cell(table, 1, 2), "( 8 - 3 - 41 )");
    EXPECT_EQ(cell(table, 1, 3), "Bass");
    EXPECT_EQ(cell(table, 2, 3), "Error");
    EXPECT_EQ(cell(table, 2, 4), "Error");
    EXPECT_EQ(table.model()->horizontalHeaderItem(2)->text(), "Prog.");

    table.model()->item(0, 1)->setCheckState(Qt::Checked);
    ASSERT_EQ(changed.count(), 1);
    // The arguments are the row, the column and the new state, here of the item checked two lines
    // above.
    EXPECT_EQ(changed.at(0), (QList<QVariant>{0, 1, true}));
}

// The table is declared last because its constructor takes the addresses of the view, the core and
// the combo box. Members are destroyed in reverse order, so these three also outlive it.
struct SectionTable {
    std::unique_ptr<VelbrookCore> core = test::makeCore();
    QTableView view;
    QComboBox combo;
    tblViewCtrl_Sec table{16, &view, core.get(), &combo};

    SectionTable()
    {
        // The first entry added to an empty combo box becomes the current one, so "Main A" is
        // selected without a further call.
        combo.addItems({"Main A", "Main B"});
        core->getSmfInfo()->trkInfo.resize(4);
    }
};

TEST(SectionTable, RowsOfTheSelectedSection)
{
    SectionTable t;
    CSecInfo& sec = test::addSection(*t.core, "Main A", 0, 1920, {10, 16});
    sec.trkInfo.resize(2); // shorter than the song's four channels
    sec.trkInfo[0].asgn.atri = 6;
    sec.trkInfo[0].asgn.prmMain.ctab = 0;
    sec.trkInfo[1].asgn.prmMain.ctab = 20;
    t.table.updateTable();
    // Rows 2 and 3 have no track entry in the section and show "-" in all three columns. Row 1 has
    // an entry, but its ctab 20 has no name and leaves an empty text instead of a dash.
    const QString rows[4][3] = {
        {"Bass", "Bass", "Bass"}, {"-", "-", ""}, {"-", "-", "-"}, {"-", "-", "-"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(t.table, r, c), rows[r][c]) << r << "," << c;

    // A name that matches nothing shows "-" everywhere.
    t.combo.setCurrentIndex(1);
    // The second fill has to overwrite the "Bass" texts left by the first one, not just skip the
    // section it cannot find.
    t.table.updateTable();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(t.table, r, c), "-") << r << "," << c;
}

struct CandidateTable {
    std::unique_ptr<VelbrookCore> core = test::makeCore();
    QTableView view;
    tblViewCtrl_SecCandi table{&view, core.get()};

    void add(uint32_t s, uint32_t e, uint32_t kind, int32_t number = 0, const std::string& name = {})
    {
        // The candidate's fields are in a different order from the parameters: the name comes
        // before the kind and the number.
        core->getSectionCandidates()->push_back({s, e, name, kind, number});
    }
};

TEST(CandidateTable, Rows)
{
    struct Case {
        tTimeSig meter;
        const char* bars;
    };
    // The bar count is the candidate's length divided by the bar length of the mixer's meter,
    // rounded down. At 480 ticks a beat, 7680 / 1920 gives 4, and 7680 / 1440 gives 5 with a rest.
    // A zero numerator or denominator gives "0" instead of a division by zero.
    const Case cases[] = {{{0, 4, 4}, "4"}, {{0, 3, 4}, "5"}, {{0, 0, 4}, "0"}, {{0, 4, 0}, "0"}};
    for (const Case& c : cases) {
        CandidateTable t;
        t.core->getMixer()->getSetup().setTimeSig(c.meter);
        t.add(0, 7680, 9, 2, "intro?");
        t.table.updateTable();
        EXPECT_EQ(cell(t.table, 0, 2), c.bars) << int{c.meter.numerator} << "/" << int{c.meter.denominator};
        EXPECT_EQ(cell(t.table, 0, 3), "<Main>2");
        EXPECT_EQ(cell(t.table, 0, 6), "intro?");
        // The fill leaves column 5 without items, so code that reads this table's items must
        // expect a null pointer there.
        EXPECT_EQ(cell(t.table, 0, 5), "<none>");
    }
    CandidateTable t;
    // Tick 2407 is one bar of 1920, one beat of 480 and 7 ticks. Bars and beats count from 1 and
    // ticks from 0, hence "2 : 2 : 007".
    t.add(1920 + 480 + 7, 3840, 0);
    t.add(0, 1, 7);
    t.add(0, 1, 10, 5);
    t.add(0, 1, 11);
    t.add(0, 1, 0x105); // only the low byte counts
    t.table.updateTable();
    EXPECT_EQ(cell(t.table, 0, 0), "2 : 2 : 007");
    EXPECT_EQ(cell(t.table, 0, 1), "3 : 1 : 000");
    EXPECT_EQ(cell(t.table, 0, 3), "Inst");
    EXPECT_EQ(cell(t.table, 1, 3), "(Main)");
    EXPECT_EQ(cell(t.table, 2, 3), "<Fill>5");
    EXPECT_EQ(cell(t.table, 3, 3), "");
    EXPECT_EQ(cell(t.table, 4, 3), "Fill");
}

TEST(CandidateTable, ButtonsAndIndications)
{
    CandidateTable t;
    t.add(1920, 5760, 1);
    t.add(5760, 7680, 2);
    t.table.updateTable();
    QSignalSpy pressed(&t.table, &tblViewCtrl_SecCandi::signalsButtonClicked);

    // The cast is unchecked, so it holds only as long as the table installs this delegate on its
    // view.
    auto* delegate = static_cast<ComboBoxItemDelegateSecCandi*>(t.view.itemDelegate());
    QStyleOptionViewItem option;
    option.rect = QRect(100, 50, 60, 25); // centre x 130
    const QModelIndex play = t.table.model()->index(1, tblViewCtrl_SecCandi::kPlayColumn);
    struct Case {
        QPoint at;
        bool hit;
    };
    // The button reaches less than 15 pixels to either side of the centre, x 116 to 144, and from
    // y 51 to 69. The points one pixel outside each edge must miss, though they still lie inside
    // the cell.
    const Case cases[] = {{{130, 50}, false}, {{130, 51}, true}, {{130, 69}, true}, {{130, 70}, false},
                          {{115, 60}, false}, {{116, 60}, true}, {{144, 60}, true}, {{145, 60}, false}};
    for (const Case& c : cases) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.at), QPointF(c.at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // The spy keeps its records over the whole loop, so each case compares with the count
        // before it. This also leaves the first hit at index 0 for the check after the loop.
        const int before = static_cast<int>(pressed.count());
        // The delegate returns true for a miss as well; only the signal tells the two apart.
        EXPECT_TRUE(delegate->editorEvent(&release, t.table.model(), option, play));
        EXPECT_EQ(pressed.count() - before, c.hit ? 1 : 0) << c.at.x() << "," << c.at.y();
    }
    ASSERT_GE(pressed.count(), 1);
    // The arguments are the candidate's start and end, 0 for play or 1 for assign, and the row.
    EXPECT_EQ(pressed.at(0), (QList<QVariant>{5760u, 7680u, 0, 1}));

    // Assign column, other columns and rows past the list.
    pressed.clear();
    t.table.onButtonClicked(0, tblViewCtrl_SecCandi::kAssignColumn);
    t.table.onButtonClicked(0, 3);
    // Row 2 is the first one past the two candidates. Of these four calls only the one on the
    // assign column may send a signal.
    t.table.onButtonClicked(2, tblViewCtrl_SecCandi::kPlayColumn);
    t.table.onButtonClicked(-1, tblViewCtrl_SecCandi::kPlayColumn);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0), (QList<QVariant>{1920u, 5760u, 1, 0}));

    // The item is used without a null check, so this helper may only be asked about columns that
    // have items.
    auto background = [&](int r, int c) { return t.table.model()->item(r, c)->background().color(); };
    t.table.onChangeIndicate_SecCandi(1, 4, true);
    EXPECT_EQ(background(1, 4), QColor(Qt::cyan));
    t.table.onChangeIndicate_SecCandi(0, 3, true);
    EXPECT_EQ(background(0, 3), QColor(Qt::lightGray));
    // Row -1 addresses all rows of the column: row 1 loses its cyan, and row 0, which was not lit
    // in this column, is white too.
    t.table.onChangeIndicate_SecCandi(-1, 4, false);
    EXPECT_EQ(background(0, 4), QColor(Qt::white));
    EXPECT_EQ(background(1, 4), QColor(Qt::white));
    t.table.onChangeIndicate_SecCandi(-1, 5, true); // no items there: nothing happens
    t.table.onChangeIndicate_SecCandi(7, 4, true);
}

TEST(TableDelegates, EditorsReportTheirColumnsAndOfferTheNames)
{
    QStandardItemModel model(1, 20);
    model.setItem(0, 1, new QStandardItem(QStringLiteral("Bass")));
    model.setItem(0, 2, new QStandardItem(QStringLiteral("chord"))); // no exact match: the first entry
    QWidget host;
    ComboBoxItemDelegateTrk trk(nullptr, nullptr);
    ComboBoxItemDelegateChordInfo chord(nullptr, nullptr);
    ComboBoxItemDelegateMixerInfo mixer(nullptr, nullptr);
    ComboBoxItemDelegateSection section(nullptr, nullptr);
    struct Case {
        ComboBoxItemDelegate* delegate;
        int column;
        bool reports;
        int items; // -1: no combo box
        const char* shown;
    };
    // A column that reports still has to return an editor. Among the others, columns 1 and 2 of
    // the section delegate offer a combo box, and the rest return an editor that is not one.
    const Case cases[] = {
        {&trk, 1, true, -1, ""},       {&trk, 2, false, -1, ""},        {&chord, 4, true, -1, ""},
        {&chord, 5, false, -1, ""},    {&mixer, 17, true, -1, ""},      {&mixer, 18, false, -1, ""},
        {&section, 0, true, -1, ""},   {&section, 1, false, 17, "Bass"}, {&section, 2, false, 15, "Bass"},
        {&section, 3, false, -1, ""},
    };
    for (const Case& c : cases) {
        QSignalSpy reported(c.delegate, &ComboBoxItemDelegate::signalDoubleClicked);
        const QModelIndex index = model.index(0, c.column);
        // The unique_ptr deletes the editor at the end of each round, before its parent widget
        // goes; a deleted child removes itself from its parent.
        std::unique_ptr<QWidget> editor(c.delegate->createEditor(&host, QStyleOptionViewItem(), index));
        ASSERT_NE(editor, nullptr) << c.column;
        ASSERT_EQ(reported.count(), c.reports ? 1 : 0) << c.column;
        if (c.reports) {
            EXPECT_EQ(reported.at(0), (QList<QVariant>{0, c.column}));
        }
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_EQ(combo ? combo->count() : -1, c.items) << c.column;
        if (combo) {
            c.delegate->setEditorData(combo, index);
            EXPECT_EQ(combo->currentText(), c.shown) << c.column;
        }
    }
    // The part list ends in "-" after "P2".
    std::unique_ptr<QWidget> parts(section.createEditor(&host, QStyleOptionViewItem(), model.index(0, 1)));
    auto* combo = qobject_cast<QComboBox*>(parts.get());
    EXPECT_EQ(combo->itemText(15), "P2");
    EXPECT_EQ(combo->itemText(16), "-");
}

TEST(ChordTable, Rows)
{
    CInfoSmf info;
    info.division = 480;
    info.TS = {{0, 4, 4}};
    // The table adds its start tick 1920 to the chord times. The second chord is then at 2885,
    // which is 965 ticks into bar 2: two beats of 480 and 5 ticks, shown as "2/3/5".
    std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}, {960 + 5, 0x46, 10, 0x31, 0}};
    QTableView view;
    tblViewCtrl_ChordInfo table(&view, &info, 1920, &chords);
    table.updateTable();
    ASSERT_EQ(table.model()->rowCount(), 2);
    EXPECT_EQ(cell(table, 0, 0), "2/1/0");
    EXPECT_EQ(cell(table, 1, 0), "2/3/5");
    EXPECT_EQ(cell(table, 1, 1), "A#m7/C");
}

} // namespace
} // namespace tess
