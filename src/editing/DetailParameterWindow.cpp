/*
 * Runs the detail-parameter window from opening a cell to an undoable change. openCell points the
 * model at the cell's section and channel and keeps the document as it stood; picks then collect
 * in the model's editor. OK checks the selected record, commits through performEdit with the kept
 * state as the before side, and closes the window if the edit was recorded or changed nothing. The
 * undo command stops playback and refreshes the views through the window, which therefore has to
 * outlive it.
 */
#include "editing/DetailParameterWindow.h"

#include <QDebug>
#include <QQmlContext>

#include "editing/DetailColumns.h"
#include "editing/DocumentEdit.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameter.h"
#include "editing/DetailParameterModel.h"
#include "editing/DialogModel.h"
#include "editing/SectionEditViews.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess::DetailEdit {

namespace {
// The beginEdit type that keeps the document state; other types stop playback instead.
constexpr int kTakeStartDocument = 11;
}

DetailParameterWindow::DetailParameterWindow(QQmlContext* context, SectionEditViews* views,
                                             std::shared_ptr<DetailEditWindow> detailEdit, QUndoStack* undoStack,
                                             PlayerController* playerController, VelbrookCore* core)
    : m_undoStack(undoStack), m_player(playerController), m_views(views), m_core(core),
      m_detailEdit(std::move(detailEdit))
{
    setIsOpen(false);
    m_model = std::make_unique<DetailParameterModel>(core);
    m_dialog = std::make_unique<DialogModel>();
    // The context does not take ownership, so these objects have to outlive their use from QML.
    if (context) {
        context->setContextProperty(QStringLiteral("detailParameterWindow"), this);
        context->setContextProperty(QStringLiteral("detailParameterModel"), m_model.get());
        context->setContextProperty(QStringLiteral("detailParameterDialog"), m_dialog.get());
    }
}

DetailParameterWindow::~DetailParameterWindow() = default;

// Signals on every call; open checks first, so opening an open window stays silent.
void DetailParameterWindow::setIsOpen(bool open)
{
    m_isOpen = open;
    emit openCloseChanged();
}

void DetailParameterWindow::open()
{
    if (!m_isOpen)
        setIsOpen(true);
}

// Uncommitted picks are not applied; the editor stays until a later openCell replaces it.
void DetailParameterWindow::close()
{
    setIsOpen(false);
}

void DetailParameterWindow::beginEdit(int editType, int inSectionID)
{
    qDebug() << "beginEdit" << editType << inSectionID;
    if (editType == kTakeStartDocument) {
        m_startDocument = freshState(*m_core);
        return;
    }
    if (m_player)
        m_player->stylePlayStop();
}

// Cells run row by row, one row per channel: index kColumns + 2 is column 2, channel 1. On a
// window already open, uncommitted picks are lost with the old editor.
void DetailParameterWindow::openCell(int index)
{
    if (index < 0 || index >= kCells)
        return;
    open();
    m_model->update(index % kColumns, index / kColumns);
    beginEdit(kTakeStartDocument, 0);
}

void DetailParameterWindow::showError(const QString& text)
{
    m_dialog->setVisible(true);
    m_dialog->setMessage(text);
}

void DetailParameterWindow::onTapOKButton()
{
    if (!m_isOpen)
        return;
    DetailParameter* editor = m_model->editor();
    if (!editor) {
        showError(QStringLiteral("internal error"));
        return;
    }
    if (!editor->checkZoneRanges()) {
        showError(QStringLiteral("HiLim and LoLim need\none octave(11key) interval"));
        return;
    }
    if (!editor->checkFlarenoteLimit()) {
        showError(QStringLiteral("HiLim need\nunder C6 key"));
        return;
    }
    EditRequest request;
    request.before = m_startDocument; // none: the engine is still as it was
    request.change = [editor] {
        editor->commitSections();
        return EditOutcome::done();
    };
    // The section kind is copied into the command, which can stay on the undo stack after the
    // editor is replaced.
    request.record = [this, editor](Packed before, Packed after) {
        return new UpdateDetailParameterCommand(std::move(before), std::move(after), editor->getSection(), this);
    };
    // OK with nothing altered closes the window like a recorded change.
    const EditResult result = performEdit(*m_undoStack, *m_core, std::move(request));
    // With other results the window stays open and the editor keeps its picks.
    if (result != EditResult::Recorded && result != EditResult::Unchanged)
        return;
    setIsOpen(false);
    logUsageEventKeyValue(QStringLiteral("detail_parameter_on_tap_ok"), QStringLiteral("Method"),
                          QStringLiteral("DetailParameterWindow::onTapOKButton"));
}

// window must not be null, as its core is read for the base class.
UpdateDetailParameterCommand::UpdateDetailParameterCommand(Packed before, Packed after, int sectionKind,
                                                           DetailParameterWindow* window)
    : DetailUndoCommand(std::move(before), std::move(after), window->core()), m_sectionKind(sectionKind),
      m_window(window)
{
}

// Type 0 takes beginEdit's playback branch, so the kept start document is left alone.
void UpdateDetailParameterCommand::stopPlayers()
{
    m_window->beginEdit(0, 0);
}

// Goes to the section the command was made for, whatever is selected now. The views and the detail
// window may each be null.
void UpdateDetailParameterCommand::refresh()
{
    SectionEditViews* views = m_window->views();
    if (views) {
        views->updateAndSelectSection(m_sectionKind);
        views->updatePartAndTrackLists();
    }
    if (DetailEditWindow* detail = m_window->detailEditWindow())
        detail->updatePartModels();
    if (views)
        views->hideSectionPanel();
    refreshStyleVolumes(*m_core, m_window->player());
}

} // namespace tess::DetailEdit
