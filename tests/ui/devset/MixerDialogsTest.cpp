// The style and song mixer dialogs and the voice dialog over mixers filled
// by hand: what each edit stores and which messages go out, in which order.
#include "devui/dialogs/dlgMixer.h"
#include "devui/dialogs/dlgMixerForSmf.h"
#include "devui/timeline/KvClickedLabel.h"
#include "document/CFabricateSec.h"
#include "document/CInfoSmf.h"
#include "document/mixerMngr.h"

#include "../devui/DevuiFixtures.h"

#include <QComboBox>
#include <QDial>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <tuple>

namespace tess {
namespace {

using Msg = std::tuple<int, int, int, int, int>;

// Turns each recorded signal into five ints, in order of emission, so one comparison checks
// values, count and order together. By the edits below, the fields are part or channel, kind (0
// voice, 1 volume, 2 pan, 3 reverb, 4 chorus, 5 variation), value, and for a voice two more bytes
// after the bank.
std::vector<Msg> messages(const QSignalSpy& spy)
{
    std::vector<Msg> out;
    for (const QList<QVariant>& a : spy)
        out.emplace_back(a[0].value<char>(), a[1].value<char>(), a[2].value<char>(), a[3].value<char>(),
                         a[4].value<char>());
    return out;
}

// A style mixer whose analysed and edited values are all unset.
class StyleMixerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        mixerEditor& ed = mixer.getStyleMixer();
        for (auto& row : ed.mixOrg)
            row.fill(kMixUnsetRecord);
        ed.mixEdit = ed.mixOrg;
    }
    mixerEditor& ed() { return mixer.getStyleMixer(); }
    mixerChSetting& common(int p) { return ed().mixEdit[kStyleMixWholeRow][static_cast<size_t>(p)]; }

    CFabricateSec sections;
    // Takes the address of sections, so it has to stay declared after it: members are built in
    // this order and destroyed in reverse.
    mixerMngr mixer{&sections};
};

TEST_F(StyleMixerDialog, UnsetValuesShowAsTheirPlaceholders)
{
    common(4).flag = 1;
    dlgMixer dlg(&mixer);
    EXPECT_EQ(dlg.windowTitle(), "Mixer");
    EXPECT_EQ(dlg.findChild<QComboBox*>("cmbSection")->currentText(), "Common");
    EXPECT_FALSE(dlg.findChild<QComboBox*>("cmbSection")->isEnabled());
    EXPECT_TRUE(dlg.findChild<QGroupBox*>("grpPanOther")->isHidden());
    for (int p = 0; p < dlgMixer::kParts; ++p) {
        SCOPED_TRACE(p);
        // Part index 1 alone falls back to bank 127. Programs are shown counted from one, so the
        // fallback 0 reads as 1.
        EXPECT_EQ(dlg.msbSpin(p)->value(), p == 1 ? 127 : 0);
        EXPECT_EQ(dlg.programSpin(p)->value(), 1);
        EXPECT_EQ(dlg.volumeSpin(p)->value(), 0); // sent as 100, shown as 0
        EXPECT_EQ(dlg.panDial(p)->value(), 0);
        EXPECT_EQ(dlg.reverbSpin(p)->value(), 0);
        EXPECT_EQ(dlg.muteButton(p)->isChecked(), p == 4);
    }
    EXPECT_EQ(dlg.muteButton(3)->text(), "Chord1");
    EXPECT_EQ(dlg.muteButton(0)->toolTip(), "Mute for AddDrum part");
    EXPECT_EQ(ed().edited, 0);
    QSignalSpy spy(&dlg, &dlgMixer::signalEdit);
    // Refilling the controls must not pass for user input. If it did, merely opening the dialog
    // would mark the mixer as edited and send messages.
    dlg.updateCtrl();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(ed().edited, 0);
}

