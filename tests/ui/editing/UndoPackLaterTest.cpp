// An edit's documents are packed on a worker: the stream is the one the
// packer makes on the spot, and an undo or redo given before the worker has
// started restores the exact document from the text the step still holds.
#include "EditFixture.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "editing/PackedDocument.h"
#include "model/CSmfUtilPacking.h"

namespace tess::test {
namespace {

using UndoPackLater = EditFixture;
using Bytes = PackedDocument::Bytes;

Bytes deflated(const std::string& text)
{
    Bytes bytes;
    CSmfUtilPacking::deflateString(text, bytes);
    return bytes;
}

// Keeps every thread of the pool waiting until release(), so no packer
// started meanwhile can run.
class BlockedPool {
public:
    BlockedPool()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        std::shared_future<void> gate = m_gate.get_future().share();
        for (int i = 0; i < threads; ++i)
            startPooled([this, gate] {
                ++m_waiting;
                gate.wait();
            });
        while (m_waiting.load() < threads)
            QThread::yieldCurrentThread();
    }
    ~BlockedPool() { release(); }
    void release()
    {
        if (!m_released) {
            m_released = true;
            m_gate.set_value();
        }
    }

private:
    std::promise<void> m_gate;
    std::atomic<int> m_waiting{0};
    bool m_released = false;
};

TEST_F(UndoPackLater, TheStreamIsTheOnePackedOnTheSpot)
{
    const std::string documentText = document();
    const std::vector<std::string> texts = {
        "", "<a/>", std::string(100000, 'x'), documentText, documentText + documentText,
    };
    for (const std::string& text : texts) {
        const auto packed = PackedDocument::packLater(text);
        EXPECT_EQ(packed->bytes(), deflated(text)) << text.size();
        EXPECT_EQ(PackedDocument::fromBytes(deflated(text))->bytes(), deflated(text)) << text.size();
    }
}

TEST_F(UndoPackLater, AnUndoBeforeThePackerRunsRestoresTheExactDocuments)
{
    const std::string start = document();
    editor.removePart(0, 1);
    const std::string first = document();
    BlockedPool blocked;
    editor.removePart(0, 2); // its after document waits for the pool
    const std::string second = document();
    ASSERT_EQ(stack.count(), 2);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->packedAfter()->readyBytes(), nullptr);
    stack.undo();
    EXPECT_EQ(document(), first);
    // Packed here, the worker not having started: the same stream.
    EXPECT_EQ(made->afterBytes(), deflated(second));
    EXPECT_EQ(made->beforeBytes(), deflated(first));
    blocked.release();
    stack.redo();
    EXPECT_EQ(document(), second);
    stack.undo();
    stack.undo();
    EXPECT_EQ(document(), start);
    stack.redo();
    stack.redo();
    EXPECT_EQ(document(), second);
    EXPECT_EQ(made->afterBytes(), deflated(second));
}

TEST_F(UndoPackLater, AnEditStraightAfterAnUndoStartsFromTheRestoredDocument)
{
    editor.removePart(0, 1);
    editor.removePart(0, 2);
    stack.undo();
    const std::string first = document();
    // The restored document holds its text again: the new step starts from it.
    editor.removePart(0, 2);
    ASSERT_EQ(stack.count(), 2);
    const auto* made = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->beforeBytes(), deflated(first));
    EXPECT_EQ(made->afterBytes(), deflated(document()));
}

} // namespace
} // namespace tess::test
