#pragma once
// The one road by which an edit reaches the document. The state in force is
// taken first, then the change runs; either the change becomes one undo step
// holding both documents, or the document goes back to the state in force
// and the user is told. Callers say what the change is, what a failure
// reads, and which command records it; none of them writes the document
// past this road. GUI thread.
#include <QString>
#include <QUndoStack>

#include <functional>

#include "editing/VelbrookUndoCommandZlib.h"

namespace tess {

class VelbrookCore;

// What a change reports.
struct EditOutcome {
    enum class Kind { Done, Unchanged, Failed };
    Kind kind = Kind::Done;
    // Shown (kind 3) when a failed change has been taken back; empty when
    // the change has told the user itself.
    QString message;

    static EditOutcome done() { return {Kind::Done, {}}; }
    // Nothing was written (a "NO" before any change, a swap with itself).
    static EditOutcome unchanged() { return {Kind::Unchanged, {}}; }
    static EditOutcome failed(QString text = {}) { return {Kind::Failed, std::move(text)}; }
    // The user called the change off part-way: what it wrote goes back.
    static EditOutcome cancelled() { return {Kind::Failed, {}}; }
};

struct EditRequest {
    using Packed = VelbrookUndoCommandZlib::Packed;
    std::function<EditOutcome()> change;
    // Makes the command of a done change from the two documents.
    std::function<VelbrookUndoCommandZlib*(Packed before, Packed after)> record;
    // Puts the state in force back after a failure; by default the document.
    std::function<void(VelbrookCore& core, const Packed& before)> takeBack;
    // The document in force when the caller holds it (a gesture's start
    // copy); else the applied command's after state or a fresh snapshot.
    Packed before;
};

// Whether the edit became an undo step.
enum class EditResult { Recorded, Unchanged, TakenBack, NotStarted };

// The document in force cannot be read (nothing runs, nothing is shown), the
// change ran and was recorded or wrote nothing, or it was taken back.
EditResult performEdit(QUndoStack& stack, VelbrookCore& core, EditRequest request);

// The text shown when a done change cannot be recorded.
QString unrecordedEditText();

} // namespace tess
