#pragma once
// One project document as an undo step keeps it: a zlib stream, packed on a
// worker thread when the document comes as text, so an edit need not wait
// for the packer. Until the stream is ready the text is held; the newest
// document made from text keeps its text after that too (the next edit's
// before state, the next restore), so at most that one and those still being
// packed hold their text.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tess {

class PackedDocument : public std::enable_shared_from_this<PackedDocument> {
public:
    using Bytes = std::vector<uint8_t>;
    using Text = std::shared_ptr<const std::string>;

    // A stream packed already.
    static std::shared_ptr<const PackedDocument> fromBytes(Bytes bytes);
    // Packs the text on a worker; the stream is the one deflateString makes.
    static std::shared_ptr<const PackedDocument> packLater(std::string text);

    explicit PackedDocument(Bytes bytes);
    explicit PackedDocument(Text text);

    // The stream, packed here if no worker has started on it, else waited
    // for. Any thread; the reference lives as long as this document.
    const Bytes& bytes() const;
    // The stream when it is ready, else null; never waits.
    const Bytes* readyBytes() const;
    // The text while held, else null.
    Text text() const;
    // Makes the document the newest, giving it its text again when that was
    // dropped (a restore has just read it). Any thread.
    void keepText(std::string text) const;
    void keepText(Text text) const;

private:
    enum class State { Waiting, Packing, Packed };
    void pack() const;
    void release() const;
    void becomeNewest() const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_packed;
    mutable State m_state;
    mutable Bytes m_bytes;    // written once, under the lock, before Packed
    mutable Text m_text;      // the text is never changed, only dropped
    mutable bool m_keepText;  // the newest document made from text
};

// Runs a task on Qt's pool so the thread checker sees what this thread wrote
// before the start (the task included) as done before the task runs.
void startPooled(std::function<void()> task);

} // namespace tess
