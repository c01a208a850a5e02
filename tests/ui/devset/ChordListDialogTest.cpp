// The chord list dialog: its chord and time parsers, the modes of its one
// action button and the order of the list it edits.
#include "app/QMLDialog.h"
#include "devui/dialogs/ChordTextParser.h"
#include "devui/dialogs/dlgChordInfo.h"
#include "document/CInfoSmf.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace tess {
namespace {

// Tests the text parsers for chords and song positions, and then the dialog that uses them to
// change a chord list. A double-click on a row picks the action by its column (0 edits the time, 1
// the chord, 2 removes, 3 adds) and fills the text fields; the button then carries it out. The
// dialog works directly on the caller's vector and keeps it sorted by time. Chord times in it
// count from the section's start, while the time field shows the position in the song. Refused
// input leaves list, mode and selected row as they were.
struct ChordCase {
    const char* text;
    uint32_t result;
    uint8_t root, type, bassRoot;
};

TEST(ChordListDialog, ChordParser)
{
    // The low half of a root is the letter, C as 1 up to B as 7; the high half is the accidental,
    // with 3 for none. C# is 0x41, Eb 0x23 and Bbbb 0x07. Bass root 127 means no bass was given.
    // Code 1 at the end marks a missing root or bass letter, code 2 an unknown type.
    const ChordCase cases[] = {
        {"C", 0, 0x31, 0, 127},
        {"C#m7/G#", 0, 0x41, 10, 0x45},
        {"Bbbb7", 0, 0x07, 19, 127},
        {"Ebmaj7", 0, 0x23, 8, 127}, // "m" matches, the rest is ignored
        {"C7(9)", 0, 0x31, 22, 127}, // the longer name wins over "7"
        {"F##M7(#11)/Ab", 0, 0x54, 3, 0x26},
        {"GMaj7", 0, 0x35, 2, 127},
        {"A###mM7b5/B###x", 0, 0x66, 37, 0x67},
        {"Dmin7", 0, 0x32, 8, 127},
        {"Bb/", 0x80000001, 0, 0, 0}, // no bass letter after "/"
        {"C/", 0x80000001, 0, 0, 0},
        {"cM7", 0x80000001, 0, 0, 0},
        {"", 0x80000001, 0, 0, 0},
        {"H7", 0x80000001, 0, 0, 0},
        {"CM", 0x80000002, 0, 0, 0},
        {"Cx", 0x80000002, 0, 0, 0},
        {"C/c", 0x80000001, 0, 0, 0},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Distinct starting values show which fields the parser writes. The time, 5, survives even
        // a success, and the last field becomes 127 even when a bass is given.
        tChordInfo out{5, 1, 2, 3, 4};
        EXPECT_EQ(ChordTextParser::parseChord(c.text, out), c.result);
        if (c.result == 0) {
            EXPECT_EQ(out, (tChordInfo{5, c.root, c.type, c.bassRoot, 127}));
        } else {
            EXPECT_EQ(out, (tChordInfo{5, 1, 2, 3, 4})); // untouched
        }
    }
}

TEST(ChordListDialog, TimeParser)
{
    // At 480 ticks per quarter a 4/4 bar has 1920 ticks and a 3/4 bar 1440, so four bars end at
    // 7680. Bars and beats count from 1, ticks from 0: "10/2/240" is five 3/4 bars, one beat and
    // 240 ticks after 7680. A fourth field is ignored.
    const std::vector<tTimeSig> sigs = {{0, 4, 4}, {7680, 3, 4}}; // 3/4 from bar 5
    struct Case {
        const char* text;
        bool ok;
        uint32_t tick;
    } cases[] = {
        {"10/2/240", true, 7680 + 5 * 1440 + 480 + 240},
        {"10/2/240/5", true, 7680 + 5 * 1440 + 720},
        {"1/1/0", true, 0},
        {"2/3/10", true, 1920 + 960 + 10},
        {"5/1/0", true, 7680},
        {"x/1/0", false, 0},     // bar 0 lies before the song
        {"10/2", false, 0},
        {"", false, 0},
        {"1/70000/0", false, 0}, // no 16-bit beat
        {"1/-1/0", false, 0},
        // Beyond the bar or the beat: refused, not carried into a later bar.
        {"1/65535/0", false, 0},
        {"1/1/65535", false, 0},
        {"1/5/0", false, 0},
        {"1/4/479", true, 1440 + 479},
        {"1/1/480", false, 0},
        {"5/4/0", false, 0}, // 3/4 from bar 5
        {"5/3/479", true, 7680 + 960 + 479},
        // Beat 0 names no position: not the last beat of the bar before.
        {"2/0/0", false, 0},
        {"5/0/0", false, 0},
        {"6/0/0", false, 0}, // 3/4 from bar 5
        {"1/0/0", false, 0},
        {"1/1/-1", false, 0},
        {"-3/1/0", false, 0},
        {"99999999999/1/0", false, 0}, // no 32-bit number: bar 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker value: a refused text must leave the caller's tick alone.
        uint32_t tick = 12345;
        const Result r = ChordTextParser::parseTime(QString::fromLatin1(c.text), sigs, 480, tick);
        EXPECT_EQ(r == kOk, c.ok);
        EXPECT_EQ(tick, c.ok ? c.tick : 12345u);
    }
}

TEST(ChordListDialog, TimeParserCodes)
{
    const std::vector<tTimeSig> sigs = {{0, 4, 4}};
    uint32_t tick = 0;
    // Too few fields give code 1; a beat or tick above 65535 gives code 2.
    EXPECT_EQ(ChordTextParser::parseTime("10/2", sigs, 480, tick), 0x80000001u);
    EXPECT_EQ(ChordTextParser::parseTime("1/70000/0", sigs, 480, tick), 0x80000002u);
    EXPECT_EQ(ChordTextParser::parseTime("1/1/70000", sigs, 480, tick), 0x80000002u);
    // The converter's code, nested: bar 0 lies before the first bar.
    EXPECT_EQ(ChordTextParser::parseTime("0/1/0", sigs, 480, tick), 0x80000043u);
}

TEST(ChordListDialog, ToolTipListsEveryTypeName)
{
    const QStringList lines = ChordTextParser::chordToolTip().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "format as 'C#M6'");
    EXPECT_EQ(lines[2], "Chord Type choices are ");
    // The order matters, as a name's place in the list, counted from 0, is its type number:
    // "M7(#11)" is 3 and "m7" is 10, just as the chord parser returns them.
    EXPECT_EQ(lines[3], R"x("", "M6", "M7", "M7(#11)", "Madd9", "M7(9)", "M6(9)", "aug",)x");
    EXPECT_EQ(lines[4], R"x("min", "m6", "m7", "m7b5", "madd9", "m7(9)", "m7(11)", "mM7",)x");
    EXPECT_EQ(lines[7], R"x("sus4", "1+2+5", "cc", "M7b5", "Mb5", "mM7b5")x");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "also can specify bass root as 'C#M6/G#'");
}

class ChordListDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        info.division = 480;
        // One 4/4 signature from tick 0, so bar n starts at (n - 1) * 1920 in the fixture's tests.
        info.TS = {tTimeSig{0, 4, 4}};
        // The recorded requests are shared by the whole program, so those of an earlier test would
        // spoil the counts.
        QMLDialog::clearRecordedRequests();
        // Answers in place of a user when the dialog reports an error.
        QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
    }
    // The hook is shared too and would otherwise stay set for later tests.
    void TearDown() override { QMLDialog::setAnswerHook({}); }

    template <class W>
    static W* child(QDialog& d, const char* name)
    {
        // Finds widgets by object name and gives null for an unknown one, so renaming a widget in
        // the dialog breaks these tests.
        return d.findChild<W*>(QString::fromLatin1(name));
    }

    CInfoSmf info;
};

