// The developer views' edit slots: a part belongs to one channel of a section
// at a time, with its question; clearing; the file field; the save questions
// before a mode switch and before quitting; the about text.
#include <QCloseEvent>
#include <QUrl>

#include "app/STYUiLogicAudition.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

// Checks the main window's edit slots and save questions from outside: each test opens its own
// window, calls a slot, and reads the outcome back from the VelbrookCore singleton, the window's
// widgets and the recorded dialogs. The argument of openWindow decides whether a song is loaded. A
// test sets answer before the call that may raise a dialog, and asked then holds what was raised,
// in order. Since asked keeps growing within a test, it is cleared wherever a later count has to
// start from zero.
constexpr int kBass = 10;

class DeveloperEditSlots : public AuditionFixture {
protected:
    // The channel of Main A holding the part, -1 none.
    static int holder(int part, int except = 15)
    {
        // Preset to -1 so that a search that finds nothing reads as "no holder". A channel passed
        // as except is left out of the search, which is how holder(kBass, target) can show that no
        // second channel has the part.
        int32_t other = -1;
        EXPECT_EQ(VelbrookCore::instance().findChannelWithPart(0, static_cast<uint8_t>(except),
                                                               static_cast<uint8_t>(part), other),
                  kOk);
        return other;
    }
};

TEST_F(DeveloperEditSlots, TheQuestionNamesThePartAndBothChannels)
{
    // Channels are counted from 0 in the call and from 1 in the text, so 2 and 4 appear as
    // Channel3 and Channel5.
    EXPECT_EQ(MainWindow::partAssignQuestion(kBass, 2, 4),
              QStringLiteral("The Bass part already has Channel3 assigned. Do you want to unassign Channel3 and "
                             "assign Channel5 instead?"));
}

TEST_F(DeveloperEditSlots, NoKeepsBothChannelsAndYesMovesThePart)
{
    openWindow(true);
    const int bass = holder(kBass);
    ASSERT_GE(bass, 0);
    // The target must differ from the present holder, or there would be nothing to ask: a Bass on
    // channel 0 goes to 1, a Bass on any other channel goes to 0.
    const int target = bass == 0 ? 1 : 0;

    answer = QStringLiteral("NO");
    // Declining is not a failure: the slot still returns kOk and the part stays where it was.
    EXPECT_EQ(window->changePartAssign(0, target, kBass), kOk);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, MainWindow::partAssignQuestion(kBass, bass, target));
    EXPECT_EQ(asked[0].buttons, (QStringList{"NO", "YES"})) << "page order: the default last";
    EXPECT_EQ(holder(kBass), bass);

    answer = QStringLiteral("YES");
    // The style is marked and then prepared before the move, so that the outdated flag read
    // afterwards comes from the move and not from earlier work.
    window->markAuditionStyleOutdated();
    (void)window->prepareAuditionStyle();
    EXPECT_EQ(window->changePartAssign(0, target, kBass), kOk);
    EXPECT_EQ(holder(kBass), target);
    EXPECT_EQ(holder(kBass, target), -1) << "no second channel holds it";
    EXPECT_TRUE(window->auditionStyleOutdated());
    EXPECT_EQ(window->cmbSec->currentIndex(), 0);
}

TEST_F(DeveloperEditSlots, AFreePartIsAssignedWithoutAQuestion)
{
    openWindow(true);
    // The part must start without a channel, since only taking a part from another channel raises
    // the question. That the receiving channel already has the Bass part does not count.
    ASSERT_EQ(holder(15), -1);
    const int bass = holder(kBass);
    EXPECT_EQ(window->changePartAssign(0, bass, 15), kOk);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(holder(15), bass);
}

TEST_F(DeveloperEditSlots, AFailedAssignmentGivesThePartBack)
{
    openWindow(true);
    const int bass = holder(kBass);
    // YES carries the call past the question, so the refusal comes from the core at a point where
    // the old channel could already have lost the part.
    answer = QStringLiteral("YES");
    // Channel 3 plays nothing in this song: the core refuses it the part.
    EXPECT_EQ(window->changePartAssign(0, 3, kBass) & 0xFu, 3u);
    EXPECT_EQ(holder(kBass), bass) << "the part was left without a channel";
    // Two dialogs in this order: the question about the move, then the error. The error text gives
    // the numbers counted from 0, unlike the question.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].message, QStringLiteral("error in changePartAssign( sec=0, trk=3, part=10 )"));
}

TEST_F(DeveloperEditSlots, FailuresNameTheNormalisedPart)
{
    openWindow(true);
    const Result r = window->changePartAssign(25, 1, 20);
    // The mask compares only the first and last hex digits of the result and lets the ones between
    // vary.
    EXPECT_EQ(r & 0xF000000Fu, 0x80000001u);
    ASSERT_EQ(asked.size(), 1);
    // Part 20 is reported as 16, while section 25 and track 1 appear just as they were passed.
    EXPECT_EQ(asked[0].message, QStringLiteral("error in changePartAssign( sec=25, trk=1, part=16 )"));
    EXPECT_EQ(asked[0].kind, QMLDialog::kError);
}