TEST_F(StyleMixerDialog, EditsStoreMirrorAndAnnounce)
{
    dlgMixer dlg(&mixer);
    QSignalSpy spy(&dlg, &dlgMixer::signalEdit);

    dlg.volumeSpin(3)->setValue(90);
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{3, 1, 90, 0, 0}}));
    EXPECT_EQ(common(3).volume, 90);
    EXPECT_EQ(ed().editedVolume[3], 1);
    EXPECT_EQ(ed().edited, 1);
    EXPECT_EQ(dlg.volumeSlider(3)->value(), 90);
    EXPECT_TRUE(dlg.volumeSpin(3)->styleSheet().startsWith("color: rgb(255,0,0); "));
    EXPECT_TRUE(dlg.volumeSpin(3)->styleSheet().endsWith("background-color: white"));

    spy.clear();
    dlg.panDial(5)->setValue(20);
    // The step through 5 is needed: the box already shows 1, and setting an equal value emits no
    // valueChanged. Program 5 goes out as 4 and 1 as 0, both with the fallback bank 127.
    dlg.programSpin(1)->setValue(5);
    dlg.programSpin(1)->setValue(1);
    dlg.chorusSpin(0)->setValue(7);
    dlg.variationSpin(0)->setValue(9);
    dlg.reverbSpin(6)->setValue(33);
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{5, 2, 20, 0, 0},
                                               {1, 0, 127, 0, 4},
                                               {1, 0, 127, 0, 0},
                                               {0, 4, 7, 0, 0},
                                               {0, 5, 9, 0, 0},
                                               {6, 3, 33, 0, 0}}));
    EXPECT_EQ(dlg.panSpin(5)->value(), 20);
    EXPECT_EQ(common(1).pro, 0);
    EXPECT_EQ(common(1).msb, kMixUnset); // an unset neighbour stays unset
    EXPECT_EQ(ed().editedChoSend[0], 1);
    EXPECT_EQ(ed().editedPro[1], 1);

    // An equal value is announced again but flags nothing new.
    spy.clear();
    // The value is planted in the record, so that the slot, called by hand, meets an equal one.
    // The slot's name counts from one: 3 is part index 2.
    common(2).volume = 100;
    ed().edited = 0;
    dlg.valueChangedSpnVolume3(100);
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{2, 1, 100, 0, 0}}));
    EXPECT_EQ(ed().editedVolume[2], 0);
    EXPECT_EQ(ed().edited, 1);

    // Mute: stored and marked, never announced.
    spy.clear();
    dlg.muteButton(7)->toggle();
    EXPECT_EQ(common(7).flag, 1);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(StyleMixerDialog, Resets)
{
    for (auto& row : ed().mixOrg)
        row[2].volume = 80;
    ed().mixEdit = ed().mixOrg;
    dlgMixer dlg(&mixer);
    QSignalSpy spy(&dlg, &dlgMixer::signalEdit);

    // A part without edit flags returns to its analysed record silently.
    common(4).flag = 1;
    common(4).volume = 55;
    // Part 5 is index 4. Its 55 was planted without an edit flag, so nothing is sent, yet the
    // whole record is replaced, mute included.
    dlg.releasedBtnResetPart5();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(common(4), kMixUnsetRecord);

    dlg.volumeSpin(2)->setValue(70);
    dlg.panSpin(5)->setValue(10);
    dlg.releasedBtnResetPart3();
    EXPECT_EQ(messages(spy).back(), (Msg{2, 1, 80, 0, 0}));
    EXPECT_EQ(dlg.volumeSpin(2)->value(), 80);

    // Gives the full reset two edited values. Its messages come in part order, 2 before 5,
    // although the pan was changed first, and the volume returns to 100 because the rebuild drops
    // the 80 filled in by hand.
    dlg.volumeSpin(2)->setValue(70);
    spy.clear();
    dlg.releasedBtnReset(); // rebuilt from the (empty) song: the defaults
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{2, 1, 100, 0, 0}, {5, 2, 64, 0, 0}}));
    EXPECT_EQ(ed().edited, 0);
}

// Song mixer -------------------------------------------------------------------

class SongMixerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        smf.reset();
        info.trkInfo.resize(16);
    }
    // Appends a section and returns its track index 2, for the caller to set a part on. Use the
    // reference at once: the next push_back may move the elements.
    CTrkInfo& section(const std::string& name)
    {
        CSecInfo s;
        s.name = name;
        s.trkInfo.resize(16);
        sections.sections.push_back(s);
        return sections.sections.back().trkInfo[2];
    }

    mixerEditorForSmf smf;
    CFabricateSec sections;
    CInfoSmf info;
};

TEST_F(SongMixerDialog, ShowsUnsetValuesWithTheirDefaults)
{
    smf.mixEdit[4].flag = 1;
    // Channel index 6 gets controller 7, the MIDI channel volume, with two different values. Its
    // volume box turns yellow, while channel index 5 has no such events and stays white.
    info.trkInfo[6].mixerChMngr.addControlChange(true, 7, 90);
    info.trkInfo[6].mixerChMngr.addControlChange(false, 7, 60);
    dlgMixerForSmf dlg(&smf, &sections, &info);
    // The text is bank MSB, LSB and program counted from one. Index 9 is MIDI channel 10, the
    // usual drum channel, and falls back to bank 127.
    EXPECT_EQ(dlg.voiceLabel(9)->text(), "127-0-1");
    EXPECT_EQ(dlg.voiceLabel(0)->text(), "0-0-1");
    EXPECT_EQ(dlg.volumeSpin(0)->value(), 100);
    EXPECT_EQ(dlg.panDial(0)->value(), 64);
    EXPECT_EQ(dlg.reverbSpin(0)->value(), 40);
    EXPECT_TRUE(dlg.muteButton(4)->isChecked());
    EXPECT_EQ(dlg.volumeSpin(6)->styleSheet(), "color: rgb(0,0,0); background-color: yellow");
    EXPECT_EQ(dlg.volumeSpin(5)->styleSheet(), "color: rgb(0,0,0); background-color: white");
    // Showing a muted channel marks nothing.
    dlg.updateCtrl();
    EXPECT_EQ(smf.edited, 0);
    EXPECT_EQ(smf.editedVolume, (std::array<uint8_t, 16>{}));
}