TEST_F(ChordListDialogFixture, RemovingTheOnlyChordLeavesAdd)
{
    std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}};
    // The last argument is the section's start tick. 1920 is the start of bar 2, so the chord at
    // time 0 shows as "2/1/0" below.
    dlgChordInfo dlg(&chords, &info, 1920);
    auto* btn = child<QPushButton>(dlg, "btnDo");
    EXPECT_EQ(btn->text(), "do");
    EXPECT_FALSE(btn->isEnabled());
    dlg.onDoubleClicked(0, 2);
    EXPECT_EQ(btn->text(), "remove");
    EXPECT_EQ(child<QLineEdit>(dlg, "editTime")->text(), "2/1/0");
    EXPECT_EQ(child<QLineEdit>(dlg, "editChord")->text(), "C");
    dlg.releasedBtnDo();
    EXPECT_TRUE(chords.empty());
    // An empty list has no row to double-click, so the dialog offers adding by itself, with no row
    // selected.
    EXPECT_EQ(btn->text(), "add");
    EXPECT_TRUE(btn->isEnabled());
    EXPECT_EQ(dlg.mode(), dlgChordInfo::Add);
    EXPECT_EQ(dlg.selectedRow(), -1);
}

TEST_F(ChordListDialogFixture, AChordOutsideItsSectionIsRefused)
{
    // The section runs from bar 3 (3840) to bar 5 (7680).
    struct Case {
        // The limits are tested to the tick: "4/4/479" is 7679, the last tick inside, and
        // "2/4/479" is 3839, one before the start. "4/0/0" would come out as 5280, which lies
        // inside the section, so the range check alone would not refuse it.
        int row, column; // the double-click: column 3 adds, 0 edits the time
        const char* time;
        bool taken;
    } cases[] = {
        {1, 3, "1/2/0", false}, // before the start
        {1, 3, "4/4/479", true}, {1, 3, "5/1/0", false}, {1, 3, "80/1/0", false}, // at and after the end
        {0, 0, "2/4/479", false}, {0, 0, "3/2/0", true},
        // Exactly the section's first beat is inside.
        {1, 3, "3/1/0", true}, {1, 0, "3/1/0", true},
        // Beat 0 of bar 4 would read as bar 3, beat 4: refused.
        {1, 3, "4/0/0", false}, {0, 0, "4/0/0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        QMLDialog::clearRecordedRequests();
        // Built anew for each case, because an accepted one changes the list.
        std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}, {960, 0x35, 19, 127, 127}};
        const std::vector<tChordInfo> before = chords;
        dlgChordInfo dlg(&chords, &info, 3840);
        dlg.setSectionEnd(7680);
        dlg.onDoubleClicked(c.row, c.column);
        // The text is set after the double-click, which fills the fields from the row and would
        // overwrite it.
        child<QLineEdit>(dlg, "editTime")->setText(QString::fromLatin1(c.time));
        child<QLineEdit>(dlg, "editChord")->setText("Am7/G");
        dlg.releasedBtnDo();
        if (c.taken) {
            EXPECT_NE(chords, before);
            if (std::string_view(c.time) == "3/1/0") {
                // The chord already at the start is kept beside the new one; equal times are
                // allowed.
                EXPECT_EQ(std::count_if(chords.begin(), chords.end(), [](const tChordInfo& x) { return x.time == 0; }),
                          2)
                    << "at the section's start";
            }
            EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
            continue;
        }
        EXPECT_EQ(chords, before);
        ASSERT_EQ(QMLDialog::recordedRequests().size(), 1);
        EXPECT_EQ(QMLDialog::recordedRequests()[0].message, "ilegal format");
        EXPECT_EQ(dlg.mode(), c.column == 3 ? dlgChordInfo::Add : dlgChordInfo::EditTime) << "the action stays";
    }
}

