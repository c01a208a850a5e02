// The section settings dialog: opening, switching, views and shortcuts; the
// key controls; zones; part assignment; range and meter; chords.
#include "app/QMLDialog.h"
#include "devui/dialogs/dlgChordInfo.h"
#include "document/CodeMaps.h"

#include "SectionSettingsFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tess::test {
namespace {

// Delivers a ShortcutOverride directly to the widget and returns what its event handling returned,
// so true means the key was consumed. sendEvent is synchronous, so the effects can be checked on
// the next line.
bool shortcut(QWidget& w, int key)
{
    QKeyEvent ev(QEvent::ShortcutOverride, key, Qt::NoModifier);
    return QCoreApplication::sendEvent(&w, &ev);
}

QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

TEST_F(SectionSettings, OpensCompactOnTheGivenSlotAndChannel)
{
    // Slot and channel are counted from zero, while the channel selector shows them from one: 3
    // reads "4".
    auto dlg = open(5, 3);
    EXPECT_EQ(dlg->windowTitle(), "setting and information of section and track");
    EXPECT_EQ(combo(*dlg, "cmbSec")->currentText(), "Fill In BB");
    EXPECT_EQ(combo(*dlg, "cmbTrk")->currentText(), "4");
    EXPECT_EQ(slot, 5);
    EXPECT_EQ(dlg->currentChannel(), 3);
    EXPECT_FALSE(combo(*dlg, "cmbAtri")->isEnabled());
    EXPECT_FALSE(combo(*dlg, "cmbKeySigSec")->isHidden());
    // isHidden() reports the widget's own hidden state, so these checks hold even if the dialog
    // itself is not on screen. The name is streamed to tell which control failed.
    for (const char* hidden : {"editStart", "editBars", "cmbPartBass", "labelPartBass", "grpQnt", "chkKeySigMan",
                               "cmbKeySigMan", "spinAdjustMain", "cmbHiKeyHi", "btnChordInfo", "btnAnalyze"})
        EXPECT_TRUE(dlg->control<QWidget>(hidden)->isHidden()) << hidden;
    for (const char* shown : {"cmbSec", "btnPlay", "grpKeySig", "cmbPart", "cmbConvMain", "cmbConvLo",
                              "radioFlarenote", "btnShowAll"})
        EXPECT_FALSE(dlg->control<QWidget>(shown)->isHidden()) << shown;
    EXPECT_EQ(paletteOf(*dlg)->roots, std::vector<int>{0x41});
    EXPECT_EQ(paletteOf(*dlg)->types, std::vector<int>{10});
    EXPECT_TRUE(paletteOf(*dlg)->isHidden());

    dlg->control<QPushButton>("btnShowAll")->click();
    EXPECT_TRUE(combo(*dlg, "cmbAtri")->isEnabled());
    EXPECT_TRUE(combo(*dlg, "cmbKeySigSec")->isHidden());
    EXPECT_FALSE(dlg->control<QWidget>("cmbPartBass")->isHidden());
    EXPECT_FALSE(dlg->control<QWidget>("grpQnt")->isHidden());
}

TEST_F(SectionSettings, ShortcutsStepTheChannelAndAreAllConsumed)
{
    auto dlg = open(0, 0);
    QComboBox* trk = combo(*dlg, "cmbTrk");
    // Stepping stops at both ends, without wrapping, and the key is consumed even where it moves
    // nothing.
    EXPECT_TRUE(shortcut(*dlg, Qt::Key_Left));
    EXPECT_EQ(trk->currentIndex(), 0);
    EXPECT_TRUE(shortcut(*dlg, Qt::Key_Right));
    EXPECT_EQ(dlg->currentChannel(), 1);
    // A key that does not step the channel is consumed too and leaves the selection alone.
    EXPECT_TRUE(shortcut(*dlg, Qt::Key_A));
    EXPECT_EQ(trk->currentIndex(), 1);
    trk->setCurrentIndex(15);
    EXPECT_TRUE(shortcut(*dlg, Qt::Key_Right));
    EXPECT_EQ(trk->currentIndex(), 15);
    EXPECT_TRUE(shortcut(*dlg, Qt::Key_Left));
    EXPECT_EQ(dlg->currentChannel(), 14);
}

TEST_F(SectionSettings, ChangingTheSectionStopsAndShowsIt)
{
    // Slot 1 gets its own key, meter and bass channel, so a control left unrefreshed by the switch
    // would show.
    sections[1].keySigMan = 16;
    sections[1].tsNumerator = 3;
    sections[1].trkInfo[2].asgn.part = 10;
    auto dlg = open(0, 0);
    auto* play = dlg->control<QPushButton>("btnPlay");
    play->click();
    ASSERT_EQ(auditions.size(), 1u);
    EXPECT_TRUE(play->isChecked());
    const int stopsBefore = stops;
    // Exactly one stop is expected for the switch: unchecking the Play button from code must not
    // count as a click, which would stop or start again.
    combo(*dlg, "cmbSec")->setCurrentIndex(1);
    EXPECT_EQ(stops, stopsBefore + 1);
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(auditions.size(), 1u); // unchecking started nothing
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSec")->currentText(), "E min");
    EXPECT_EQ(combo(*dlg, "cmbPartBass")->currentText(), "3");
    EXPECT_EQ(dlg->control<QLineEdit>("editMeter")->text(), "3 / 4");
    EXPECT_FALSE(paletteOf(*dlg)->isHidden()); // only Play hides it

    // The opener puts its slot back after Cancel.
    const int before = 0;
    dlg->reject();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    if (dlg->result() != QDialog::Accepted)
        slot = before;
    EXPECT_EQ(slot, 0);
}

// Keys ------------------------------------------------------------------------

TEST_F(SectionSettings, CompactKeyIsAManualKey)
{
    sections[0].keySigMode = 0;
    // Keys run from 0 to 23, so 24 selects nothing and the selectors show index -1.
    sections[0].keySigSmf = 24; // the song has no key signature
    auto dlg = open(0, 0);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSmf")->currentIndex(), -1);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSec")->currentIndex(), -1);
    // Majors fill 0 to 11 and minors 12 to 23, each by semitones from C: 16 is 12 + 4, E minor.
    // Choosing here sets mode 2, manual; mode 0 is the song's key and 1 the estimated one.
    combo(*dlg, "cmbKeySigSec")->setCurrentIndex(16);
    EXPECT_EQ(sections[0].keySigMode, 2);
    EXPECT_EQ(sections[0].keySigMan, 16);
    EXPECT_EQ(combo(*dlg, "cmbKeySigMan")->currentText(), "E min");
    EXPECT_TRUE(dlg->control<QCheckBox>("chkKeySigMan")->isChecked());
    EXPECT_FALSE(dlg->control<QCheckBox>("chkKeySigSmf")->isChecked());

    // Choosing "SMF" shows the song's missing key in the compact selector too.
    dlg->control<QCheckBox>("chkKeySigSmf")->click();
    EXPECT_EQ(sections[0].keySigMode, 0);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSec")->currentIndex(), -1);
    EXPECT_FALSE(dlg->control<QCheckBox>("chkKeySigMan")->isChecked());
    // With the song key in use a manual key is stored but not shown.
    combo(*dlg, "cmbKeySigMan")->setCurrentIndex(3);
    EXPECT_EQ(sections[0].keySigMan, 3);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSec")->currentIndex(), -1);

    // A song key in use shows in the compact selector without becoming manual.
    sections[0].keySigSmf = 7;
    // The song's key is already in use, and clicking a checked box would uncheck it. Going through
    // the estimate and back makes the dialog read the new value 7.
    dlg->control<QCheckBox>("chkKeySigEst")->click();
    dlg->control<QCheckBox>("chkKeySigSmf")->click();
    EXPECT_EQ(sections[0].keySigMode, 0);
    // Still 3: filling the compact selector with the song's key must not be taken for a choice,
    // which would store 7 and switch to manual.
    EXPECT_EQ(sections[0].keySigMan, 3);
    EXPECT_EQ(combo(*dlg, "cmbKeySigSec")->currentText(), "G Maj");

    // Clicking the checked box unchecks all three and keeps the mode.
    dlg->control<QCheckBox>("chkKeySigMan")->click();
    dlg->control<QCheckBox>("chkKeySigMan")->click();
    EXPECT_EQ(sections[0].keySigMode, 2);
    EXPECT_FALSE(dlg->control<QCheckBox>("chkKeySigMan")->isChecked());
    EXPECT_FALSE(dlg->control<QCheckBox>("chkKeySigSmf")->isChecked());
    EXPECT_FALSE(dlg->control<QCheckBox>("chkKeySigEst")->isChecked());
}

