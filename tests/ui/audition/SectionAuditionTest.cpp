// Section audition on the real style player with a style the core built from
// a small song: when the audition style is rebuilt, the three sequence modes,
// the section buttons' colours and the usage events.
#include "app/STYUiLogicAudition.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

class SectionAudition : public AuditionFixture {
protected:
    bool sequencerRuns() const { return CMidiAccessor::instance().isSequencerRunning() != 0; }
};

TEST_F(SectionAudition, ASectionChangeRebuildsAnOutdatedStyleOnlyWhileNothingPlays)
{
    openWindow(true);
    EXPECT_TRUE(window->auditionStyleOutdated());
    ASSERT_EQ(window->changeStyleSection(0), kOk);
    EXPECT_FALSE(window->auditionStyleOutdated());
    EXPECT_TRUE(STYUiLogic_HasAuditionStyle());

    window->startStylePlay();
    EXPECT_TRUE(sequencerRuns());
    EXPECT_TRUE(window->isStylePlaying());
    EXPECT_EQ(window->outputOwner(), 1);

    // While it plays only the section changes; the rebuild waits.
    window->markAuditionStyleOutdated();
    EXPECT_EQ(window->changeStyleSection(4), kOk);
    EXPECT_TRUE(window->auditionStyleOutdated());
    EXPECT_EQ(window->currentStyleSection(), 4);
    EXPECT_EQ(window->cmbSec->currentIndex(), 4);

    window->stopStylePlay();
    EXPECT_FALSE(sequencerRuns());
    EXPECT_FALSE(window->isStylePlaying());
    EXPECT_EQ(window->changeStyleSection(0), kOk);
    EXPECT_FALSE(window->auditionStyleOutdated());
}

TEST_F(SectionAudition, SectionResults)
{
    openWindow(true);
    // The window's start-up reset builds one over a loaded song: start without.
    STYUiLogic_AuditionStyle().clear();
    EXPECT_EQ(window->setStyleSection(0), 0x80000003u) << "no audition style yet";
    ASSERT_EQ(window->prepareAuditionStyle(), kOk);
    EXPECT_EQ(window->setStyleSection(0), kOk);
    EXPECT_EQ(window->setStyleSection(20), 0x80000001u);
    EXPECT_EQ(window->setStyleSection(-1), 0x80000001u);
    EXPECT_EQ(window->setStyleSection(3), 0x80000002u) << "the song has no Main D";
    // A section the style lacks: one message, the section kept.
    EXPECT_EQ(window->changeStyleSection(3), 0x80000022u);
    EXPECT_EQ(window->currentStyleSection(), 3);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QMLDialog::kError);
}

TEST_F(SectionAudition, WithoutASongTheRebuildFailsWithOneMessage)
{
    openWindow(false);
    EXPECT_EQ(window->changeStyleSection(0) & 0xF000000Fu, 0x80000001u);
    EXPECT_FALSE(STYUiLogic_HasAuditionStyle());
    EXPECT_EQ(window->prepareAuditionStyle() & 0xF000000Fu, 0x80000001u) << "the core's build failed";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].message.isEmpty());
    window->startStylePlay(); // no style: nothing starts
    EXPECT_FALSE(sequencerRuns());
}

