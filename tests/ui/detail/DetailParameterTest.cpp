// The detail-parameter model, editor and window: opening on a cell, the
// lists, the rules of the conversion zones, the part question, OK's checks
// and its undo step.
#include "DetailFixture.h"

#include "editing/DetailParameter.h"
#include "editing/DetailParameterModel.h"
#include "editing/DialogModel.h"

namespace tess::test {
namespace {

using DetailEdit::DetailParameter;
using DetailEdit::DetailParameterModel;

// Drives the parameter popup from opening a cell to OK and undo. A column and channel passed to
// the model's update give it an editor, and the model's setters then change that editor's own
// section record. The engine's tracks stay as they were until the window's OK has checked the
// limits, written the record back and pushed one undo step. The tests therefore read three places:
// the model's indexes, the editor's record and, through track(), the engine. Engine values a test
// wants to see in the popup have to be set before openCell.
class DetailParameterTest : public DetailFixture {
protected:
    // The model exists as soon as the window is built, so it can be used before any cell is
    // opened.
    DetailParameterModel& model() { return *parameter->model(); }
    // Dereferences without a check: the editor is null until an update with a valid column and
    // channel has been taken.
    DetailParameter& editor() { return *model().editor(); }
    int value(const char* name) { return model().intValue(name); }
    // What the page does on a cell: open, update, take the start document.
    void openCell(int column, int channel)
    {
        parameter->open();
        model().update(column, channel);
        // The start document has to be taken before the first edit, as it is the state that
        // undoing OK goes back to.
        parameter->beginEdit(11, 0);
    }
    // Names in the order they were logged, counted from the last clear of the log, so a test that
    // wants only its own events clears the log first.
    QStringList eventNames() const
    {
        QStringList out;
        for (const UsageEvent& e : seamLog().events)
            out << e.name;
        return out;
    }
};

// The octave is the note number divided by 12, less 2: 60 / 12 - 2 gives C3, and 127 is 10 * 12 +
// 7, which gives G8.
TEST_F(DetailParameterTest, NoteTexts)
{
    EXPECT_EQ(DetailParameterModel::noteText(0), "0 (C-2)");
    EXPECT_EQ(DetailParameterModel::noteText(60), "60 (C3)");
    EXPECT_EQ(DetailParameterModel::noteText(127), "127 (G8)");
    // The position in the list is the split value itself, with 0 shown as "-" instead of a note.
    // That is why entry 61 carries note 61.
    const QStringList splits = model().property("splits").toStringList();
    ASSERT_EQ(splits.size(), 128);
    EXPECT_EQ(splits.at(0), "-");
    EXPECT_EQ(splits.at(61), "61 (C#3)");
    // High keys are pitch classes 0 to 11, so their texts have no octave.
    EXPECT_EQ(model().property("loZone_hiKeys").toStringList().at(11), "11 (B)");
}

TEST_F(DetailParameterTest, ColumnElevenIsFillInBA)
{
    // Before any update every index is -1.
    EXPECT_EQ(value("hiZone_flarenote"), -1);
    EXPECT_EQ(value("sectionNamesIndex"), -1);
    openCell(11, 2);
    // A column is a place in the table, while a section is the engine's number for it: column 11
    // maps to section 17 and column 3 to section 0. The names index keeps the column.
    EXPECT_EQ(editor().getSection(), 17);
    EXPECT_EQ(value("sectionNamesIndex"), 11);
    EXPECT_EQ(value("trackIndex"), 2);
    // No such section: default values.
    EXPECT_EQ(value("stylePartsIndex"), 8);
    EXPECT_EQ(value("splitsIndex"), 0);
    // Opening logs an event whose fourth value is the channel index as text, here "2".
    const UsageEvent* e = seamLog().lastEvent(QStringLiteral("detail_parameter_open"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->values.at(0), "DetailParameterWindow::update");
    EXPECT_EQ(e->values.at(3), "2");

    openCell(3, 1); // Main A, the bass channel
    EXPECT_EQ(editor().getSection(), 0);
    // The style part index is the part number less 8: Bass is part 10 and gives index 2, and part
    // 16, no part, gives 8.
    EXPECT_EQ(value("stylePartsIndex"), 2);
    openCell(3, 0); // a song-channel part
    EXPECT_LT(value("stylePartsIndex"), 0);
}

TEST_F(DetailParameterTest, BadArgumentsAreIgnored)
{
    // Columns run from 0 to 14 and channels from 0 to 15, so each pair breaks one bound by a
    // single step. A refused update must neither create an editor nor log an event.
    for (auto [sec, trk] : {std::pair{15, 0}, {-1, 0}, {0, 16}, {0, -1}})
        model().update(sec, trk);
    EXPECT_EQ(model().editor(), nullptr);
    model().sectionNamesUpdate(3); // no editor: nothing
    EXPECT_TRUE(seamLog().events.empty());
    openCell(3, 1);
    // Taken as a copy, so the comparisons below are against the values from before the refused
    // calls.
    const CSecInfo record = editor().record(0);
    // The comma operators make three calls in one loop body. -1 and 128 lie just outside the note
    // range 0 to 127.
    for (int bad : {-1, 128})
        model().loZone_loLimsUpdate(bad), model().mainZone_hiLimsUpdate(bad), model().splitsUpdate(bad);
    model().keySignaturesUpdate(24);
    // 12 is one past the last pitch class; the column 15 and the channel 16 below are likewise one
    // past their ends.
    model().loZone_hiKeysUpdate(12);
    model().sectionNamesUpdate(15);
    model().channelUpdate(16);
    EXPECT_EQ(editor().record(0).trkInfo[1].asgn.prmLo.LoLim, record.trkInfo[1].asgn.prmLo.LoLim);
    EXPECT_EQ(editor().record(0).trkInfo[1].asgn.prmMain.HiLim, record.trkInfo[1].asgn.prmMain.HiLim);
    EXPECT_EQ(editor().record(0).keySigMode, record.keySigMode);
    EXPECT_EQ(editor().getChannel(), 1);
    // A refused value must not be logged as a use either.
    EXPECT_EQ(seamLog().events.size(), 1u); // the open only
}

TEST_F(DetailParameterTest, SplitToZeroSwitchesTheLowRule)
{
    // Both values go into the engine before opening, because the editor works on a record of its
    // own from then on.
    track(0, 1).asgn.split = 40;
    track(0, 1).asgn.prmLo.conv = 3; // "Root only"
    openCell(3, 1);
    EXPECT_EQ(model().property("loZone_convertToStyleParameters").toStringList(),
              (QStringList{"Root only", "Active for Main", "Semi-active Bass"}));
    // The index is a place in the offered list and not the stored rule number: rule 3 is the first
    // entry here, hence 0.
    EXPECT_EQ(value("loZone_convertToStyleParametersIndex"), 0);
    // Drops the open event, so that only what the split change logs is compared.
    seamLog().events.clear();
    model().splitsUpdate(0);
    // With a split of 0 the low zone has a single rule left, and the stored choice must move to
    // it.
    EXPECT_EQ(model().property("loZone_convertToStyleParameters").toStringList(), QStringList{"no change"});
    EXPECT_EQ(editor().getLoConvName(), "no change");
    EXPECT_EQ(editor().record(0).trkInfo[1].asgn.split, 0);
    // The rule's event comes before that of the split which caused it.
    EXPECT_EQ(eventNames(), (QStringList{"detail_parameter_lo_conv", "detail_parameter_split"}));
    EXPECT_EQ(value("splitsIndex"), 40); // the index keeps its value
}

TEST_F(DetailParameterTest, MainRulesFollowThePartKind)
{
    openCell(3, 1);
    // A named variable is needed because the setter takes the name by reference and overwrites it
    // with the rule really chosen.
    QString name = QStringLiteral("no change");
    track(0, 1); // the engine is not touched by the editor
    // The kind is chosen first, as it decides which rules are on offer. "no change" is not among
    // those for Bass.
    editor().currentIndexChangedCmbCtabMain(QStringLiteral("Bass"));
    editor().currentIndexChangedCmbConvMain(name);
    EXPECT_EQ(name, "Root only"); // the default for Bass stands in
    EXPECT_EQ(editor().getMainConvName(), "Root only");
}

TEST_F(DetailParameterTest, PartQuestion)
{
    // Channel 3 holds Bass in Main A; channel 5 asks for it.
    track(0, 1).asgn.part = 16;
    // The fixture's own bass channel, index 1, was set to no part first, so index 2 is the only
    // holder and the question can name just Channel3.
    track(0, 2).asgn.part = 10;
    openCell(3, 4);
    seamLog().answers = {1}; // NO
    // Index 2 stands for part 10. The channel indexes 2 and 4 appear in the question counted from
    // one, as Channel3 and Channel5.
    model().stylePartsUpdate(2);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].kind, 0);
    EXPECT_EQ(seamLog().messages[0].text, "The Bass part already has Channel3 assigned. Do you want to unassign "
                                          "Channel3 and assign Channel5 instead?");
    // After NO the asking channel keeps part 16, which means no part.
    EXPECT_EQ(editor().record(0).trkInfo[4].asgn.part, 16);
    seamLog().answers = {0}; // YES
    model().stylePartsUpdate(2);
    EXPECT_EQ(value("stylePartsIndex"), 2);
    // YES does two things in the record: the former holder drops to no part and the asking channel
    // takes Bass, so the part never has two holders.
    EXPECT_EQ(editor().record(0).trkInfo[2].asgn.part, 16);
    EXPECT_EQ(editor().record(0).trkInfo[4].asgn.part, 10);
    model().stylePartsUpdate(8); // no part never asks
    // The count is still two, one from the NO round and one from the YES round.
    EXPECT_EQ(seamLog().messages.size(), 2u);
    EXPECT_EQ(partOf(0, 2), 10); // nothing reached the engine
}

TEST_F(DetailParameterTest, OkChecksTheSelectedChannel)
{
    struct Case {
        int loLo, loHi, mainHi;
        bool flare;
        const char* message; // null: OK passes
    };
    // The low zone's limits must lie at least 11 keys apart: 60 - 50 is 10 and fails, while 60 -
    // 49 and 61 - 50 are 11 and pass. With the flare note on, the main high limit must also stay
    // below 96, which is C6, so 95 passes. The range is checked first, which the third case shows
    // by failing both.
    const Case cases[] = {
        {50, 60, 127, false, "HiLim and LoLim need\none octave(11key) interval"},
        {60, 50, 127, false, "HiLim and LoLim need\none octave(11key) interval"},
        {50, 60, 96, true, "HiLim and LoLim need\none octave(11key) interval"}, // both fail: the range
        {49, 60, 96, true, "HiLim need\nunder C6 key"},
        {50, 61, 95, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loLo);
        // Starts each case with an empty history, so the count after OK is that of this case
        // alone.
        stack.clear();
        openCell(3, 1);
        model().loZone_loLimsUpdate(c.loLo);
        model().loZone_hiLimsUpdate(c.loHi);
        // A low limit of 0 keeps the main zone far wider than 11 keys, leaving the low zone's
        // range as the one under test.
        model().mainZone_loLimsUpdate(0);
        model().mainZone_hiLimsUpdate(c.mainHi);
        model().hiZone_flarenotesUpdate(c.flare);
        DialogModel& dialog = *parameter->dialog();
        // The dialog may still be showing from the case before, which would hide a missing message
        // or fail the passing case.
        dialog.setVisible(false);
        parameter->onTapOKButton();
        if (c.message) {
            EXPECT_TRUE(dialog.visible());
            EXPECT_EQ(dialog.message(), c.message);
            EXPECT_TRUE(parameter->isOpen());
            EXPECT_EQ(stack.count(), 0);
        } else {
            EXPECT_FALSE(dialog.visible());
            EXPECT_FALSE(parameter->isOpen());
            EXPECT_EQ(stack.count(), 1);
            // The constant 61 fits because just one case has no message, and 61 is its low high
            // limit.
            EXPECT_EQ(track(0, 1).asgn.prmLo.HiLim, 61);
        }
    }
}

TEST_F(DetailParameterTest, UndoRestoresTheDocumentFromBeforeOpening)
{
    // Taken before the popup opens, so the undo is held to the state the user started from.
    const std::string before = document();
    openCell(3, 1);
    model().keySignaturesUpdate(7);
    model().mainZone_hiKeysUpdate(3);
    // Switching the channel must not drop the high key just set on channel index 1: the record
    // holds the whole section, and OK writes it all.
    model().channelUpdate(2);
    // Forgets refreshes made while opening and editing, so the list below holds only those caused
    // by OK.
    views.calls.clear();
    parameter->onTapOKButton();
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_parameter_on_tap_ok")), 1);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(track(0, 1).asgn.prmMain.HiKey, 3); // channel 2's edit written back
    EXPECT_EQ(core.getAnadInfo()->fabriSec.findSecInfo(0)->keySigMode, 2);
    const std::string after = document();
    EXPECT_EQ(views.calls, (QStringList{"updateAndSelect 0", "L", "P"}));
    // A second OK of the same key press does nothing.
    parameter->onTapOKButton();
    EXPECT_EQ(stack.count(), 1);

    // One undo has to take back the key signature and the high key together, since OK pushed them
    // as one step.
    stack.undo();
    EXPECT_EQ(document(), before);
    stack.redo();
    EXPECT_EQ(document(), after);
}

TEST_F(DetailParameterTest, ChangeMaskPerField)
{
    // A copy of the engine's section, from which each case starts afresh so that changes do not
    // add up.
    const CSecInfo engine = *core.getAnadInfo()->fabriSec.findSecInfo(0);
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(CSecInfo&);
        uint32_t mask;
    };
    // The masks are the union of what each altered field asks for. Each new value must differ from
    // the composed song's, or the mask would come out as 0. Tracks 0 and 15 are both used, which
    // shows that the comparison covers the first and last channel. A chord's time alone counts as
    // no change.
    const Case cases[] = {
        {"nothing", [](CSecInfo&) {}, 0},
        {"start", [](CSecInfo& s) { s.timeS += 1; }, 0x132},
        {"end", [](CSecInfo& s) { s.timeE += 1; }, 0x132},
        {"key mode", [](CSecInfo& s) { s.keySigMode = 2; }, 0x0A},
        {"manual key", [](CSecInfo& s) { s.keySigMan = 5; }, 0x0A},
        {"meter", [](CSecInfo& s) { s.tsDenominator = 8; }, 0x0A},
        {"split", [](CSecInfo& s) { s.trkInfo[1].asgn.split = 40; }, 0x0A},
        {"first channel", [](CSecInfo& s) { s.trkInfo[0].asgn.split = 40; }, 0x0A},
        {"part", [](CSecInfo& s) { s.trkInfo[1].asgn.part = 16; }, 0x10A},
        {"main kind", [](CSecInfo& s) { s.trkInfo[1].asgn.prmMain.ctab = 0; }, 0x0A},
        {"flarenote", [](CSecInfo& s) { s.trkInfo[1].asgn.prmHi.ctab = 1; }, 0x0A},
        {"high key", [](CSecInfo& s) { s.trkInfo[15].asgn.prmLo.HiKey = 1; }, 0x02},
        {"low limit", [](CSecInfo& s) { s.trkInfo[1].asgn.prmMain.LoLim = 30; }, 0x02},
        {"rule", [](CSecInfo& s) { s.trkInfo[1].asgn.prmLo.conv = 3; }, 0x0A},
        {"adjust", [](CSecInfo& s) { s.trkInfo[1].asgn.prmMain.convAdjust = 2; }, 0x02},
        {"quantize", [](CSecInfo& s) { s.trkInfo[1].asgn.qntData.qntEnable ^= 1; }, 0x02},
        {"chord root", [](CSecInfo& s) { s.chord[1].root = 0x32; }, 0x02},
        {"chord bass", [](CSecInfo& s) { s.chord[0].bassType = 3; }, 0x02},
        {"chord count", [](CSecInfo& s) { s.chord.pop_back(); }, 0x02},
        {"chord time only", [](CSecInfo& s) { s.chord[1].time += 10; }, 0},
        {"part and key", [](CSecInfo& s) {
             // The part gives 0x10A and the high key 0x02. That bit is already in 0x10A, so the
             // union stays 0x10A.
             s.trkInfo[2].asgn.part = 16;
             s.trkInfo[2].asgn.prmMain.HiKey = 3;
         }, 0x10A},
    };
    for (const Case& c : cases) {
        CSecInfo copy = engine;
        c.change(copy);
        EXPECT_EQ(DetailParameter::changeMask(engine, copy), c.mask) << c.what;
    }
}