TEST_F(ChordListDialogFixture, FailuresShowTheErrorAndKeepEverything)
{
    std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}, {1920, 0x35, 19, 127, 127}};
    const auto before = chords;
    // One dialog serves all the cases, so each refusal must also leave it ready for the next
    // double-click.
    dlgChordInfo dlg(&chords, &info, 1920);
    struct Case {
        int column;
        const char* time;
        const char* chord;
    } cases[] = {
        {0, "0/1/0", "C"}, // a time that cannot be placed is no stale time
        {0, "3/1", "C"},
        {1, "2/1/0", "CM"},
        {3, "2/1/0", "c"},
        {3, "0/1/0", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time + std::string(" ") + c.chord);
        QMLDialog::clearRecordedRequests();
        dlg.onDoubleClicked(1, c.column);
        child<QLineEdit>(dlg, "editTime")->setText(c.time);
        child<QLineEdit>(dlg, "editChord")->setText(c.chord);
        dlg.releasedBtnDo();
        EXPECT_EQ(chords, before);
        // The modes follow the columns: column 0 gives mode 1 (EditTime) and column 3 gives mode 4
        // (Add).
        EXPECT_EQ(dlg.mode(), c.column + 1);
        EXPECT_EQ(dlg.selectedRow(), 1);
        const auto shown = QMLDialog::recordedRequests();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, QMLDialog::kError);
        EXPECT_EQ(shown[0].title, "Tessaline");
        // The message is the same whichever parser refused the text and whatever code it returned.
        EXPECT_EQ(shown[0].message, "ilegal format");
        EXPECT_EQ(shown[0].buttons, QStringList{"OK"});
    }
}

