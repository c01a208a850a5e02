#include "editing/DocumentEdit.h"

#include "editing/DetailEditProtocol.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"

namespace tess {

QString unrecordedEditText()
{
    return QStringLiteral("The change could not be recorded for undo and was taken back.");
}

EditResult performEdit(QUndoStack& stack, VelbrookCore& core, EditRequest request)
{
    using Packed = EditRequest::Packed;
    Packed before = DetailEdit::appliedAfterState(stack);
    if (!before)
        before = request.before;
    if (!before)
        before = DetailEdit::freshState(core);
    if (!before)
        return EditResult::NotStarted;
    const auto takeBack = [&] {
        if (request.takeBack)
            request.takeBack(core, before);
        else
            discard(DetailEdit::restoreLocked(core, before), "best-effort");
    };
    // Held through the comparison below: the after snapshot becomes the
    // newest document and the before one then drops its text.
    const PackedDocument::Text beforeText = before->text();
    const EditOutcome outcome = request.change();
    if (outcome.kind == EditOutcome::Kind::Unchanged)
        return EditResult::Unchanged;
    if (outcome.kind == EditOutcome::Kind::Failed) {
        takeBack();
        if (!outcome.message.isEmpty())
            showErrorMessage(outcome.message);
        return EditResult::TakenBack;
    }
    Packed after = DetailEdit::freshState(core);
    if (!after) {
        takeBack();
        showErrorMessage(unrecordedEditText());
        return EditResult::TakenBack;
    }
    // A change that leaves the document as it was (an OK with nothing
    // altered, a meter set to the one in force) is no step: its undo would
    // do nothing. Both streams come from one packer, so equal documents
    // give equal bytes, and equal texts give equal streams, so the texts
    // are compared while both are held and the packer need not be waited for.
    const PackedDocument::Text afterText = after->text();
    if (beforeText && afterText ? *afterText == *beforeText : after->bytes() == before->bytes())
        return EditResult::Unchanged;
    VelbrookUndoCommandZlib* command = request.record(std::move(before), std::move(after));
    // The engine holds the after document already: the push's redo only
    // refreshes the views.
    command->setAfterInForce();
    stack.push(command);
    // The next undo's document (the push may have merged the command into
    // the one below).
    if (const auto* applied = dynamic_cast<const VelbrookUndoCommandZlib*>(stack.command(stack.index() - 1)))
        VelbrookUndoCommandZlib::readAheadWhenIdle(applied->packedBefore());
    return EditResult::Recorded;
}

} // namespace tess