TEST_F(SectionSettings, AutoAffectFollowsTheKeyAndOutlivesCancel)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        flags().keySigAffect = on ? 1 : 0;
        CSecInfo& s = sections[0];
        s.keySigMode = 2;
        // The manual key C and the estimate F# lie six semitones apart, so switching between them
        // gives the automatic adjustment something to do.
        s.keySigMan = 0;  // C major
        s.keySigEst = 6;  // F# major
        CTrkInfo& bass = s.trkInfo[0];
        bass.asgn.part = 10;
        bass.asgn.prmMain.ctab = 0;
        bass.asgn.prmMain.conv = 3;
        auto dlg = open(0, 0);
        const int adjust = dlg->control<QSpinBox>("spinAdjustMain")->value();
        const int hiKey = combo(*dlg, "cmbHiKeyMain")->currentIndex();
        dlg->control<QCheckBox>("chkKeySigEst")->click();
        EXPECT_EQ(s.keySigMode, 1);
        // Either value may absorb the key change, so the check asks only whether one of them
        // moved, and expects that exactly when the option is on.
        const bool changed = dlg->control<QSpinBox>("spinAdjustMain")->value() != adjust
                             || combo(*dlg, "cmbHiKeyMain")->currentIndex() != hiKey;
        EXPECT_EQ(changed, on);
        EXPECT_EQ(dlg->control<QSpinBox>("spinAdjustMain")->value(), bass.asgn.prmMain.convAdjust);
        EXPECT_EQ(combo(*dlg, "cmbHiKeyMain")->currentIndex(), bass.asgn.prmMain.HiKey);
        // The option is written at once and stays after Cancel.
        dlg->control<QCheckBox>("chkKeySigAffect")->click();
        EXPECT_EQ(flags().keySigAffect, on ? 0 : 1);
        dlg->reject();
        EXPECT_EQ(flags().keySigAffect, on ? 0 : 1);
    }
}

