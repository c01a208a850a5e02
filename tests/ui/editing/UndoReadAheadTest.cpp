// A restore takes the document read ahead on the worker only when its bytes
// are the very ones read ahead; any other bytes, even of the same size or a
// part of the same buffer, are read as they are, with the same result code.
// A document restored again finds its tree kept.
#include "EditFixture.h"

#include <span>

#include "editing/PackedDocument.h"
#include "editing/SectionEditCommands.h"

namespace tess::test {
namespace {

using UndoReadAhead = EditFixture;
using Bytes = VelbrookUndoCommandZlib::Bytes;
using Packed = VelbrookUndoCommandZlib::Packed;

// The code of a restore whose bytes do not inflate.
constexpr Result kUnreadable = nest(fail(1), 1);

TEST_F(UndoReadAhead, ARestoreTakesTheTreeReadAheadOnlyForItsOwnBytes)
{
    const std::string start = document();
    editor.removePart(0, 1);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(0));
    ASSERT_NE(made, nullptr);
    const std::string edited = document();
    ASSERT_NE(edited, start);
    const Packed before = made->packedBefore();
    const Packed after = made->packedAfter();
    // Same size as the before document, its checksum spoilt.
    Bytes spoiltBytes = before->bytes();
    spoiltBytes.back() ^= 0x5A;
    const Packed spoilt = VelbrookUndoCommandZlib::fromBytes(std::move(spoiltBytes));

    const struct {
        const char* name;
        Packed readAhead;
        std::span<const uint8_t> restored;
        Result result; // on failure the document stays
    } cases[] = {
        {"its own bytes", before, before->bytes(), kOk},
        {"a spoilt copy of the same size", before, spoilt->bytes(), kUnreadable},
        {"the same buffer cut short", before,
         std::span<const uint8_t>(before->bytes()).first(before->bytes().size() - 1), kUnreadable},
        {"the spoilt bytes read ahead, the sound ones restored", spoilt, before->bytes(), kOk},
        {"nothing read ahead, the spoilt bytes waiting", nullptr, before->bytes(), kOk},
        {"the spoilt bytes read ahead and restored", spoilt, spoilt->bytes(), kUnreadable},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(restorePacked(core, after->bytes()), kOk) << c.name;
        ASSERT_EQ(document(), edited) << c.name;
        VelbrookUndoCommandZlib::readAhead(c.readAhead);
        EXPECT_EQ(restorePacked(core, c.restored), c.result) << c.name;
        EXPECT_EQ(document(), c.result == kOk ? start : edited) << c.name;
    }
}

// Undo and redo back and forth: from the second round on each restore finds
// its document's tree kept from the last time; the documents stay exact, and
// the one restored holds its text again (the next edit compares by it).
TEST_F(UndoReadAhead, BackAndForthRestoresTheSameDocumentsHoldingTheirTexts)
{
    const std::string start = document();
    editor.removePart(0, 1);
    const std::string first = document();
    editor.removePart(0, 2);
    const std::string second = document();
    ASSERT_EQ(stack.count(), 2);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(1));
    ASSERT_NE(made, nullptr);
    for (int round = 0; round < 3; ++round) {
        stack.undo();
        EXPECT_EQ(document(), first) << round;
        PackedDocument::Text text = made->packedBefore()->text();
        ASSERT_TRUE(text) << round;
        EXPECT_EQ(*text, first) << round;
        stack.redo();
        EXPECT_EQ(document(), second) << round;
        text = made->packedAfter()->text();
        ASSERT_TRUE(text) << round;
        EXPECT_EQ(*text, second) << round;
    }
    stack.undo();
    stack.undo();
    EXPECT_EQ(document(), start);
}

// The message of an undo whose document cannot be read names the code.
TEST_F(UndoReadAhead, AnUnreadableUndoNamesItsCode)
{
    editor.removePart(0, 1);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(0));
    ASSERT_NE(made, nullptr);
    Bytes cutBytes = made->beforeBytes();
    cutBytes.resize(cutBytes.size() / 2);
    const Packed cut = VelbrookUndoCommandZlib::fromBytes(std::move(cutBytes));
    const Packed after = made->packedAfter();
    stack.clear();
    auto* command = new UpdateSectionCommand(0, cut, after, &editor);
    command->setAfterInForce();
    stack.push(command);
    stack.undo();
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].text,
              QStringLiteral("The edit could not be undone: its saved document is damaged (error 0x80000011)."));
}

} // namespace
} // namespace tess::test
