/*
 * Turns a document's text into a zlib stream on a pool thread and decides how long the text stays
 * in memory. packLater makes the document the newest, which lets the one before drop its text,
 * then queues pack. Whichever thread finds the document Waiting does the packing, and bytes waits
 * until it is Packed. m_lock guards a document's state and newestLock the newest pointer; neither
 * is taken while the other is held.
 */
#include "editing/PackedDocument.h"

#include <QThreadPool>

#include <utility>

#include "model/CSmfUtilPacking.h"

namespace tess {

// Qt's pool hands a task over inside Qt, where the thread checker cannot see
// it: a lock taken on both sides makes the hand-over visible to it.
void startPooled(std::function<void()> task)
{
    static std::mutex handOver;
    std::function<void()> run;
    {
        std::lock_guard<std::mutex> lock(handOver);
        run = [task = std::move(task)] {
            {
                // The empty block only waits for the starting thread to release the lock. The task
                // itself runs without it, so tasks do not hold each other up.
                std::lock_guard<std::mutex> seen(handOver);
            }
            task();
        };
    }
    QThreadPool::globalInstance()->start(std::move(run));
}

namespace {
// The newest document made from text; any thread that makes one.
std::mutex newestLock;
// Weak, so being the newest does not keep a document alive.
std::weak_ptr<const PackedDocument> newest;
} // namespace

PackedDocument::PackedDocument(Bytes bytes)
    : m_state(State::Packed), m_bytes(std::move(bytes)), m_keepText(false)
{
}

PackedDocument::PackedDocument(Text text) : m_state(State::Waiting), m_text(std::move(text)), m_keepText(true) {}

std::shared_ptr<const PackedDocument> PackedDocument::fromBytes(Bytes bytes)
{
    return std::make_shared<const PackedDocument>(std::move(bytes));
}

std::shared_ptr<const PackedDocument> PackedDocument::packLater(std::string text)
{
    auto document = std::make_shared<const PackedDocument>(std::make_shared<const std::string>(std::move(text)));
    document->becomeNewest();
    // The lambda's copy keeps the document alive until it is packed, even if the caller lets go at
    // once.
    startPooled([document] { document->pack(); });
    return document;
}

void PackedDocument::becomeNewest() const
{
    std::shared_ptr<const PackedDocument> older;
    {
        std::lock_guard<std::mutex> lock(newestLock);
        older = newest.lock();
        newest = shared_from_this();
    }
    // A document made newest again must not be released here, or it would lose the text it is to
    // keep.
    if (older && older.get() != this)
        older->release();
}

void PackedDocument::release() const
{
    Text dropped; // freed outside the lock
    std::lock_guard<std::mutex> lock(m_lock);
    m_keepText = false;
    // Before Packed the packer still needs the text; pack then drops it at its end, finding
    // m_keepText false.
    if (m_state == State::Packed)
        dropped = std::exchange(m_text, nullptr);
}

void PackedDocument::pack() const
{
    Text text;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_state != State::Waiting)
            return;
        m_state = State::Packing;
        text = m_text;
    }
    Bytes bytes;
    // Deflated without the lock, so text and readyBytes need not wait for the packer.
    CSmfUtilPacking::deflateString(*text, bytes);
    Text dropped;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bytes = std::move(bytes);
        m_state = State::Packed;
        if (!m_keepText)
            dropped = std::exchange(m_text, nullptr);
    }
    m_packed.notify_all();
}

const PackedDocument::Bytes& PackedDocument::bytes() const
{
    pack(); // does nothing once a worker has it
    std::unique_lock<std::mutex> lock(m_lock);
    m_packed.wait(lock, [this] { return m_state == State::Packed; });
    // The reference outlives the lock because m_bytes is not written again once the state is
    // Packed.
    return m_bytes;
}

const PackedDocument::Bytes* PackedDocument::readyBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state == State::Packed ? &m_bytes : nullptr;
}

PackedDocument::Text PackedDocument::text() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text;
}

void PackedDocument::keepText(std::string text) const
{
    keepText(std::make_shared<const std::string>(std::move(text)));
}

void PackedDocument::keepText(Text text) const
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_text)
            m_text = std::move(text);
        m_keepText = true;
    }
    becomeNewest();
}

} // namespace tess
