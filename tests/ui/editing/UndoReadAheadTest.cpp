// A restore takes the document read ahead on the worker only when its bytes
// are the very ones read ahead; any other bytes, even of the same size or a
// part of the same buffer, are read as they are.
#include "EditFixture.h"

#include <span>

namespace tess::test {
namespace {

using UndoReadAhead = EditFixture;
using Bytes = VelbrookUndoCommandZlib::Bytes;
using Packed = VelbrookUndoCommandZlib::Packed;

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
    auto spoilt = std::make_shared<Bytes>(*before);
    spoilt->back() ^= 0x5A;

    const struct {
        const char* name;
        Packed readAhead;
        std::span<const uint8_t> restored;
        bool restores; // else the read fails and the document stays
    } cases[] = {
        {"its own bytes", before, *before, true},
        {"a spoilt copy of the same size", before, *spoilt, false},
        {"the same buffer cut short", before, std::span<const uint8_t>(*before).first(before->size() - 1), false},
        {"the spoilt bytes read ahead, the sound ones restored", spoilt, *before, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(restorePacked(core, *after), kOk) << c.name;
        ASSERT_EQ(document(), edited) << c.name;
        VelbrookUndoCommandZlib::readAhead(c.readAhead);
        const Result r = restorePacked(core, c.restored);
        EXPECT_EQ(failed(r), !c.restores) << c.name;
        EXPECT_EQ(document(), c.restores ? start : edited) << c.name;
    }
}

} // namespace
} // namespace tess::test
