// The transport and mixer view-model: style cursor scaling, seeking, the play
// range, channel lamps, voice categories, the two mute and solo machines and
// the song's voice report.
#include "EditFixture.h"

#include <QSignalSpy>
#include <QTest>

#include "support/SmfBuilder.h"

namespace tess::test {
namespace {

using Player = EditFixture;

SongComposer songWithDivision(uint16_t division)
{
    SongComposer song(division);
    song.timeSignature(4, 4).section("Main A", {"C", "F"});
    return song;
}

TEST_F(Player, StyleTickFactorAndStyleCursor)
{
    struct Case {
        uint16_t division;
        int factor;
        int cursorAt1920; // song ticks of 1920 style ticks
    };
    for (const Case& c : {Case{480, 4, 480}, Case{96, 20, 96}, Case{1000, 1, 1000}}) {
        load(songWithDivision(c.division));
        player.updateForSmf(QStringLiteral("song"), 7680);
        EXPECT_EQ(player.styleTickFactor(), c.factor) << c.division;
        playerViews.playSection = 0;
        playerViews.sectionStart = 100;
        player.updateCurStylePlayTime(1920);
        EXPECT_EQ(player.curStylePlayTime(), c.cursorAt1920 + 100) << c.division;
    }
    // Without a song the division counts as 0: factor 4.
    PlayerController bare(&playerViews, &host, nullptr);
    bare.updateForSmf(QStringLiteral("none"), 0);
    EXPECT_EQ(bare.styleTickFactor(), 4);
}

TEST_F(Player, SeekAndPlayRange)
{
    player.updateForSmf(QStringLiteral("edit.mid"), 7681);
    EXPECT_EQ(player.transportInfo()->maxPositionString(), QStringLiteral("t7681"));
    player.seekToNormalizedPosition(0.5);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 3840"));
    EXPECT_EQ(player.transportInfo()->position(), 3840);
    EXPECT_EQ(player.curSeqPlayTime(), 3840);
    // While playing the display waits for the position reports.
    player.setPlaying(true);
    player.seekToNormalizedPosition(0.25);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 1920"));
    EXPECT_EQ(player.transportInfo()->position(), 3840);
    // NaN and values outside 0..1 clamp.
    player.seekToNormalizedPosition(std::nan(""));
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 0"));
    player.seekToNormalizedPosition(7.0);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 7681"));

    player.setSequencePlayArea(960, 960);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 960"));
    EXPECT_EQ(seamLog().events.back().name, QStringLiteral("set_position_for_smf_player"));
    player.setSequencePlayArea(960, 1920);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("area 960 1920"));
    EXPECT_EQ(seamLog().events.back().name, QStringLiteral("set_range_for_smf_player_and_section_select"));
    EXPECT_EQ(player.seqPlayEndTime(), 1920);

