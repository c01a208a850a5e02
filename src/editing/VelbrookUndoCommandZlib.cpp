#include "editing/VelbrookUndoCommandZlib.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/VelbrookCore.h"
#include "model/CSmfUtilPacking.h"
#include "viewmodels/AppSeams.h"

namespace tess {

VelbrookUndoCommandZlib::VelbrookUndoCommandZlib(CXmlTree before, CXmlTree after)
    : m_before(pack(before)), m_after(pack(after))
{
}

VelbrookUndoCommandZlib::VelbrookUndoCommandZlib(Packed before, Packed after)
    : m_before(std::move(before)), m_after(std::move(after))
{
}

VelbrookUndoCommandZlib::Packed VelbrookUndoCommandZlib::packText(std::string text)
{
    return PackedDocument::packLater(std::move(text));
}

Result VelbrookUndoCommandZlib::unpackSnapshot(std::span<const uint8_t> bytes, CXmlTree& out)
{
    std::string text;
    if (CSmfUtilPacking::inflateString(bytes, text) != 0)
        return fail(1);
    if (const Result e = out.parse(std::move(text)))
        return nest(e, 2);
    return kOk;
}

namespace {

struct ReadDocument {
    Result result = kOk;
    CXmlTree tree;
};
using ReadPointer = std::unique_ptr<ReadDocument>;

// The one document read ahead (kept alive, so its address names it) and the
// worker's result.
struct ReadAheadSlot {
    VelbrookUndoCommandZlib::Packed document;
    std::future<ReadPointer> read;
};

constexpr int kIdleBeforeReadAhead = 100; // ms

ReadAheadSlot& readAheadSlot()
{
    static ReadAheadSlot slot;
    return slot;
}

ReadPointer readNow(std::span<const uint8_t> bytes)
{
    auto read = std::make_unique<ReadDocument>();
    read->result = VelbrookUndoCommandZlib::unpackSnapshot(bytes, read->tree);
    return read;
}

// Parses the text while the document holds it, else inflates its stream.
ReadPointer readNow(const PackedDocument& document)
{
    if (const PackedDocument::Text text = document.text()) {
        auto read = std::make_unique<ReadDocument>();
        if (const Result e = read->tree.parse(*text))
            read->result = nest(e, 2); // as unpackSnapshot grades it
        return read;
    }
    return readNow(document.bytes());
}

ReadPointer takeFromSlot(ReadAheadSlot& slot)
{
    slot.document.reset();
    try {
        return slot.read.get();
    } catch (...) {
        return nullptr;
    }
}

// The document read ahead for these bytes, once its worker is done; null
// when another one was read ahead or the worker failed.
ReadPointer takeReadAhead(std::span<const uint8_t> bytes)
{
    ReadAheadSlot& slot = readAheadSlot();
    const PackedDocument::Bytes* ready = slot.document ? slot.document->readyBytes() : nullptr;
    if (!ready || ready->data() != bytes.data() || ready->size() != bytes.size())
        return nullptr;
    return takeFromSlot(slot);
}

ReadPointer takeReadAhead(const VelbrookUndoCommandZlib::Packed& document)
{
    ReadAheadSlot& slot = readAheadSlot();
    if (!slot.document || slot.document != document)
        return nullptr;
    return takeFromSlot(slot);
}

// A read document's tree is only freed: tens of thousands of elements, a
// few milliseconds that an undo need not wait for. The tree shares nothing,
// so any thread may free it.
void freeElsewhere(ReadPointer read)
{
    std::shared_ptr<ReadDocument> held = std::move(read);
    startPooled([held = std::move(held)]() mutable { held.reset(); });
}

// The trees of the two documents restored last (without their texts): an
// undo straight after a redo, or the other way round, restores one of them
// again and need not read it. GUI thread.
struct KeptRead {
    VelbrookUndoCommandZlib::Packed document;
    ReadPointer read;
    PackedDocument::Text text; // the tree's, shared with the document
};
constexpr std::size_t kKeptReads = 2;

std::array<KeptRead, kKeptReads>& keptReads()
{
    static std::array<KeptRead, kKeptReads> kept;
    return kept;
}

const KeptRead* keptReadOf(const VelbrookUndoCommandZlib::Packed& document)
{
    for (const KeptRead& k : keptReads())
        if (k.document && k.document == document)
            return &k;
    return nullptr;
}

// Keeps the tree of a document just restored as the newest; the oldest goes.
void keepRead(const VelbrookUndoCommandZlib::Packed& document, ReadPointer read, PackedDocument::Text text)
{
    std::array<KeptRead, kKeptReads>& kept = keptReads();
    // The document's own place when it is kept already, else the oldest:
    // emptied, it comes first and takes the new one.
    auto place = std::find_if(kept.begin(), kept.end() - 1, [&](const KeptRead& k) { return k.document == document; });
    if (place->read)
        freeElsewhere(std::move(place->read));
    std::rotate(kept.begin(), place, place + 1);
    kept.front() = KeptRead{document, std::move(read), std::move(text)};
}

// Brings a kept document to the front, so the one restored before it stays.
void touchRead(const VelbrookUndoCommandZlib::Packed& document)
{
    std::array<KeptRead, kKeptReads>& kept = keptReads();
    for (std::size_t i = 1; i < kKeptReads; ++i)
        if (kept[i].document == document) {
            std::swap(kept[0], kept[i]);
            return;
        }
}

} // namespace

void VelbrookUndoCommandZlib::readAhead(const Packed& bytes)
{
    if (!keptReadOf(bytes))
        readAfresh(bytes);
}

void VelbrookUndoCommandZlib::readAfresh(const Packed& bytes)
{
    ReadAheadSlot& slot = readAheadSlot();
    if (!bytes || slot.document == bytes)
        return;
    auto promise = std::make_shared<std::promise<ReadPointer>>();
    // A reader still at work on the document this replaces finishes alone
    // and frees what it read on its own thread.
    slot.read = promise->get_future();
    slot.document = bytes;
    startPooled([promise, bytes] {
        try {
            promise->set_value(readNow(*bytes));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
}

void VelbrookUndoCommandZlib::readAheadWhenIdle(const Packed& bytes)
{
    // The read would compete with the edit's own work and the next edits:
    // it starts once the user has paused.
    static Packed pending;
    static QTimer* idle = nullptr;
    if (!idle) {
        idle = new QTimer(QCoreApplication::instance());
        idle->setSingleShot(true);
        idle->setInterval(kIdleBeforeReadAhead);
        // Also a document whose tree is kept: after a pause that tree has
        // gone cold in memory, and restoring from it takes twice as long as
        // from a tree just read.
        QObject::connect(idle, &QTimer::timeout, [] { readAfresh(std::exchange(pending, nullptr)); });
    }
    pending = bytes;
    idle->start();
}

namespace {
Result restoreRead(VelbrookCore& core, const ReadDocument& read)
{
    if (read.result)
        return nest(read.result, 1);
    if (const Result e = core.restoreSnapshot(read.tree))
        return nest(e, 2);
    return kOk;
}
} // namespace

Result restorePacked(VelbrookCore& core, std::span<const uint8_t> bytes)
{
    ReadPointer read = takeReadAhead(bytes);
    if (!read)
        read = readNow(bytes);
    const Result r = restoreRead(core, *read);
    freeElsewhere(std::move(read));
    return r;
}

Result restorePacked(VelbrookCore& core, const VelbrookUndoCommandZlib::Packed& document)
{
    ReadPointer read = takeReadAhead(document);
    if (!read) {
        if (const KeptRead* kept = keptReadOf(document)) {
            const Result r = restoreRead(core, *kept->read);
            if (!r) {
                document->keepText(kept->text);
                touchRead(document);
            }
            return r;
        }
        read = readNow(*document);
    }
    const Result r = restoreRead(core, *read);
    if (r) {
        freeElsewhere(std::move(read));
        return r;
    }
    // The document in force now: the next edit's before state, compared by
    // its text rather than by waiting for that edit's stream.
    auto text = std::make_shared<const std::string>(std::move(read->tree.text));
    read->tree.text = std::string();
    document->keepText(text);
    keepRead(document, std::move(read), std::move(text));
    return r;
}

bool VelbrookUndoCommandZlib::mergeWith(const QUndoCommand* other)
{
    if (other->id() != id())
        return false;
    m_after = static_cast<const VelbrookUndoCommandZlib*>(other)->m_after;
    return true;
}

bool VelbrookUndoCommandZlib::restore(VelbrookCore& core, bool after)
{
    const bool inForce = m_afterInForce;
    m_afterInForce = false;
    if (after && inForce) {
        core.styleDirty = true; // as a restore would mark it
        return true;
    }
    const Result e = restorePacked(core, after ? m_after : m_before);
    if (!e) {
        readAhead(after ? m_before : m_after); // the step back, should the user take it
        return true;
    }
    // Leave the document the user had: the other state was in force.
    tess::discard(restorePacked(core, after ? m_before : m_after), "fallback");
    showErrorMessage(QStringLiteral("The edit could not be %1: its saved document is damaged (error 0x%2).")
                         .arg(after ? QStringLiteral("redone") : QStringLiteral("undone"))
                         .arg(e.code, 8, 16, QLatin1Char('0')));
    setObsolete(true);
    return false;
}

bool VelbrookUndoCommandZlib::takeBeforeState(const QUndoStack& stack, const VelbrookCore& core, Packed& out)
{
    const int index = stack.index();
    if (index > 0) {
        if (const auto* cmd = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(index - 1))) {
            out = cmd->packedAfter();
            return true;
        }
    }
    // Only packed: the text need not be parsed.
    std::string text;
    if (core.saveSnapshotText(text))
        return false;
    out = packText(std::move(text));
    return true;
}

} // namespace tess
