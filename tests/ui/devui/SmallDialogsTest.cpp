// Meter, tempo, batch, information and export-section dialogs.
#include "devui/dialogs/dlgBulkFolders.h"
#include "devui/dialogs/dlgEditMeter.h"
#include "devui/dialogs/dlgInfo.h"
#include "devui/dialogs/dlgSelectSectionForExportSty.h"
#include "document/CVariConvert.h"

#include "DevuiFixtures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Checks small dialogs by finding their widgets by object name, changing them and comparing the
// caller's data. The meter and tempo dialogs get pointers to the caller's values and write to them
// as soon as a widget is edited, with no accept step. The folder dialogs get their paths from a
// replaceable chooser, which the test must put back at the end. The information and export dialogs
// are filled from data passed by pointer. A failed lookup is reported by name but still returns
// null to the caller.
template <class W>
W* child(QWidget& w, const char* name)
{
    auto* c = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(MeterDialog, ShowsClampedAndWritesOnlyEdits)
{
    struct Case {
        uint8_t numerator;
        uint8_t denominator;
        int shownNumerator;
        QString shownDenominator;
    };
    // The two ends of the numerator differ: 0 is shown as 1, but 200 is shown as 4, while 128 is
    // still shown as it is. A denominator of 3 is shown as 4.
    const Case cases[] = {{6, 8, 6, "8"}, {200, 4, 4, "4"}, {0, 3, 1, "4"}, {128, 32, 128, "32"}, {3, 1, 3, "1"}};
    for (const Case& c : cases) {
        // The dialog gets pointers to these copies, so the case keeps the stored values to compare
        // with.
        uint8_t num = c.numerator;
        uint8_t den = c.denominator;
        dlgEditMeter dlg(&num, &den);
        EXPECT_EQ(child<QSpinBox>(dlg, "spinNumeric")->value(), c.shownNumerator);
        EXPECT_EQ(child<QComboBox>(dlg, "cmbDominator")->currentText(), c.shownDenominator);
        // Showing is no edit.
        EXPECT_EQ(num, c.numerator);
        EXPECT_EQ(den, c.denominator);
    }
    uint8_t num = 0;
    uint8_t den = 3;
    dlgEditMeter dlg(&num, &den);
    // The stored 3 is shown as 4, which is entry 2. Moving to entry 3 first makes the return to
    // entry 2 a real change, and so 4 gets written in place of the 3.
    child<QComboBox>(dlg, "cmbDominator")->setCurrentIndex(3);
    EXPECT_EQ(den, 8);
    child<QComboBox>(dlg, "cmbDominator")->setCurrentIndex(2);
    EXPECT_EQ(den, 4);
    child<QSpinBox>(dlg, "spinNumeric")->setValue(7);
    EXPECT_EQ(num, 7);
}

TEST(TempoDialog, ShowsClampedAndWritesOnlyEdits)
{
    // The shown tempo is kept within 5 to 500, so both 2 and -3 appear as 5 and 900 as 500, while
    // the stored value stays.
    for (const auto& [stored, shown] : {std::pair<int16_t, int>{140, 140}, {2, 5}, {900, 500}, {-3, 5}}) {
        int16_t tempo = stored;
        dlgEditTempo dlg(&tempo);
        EXPECT_EQ(child<QSpinBox>(dlg, "spinTempo")->value(), shown);
        EXPECT_EQ(tempo, stored);
    }
    int16_t tempo = 120;
    dlgEditTempo dlg(&tempo);
    child<QSpinBox>(dlg, "spinTempo")->setValue(96);
    // The new tempo is in the caller's variable while the dialog is still open.
    EXPECT_EQ(tempo, 96);
}

TEST(BatchDialogs, OnlyTheFolderChoosersWork)
{
    QStringList asked;
    // Stands in for the system's folder dialog, which would block the test, and notes each caption
    // and start folder.
    setFolderChooser([&](QWidget*, const QString& caption, const QString& start) {
        asked << caption << start;
        return caption.contains("input") ? QStringLiteral("/songs") : QString(); // output: cancelled
    });
    StyleEnvPrm env;
    dlgBulkDevelopInfo info(QStringLiteral("/home/dev"), &env);
    auto* in = child<QPushButton>(info, "mBtnInputFolder");
    auto* out = child<QPushButton>(info, "mBtnOutputFolder");
    EXPECT_EQ(in->text(), "/home/dev");
    EXPECT_EQ(child<QLineEdit>(info, "mEditPrefix")->text(), "-new");
    EXPECT_EQ(child<QLabel>(info, "mLabelStatus")->text(), "");
    EXPECT_EQ(child<QLabel>(info, "labelOutputFolder")->text(), "Input Folder :");
    // Emits the signal directly. The folder buttons act on the press, so no release is needed.
    in->pressed();
    out->pressed();
    EXPECT_EQ(in->text(), "/songs");
    EXPECT_EQ(out->text(), ""); // a cancelled chooser empties the button
    // The second chooser still starts at the folder given to the constructor, although the input
    // button shows /songs by then.
    EXPECT_EQ(asked, (QStringList{"select input folder", "/home/dev", "select output folder", "/home/dev"}));
    // The batch buttons change nothing.
    child<QPushButton>(info, "mBtnProc")->released();
    child<QPushButton>(info, "mBtnAbort")->released();
    EXPECT_EQ(in->text(), "/songs");
    EXPECT_TRUE(info.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close));

    dlgBulkCompareLidwenExport compare(QString{});
    EXPECT_EQ(child<QPushButton>(compare, "mBtnInputFolder")->text(), "");
    // Prepared before exec(), which blocks until the dialog closes. Close counts as a rejection.
    test::onNextModal([](QDialog& d) {
        d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
    });
    EXPECT_EQ(compare.exec(), QDialog::Rejected);
    // The replaced chooser refers to the local `asked` and must not outlive this test.
    setFolderChooser({});
}

