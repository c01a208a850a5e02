#include "editing/modelModeEditor.h"

#include <QDebug>

#include "editing/DocumentEdit.h"
#include "editing/SectionEditViews.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess {

namespace {

constexpr int kFirstStylePart = 8;
constexpr int kLastStylePart = 15;

} // namespace

modelModeEditor::modelModeEditor(VelbrookCore* core, QUndoStack* undoStack, ModelModeList* modes,
                                 SectionEditViews* views, PlayerController* player, QObject* parent)
    : QObject(parent), m_core(core), m_undoStack(undoStack), m_modes(modes), m_views(views), m_player(player)
{
}

int modelModeEditor::currentModelMode() const
{
    return m_modes->current;
}

void modelModeEditor::beginEdit(int editType, int inSectionID)
{
    qDebug() << "beginEdit" << editType << inSectionID;
    if (m_player)
        m_player->stylePlayStop();
    (void)appSeams().smfStop(); // always 0
}

void modelModeEditor::changeModelMode(int inMode)
{
    (void)changeModelMode(inMode, m_core->getVariConvertInfo()); // a refused switch shows nothing
}

bool modelModeEditor::changeModelMode(int inMode, variConverterInfoLst& vTargetSection)
{
    EditRequest request;
    request.change = [&] {
        variConverterInfoLst& pairs = m_core->getVariConvertInfo();
        if (&vTargetSection != &pairs)
            pairs = vTargetSection;
        // A refused mode (an index no menu offers) goes back silently.
        return m_modes->select(inMode) ? EditOutcome::failed() : EditOutcome::done();
    };
    request.record = [this](Packed before, Packed after) {
        return new ChangeModelModeCommand(std::move(before), std::move(after), this);
    };
    // The mode goes back with the document, and the menu follows it.
    request.takeBack = [this](VelbrookCore&, const Packed& before) {
        CXmlTree tree;
        int32_t mode = -1;
        if (!VelbrookUndoCommandZlib::unpackSnapshot(before->bytes(), tree))
            (void)m_modes->selectFromSnapshot(tree, mode); // -1 says it failed
        (void)m_modes->restoreSnapshot(tree); // a failed restore keeps the document in force
        emit signalModlModeChanged(mode);
    };
    const EditResult result = performEdit(*m_undoStack, *m_core, std::move(request));
    // No step when the document stays as it was; the menus and views still
    // follow the mode in force, as after a recorded switch.
    if (result == EditResult::Unchanged) {
        emit signalModlModeChanged(m_modes->current);
        refresh();
    }
    return result == EditResult::Recorded || result == EditResult::Unchanged;
}

void modelModeEditor::refresh()
{
    m_views->resetAreaSelection();
    (void)appSeams().smfClearPlayArea(); // always 0
    m_views->refreshDetailEditWindow();
    m_views->closeDetailParameterWindow();
    m_views->hideSectionPanel();
    m_views->updateAndSelectSection(-1);
    m_views->updatePartAndTrackLists();
    if (m_player)
        for (int part = kFirstStylePart; part <= kLastStylePart; ++part)
            m_player->setStyleVolume(part, m_core->getStylePartVolume(static_cast<uint8_t>(part)), true);
}

ChangeModelModeCommand::ChangeModelModeCommand(Packed before, Packed after, modelModeEditor* editor)
    : VelbrookUndoCommandZlib(std::move(before), std::move(after)), m_editor(editor)
{
    setText(QStringLiteral("Model mode"));
    m_id = -1; // switches never merge
}

void ChangeModelModeCommand::undo()
{
    apply(beforeBytes());
}

void ChangeModelModeCommand::redo()
{
    apply(afterBytes());
}

void ChangeModelModeCommand::apply(const Bytes& state)
{
    m_editor->beginEdit(0, 0);
    CXmlTree tree;
    (void)unpackSnapshot(state, tree); // an unreadable document matches no mode: -1 below
    int32_t mode = -1;
    ModelModeList* modes = m_editor->modes();
    // The mode first: restoring reads the document in that mode's terms.
    (void)modes->selectFromSnapshot(tree, mode); // -1 says it failed
    emit m_editor->signalModlModeChanged(mode);
    (void)modes->restoreSnapshot(tree); // a failed restore keeps the document in force
    refresh();
}

void ChangeModelModeCommand::refresh()
{
    m_editor->refresh();
}

} // namespace tess