TEST_F(SongMixerDialog, EditsAndResets)
{
    dlgMixerForSmf dlg(&smf, &sections, &info);
    QSignalSpy spy(&dlg, &dlgMixerForSmf::signalEdit);
    dlg.panDial(11)->setValue(20);
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{11, 2, 20, 0, 0}}));
    EXPECT_EQ(dlg.panSpin(11)->value(), 20);
    EXPECT_EQ(smf.mixEdit[11].pan, 20);
    EXPECT_EQ(smf.editedPan[11], 1);
    EXPECT_TRUE(dlg.panSpin(11)->styleSheet().startsWith("color: rgb(255,0,0); "));

    dlg.muteButton(1)->toggle();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(smf.mixEdit[1].flag, 1);

    // Channel 3 is edited after channel 11 but reset first, since the reset messages come in
    // ascending channel order.
    dlg.volumeSpin(3)->setValue(50);
    spy.clear();
    dlg.releasedBtnReset();
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{3, 1, 100, 0, 0}, {11, 2, 64, 0, 0}}));
    EXPECT_EQ(smf.edited, 0);
    EXPECT_EQ(dlg.volumeSlider(3)->value(), 100);

    dlg.reverbSpin(9)->setValue(3);
    spy.clear();
    dlg.releasedBtnReset10();
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{9, 3, 40, 0, 0}}));
}

TEST_F(SongMixerDialog, VoiceDialogOkAndCancel)
{
    dlgMixerForSmf dlg(&smf, &sections, &info);
    QSignalSpy spy(&dlg, &dlgMixerForSmf::signalEdit);

    // The handler has to be in place before the click, because the click runs the dialog modally
    // and returns only once it has been closed.
    test::onNextModal([](QDialog& d) {
        auto& pro = static_cast<dlgEditPro&>(d);
        EXPECT_EQ(pro.msbSpin()->value(), 127);
        EXPECT_EQ(pro.programSpin()->value(), 1);
        pro.msbSpin()->setValue(120);
        pro.lsbSpin()->setValue(3);
        // The voice dialog writes its bytes as the boxes change, so Cancel has to keep both the
        // new numbers and the shown fallbacks 127 and 1 out of the record.
        pro.reject();
    });
    dlg.clickedEditPro(dlg.voiceLabel(9));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(smf.mixEdit[9], kMixUnsetRecord);

    test::onNextModal([](QDialog& d) {
        auto& pro = static_cast<dlgEditPro&>(d);
        pro.msbSpin()->setValue(8);
        // The box already shows 1, so this changes nothing. OK still stores the whole voice: the
        // unset program becomes 0, and one message carries bank and program.
        pro.programSpin()->setValue(1);
        pro.accept();
    });
    dlg.clickedEditPro(dlg.voiceLabel(2));
    EXPECT_EQ(messages(spy), (std::vector<Msg>{{2, 0, 8, 0, 0}}));
    EXPECT_EQ(smf.mixEdit[2].msb, 8);
    EXPECT_EQ(smf.mixEdit[2].pro, 0);
    EXPECT_EQ(smf.editedPro[2], 1);
    EXPECT_EQ(dlg.voiceLabel(2)->text(), "8-0-1");

    // A label that is none of the channels' opens nothing.
    KvClickedLabel stray;
    dlg.clickedEditPro(&stray);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SongMixerDialog, MelodyMarkerHidesOnceANamedSectionGivesAPart)
{
    info.trkInfo[2].setMelo(true);
    section("").asgn.part = 10; // an unnamed section does not count
    // A named section, but part 3 is not a style part, so the marker of track index 2 still shows
    // when the dialog opens.
    section("Main A").asgn.part = 3;
    dlgMixerForSmf dlg(&smf, &sections, &info);
    EXPECT_FALSE(dlg.rowMarker(2)->isHidden());
    EXPECT_TRUE(dlg.rowMarker(3)->isHidden()); // no melody flag
    section("Fill In AA").asgn.part = 10;
    // Picks up the section added while the dialog is open. Part 10 in a named section now hides
    // the marker.
    dlg.updateTblVw();
    EXPECT_TRUE(dlg.rowMarker(2)->isHidden());
}

TEST(VoiceDialog, WritesTheBytesAtOnce)
{
    // Here the program byte counts from one, as the box does: 3 shows as 3 and 128 is stored as
    // 128. The mixer records count from zero, so a voice is converted on its way in and out.
    uchar msb = 1, lsb = 2, pro = 3;
    dlgEditPro dlg(&msb, &lsb, &pro);
    EXPECT_EQ(dlg.programSpin()->value(), 3);
    EXPECT_EQ(msb, 1); // filling the spin boxes writes nothing
    dlg.programSpin()->setValue(128);
    dlg.lsbSpin()->setValue(0);
    EXPECT_EQ(pro, 128);
    EXPECT_EQ(lsb, 0);
    dlg.programSpin()->setValue(0); // below the range: 1
    EXPECT_EQ(pro, 1);
}

} // namespace
} // namespace tess