TEST(InfoDialog, OneParagraphPerLine)
{
    // The two escaped bytes are one letter in UTF-8; decoding them byte by byte would give two
    // characters.
    const std::vector<std::string> lines = {"first", "zweite \xC3\xBC", "third"};
    dlgInfo dlg(&lines);
    QTextEdit* edit = dlg.textEdit();
    // Three lines give exactly three paragraphs, with no empty one at the end.
    EXPECT_EQ(edit->document()->blockCount(), 3);
    EXPECT_EQ(edit->document()->findBlockByNumber(1).text(), QString::fromUtf8("zweite \xC3\xBC"));
    // The cursor is back at the start after filling, not behind the last line.
    EXPECT_EQ(edit->textCursor().position(), 0);
    const std::vector<std::string> none;
    dlgInfo empty(&none);
    EXPECT_TRUE(empty.textEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(empty.textEdit()->isReadOnly());
}

TEST(ExportSectionDialog, FillBesideTheMain)
{
    CVariConvert vari;
    // A single fill, which the dialog shows beside Main B; the other choices get a dash.
    vari.fills = {5};
    dlgSelectSectionForExportSty dlg(&vari);
    struct Case {
        QString main;
        QString fill;
    };
    const Case cases[] = {{"Main B", "Fill In BB"}, {"Main A", "-"}, {"Intro A", "-"}};
    for (const Case& c : cases) {
        // Clears the choice first, so that selecting the case's entry is a change even if it was
        // already current.
        dlg.cmbMainA()->setCurrentIndex(-1);
        // setCurrentText() on a combo that can't be edited selects existing entries, so a missing
        // name is added first.
        if (dlg.cmbMainA()->findText(c.main) < 0)
            dlg.cmbMainA()->addItem(c.main);
        dlg.cmbMainA()->setCurrentText(c.main);
        EXPECT_EQ(dlg.editFillA()->text(), c.fill) << c.main.toStdString();
    }
    // The second pair looks its fill up in the same way, independently of the first.
    dlg.cmbMainB()->setCurrentText("Main B");
    EXPECT_EQ(dlg.editFillB()->text(), "Fill In BB");
}

} // namespace
} // namespace tess