TEST_F(DetailParameterTest, SettersTakeTheirBounds)
{
    openCell(3, 1);
    DetailParameter& e = editor();
    // The field pointers in the table look into the editor's live record, so each shows what its
    // setter has just written. They hold only as long as that record is not replaced.
    const tTrkAssign& a = e.record(0).trkInfo[1].asgn;
    struct Case {
        const char* what;
        void (DetailParameter::*set)(int);
        int value;
        const uint8_t* field;
    };
    const Case cases[] = {
        {"split 127", &DetailParameter::currentIndexChangedCmbSplit, 127, &a.split},
        {"split 0", &DetailParameter::currentIndexChangedCmbSplit, 0, &a.split},
        {"main key 0", &DetailParameter::currentIndexChangedCmbHiKeyMain, 0, &a.prmMain.HiKey},
        {"main key 11", &DetailParameter::currentIndexChangedCmbHiKeyMain, 11, &a.prmMain.HiKey},
        {"low key 0", &DetailParameter::currentIndexChangedCmbHiKeyLo, 0, &a.prmLo.HiKey},
        {"low LoLim 127", &DetailParameter::currentIndexChangedCmbLoLimLo, 127, &a.prmLo.LoLim},
        {"main LoLim 127", &DetailParameter::currentIndexChangedCmbLoLimMain, 127, &a.prmMain.LoLim},
        {"low HiLim 0", &DetailParameter::currentIndexChangedCmbHiLimLo, 0, &a.prmLo.HiLim},
        {"main HiLim 127", &DetailParameter::currentIndexChangedCmbHiLimMain, 127, &a.prmMain.HiLim},
        {"attribute 11", &DetailParameter::currentIndexChangedCmbAtri, 11, &a.atri},
        {"attribute 0", &DetailParameter::currentIndexChangedCmbAtri, 0, &a.atri},
    };
    // The cases run in table order on one editor, so the low zone's setters are called with the
    // split already at 0 and must still store their values.
    for (const Case& c : cases) {
        (e.*c.set)(c.value);
        EXPECT_EQ(*c.field, c.value) << c.what;
    }
    EXPECT_EQ(e.getLoCtabName(), "bass");
    // A channel outside 0..15 selects the first.
    DetailParameter other(&core, &core.engine.config.options(), 0, 99);
    EXPECT_EQ(other.getChannel(), 0);
}

