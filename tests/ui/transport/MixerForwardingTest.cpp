// Mixer edits reach the running player at once: the style player through the
// core's override verdict on the part's own channel, the song player on the
// song channel; nothing while no player runs; the developer switches follow
// the enable flags.
#include "WindowOnLoopback.h"

#include <QTest>

#include "styleplayer/AccEngine.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

namespace tess::test {
namespace {

class MixerForwarding : public WindowOnLoopback {
protected:
    // The core's style of the song in the engine, Main A playing through the
    // style sequencer.
    void startStyle()
    {
        std::vector<uint8_t> image;
        ASSERT_EQ(VelbrookCore::instance().buildAuditionStyle(nullptr, image), kOk);
        TavoH0AcmpWrapper& w = acmpWrapper();
        w.prepareLoad();
        w.reset();
        w.initialize();
        ASSERT_EQ(w.loadStyle(image.data(), static_cast<uint32_t>(image.size()), 0, 1, 0), 0);
        w.reserveSection(uint32_t{kAccKindAuto} << 16 | uint32_t{accCodeOfSection(0)} << 8 | 0x7F, 0);
        const uint32_t start = w.playStart();
        ASSERT_EQ(CMidiAccessor::instance().startSequencer(start), kOk);
        ASSERT_TRUE(CMidiAccessor::instance().isSequencerRunning());
    }
    void stopStyle()
    {
        acmpWrapper().playStop(0);
        discard(CMidiAccessor::instance().stopSequencer(), "test");
    }
    // What reached the output on one channel, with only the controllers and
    // programs of the mixer (the style's own notes and set-up left out).
    std::vector<Message> mixerMessages(uint8_t channel, std::initializer_list<int> controllers) const
    {
        std::vector<Message> out;
        for (const Message& m : sent()) {
            if (m.size() < 2 || (m[0] & 0x0F) != channel)
                continue;
            const int kind = m[0] & 0xF0;
            if (kind == 0xC0)
                out.push_back(m);
            else if (kind == 0xB0 && std::find(controllers.begin(), controllers.end(), m[1]) != controllers.end())
                out.push_back(m);
        }
        return out;
    }
    // A style part 8-15 that no channel of Main A carries (the core drops
    // its edits), or 16.
    static uint8_t partWithoutChannel()
    {
        const CFabricateSec& sections = VelbrookCore::instance().getAnadInfo()->fabriSec;
        for (uint8_t part = 10; part < 16; ++part)
            if (sections.findChOfPart(0, part) >= 16)
                return part;
        return 16;
    }
    static uint8_t channelOfPart(uint8_t part)
    {
        return VelbrookCore::instance().getAnadInfo()->fabriSec.findChOfPart(0, part);
    }
    // Lets the style output thread send what was queued.
    static void settle() { QTest::qWait(150); }
};

TEST_F(MixerForwarding, VoiceAndVolumeEditsOfAPlayingStyleGoOutOnThePartsChannel)
{
    selectOutput();
    openSong();
    ASSERT_LT(channelOfPart(10), 16) << "the composed song has a bass part";

    // Nothing while no player runs.
    loopback->clearSent("Out");
    window->slotEditFromStyleMixerToStylePlay(2, 0, 0, 112, 5);
    window->slotEditFromSmfMixerToStylePlay(static_cast<char>(channelOfPart(10)), 1, 90, 0, 0);
    window->slotEditFromSmfMixerToSmfPlay(0, 1, 90, 0, 0);
    settle();
    EXPECT_TRUE(sent().empty());

    startStyle();
    settle();
    loopback->clearSent("Out");
    // Part 2 is Bass, channel 10: bank MSB, LSB, then the program, in order.
    window->slotEditFromStyleMixerToStylePlay(2, 0, 0, 112, 5);
    settle();
    EXPECT_EQ(mixerMessages(10, {0, 32}),
              (std::vector<Message>{bytes({0xBA, 0x00, 0x00}), bytes({0xBA, 0x20, 0x70}), bytes({0xCA, 0x05})}));

    // The same voice from the song channel that feeds Bass; values with the
    // top bit set are masked, not spread into the bank bytes.
    loopback->clearSent("Out");
    window->slotEditFromSmfMixerToStylePlay(static_cast<char>(channelOfPart(10)), 0, 1, static_cast<char>(0x85),
                                            static_cast<char>(0x86));
    settle();
    EXPECT_EQ(mixerMessages(10, {0, 32}),
              (std::vector<Message>{bytes({0xBA, 0x00, 0x01}), bytes({0xBA, 0x20, 0x05}), bytes({0xCA, 0x06})}));

    // Kinds 2-5 are their controllers; a kind past 5 sends nothing.
    loopback->clearSent("Out");
    struct Row {
        char kind;
        int controller;
    };
    // (Values unlike the style's own set-up, which the output holds back.)
    for (const Row& r : {Row{2, 10}, Row{3, 91}, Row{4, 93}, Row{5, 94}, Row{6, -1}})
        window->slotEditFromStyleMixerToStylePlay(2, r.kind, static_cast<char>(30 + r.kind), 0, 0);
    settle();
    EXPECT_EQ(mixerMessages(10, {7, 10, 91, 93, 94}),
              (std::vector<Message>{bytes({0xBA, 10, 32}), bytes({0xBA, 91, 33}), bytes({0xBA, 93, 34}),
                                    bytes({0xBA, 94, 35})}));
    stopStyle();
}

TEST_F(MixerForwarding, ResendingTheStyleMixerPutsTheSectionsValuesBack)
{
    selectOutput();
    openSong();
    const CFabricateSec& sections = VelbrookCore::instance().getAnadInfo()->fabriSec;
    const uint8_t bassChannel = channelOfPart(10);
    ASSERT_LT(bassChannel, 16);
    uint8_t volume = 255;
    sections.getTrkMixValue(0, bassChannel, 7, volume);
    ASSERT_LT(volume, 128) << "the song sets its bass volume";
    startStyle();
    settle();
    // Something else on the bass part's channel, then the section's own values again.
    window->sendStyleMixerEdit(0xB0, 10, 7, static_cast<uint8_t>(volume ^ 1), 0);
    settle();
    loopback->clearSent("Out");
    window->resendStyleMixer();
    settle();
    const auto out = mixerMessages(10, {7});
    EXPECT_NE(std::find(out.begin(), out.end(), bytes({0xBA, 7, volume})), out.end());
    stopStyle();
}

TEST_F(MixerForwarding, ADropVerdictNoPartAndBadAddressesSendNothing)
{
    selectOutput();
    openSong();
    const uint8_t lonely = partWithoutChannel();
    ASSERT_LT(lonely, 16) << "the composed song leaves a part free";
    startStyle();
    settle();
    loopback->clearSent("Out");
    window->slotEditFromStyleMixerToStylePlay(static_cast<char>(lonely - 8), 1, 100, 0, 0); // dropped by the core
    window->slotEditFromStyleMixerToStylePlay(8, 1, 100, 0, 0);                              // no part 8
    window->slotEditFromStyleMixerToStylePlay(-1, 1, 100, 0, 0);
    window->slotEditFromSmfMixerToStylePlay(16, 1, 100, 0, 0); // no channel 16
    window->slotEditFromSmfMixerToStylePlay(-3, 1, 100, 0, 0);
    // A song channel that feeds no part of the auditioned section.
    uint8_t idle = 16;
    for (uint8_t ch = 0; ch < 16 && idle == 16; ++ch)
        if (VelbrookCore::instance().getAnadInfo()->fabriSec.getPartOfCh(0, ch) >= 16)
            idle = ch;
    ASSERT_LT(idle, 16);
    window->slotEditFromSmfMixerToStylePlay(static_cast<char>(idle), 1, 100, 0, 0);
    settle();
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_TRUE(mixerMessages(ch, {7}).empty()) << int(ch);
    stopStyle();
}

TEST_F(MixerForwarding, SongMixerEditsGoToThePlayingSong)
{
    selectOutput();
    openSong();
    window->toggledBtnPlaySmf(true);
    ASSERT_TRUE(midiMngrIsPlaying());
    loopback->clearSent("Out");
    window->slotEditFromSmfMixerToSmfPlay(3, 1, 33, 0, 0);
    window->slotEditFromSmfMixerToSmfPlay(16, 1, 33, 0, 0); // no such channel
    EXPECT_TRUE(waitUntil([&] {
        const auto out = sent();
        return std::find(out.begin(), out.end(), bytes({0xB3, 7, 33})) != out.end();
    }));
    for (const Message& m : sent())
        EXPECT_FALSE(m.size() == 3 && m[1] == 7 && m[2] == 33 && m[0] != 0xB3);
    window->toggledBtnPlaySmf(false);
}

TEST_F(MixerForwarding, EachResetActionIsOneUndoStepForItsPart)
{
    openSong();
    VelbrookCore& core = VelbrookCore::instance();
    struct Row {
        void (MainWindow::*action)();
        int part;
    };
    const Row rows[] = {
        {&MainWindow::onActionResetStyleVolumeRhy1, 8},  {&MainWindow::onActionResetStyleVolumeRhy2, 9},
        {&MainWindow::onActionResetStyleVolumeBass, 10}, {&MainWindow::onActionResetStyleVolumeChd1, 11},
        {&MainWindow::onActionResetStyleVolumeChd2, 12}, {&MainWindow::onActionResetStyleVolumePad, 13},
        {&MainWindow::onActionResetStyleVolumePhr1, 14}, {&MainWindow::onActionResetStyleVolumePhr2, 15},
    };
    window->undoStack()->clear();
    int steps = 0;
    for (const Row& r : rows) {
        const auto part = static_cast<uint8_t>(r.part);
        core.setStylePartVolume(part, 33);
        core.setStylePartVolume(static_cast<uint8_t>(r.part == 15 ? 8 : r.part + 1), 33); // a neighbour stays
        ((*window).*r.action)();
        EXPECT_EQ(window->undoStack()->count(), ++steps) << r.part;
        EXPECT_EQ(core.isStylePartVolumeEdited(part), 0) << r.part;
        EXPECT_NE(core.isStylePartVolumeEdited(static_cast<uint8_t>(r.part == 15 ? 8 : r.part + 1)), 0) << r.part;
    }
    window->onActionResetStyleVolumeAll();
    EXPECT_EQ(window->undoStack()->count(), ++steps);
    for (const Row& r : rows)
        EXPECT_EQ(core.isStylePartVolumeEdited(static_cast<uint8_t>(r.part)), 0) << r.part;
}

TEST_F(MixerForwarding, DeveloperSwitchesFollowTheFlagsWithTheirColours)
{
    openSong(); // the window's keys count only with a song
    // Part 7 is no style part: nothing changes and the guard ends clear.
    window->setPartEnableButton(7, false, true);
    EXPECT_TRUE(window->stylePartEnabled(8));
    window->toggledBtnSecPlayEnableAddDrum(false); // runs, so the guard was clear
    EXPECT_FALSE(window->stylePartEnabled(8));
    EXPECT_FALSE(window->btnSecPlayEnableAddDrum->isChecked());
    EXPECT_EQ(window->btnSecPlayEnableAddDrum->styleSheet(), "background-color: lightgray;\tcolor: gray;");
    EXPECT_EQ(window->btnSecPlayEnableMainDrum->styleSheet(), "background-color: cyan;\tcolor: black;");

    window->toggledBtnSecPlayEnableAddDrum(true);
    // Each button slot switches its own part, 8 to 15.
    struct Row {
        void (MainWindow::*slot)(bool);
        int part;
    };
    const Row rows[] = {{&MainWindow::toggledBtnSecPlayEnableAddDrum, 8}, {&MainWindow::toggledBtnSecPlayEnableMainDrum, 9},
                        {&MainWindow::toggledBtnSecPlayEnableBass, 10},   {&MainWindow::toggledBtnSecPlayEnableC1, 11},
                        {&MainWindow::toggledBtnSecPlayEnableC2, 12},     {&MainWindow::toggledBtnSecPlayEnablePad, 13},
                        {&MainWindow::toggledBtnSecPlayEnableP1, 14},     {&MainWindow::toggledBtnSecPlayEnableP2, 15}};
    for (const Row& r : rows) {
        ((*window).*r.slot)(false);
        for (int part = 8; part < 16; ++part)
            EXPECT_EQ(window->stylePartEnabled(part), part != r.part) << r.part << " " << part;
        ((*window).*r.slot)(true);
        EXPECT_TRUE(window->stylePartEnabled(r.part));
    }

    // Shift held: solo. The radio slots name channels 0-15.
    QTest::keyPress(window.get(), Qt::Key_Shift);
    window->toggledRdoMute04(true);
    QTest::keyRelease(window.get(), Qt::Key_Shift);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(window->channelEnabled(ch), ch == 3) << ch;
    EXPECT_EQ(window->rdoMute04->styleSheet(), "background-color: yellow;\tcolor: black;");
    EXPECT_EQ(window->rdoMute05->styleSheet(), "background-color: lightgray;\tcolor: gray;");
    EXPECT_FALSE(window->rdoMute05->isChecked());
}

} // namespace
} // namespace tess::test
