#include "editing/modelModeEditor.h"

#include <QDebug>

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
    Packed before;
    if (!VelbrookUndoCommandZlib::takeBeforeState(*m_undoStack, *m_core, before))
        return false;
    variConverterInfoLst& pairs = m_core->getVariConvertInfo();
    const variConverterInfoLst kept = pairs;
    if (&vTargetSection != &pairs)
        pairs = vTargetSection;
    if (m_modes->select(inMode)) {
        // A refused mode leaves the document as it was, pair list included.
        m_core->getVariConvertInfo() = kept;
        return false;
    }
    CXmlTree after;
    if (m_core->saveSnapshot(after))
        return false;
    auto* command = new ChangeModelModeCommand(std::move(before), VelbrookUndoCommandZlib::pack(after), this);
    m_undoStack->push(command);
    return true;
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
