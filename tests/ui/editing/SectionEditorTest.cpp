// Section operations of the editor: refusals and questions, the one-bar rule
// of fills, moving an existing kind, meters of new kinds among mixed meters,
// swaps, removals with their Fill, and which gestures stop playback.
#include "EditFixture.h"

namespace tess::test {
namespace {

constexpr int kMainA = 0, kMainB = 1, kMainC = 2, kFillAA = 4, kFillBB = 5, kFillCC = 6, kIntroA = 8, kEndingA = 12;
constexpr uint32_t kBar = 1920;

using SectionEditing = EditFixture;

TEST_F(SectionEditing, FillWithoutItsMainIsRefused)
{
    editor.removeSection(kMainB);
    const int steps = stack.count();
    const std::string doc = document();
    editor.assignSection(kFillBB, kMainA, 0, kBar);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].kind, 3);
    EXPECT_EQ(seamLog().messages[0].text, QStringLiteral("FillB cannot be assigned. Assign MainB first."));
    EXPECT_EQ(stack.count(), steps);
    EXPECT_EQ(document(), doc);
}

TEST_F(SectionEditing, FillsBecomeOneBarAndExistingKindsMove)
{
    struct Case {
        uint32_t beg, end;
        std::pair<uint32_t, uint32_t> expected;
    };
    // Fill In AA moved over areas of several bars.
    const Case cases[] = {
        {kBar * 2, kBar * 5, {kBar * 4, kBar * 5}}, // ends at the area's end
        {0, kBar * 3, {0, kBar}},                   // from 0: keeps its start
        {kBar, kBar + 500, {500, kBar + 500}},      // shorter than a bar: one bar before the end
    };
    for (const Case& c : cases) {
        load(editSong());
        views.calls.clear();
        editor.assignSection(kFillAA, kMainA, static_cast<int>(c.beg), static_cast<int>(c.end));
        EXPECT_EQ(range(kFillAA), c.expected) << c.beg << ".." << c.end;
        ASSERT_EQ(stack.count(), 1);
        // The kind existed: undo moves it back and selects it again.
        const auto original = std::pair<uint32_t, uint32_t>{kBar * 4, kBar * 5};
        views.calls.clear();
        stack.undo();
        EXPECT_EQ(range(kFillAA), original);
        EXPECT_EQ(views.selections().last(), QStringLiteral("updateAndSelect 4"));
    }
}

TEST_F(SectionEditing, NewKindAmongMixedMetersTakesTheSelectedSectionsMeterAndSnaps)
{
    editor.editSectionBeat({{3, 4, kEndingA}}, kEndingA); // Ending A in 3/4: meters now mixed
    ASSERT_EQ(stack.count(), 1);
    seamLog().playPosition = 0;
    editor.assignSection(kMainC, kEndingA, 0, 3000);
    ASSERT_TRUE(present(kMainC));
    const auto* sec = core.getAnadInfo()->fabriSec.findSecInfo(kMainC);
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->tsNumerator, 3);
    EXPECT_EQ(sec->tsDenominator, 4);
    // 3000 snaps to the nearest 3/4 bar line from 0 (1440 per bar): 2880.
    EXPECT_EQ(range(kMainC), (std::pair<uint32_t, uint32_t>{0, 2880}));
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_FALSE(present(kMainC));
}

