// Every edit is one undo step holding the whole document before and after:
// undo and redo give back the same document text each time, volume edits of
// one part merge, the stack keeps 50 steps, and the next edit after a partial
// undo starts from the document in force.
#include "EditFixture.h"

#include "editing/SectionEditCommands.h"

namespace tess::test {
namespace {

using UndoSnapshot = EditFixture;

TEST_F(UndoSnapshot, AssignUndoRedoGiveTheSameDocumentEachTime)
{
    const std::string before = document();
    editor.assignSection(8, 0, 0, 3840); // Intro A over the first two bars
    ASSERT_EQ(stack.count(), 1);
    const std::string after = document();
    ASSERT_NE(after, before);
    for (int round = 0; round < 2; ++round) {
        stack.undo();
        EXPECT_EQ(document(), before) << round;
        stack.redo();
        EXPECT_EQ(document(), after) << round;
    }
}

struct MergeCase {
    const char* name;
    std::vector<std::pair<char, int>> steps; // 'v' volume edit, 'r' reset, 'p' part removal; the part or channel
    bool cleanAfterFirst;
    int expectedSteps;
};

TEST_F(UndoSnapshot, MergeTable)
{
    const MergeCase cases[] = {
        {"Bass three times", {{'v', 10}, {'v', 10}, {'v', 10}}, false, 1},
        {"Bass then Pad", {{'v', 10}, {'v', 13}}, false, 2},
        {"edit then reset", {{'v', 10}, {'r', 10}}, false, 2},
        {"reset then edit", {{'v', 10}, {'r', 10}, {'v', 10}}, false, 3},
        {"id -1 never merges", {{'p', 1}, {'p', 2}}, false, 2},
        {"no merge at the clean index", {{'v', 10}, {'v', 10}}, true, 2},
    };
    for (const MergeCase& c : cases) {
        load(editSong());
        const std::string start = document();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto [op, n] = c.steps[i];
            if (op == 'v') {
                editor.beginEdit(SectionEditor::kEditVolume, n);
                editor.editStyleVolume(n, 40 + static_cast<int>(i));
            } else if (op == 'r') {
                editor.resetStyleVolume(n);
            } else {
                editor.removePart(0, n);
            }
            if (i == 0 && c.cleanAfterFirst)
                stack.setClean();
        }
        EXPECT_EQ(stack.count(), c.expectedSteps) << c.name;
        while (stack.canUndo())
            stack.undo();
        EXPECT_EQ(document(), start) << c.name;
    }
}

TEST_F(UndoSnapshot, FiftyFirstEditDropsTheOldest)
{
    const std::string start = document();
    editor.beginEdit(SectionEditor::kEditVolume, 8);
    editor.editStyleVolume(8, 1);
    const std::string afterFirst = document();
    for (int i = 1; i <= 50; ++i) // parts alternate, so nothing merges
        editor.editStyleVolume(8 + i % 2, i + 1);
    EXPECT_EQ(stack.count(), 50);
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(document(), afterFirst);
    EXPECT_NE(document(), start);
}

TEST_F(UndoSnapshot, AfterPartialUndoTheNextEditStartsFromTheCommandBelowTheIndex)
{
    editor.removePart(0, 1);
    editor.removePart(0, 2);
    editor.removePart(0, 3);
    stack.undo();
    stack.undo();
    const auto* below = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(0));
    ASSERT_NE(below, nullptr);
    const VelbrookUndoCommandZlib::Bytes expectedBefore = below->afterBytes();
    editor.removePart(0, 9);
    ASSERT_EQ(stack.count(), 2);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->beforeBytes(), expectedBefore);
    // After undoing everything the next edit takes a fresh snapshot and
    // drops the undone commands.
    stack.undo();
    stack.undo();
    const std::string start = document();
    editor.removePart(0, 9);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document(), start);
}

// A command whose document cannot be read: the undo (redo) puts the other
// document back, shows the error and the stack drops the command.
TEST_F(UndoSnapshot, DamagedSnapshotRestoresTheOtherStateAndDropsTheCommand)
{
    using Bytes = VelbrookUndoCommandZlib::Bytes;
    const std::string start = document();
    editor.removePart(0, 1);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(0));
    ASSERT_NE(made, nullptr);
    const VelbrookUndoCommandZlib::Packed before = VelbrookUndoCommandZlib::fromBytes(made->beforeBytes());
    const VelbrookUndoCommandZlib::Packed after = made->packedAfter();
    const std::string afterDoc = document();
    Bytes damagedBytes = made->beforeBytes();
    damagedBytes.resize(damagedBytes.size() / 2);
    const VelbrookUndoCommandZlib::Packed damaged = VelbrookUndoCommandZlib::fromBytes(std::move(damagedBytes));
    stack.clear();

    // Undo with a damaged before document: the after document stays.
    auto* cmd = new UpdateSectionCommand(0, damaged, after, &editor);
    cmd->setAfterInForce();
    stack.push(cmd);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document(), afterDoc);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].kind, 3);
    EXPECT_TRUE(seamLog().messages[0].text.contains(QStringLiteral("could not be undone")));

    // Redo with a damaged after document: the before document comes back.
    stack.push(new UpdateSectionCommand(0, before, damaged, &editor));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document(), start);
    ASSERT_EQ(seamLog().messages.size(), 2u);
    EXPECT_TRUE(seamLog().messages[1].text.contains(QStringLiteral("could not be redone")));
}

} // namespace
} // namespace tess::test