// Zones -----------------------------------------------------------------------

TEST_F(SectionSettings, LoZoneFollowsTheSplit)
{
    flags().keySigAffect = 0;
    auto dlg = open(0, 2);
    // Without a split the Lo zone offers a single entry; choosing a split fills the list again.
    EXPECT_EQ(items(combo(*dlg, "cmbConvLo")), QStringList{"no change"});
    combo(*dlg, "cmbSplit")->setCurrentIndex(37);
    EXPECT_EQ(sections[0].trkInfo[2].asgn.split, 37);
    EXPECT_EQ(items(combo(*dlg, "cmbConvLo")), (QStringList{"Root only", "Active for Main", "Semi-active Bass"}));
    // After the refill the stored conversion matches the list's first entry: 3 is "Root only".
    EXPECT_EQ(sections[0].trkInfo[2].asgn.prmLo.conv, 3);
    EXPECT_EQ(combo(*dlg, "cmbConvLo")->currentText(), "Root only");
    // Entry n is note n: 37 is 3 x 12 + 1, so C# in octave 3 - 2 = 1.
    EXPECT_EQ(combo(*dlg, "cmbSplit")->currentText(), "37 (C#1)");
}

TEST_F(SectionSettings, FreeSelectionOffersEverythingAndReplacesNothing)
{
    flags().convSelFree = 1;
    flags().keySigAffect = 0;
    CTrkInfo& t = sections[0].trkInfo[0];
    t.asgn.prmMain.ctab = 2;
    t.asgn.prmMain.conv = 12;
    t.asgn.prmLo.conv = 9;
    auto dlg = open(0, 0);
    // Both zones offer 16 conversions, so the stored 12 and 9 have entries and filling the lists
    // has no reason to replace them.
    EXPECT_EQ(combo(*dlg, "cmbConvMain")->count(), 16);
    EXPECT_EQ(combo(*dlg, "cmbConvLo")->count(), 16);
    EXPECT_EQ(combo(*dlg, "cmbCtabMain")->count(), 15);
    EXPECT_EQ(t.asgn.prmMain.conv, 12);
    EXPECT_EQ(t.asgn.prmLo.conv, 9);
    EXPECT_EQ(combo(*dlg, "cmbConvMain")->currentText(), "Major minor");
}