TEST_F(DetailParameterTest, RulesFollowTheStyleFormatAndTheFreeChoice)
{
    // Chord main zones: the first style format offers three more rules.
    for (uint8_t version : {uint8_t{0}, uint8_t{1}}) {
        // The format is set before opening, and the cell is opened again in each round, so the
        // offered rules are read under the version being tested.
        core.getStyleEnvPrm()->SffVersion = version;
        openCell(3, 2);
        EXPECT_EQ(editor().getMainConvNames().contains("Stable min11"), version == 0) << int(version);
    }
    // With the free choice every rule is offered and kept, a name none of
    // them has meaning "no change".
    core.engine.config.convSelFree = 1;
    // Opened again after the switch was set; the bass channel now gets all 16 rules instead of the
    // few for its kind.
    openCell(3, 1);
    EXPECT_EQ(editor().getMainConvNames().size(), 16);
    QString name = QStringLiteral("no such rule");
    editor().currentIndexChangedCmbConvMain(name);
    EXPECT_EQ(name, "no change");
    name = QStringLiteral("Guitar Stroke");
    editor().currentIndexChangedCmbConvLo(name);
    EXPECT_EQ(name, "Guitar Stroke");
}

TEST_F(DetailParameterTest, OkWithoutStartDocumentTakesAFreshOne)
{
    // The page never took the start document (or taking it failed).
    const std::string before = document();
    parameter->open();
    model().update(3, 1);
    // No setter was called, yet OK pushes a step. It takes the missing start document before
    // writing, so the undo still has a state to return to.
    parameter->onTapOKButton();
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document(), before);
}

} // namespace
} // namespace tess::test
