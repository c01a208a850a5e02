#pragma once
// The base of every undo command: the whole project document before and
// after one edit, each kept as one zlib stream. Undo and redo put one of the
// two documents back into the core; subclasses refresh the views afterwards.
#include <QUndoCommand>
#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "document/CXmlTree.h"
#include "editing/PackedDocument.h"
#include "model/ResultCode.h"

namespace tess {

class VelbrookCore;

class VelbrookUndoCommandZlib : public QUndoCommand {
public:
    using Bytes = PackedDocument::Bytes;
    // One packed document, shared: the before state of an edit is the after
    // stream of the command below it, so consecutive steps hold it once.
    using Packed = std::shared_ptr<const PackedDocument>;

    VelbrookUndoCommandZlib(CXmlTree before, CXmlTree after);
    // The same from documents already packed (the before state of an edit is
    // the after stream of the command below it, so it need not be unpacked).
    VelbrookUndoCommandZlib(Packed before, Packed after);

    // The engine holds the after document already (the editor has just
    // taken it): the push's redo then only refreshes instead of restoring
    // the same document again.
    void setAfterInForce() { m_afterInForce = true; }
    ~VelbrookUndoCommandZlib() override = default;

    // Inflates and parses one packed document into an empty tree.
    static Result unpackSnapshot(std::span<const uint8_t> bytes, CXmlTree& out);
    static Packed pack(const CXmlTree& tree) { return packText(tree.text); }
    // Packed on a worker; the text is held meanwhile.
    static Packed packText(std::string text);
    static Packed fromBytes(Bytes bytes) { return PackedDocument::fromBytes(std::move(bytes)); }
    // The document in force before an edit: the applied command's after
    // stream, else a fresh snapshot of the core. False when that fails.
    static bool takeBeforeState(const QUndoStack& stack, const VelbrookCore& core, Packed& out);

    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand* other) override;
    // Brings the views up to date after a restore.
    virtual void refresh() {}

    // Wait for the packer when it is still at work.
    const Bytes& beforeBytes() const { return m_before->bytes(); }
    const Bytes& afterBytes() const { return m_after->bytes(); }
    const Packed& packedAfter() const { return m_after; }
    const Packed& packedBefore() const { return m_before; }

    // Reads a packed document on a worker thread, so that a restore of it
    // soon after (the next undo or redo) finds its tree ready. One document
    // at a time: a newer one takes the place. GUI thread.
    static void readAhead(const Packed& bytes);
    // The same also when the document's tree is kept from a restore.
    static void readAfresh(const Packed& bytes);
    // The same once the user has paused for a moment (after an edit, so
    // that a run of edits is not slowed). Needs the application.
    static void readAheadWhenIdle(const Packed& bytes);

protected:
    // Restores the after (or before) document. When that fails, the other
    // document (the one in force) is put back, the error is shown and the
    // command made obsolete, so the stack drops it. False on failure.
    bool restore(VelbrookCore& core, bool after);

    int32_t m_id = -1;

private:
    Packed m_before;
    Packed m_after;
    bool m_afterInForce = false;
};

// Restores a packed document into the core: 0, or the unpack or restore code.
Result restorePacked(VelbrookCore& core, std::span<const uint8_t> bytes);
// The same from the document itself, from its text while it holds it.
Result restorePacked(VelbrookCore& core, const VelbrookUndoCommandZlib::Packed& document);

} // namespace tess