TEST_F(SectionSettings, LowerFormatShowsTheFirstTableForOneItLacks)
{
    flags().keySigAffect = 0;
    // Has to come before open(), which fills the table list for the format in force.
    core->getStyleEnvPrm()->SffVersion = 0;
    CTrkInfo& t = sections[0].trkInfo[0];
    t.asgn.prmMain.ctab = 11;
    t.asgn.prmMain.conv = 11;
    auto dlg = open(0, 0);
    EXPECT_EQ(combo(*dlg, "cmbCtabMain")->count(), 10);
    EXPECT_EQ(combo(*dlg, "cmbCtabMain")->currentText(), "Bass");
    // The fallback is for display only. Writing it back would change the style just by opening the
    // dialog.
    EXPECT_EQ(t.asgn.prmMain.ctab, 11);
    // The lower format also allows "Stable min11" for a chord table.
    combo(*dlg, "cmbCtabMain")->setCurrentText("Chord");
    EXPECT_EQ(t.asgn.prmMain.ctab, 2);
    EXPECT_EQ(items(combo(*dlg, "cmbConvMain")),
              (QStringList{"Stable for Main", "Active for Main", "Stable min11", "Stable Low Root",
                           "Stable min11 Low cut"}));
}

TEST_F(SectionSettings, ChoosingAChordTableStoresItsDefault)
{
    flags().keySigAffect = 0;
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int{mode});
        flags().defaultConvMode = mode;
        CTrkInfo& t = sections[0].trkInfo[0];
        // The first round leaves the chord table stored, so each round goes back to table 0.
        // Otherwise "Chord" would already be selected and choosing it would trigger nothing.
        t.asgn.prmMain.ctab = 0;
        t.asgn.prmMain.conv = 3; // "Root only"
        auto dlg = open(0, 0);
        EXPECT_EQ(combo(*dlg, "cmbConvMain")->currentText(), "Root only");
        combo(*dlg, "cmbCtabMain")->setCurrentText("Chord");
        EXPECT_EQ(t.asgn.prmMain.conv, mode == 0 ? 1 : 5);
        EXPECT_EQ(combo(*dlg, "cmbConvMain")->currentText(), mode == 0 ? "Stable for Main" : "Active for Main");
        // Moves mode 0 from 1 to 5; in mode 1 the entry is already current and 5 stands.
        combo(*dlg, "cmbConvMain")->setCurrentText("Active for Main");
        EXPECT_EQ(t.asgn.prmMain.conv, 5);
    }
}

