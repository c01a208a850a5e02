// What each command refreshes and selects after redo (its push) and undo.
#include "EditFixture.h"

#include <functional>

namespace tess::test {
namespace {

using SectionCommands = EditFixture;

// Both lists are compared whole and in order, so a missing, extra or reordered view call fails the
// case.
struct RefreshCase {
    const char* name;
    std::function<void(SectionEditor&)> edit;
    QStringList redo;
    QStringList undo;
};

TEST_F(SectionCommands, RefreshAndSelectionTables)
{
    // Undo's selection depends on what stood there before. Kind 9 is absent from the song, so
    // undoing its assignment selects -1, while kind 4 exists and is selected again. The swap moves
    // 1 to the empty kind 2, so redo selects 2 and undo 1. A meter edit given -1 as its section
    // selects the first one instead of a kind.
    const RefreshCase cases[] = {
        {"assign new kind", [](SectionEditor& e) { e.assignSection(9, 0, 0, 1920); },
         {"L", "P", "D", "C", "updateAndSelect 9"}, {"L", "P", "D", "C", "updateAndSelect -1"}},
        {"assign existing kind", [](SectionEditor& e) { e.assignSection(4, 0, 0, 1920); },
         {"L", "P", "D", "C", "updateAndSelect 4"}, {"L", "P", "D", "C", "updateAndSelect 4"}},
        {"swap", [](SectionEditor& e) { e.swapSection(2, 1); },
         {"updateAndSelect 2", "L", "P", "D", "C"}, {"updateAndSelect 1", "L", "P", "D", "C"}},
        {"remove", [](SectionEditor& e) { e.removeSection(1); },
         {"updateAndSelect -1", "L", "P", "D", "C"}, {"updateAndSelect 1", "L", "P", "D", "C"}},
        {"area", [](SectionEditor& e) { e.updateSectionArea(1, 9600, 11520); },
         {"updateAndSelect 1", "range 9600 11520", "P", "D", "C"},
         {"updateAndSelect 1", "range 9600 13440", "P", "D", "C"}},
        {"part", [](SectionEditor& e) { e.removePart(0, 1); }, {"L", "select 0", "P", "D", "C"},
         {"L", "select 0", "P", "D", "C"}},
        {"key", [](SectionEditor& e) { e.editSetctionKeySignature(1, 2, true); }, {"updateAndSelect 1", "P", "C"},
         {"updateAndSelect 1", "P", "C"}},
        {"meter", [](SectionEditor& e) { e.editAllBeat(20, 3, 4); },
         {"updateTimeSignature", "resetHover", "updateAndSelect 20", "A", "P", "D", "C"},
         {"updateTimeSignature", "resetHover", "updateAndSelect 20", "A", "P", "D", "C"}},
        {"meter, first section", [](SectionEditor& e) { e.editSectionBeat({{3, 4, 12}}, -1); },
         {"updateTimeSignature", "resetHover", "updateAndSelectFirst", "A", "P", "D", "C"},
         {"updateTimeSignature", "resetHover", "updateAndSelectFirst", "A", "P", "D", "C"}},
    };
    for (const RefreshCase& c : cases) {
        // Each case starts from a fresh song, since the expected ranges and selections assume its
        // original sections. The redo comparison also needs views.calls to be empty here.
        load(editSong());
        c.edit(editor);
        ASSERT_EQ(stack.count(), 1) << c.name;
        EXPECT_EQ(views.calls, c.redo) << c.name;
        // Drops the calls of the push, so that the next comparison sees those of undo alone.
        views.calls.clear();
        stack.undo();
        EXPECT_EQ(views.calls, c.undo) << c.name;
    }
}

TEST_F(SectionCommands, UndoingAMeterEditClearsTheAreaAndCollapsesThePlayRange)
{
    editor.editAllBeat(20, 3, 4);
    // The edit itself also logs calls; clearing both logs ties the checks below to undo.
    seamLog().calls.clear();
    views.calls.clear();
    stack.undo();
    EXPECT_TRUE(views.calls.contains(QStringLiteral("A")));
    EXPECT_TRUE(seamLog().calls.contains(QStringLiteral("clearArea")));
    // Undo stops playback first.
    EXPECT_EQ(seamLog().calls.first(), QStringLiteral("stop"));
}

TEST_F(SectionCommands, UndoingAVolumeEditKeepsTheStylePlayingAndSendsTheRestoredVolume)
{
    const int original = core.getStylePartVolume(10);
    // The gesture opens before the dial moves: undo has to return to the volume read above, not to
    // the passing 30.
    editor.beginEdit(SectionEditor::kEditVolume, 10);
    player.setStyleVolume(10, 30, false); // the dial turning
    editor.editStyleVolume(10, 33);
    // The turn to 30 adds no step of its own; only the final 33 does.
    ASSERT_EQ(stack.count(), 1);
    host.stops = 0;
    host.mixerEdits.clear();
    seamLog().calls.clear();
    stack.undo();
    EXPECT_EQ(host.stops, 0);
    // An empty log means undo sent no stop, seek or range change to the transport.
    EXPECT_TRUE(seamLog().calls.isEmpty());
    EXPECT_EQ(core.getStylePartVolume(10), original);
    ASSERT_FALSE(host.mixerEdits.empty());
    // The third value is the volume sent out, which must be the restored one.
    EXPECT_EQ(host.mixerEdits.back(), (std::array<int, 5>{2, 1, original, 0, 0}));
    EXPECT_EQ(player.styleVolumeList().value(10).toInt(), original);
    stack.redo();
    EXPECT_EQ(core.getStylePartVolume(10), 33);
}

} // namespace
} // namespace tess::test