TEST_F(SectionEditing, SwapsAndRemovals)
{
    // Main with Fill: refused with the interchange text.
    editor.swapSection(kMainA, kFillAA);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].text,
              QStringLiteral("It is not possible to interchange between Fill/Break (having a length limit) and "
                             "Main/Intro/Ending (not having that limit)."));
    EXPECT_EQ(stack.count(), 0);

    // A self-swap: no step, but the event.
    editor.swapSection(kMainB, kMainB);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_section_swap")), 1);

    // Removing Main A with Fill In AA present asks; "NO" changes nothing.
    const std::string doc = document();
    seamLog().answers = {1};
    editor.removeSection(kMainA);
    EXPECT_EQ(seamLog().messages.back().text,
              QStringLiteral("Deleting MainA will also delete FillA at the same time. Are you sure you want to "
                             "continue?"));
    EXPECT_EQ(seamLog().messages.back().first, QStringLiteral("YES"));
    EXPECT_EQ(document(), doc);
    EXPECT_EQ(stack.count(), 0);
    // "YES" removes both in one step.
    seamLog().answers = {0};
    editor.removeSection(kMainA);
    EXPECT_FALSE(present(kMainA));
    EXPECT_FALSE(present(kFillAA));
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document(), doc);
    // A Main without a Fill asks nothing.
    const size_t asked = seamLog().messages.size();
    editor.removeSection(kMainB);
    EXPECT_EQ(seamLog().messages.size(), asked);
    EXPECT_FALSE(present(kMainB));

    // Moving Main A to an empty kind asks the same question for Fill In AA.
    seamLog().answers = {0};
    editor.swapSection(kMainC, kMainA);
    EXPECT_TRUE(present(kMainC));
    EXPECT_FALSE(present(kMainA));
    EXPECT_FALSE(present(kFillAA));
}

TEST_F(SectionEditing, OnlyTheVolumeGestureKeepsPlaying)
{
    for (int type : {0, 1, 2, 3, 10}) {
        host.stops = 0;
        seamLog().calls.clear();
        editor.beginEdit(type, type == 10 ? 10 : 0);
        const bool stopped = type != 10;
        EXPECT_EQ(host.stops, stopped ? 1 : 0) << type;
        EXPECT_EQ(seamLog().calls.contains(QStringLiteral("stop")), stopped) << type;
    }
}

TEST_F(SectionEditing, ArgumentsOutsideTheirRangesAreRefused)
{
    const std::string doc = document();
    editor.assignSection(20, 0, 0, kBar);
    editor.assignSection(-1, 0, 0, kBar);
    editor.removeSection(25);
    editor.swapSection(0, 21);
    editor.assignPart(0, 16, 10);
    editor.assignPart(0, 1, 7);
    editor.editSetctionKeySignature(0, 12, true);
    editor.editAllBeat(20, 33, 4);
    editor.editAllBeat(20, 4, 3);
    editor.editStyleVolume(10, 128);
    editor.editStyleVolume(16, 64);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document(), doc);
}

TEST_F(SectionEditing, MeterAndRangeLimits)
{
    struct Meter {
        int numerator, denominator;
        bool valid;
    };
    for (const Meter& m : {Meter{1, 4, true}, Meter{0, 4, false}, Meter{32, 2, true}, Meter{33, 4, false},
                           Meter{4, 16, true}, Meter{4, 3, false}, Meter{4, 32, false}, Meter{4, 1, false}})
        EXPECT_EQ(SectionEditor::isValidMeter(m.numerator, m.denominator), m.valid)
            << m.numerator << "/" << m.denominator;
    // A range from the song's start is taken.
    editor.updateSectionArea(kMainA, 0, kBar * 2);
    EXPECT_EQ(range(kMainA), (std::pair<uint32_t, uint32_t>{0, kBar * 2}));
    // An empty one there reaches the engine, which refuses it and says so.
    const int steps = stack.count();
    seamLog().messages.clear();
    editor.updateSectionArea(kMainA, 0, 0);
    EXPECT_EQ(range(kMainA), (std::pair<uint32_t, uint32_t>{0, kBar * 2}));
    EXPECT_EQ(stack.count(), steps);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].text, QStringLiteral("error in update section process"));
}

TEST_F(SectionEditing, IntroCreatedAndUndoneRemovesIt)
{
    editor.assignSection(kIntroA, kMainA, 0, kBar * 2);
    ASSERT_TRUE(present(kIntroA));
    views.calls.clear();
    stack.undo();
    EXPECT_FALSE(present(kIntroA));
    EXPECT_EQ(views.selections(), QStringList{QStringLiteral("updateAndSelect -1")});
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_section_assign")), 1);
    EXPECT_EQ(seamLog().lastEvent(QStringLiteral("edit_section_assign"))->values,
              (QStringList{QStringLiteral("SectionEditor::assignSection"), QStringLiteral("IntroI")}));
}

} // namespace
} // namespace tess::test