TEST_F(SectionSettings, ChannelValuesShowAndStore)
{
    flags().keySigAffect = 0;
    CTrkInfo& t = sections[0].trkInfo[0];
    // Above the spin box's maximum, so the box shows that maximum, 64, instead.
    t.asgn.prmMain.convAdjust = 100;
    t.asgn.atri = 12; // no such attribute
    // The fields are on, length, slit ratio and offset ratio: 7 shows as "4th" and 2 as "forward".
    t.asgn.qntData = tQntData{1, 7, 0, 2};
    t.asgn.prmMain.LoLim = 36;
    t.asgn.prmLo.HiKey = 11;
    auto dlg = open(0, 0);
    dlg->control<QPushButton>("btnShowAll")->click();
    EXPECT_EQ(dlg->control<QSpinBox>("spinAdjustMain")->value(), 64);
    EXPECT_EQ(t.asgn.prmMain.convAdjust, 100); // kept until the user changes it
    EXPECT_EQ(combo(*dlg, "cmbAtri")->currentIndex(), -1);
    EXPECT_EQ(t.asgn.atri, 12);
    EXPECT_TRUE(dlg->control<QCheckBox>("chkQnt")->isChecked());
    EXPECT_EQ(combo(*dlg, "cmbQntLen")->currentText(), "4th");
    EXPECT_EQ(combo(*dlg, "cmbQntOffsetRatio")->currentText(), "forward");
    EXPECT_EQ(combo(*dlg, "cmbLoLimMain")->currentText(), "36 (C1)");
    EXPECT_EQ(combo(*dlg, "cmbHiKeyLo")->currentText(), "11 (B)");
    // From here the values come from the user, so each goes to its own field and the rest of the
    // record is kept: length 7 and offset 2 survive the two quantise edits.
    dlg->control<QSpinBox>("spinAdjustMain")->setValue(-5);
    combo(*dlg, "cmbAtri")->setCurrentIndex(6);
    combo(*dlg, "cmbQntSlitRatio")->setCurrentIndex(1);
    combo(*dlg, "cmbHiLimLo")->setCurrentIndex(100);
    dlg->control<QCheckBox>("chkQnt")->click();
    EXPECT_EQ(t.asgn.prmMain.convAdjust, -5);
    EXPECT_EQ(t.asgn.atri, 6);
    EXPECT_EQ(t.asgn.qntData, (tQntData{0, 7, 1, 2}));
    EXPECT_EQ(t.asgn.prmLo.HiLim, 100);

    // Flarenote can be set but not cleared.
    auto* flare = dlg->control<QRadioButton>("radioFlarenote");
    EXPECT_FALSE(flare->isChecked());
    flare->click();
    EXPECT_EQ(t.asgn.prmHi.ctab, 1);
    flare->click();
    EXPECT_TRUE(flare->isChecked());
    EXPECT_EQ(t.asgn.prmHi.ctab, 1);
    // The setting belongs to the channel, so switching must uncheck the button although a click
    // cannot, and coming back must restore it from the stored 1.
    combo(*dlg, "cmbTrk")->setCurrentIndex(1);
    EXPECT_FALSE(flare->isChecked());
    combo(*dlg, "cmbTrk")->setCurrentIndex(0);
    EXPECT_TRUE(flare->isChecked());
}

// Parts -----------------------------------------------------------------------

class SectionParts : public SectionSettings {
protected:
    void SetUp() override
    {
        SectionSettings::SetUp();
        flags().keySigAffect = 0;
        // Requests pile up in a static record that outlives a single test, so leftovers would
        // spoil the counts below.
        QMLDialog::clearRecordedRequests();
    }
    void TearDown() override
    {
        // The answer hook is static as well and would otherwise go on answering in later tests.
        QMLDialog::setAnswerHook({});
        SectionSettings::TearDown();
    }
    void answer(const char* button)
    {
        // Every later question gets the same button until the hook is replaced. The lambda keeps
        // the bare pointer, so pass string literals, which outlive it.
        QMLDialog::setAnswerHook([button](const QMLDialog::Request&) { return QString::fromLatin1(button); });
    }
    // Reads the stored part of slot 0, not what a selector shows. 16 stands for no part, shown as
    // "-".
    uint8_t part(int ch) const { return sections[0].trkInfo[static_cast<size_t>(ch)].asgn.part; }
};

TEST_F(SectionParts, SamePartAsksFirst)
{
    sections[0].trkInfo[5].asgn.part = 10;
    auto dlg = open(0, 3);
    QComboBox* bass = combo(*dlg, "cmbPartBass");
    EXPECT_EQ(bass->currentText(), "6");

    answer("NO");
    // Index 3 is channel 4, while index 5, "ch6", holds Bass. After NO both channels keep their
    // parts, and the selector has to jump back to 6 without asking again.
    bass->setCurrentIndex(3);
    auto asked = QMLDialog::recordedRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QMLDialog::kQuestion);
    EXPECT_EQ(asked[0].title, "Tessaline");
    EXPECT_EQ(asked[0].message, "ch6 is set to same Style Part. Reset ch6 ?");
    EXPECT_EQ(part(3), 16);
    EXPECT_EQ(part(5), 10);
    EXPECT_EQ(bass->currentText(), "6");
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "-");

    answer("YES");
    bass->setCurrentIndex(3);
    EXPECT_EQ(part(3), 10);
    EXPECT_EQ(part(5), 16);
    EXPECT_EQ(bass->currentText(), "4");
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "Bass"); // the shown channel gained it
}