TEST_F(DeveloperEditSlots, OneSignalOneRunAfterManyChanges)
{
    openWindow(true);
    window->buildDeveloperViews();
    ASSERT_NE(window->developerViews(), nullptr);
    scroolAreaMngr& timeLine = window->developerViews()->timeLine();
    const int bass = holder(kBass);
    int other = -1;
    // Takes the first part from 8 to 14, other than Bass, that has a channel. That channel serves
    // as a second target, distinct from the one holding Bass.
    for (int part = 8; part < 15 && other < 0; ++part)
        if (part != kBass)
            other = holder(part);
    ASSERT_GE(other, 0);
    // The second and third calls find the part already in place. If a change connected the signal
    // again each time, the slot would run several times on the single emit below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window->changePartAssign(0, bass, 15), kOk);
    asked.clear();
    // NO leaves part 15 on its channel, so a second run of the slot would ask again and show up in
    // the count. With YES the first run would move the part and a second would have nothing to
    // ask.
    answer = QStringLiteral("NO");
    emit timeLine.signalsChangePartAssign(0, other, 15);
    EXPECT_EQ(asked.size(), 1) << "the slot ran once";
}

TEST_F(DeveloperEditSlots, ClearingSectionsAndTheDocument)
{
    openWindow(true);
    window->cmbSec->setCurrentIndex(0);
    EXPECT_EQ(window->clearSection(4), kOk);
    EXPECT_EQ(window->cmbSec->currentIndex(), 4) << "selected even though another was shown";
    EXPECT_TRUE(window->auditionStyleOutdated());
    asked.clear();
    // A section that does not exist gives an error dialog and leaves the selection on section 4.
    EXPECT_EQ(window->clearSection(40) & 0xF000000Fu, 0x80000001u);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, QStringLiteral("error in clear section process"));
    EXPECT_EQ(window->cmbSec->currentIndex(), 4);

    // Text is put in by hand so that clearBuf has something to empty.
    window->file1Info->setText(QStringLiteral("song.mid"));
    window->clearBuf();
    EXPECT_FALSE(VelbrookCore::instance().isSmfLoaded());
    EXPECT_TRUE(window->file1Info->toPlainText().isEmpty());
    // The one entry is still the error from section 40; clearing the document added none.
    EXPECT_EQ(asked.size(), 1) << "no question";
}

TEST_F(DeveloperEditSlots, FixTempoAndSectionKey)
{
    openWindow(true);
    (void)window->prepareAuditionStyle();
    // The style has just been prepared, so the outdated flag below is the result of this switch.
    window->checkedFixTempo(true);
    EXPECT_TRUE(VelbrookCore::instance().getFixTempo());
    EXPECT_TRUE(window->auditionStyleOutdated());
    window->currentIndexChangedCmbSecKeySig(5);
    EXPECT_EQ(VelbrookCore::instance().getSectionKey(0), 5);
}

TEST_F(DeveloperEditSlots, FileNamesJoined)
{
    openWindow(false);
    // The field shows local paths, not URLs, joined by a comma and a space in the order given. The
    // third name shows that the list is not limited to .mid files.
    window->showFileNames(
        QList<QUrl>{QUrl::fromLocalFile("/a/one.mid"), QUrl::fromLocalFile("/b/two.mid"), QUrl::fromLocalFile("/c.zqpl")});
    EXPECT_EQ(window->file1Info->toPlainText(), QStringLiteral("/a/one.mid, /b/two.mid, /c.zqpl"));
    // An empty list empties the field instead of leaving the former names in it.
    window->showFileNames(QList<QUrl>{});
    EXPECT_TRUE(window->file1Info->toPlainText().isEmpty());
}

class SaveQuestions : public AuditionFixture {};

TEST_F(SaveQuestions, NothingIsAskedWithoutASong)
{
    openWindow(false);
    // True tells the caller to go on with the mode switch.
    EXPECT_TRUE(window->askSaveBeforeModelModeChange());
    QCloseEvent close;
    window->askSaveBeforeQuit(&close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SaveQuestions, ModeSwitchAnswers)
{
    openWindow(true);
    const QString text = QStringLiteral(
        "Current data will be converted, yet some may be lost in changing the Data Format.\nSave before changing the "
        "mode (to keep the latest in current format)?");
    // Save does not go on here because the save itself ends cancelled, and data that was not saved
    // must not be converted. "Later" is none of the buttons and stands for an unknown answer,
    // which has to stop the switch as Cancel does.
    const struct {
        const char* answer;
        bool goesOn;
    } cases[] = {{"Save", false}, {"Don't Save", true}, {"Cancel", false}, {"Later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        asked.clear();
        answer = QString::fromLatin1(c.answer);
        EXPECT_EQ(window->askSaveBeforeModelModeChange(), c.goesOn);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].message, text);
        EXPECT_EQ(asked[0].buttons, (QStringList{"Don't Save", "Cancel", "Save"}));
    }
    EXPECT_EQ(lastEvent("project_save"), nullptr) << "the save was cancelled";
}

TEST_F(SaveQuestions, QuitAnswers)
{
    openWindow(true);
    const struct {
        const char* answer;
        bool closes;
    } cases[] = {{"Save", false}, {"Don't Save", true}, {"Cancel", false}, {"Later", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        asked.clear();
        answer = QString::fromLatin1(c.answer);
        // A new event for each answer: Qt creates it accepted, so a refusal from one row cannot
        // carry over to the next, and the slot has to ignore the event to keep the window open.
        QCloseEvent close;
        window->askSaveBeforeQuit(&close);
        EXPECT_EQ(close.isAccepted(), c.closes);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].message,
                  QStringLiteral("Do you want to save the current data to a project file before quitting?"));
    }
}

TEST(AboutBox, TextBeginsWithNameAndVersion)
{
    // Only the beginning and the end are fixed, so the text between them may change without
    // touching this test.
    EXPECT_TRUE(MainWindow::aboutText().startsWith(
        QStringLiteral("<h3>About Tessaline</h3><p>Version: 1.2.0<p><p>")));
    EXPECT_TRUE(MainWindow::aboutText().endsWith(QStringLiteral("</p>")));
}

} // namespace
} // namespace tess