    player.resetTransport();
    EXPECT_EQ(player.transportInfo()->filename(), QStringLiteral("edit.mid"));
    EXPECT_EQ(player.transportInfo()->maxPosition(), 7681);
    EXPECT_TRUE(player.transportInfo()->positionString().isEmpty());
    EXPECT_TRUE(player.transportInfo()->maxPositionString().isEmpty());
    // The song stays after a failed open: back where it was, its length shown.
    player.returnTransportTo(1920);
    EXPECT_EQ(seamLog().calls.last(), QStringLiteral("position 1920"));
    EXPECT_EQ(player.transportInfo()->position(), 1920);
    EXPECT_EQ(player.transportInfo()->positionString(), QStringLiteral("t1920"));
    EXPECT_EQ(player.transportInfo()->maxPositionString(), QStringLiteral("t7681"));
    EXPECT_EQ(player.curSeqPlayTime(), 1920);
}

TEST_F(Player, LampGoesOutASecondAfterTheLastNoteOn)
{
    QSignalSpy lamps(&player, &PlayerController::trackOnOffListChanged);
    PlayerController::trackOnCallback(3);
    QTRY_VERIFY(player.trackOnOffList()[3]);
    QTest::qWait(600);
    PlayerController::trackOnCallback(3);
    QTest::qWait(600); // 1200 ms after the first note-on
    EXPECT_TRUE(player.trackOnOffList()[3]);
    QTRY_VERIFY_WITH_TIMEOUT(!player.trackOnOffList()[3], 2000);
    EXPECT_EQ(lamps.count(), 2);
    PlayerController::trackOnCallback(16); // no such channel
    PlayerController::trackOnCallback(-1);
    QTest::qWait(10);
    EXPECT_EQ(lamps.count(), 2);
}

TEST_F(Player, VoiceCategoryTable)
{
    struct Case {
        int msb, lsb, program;
        uint8_t category;
    };
    const Case cases[] = {{8, 40, 0, 17},   {8, 10, 0, 16}, {8, 64, 0, 18},  {10, 5, 0, 19}, {11, 0, 0, 20},
                          {126, 0, 0, 21},  {126, 8, 0, 22}, {126, 1, 0, 26}, {127, 0, 0, 23}, {127, 8, 0, 24},
                          {127, 9, 0, 25},  {127, 3, 0, 26}, {120, 7, 0, 23}, {0, 0, 24, 3},  {0, 0, 200, 26},
                          {0, 0, 127, 15},  {0, 0, 128, 26}, {0, 0, -1, 26}};
    for (const Case& c : cases)
        EXPECT_EQ(AppPlayer::categoryOf(c.msb, c.lsb, c.program), c.category) << c.msb << "/" << c.lsb << "/" << c.program;
    // The callback hands the change to the GUI thread.
    EXPECT_EQ(player.voiceCategoryList().value(5).toInt(), 26);
    PlayerController::changeSoundCallback(5, 0, 0, 24);
    EXPECT_EQ(player.voiceCategoryList().value(5).toInt(), 26);
    QTRY_COMPARE(player.voiceCategoryList().value(5).toInt(), 3);

    // Played back, the tenth channel's program change without a bank select
    // keeps the song's drum kit; another channel takes the program as it is.
    load(songWithDivision(480));
    player.updateForSmf(QStringLiteral("song"), 7680);
    ASSERT_EQ(player.voiceCategoryList().value(9).toInt(), 23);
    PlayerController::changeSoundCallback(9, 0, 0, 0);
    PlayerController::changeSoundCallback(4, 0, 0, 0);
    QTRY_COMPARE(player.voiceCategoryList().value(4).toInt(), 0);
    EXPECT_EQ(player.voiceCategoryList().value(9).toInt(), 23) << "the drum channel read as a piano";
}

QList<int> onParts(const RecordingHost& host)
{
    QList<int> out;
    for (int i = 0; i < 8; ++i)
        if (host.state.stylePartEnabled[static_cast<size_t>(i)])
            out << i + 8;
    return out;
}

TEST_F(Player, StyleSoloSequence)
{
    player.setStylePartSolo(10, 0);
    EXPECT_EQ(onParts(host), QList<int>{10});
    EXPECT_TRUE(host.state.styleSolo);
    player.setStylePartSolo(12, 0);
    EXPECT_EQ(onParts(host), (QList<int>{10, 12}));
    player.setStylePartEnabled(10, 0);
    EXPECT_EQ(onParts(host), QList<int>{12});
    EXPECT_EQ(player.styleSoloMuteList().value(12).toInt(), 2);
    EXPECT_EQ(player.styleSoloMuteList().value(10).toInt(), 1);
    player.setStylePartEnabled(12, 0);
    EXPECT_FALSE(host.state.styleSolo);
    EXPECT_EQ(onParts(host), (QList<int>{8, 9, 10, 11, 13, 14, 15}));
    // "All" with solo on leaves solo without restoring.
    player.setStylePartSolo(9, 0);
    player.setStylePartEnabledAll(9, 0);
    EXPECT_FALSE(host.state.styleSolo);
    EXPECT_TRUE(onParts(host).isEmpty());
    player.setStylePartEnabled(16, 1); // outside 0..15: refused
    EXPECT_TRUE(onParts(host).isEmpty());
}

TEST_F(Player, SongSoloPassesAllSixteenFlags)
{
    player.setSequenceChSolo(4, 0);
    ASSERT_EQ(seamLog().channelSwitches.size(), 17u); // sixteen off, then channel 4 on
    EXPECT_EQ(seamLog().channelSwitches.back(), (std::pair<int, bool>{4, true}));
    seamLog().channelSwitches.clear();
    player.setSequenceChEnabled(4, 0); // the last soloed channel off: solo ends
    EXPECT_FALSE(host.state.sequenceSolo);
    EXPECT_EQ(seamLog().channelSwitches.size(), 18u);
    EXPECT_EQ(seamLog().channelSwitches.back(), (std::pair<int, bool>{4, false}));
    EXPECT_EQ(player.smfSoloMuteList().value(4).toInt(), 1);
    EXPECT_EQ(player.smfSoloMuteList().value(5).toInt(), 0);
    player.setSequenceChEnabled(16, 0);
    EXPECT_EQ(seamLog().channelSwitches.size(), 18u);

    // Solo 6, 7 joins, 7 again leaves solo and brings back every saved flag.
    player.setSequenceChEnabled(4, 1);
    player.setSequenceChSolo(6, 0);
    player.setSequenceChSolo(7, 0);
    EXPECT_TRUE(host.state.sequenceChEnabled[6]);
    EXPECT_TRUE(host.state.sequenceChEnabled[7]);
    EXPECT_FALSE(host.state.sequenceChEnabled[0]);
    player.setSequenceChSolo(7, 0);
    EXPECT_FALSE(host.state.sequenceSolo);
    for (bool on : host.state.sequenceChEnabled)
        EXPECT_TRUE(on);
    EXPECT_EQ(seamLog().channelSwitches.back(), (std::pair<int, bool>{15, true}));
}

TEST_F(Player, SongVoicesAreReportedOnLoad)
{
    // A song with bank 0, 0 and program 0 everywhere (the drum channel says
    // so, else it would count as a drum kit).
    TrackBuilder track;
    track.control(0, 9, 0, 0).control(0, 9, 32, 0).program(0, 9, 0).noteOn(0, 0, 60, 100).noteOff(480, 0, 60).noteOn(0, 3, 64, 90).noteOff(1440, 3, 64).endOfTrack();
    const Bytes song = SmfBuilder().header(0, 1, 480).track(track).bytes();
    ASSERT_EQ(core.loadSmfBytes(song, u"plain"), kOk) << core.getErrorString();
    player.updateForSmf(QStringLiteral("edit.mid"), 7680);
    const UsageEvent* e = seamLog().lastEvent(QStringLiteral("smf_info"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->keys.size(), 17);
    EXPECT_EQ(e->keys[0], QStringLiteral("Method"));
    EXPECT_EQ(e->values[0], QStringLiteral("AppPlayer::updateForSong"));
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(e->keys[i], QStringLiteral("TrkNo%1").arg(i - 1));
        EXPECT_EQ(e->values[i], QStringLiteral("#0-0-0"));
    }
    EXPECT_EQ(player.styleVolumeList().size(), 16);
}

} // namespace
} // namespace tess::test