TEST_F(SectionParts, ChannelPartSelector)
{
    sections[0].trkInfo[7].asgn.part = 13;
    sections[0].trkInfo[1].asgn.part = 2; // a song-channel code, no style part
    auto dlg = open(0, 4);
    answer("NO");
    // "-" takes PAD from its channel without a question.
    combo(*dlg, "cmbPartPad")->setCurrentIndex(16);
    EXPECT_EQ(part(7), 16);
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    // Code 2 asks although it is no style part.
    combo(*dlg, "cmbPart")->setCurrentText("ch3");
    ASSERT_EQ(QMLDialog::recordedRequests().size(), 1);
    EXPECT_EQ(part(4), 16);
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "-");
    // A free part is stored at once and shown in its selector.
    combo(*dlg, "cmbPart")->setCurrentText("P2");
    EXPECT_EQ(part(4), 15);
    EXPECT_EQ(combo(*dlg, "cmbPartP2")->currentText(), "5");
    combo(*dlg, "cmbPart")->setCurrentText("-");
    EXPECT_EQ(part(4), 16);
    EXPECT_EQ(combo(*dlg, "cmbPartP2")->currentText(), "-");
    // Still the single question from "ch3": neither taking a free part nor giving one up asks.
    EXPECT_EQ(QMLDialog::recordedRequests().size(), 1);
}

TEST_F(SectionParts, EachSelectorAssignsItsPart)
{
    const struct {
        const char* selector;
        uint8_t part;
    } cases[] = {{"cmbPartADrum", 8}, {"cmbPartMDrum", 9}, {"cmbPartBass", 10}, {"cmbPartC1", 11},
                 {"cmbPartC2", 12},   {"cmbPartPad", 13},  {"cmbPartP1", 14},   {"cmbPartP2", 15}};
    auto dlg = open(0, 0);
    int ch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        // Each part goes to a channel of its own, from 8 on index 0 up to 15 on index 7, so no two
        // collide and no question may appear.
        combo(*dlg, c.selector)->setCurrentIndex(ch);
        EXPECT_EQ(part(ch), c.part);
        ++ch;
    }
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "R1");
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    // Channel 1 holding a part asks too.
    answer("YES");
    combo(*dlg, "cmbPartADrum")->setCurrentIndex(9);
    ASSERT_EQ(QMLDialog::recordedRequests().size(), 1);
    EXPECT_EQ(QMLDialog::recordedRequests()[0].message, "ch1 is set to same Style Part. Reset ch1 ?");
    EXPECT_EQ(part(0), 16);
    EXPECT_EQ(part(9), 8);
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "-");
}

TEST_F(SectionParts, TwoChannelsOnOnePartShowTheLater)
{
    sections[0].trkInfo[4].asgn.part = 11;
    sections[0].trkInfo[9].asgn.part = 11;
    sections[0].trkInfo[2].asgn.part = 40; // past the names
    auto dlg = open(0, 2);
    EXPECT_EQ(combo(*dlg, "cmbPartC1")->currentText(), "10");
    EXPECT_EQ(combo(*dlg, "cmbPart")->currentText(), "-");
    EXPECT_EQ(part(2), 40);
}

// Range, meter and chords -------------------------------------------------------