TEST_F(ChordListDialogFixture, EditsTimeAndChord)
{
    std::vector<tChordInfo> chords = {{0, 0x31, 0, 127, 127}, {1920, 0x35, 19, 127, 127}};
    dlgChordInfo dlg(&chords, &info, 1920);
    dlg.onDoubleClicked(0, 0);
    // Bar 4 starts at 5760, which less the section's start at 1920 is stored as 3840. That is
    // later than the other chord's 1920, so the two swap rows.
    child<QLineEdit>(dlg, "editTime")->setText("4/1/0");
    dlg.releasedBtnDo(); // moves the first chord behind the second
    EXPECT_EQ(chords[0].root, 0x35);
    EXPECT_EQ(chords[1], (tChordInfo{3840, 0x31, 0, 127, 127}));
    EXPECT_EQ(dlg.mode(), dlgChordInfo::None);
    // Row 1 is now the chord just moved. Editing its text replaces root and type but keeps the
    // time 3840.
    dlg.onDoubleClicked(1, 1);
    child<QLineEdit>(dlg, "editChord")->setText("Ebmaj7");
    dlg.releasedBtnDo();
    EXPECT_EQ(chords[1], (tChordInfo{3840, 0x23, 8, 127, 127}));
    // A row past the list changes nothing and ends the action.
    dlg.onDoubleClicked(7, 2);
    dlg.releasedBtnDo();
    EXPECT_EQ(chords.size(), 2u);
    EXPECT_EQ(dlg.selectedRow(), -1);
}

TEST(ChordListDialog, SortIsStableOnUnsignedTimes)
{
    // Read as signed, 0xFFFFFF00 would be -256 and come first; as unsigned it comes last. The
    // roots serve only as labels: 2 and 4 share tick 480 and must keep their order.
    std::vector<tChordInfo> chords = {
        {0xFFFFFF00u, 1, 0, 127, 127}, {480, 2, 0, 127, 127}, {0, 3, 0, 127, 127}, {480, 4, 0, 127, 127}};
    dlgChordInfo::sortChords(chords);
    std::vector<uint8_t> roots;
    for (const tChordInfo& c : chords)
        roots.push_back(c.root);
    EXPECT_EQ(roots, (std::vector<uint8_t>{3, 2, 4, 1}));
}

} // namespace
} // namespace tess