TEST_F(SectionAudition, ExternalModeComesAndGoes)
{
    openWindow(true);
    ASSERT_EQ(window->changeStyleSection(0), kOk);
    window->startStylePlay();
    ASSERT_TRUE(sequencerRuns());

    // 0 -> 2: play stops, the style is rebuilt once, the player starts with
    // no sequencer.
    window->markAuditionStyleOutdated();
    window->cmbSeqMode->setCurrentIndex(2);
    EXPECT_FALSE(sequencerRuns());
    EXPECT_FALSE(window->isStylePlaying());
    EXPECT_FALSE(window->auditionStyleOutdated());
    EXPECT_FALSE(window->btnSecPlay->isEnabled());

    // In External mode an outdated style is never rebuilt, and nothing starts.
    window->markAuditionStyleOutdated();
    EXPECT_EQ(window->changeStyleSection(4), kOk);
    EXPECT_TRUE(window->auditionStyleOutdated());
    window->startStylePlay();
    EXPECT_FALSE(sequencerRuns());

    // 2 -> 0: the play button is back, the style rebuilt for the mode and
    // section play ended.
    window->sectionPlayInfo()->isPlaying = true;
    window->cmbSeqMode->setCurrentIndex(0);
    EXPECT_FALSE(window->sectionPlayInfo()->isPlaying);
    EXPECT_TRUE(window->btnSecPlay->isEnabled());
    EXPECT_FALSE(window->auditionStyleOutdated());
    EXPECT_FALSE(sequencerRuns());

    // The same mode again rebuilds nothing.
    window->markAuditionStyleOutdated();
    window->currentIndexChangedCmbSeqMode(0);
    EXPECT_TRUE(window->auditionStyleOutdated());
}

TEST_F(SectionAudition, DeveloperDialogPlaysItsOwnSections)
{
    openWindow(true);
    window->OnPrepareAuditionForSectionPlay(nullptr);
    EXPECT_TRUE(asked.isEmpty());
    const std::vector<CSection*> none;
    window->OnPrepareAuditionForSectionPlay(&none);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(sequencerRuns());
    window->OnStopSectionPlay(); // nothing plays: nothing happens
    EXPECT_FALSE(sequencerRuns());
}

TEST_F(SectionAudition, SectionButtonColours)
{
    openWindow(false);
    const auto sheets = [this] {
        QStringList all;
        for (QPushButton* b : {window->btnSecPlayMA, window->btnSecPlayMB, window->btnSecPlayMC, window->btnSecPlayMD,
                               window->btnSecPlayFAA, window->btnSecPlayFBB, window->btnSecPlayFCC,
                               window->btnSecPlayFDD, window->btnSecPlayIA, window->btnSecPlayIB, window->btnSecPlayIC,
                               window->btnSecPlayEA, window->btnSecPlayEB, window->btnSecPlayEC, window->btnSecPlayFBA})
            all << b->styleSheet();
        return all;
    };
    const QString none = QStringLiteral("background-color: none");
    const QString cyan = QStringLiteral("background: cyan");
    const QString yellow = QStringLiteral("background: yellow");
    const struct {
        uint8_t playing, next;
        int cyanAt, yellowAt; // positions in the list above, -1 none
    } cases[] = {{3, 3, 3, -1}, {0, 17, 0, -1}, {8, 12, 8, 11}, {11, 14, -1, 13}, {17, 5, -1, 5}};
    for (const auto& c : cases) {
        window->changeSectionButtonColor(c.playing, c.next);
        QStringList expected;
        for (int i = 0; i < 15; ++i)
            expected << (i == c.cyanAt ? cyan : i == c.yellowAt ? yellow : none);
        EXPECT_EQ(sheets(), expected) << int(c.playing) << " " << int(c.next);
    }
}

TEST_F(SectionAudition, UsageEventsOfSectionPlay)
{
    openWindow(false);
    window->sectionPlayInfo()->playSectionNo = 12;
    window->sectionPlayInfo()->loopMode = false;
    window->sendStylePlayStartEvent();
    window->sendStylePlayStopEvent();
    ASSERT_NE(lastEvent("style_play_start"), nullptr);
    EXPECT_EQ(lastEvent("style_play_start")->keys, (std::vector<std::string>{"Method", "Section", "LoopMode"}));
    EXPECT_EQ(lastEvent("style_play_start")->values,
              (std::vector<std::string>{"MainWindow call slotSectionChange", "EndingI", "OFF"}));
    ASSERT_NE(lastEvent("style_play_stop"), nullptr);
    EXPECT_EQ(lastEvent("style_play_stop")->values, (std::vector<std::string>{"MainWindow call toggledBtnSecPlay"}));
}

} // namespace
} // namespace tess