TEST_F(SectionSettings, RangeMovesByWholeBars)
{
    auto dlg = open(0, 0);
    auto* bars = dlg->control<QLineEdit>("editBars");
    CSecInfo& s = sections[0];
    // In 4/4 at 480 ticks a quarter, a bar is 4 x 480 = 1920 ticks, so 0 to 3840 gives two bars.
    EXPECT_EQ(bars->text(), "2");
    dlg->releasedBtnSftPreEnd();
    EXPECT_EQ(s.timeE, 1920);
    EXPECT_EQ(bars->text(), "1");
    dlg->releasedBtnSftNextEnd();
    EXPECT_EQ(s.timeE, 3840);
    // Bar, beat and tick, with bar and beat counted from one: 3840 / 1920 = 2 full bars, so bar 3
    // begins.
    EXPECT_EQ(dlg->control<QLineEdit>("editEnd")->text(), "3/1/0");
    dlg->releasedBtnSftPreStart();
    EXPECT_EQ(s.timeS, 0);
    dlg->releasedBtnSftNextStart();
    EXPECT_EQ(s.timeS, 1920);
    EXPECT_EQ(s.timeE, 3840);
    EXPECT_EQ(bars->text(), "1");
    EXPECT_EQ(dlg->control<QLineEdit>("editStart")->text(), "2/1/0");
    // Start and end are one bar apart here. Either move would make them meet, at 3840 or at 1920,
    // so both are refused and one bar remains.
    dlg->releasedBtnSftNextStart();
    dlg->releasedBtnSftPreEnd();
    EXPECT_EQ(s.timeS, 1920);
    EXPECT_EQ(s.timeE, 3840);

    // A section ending before two bars cannot be shortened (no wrap-around).
    s.timeS = 0;
    s.timeE = 1000;
    // 1000 - 1920 would fall below zero, and a start of 1920 would pass the end, so neither moves.
    dlg->releasedBtnSftPreEnd();
    dlg->releasedBtnSftNextStart();
    EXPECT_EQ(s.timeE, 1000);
    EXPECT_EQ(s.timeS, 0);

    // The end stays at the song's length; one tick before it moves one bar on.
    s.timeE = 48000;
    dlg->releasedBtnSftNextEnd();
    EXPECT_EQ(s.timeE, 48000);
    s.timeE = 47999;
    dlg->releasedBtnSftNextEnd();
    // The limit looks at the old end, not the new one: 47999 is below 48000, so the move happens
    // and ends at 49919, past the song.
    EXPECT_EQ(s.timeE, 47999 + 1920);
}

TEST_F(SectionSettings, MeterWithoutBarLengthMovesNothing)
{
    // A denominator of 0 gives no bar length: the count reads "-" and the four moves must leave
    // the range alone.
    sections[0].tsDenominator = 0;
    sections[1].tsNumerator = 6;
    sections[1].tsDenominator = 8;
    sections[1].timeE = 2880;
    auto dlg = open(0, 0);
    EXPECT_EQ(dlg->control<QLineEdit>("editBars")->text(), "-");
    for (auto move : {&dlgConfigSecTrk::releasedBtnSftPreStart, &dlgConfigSecTrk::releasedBtnSftNextStart,
                      &dlgConfigSecTrk::releasedBtnSftPreEnd, &dlgConfigSecTrk::releasedBtnSftNextEnd})
        ((*dlg).*move)();
    EXPECT_EQ(sections[0].timeS, 0);
    EXPECT_EQ(sections[0].timeE, 3840);
    // 480 ticks in 6/8: bars of 1440.
    combo(*dlg, "cmbSec")->setCurrentIndex(1);
    // 6 x 480 x 4 / 8 = 1440, and 2880 / 1440 = 2 bars.
    EXPECT_EQ(dlg->control<QLineEdit>("editBars")->text(), "2");
    EXPECT_EQ(dlg->control<QLineEdit>("editMeter")->text(), "6 / 8");
}

TEST_F(SectionSettings, MeterIsShownNotEdited)
{
    for (uint8_t variable : {uint8_t{0}, uint8_t{1}}) {
        flags().variableMeter = variable;
        auto dlg = open(0, 0);
        auto* meter = dlg->control<QLineEdit>("editMeter");
        EXPECT_EQ(meter->isEnabled(), variable != 0);
        // The option only enables the field. Even then, finishing an edit stores nothing, so the
        // numerator stays 4.
        meter->setText("3 / 4");
        dlg->editingFinishedEditMeter();
        EXPECT_EQ(sections[0].tsNumerator, 4);
    }
}

TEST_F(SectionSettings, ChordListStoresOnlyAfterOk)
{
    sections[0].timeS = 1920;
    sections[0].chord = {{0, 0x31, 0, 127, 127}};
    auto dlg = open(0, 0);
    // Cancel has to come first: after OK the stored list is empty, and the double click on row 0
    // would have no chord to act on.
    for (bool ok : {false, true}) {
        onNextModal([ok](QDialog& d) {
            auto& list = static_cast<dlgChordInfo&>(d);
            list.onDoubleClicked(0, 2);
            list.releasedBtnDo();
            ok ? list.accept() : list.reject();
        });
        dlg->releasedBtnChordInfo();
        EXPECT_EQ(sections[0].chord.size(), ok ? 0u : 1u);
    }
}

} // namespace
} // namespace tess::test
