/*
 * Runs the detail-edit window from opening to OK or Cancel. Opening packs a snapshot of the
 * document before the models are loaded, and that snapshot later serves as the before state of the
 * undo step. Part choices wait in the part model until OK, when they are written to the sections
 * present inside a single recorded edit. Undoing or redoing that step comes back through the
 * window, which stops style playback and reloads its models after the restore.
 */
#include "editing/DetailEditWindow.h"

#include <QDebug>
#include <QQmlContext>

#include "editing/DetailColumns.h"
#include "editing/DocumentEdit.h"
#include "editing/MixerForSmf.h"
#include "editing/PartAssignTableModel.h"
#include "editing/PartChSettingModel.h"
#include "editing/SMFMixerModel.h"
#include "editing/SectionChecker.h"
#include "editing/SectionEditViews.h"
#include "editing/SectionPlayerModel.h"
#include "editing/TrackFlagModels.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess::DetailEdit {

namespace {
// Has two uses: in the chosen list it means the channel has no pending choice, and as an argument
// to assignPart it takes the part away from a channel.
constexpr int kNoPart = 16;
} // namespace

DetailEditWindow::DetailEditWindow(QQmlContext* context, QUndoStack* undoStack, PlayerController* playerController,
                                   SectionEditViews* views, VelbrookCore* core)
    : m_undoStack(undoStack), m_player(playerController), m_views(views), m_core(core)
{
    if (context)
        context->setContextProperty(QStringLiteral("detailEditWindow"), this);
    // Runs before the models exist, which is why setIsOpen tests m_mixer before passing the state
    // on.
    setIsOpen(false);
    m_melody = std::make_unique<MelodyPartModel>(core);
    m_assign = std::make_unique<AssignPartModel>(core);
    m_table = std::make_unique<PartAssignTableModel>(core);
    m_parts = std::make_unique<PartChSettingModel>();
    m_sectionPlayer = std::make_unique<SectionPlayerModel>();
    m_mixer = std::make_unique<SMFMixerModel>(core);
    if (context) {
        context->setContextProperty(QStringLiteral("detailEditWindow_melodyPartModel"), m_melody.get());
        context->setContextProperty(QStringLiteral("detailEditWindow_assignPartModel"), m_assign.get());
        context->setContextProperty(QStringLiteral("partAssignTableModel"), m_table.get());
        context->setContextProperty(QStringLiteral("sectionPlayerModel"), m_sectionPlayer.get());
        context->setContextProperty(QStringLiteral("smfMixerModel"), m_mixer.get());
        context->setContextProperty(QStringLiteral("partChSettingModel"), m_parts.get());
    }
    connect(m_mixer.get(), &SMFMixerModel::signalOnTapOKButton, this, &DetailEditWindow::onTapOkButton);
    connect(m_mixer.get(), &SMFMixerModel::signalOnTapCancelButton, this, &DetailEditWindow::onTapCancelButton);
    connect(m_table.get(), &PartAssignTableModel::signalClickTbl, this, &DetailEditWindow::onSignalClickTbl);
}

DetailEditWindow::~DetailEditWindow()
{
    // The mixer model first, the melody model last.
    m_mixer.reset();
    m_sectionPlayer.reset();
    m_parts.reset();
    m_table.reset();
    m_assign.reset();
    m_melody.reset();
}

void DetailEditWindow::setIsOpen(bool open)
{
    m_isOpen = open;
    if (m_mixer)
        m_mixer->setWindowOpen(open);
    emit openCloseChanged();
}

void DetailEditWindow::onSignalEdit(char ch, char kind, char val1, char val2, char val3)
{
    emit signalEdit(ch, kind, val1, val2, val3);
}

void DetailEditWindow::onSignalClickTbl(int column, int row)
{
    emit signalClickTbl(column, row);
}

void DetailEditWindow::beginEdit(int editType, int inSectionID)
{
    // Both arguments are only logged; the effect is the same for every edit type, and without a
    // player nothing is stopped.
    qDebug() << "beginEdit" << editType << inSectionID;
    if (m_player)
        m_player->stylePlayStop();
}

void DetailEditWindow::resetPartAssignTable()
{
    // The choices are reinitialised first, so the colours set on the table come from the new list
    // and not from the choices just applied or dropped.
    m_parts->initPartList();
    m_table->setRemoveScheduledColor(m_parts->getSelectedPartList());
    m_table->update();
}

int DetailEditWindow::sectionKindOfColumn(int column) const
{
    return kindOfColumn(column);
}

void DetailEditWindow::updatePartModels()
{
    m_melody->update();
    m_assign->update();
    resetPartAssignTable();
}

void DetailEditWindow::updateModels()
{
    updatePartModels();
    m_mixer->update();
    connect(m_mixer->mixer(), &MixerForSmf::signalEdit, this, &DetailEditWindow::onSignalEdit);
}

int DetailEditWindow::importVoiceList(const QString& path)
{
    // Every failure code of the loader is folded into 1.
    return m_mixer->loadVoiceList(path) == 0 ? 0 : 1;
}

void DetailEditWindow::open()
{
    if (m_isOpen)
        return;
    // Taken before the models or the open flag change, so a failed snapshot leaves the window
    // closed and the previous snapshot in place.
    Packed snapshot = freshState(*m_core);
    if (!snapshot)
        return;
    m_openSnapshot = std::move(snapshot);
    updateModels();
    setIsOpen(true);
    logUsageEventKeyValue(QStringLiteral("detail_edit_open"), QStringLiteral("Method"),
                          QStringLiteral("DetailEditWindow::open"));
}

// Writes the pending choices into every section present. A part is taken from its other channel
// before it is given to the new one, so that two channels of a section do not hold it together.
// For example, if channel 3 chose part 8 and channel 9 holds it, channel 9 is set to 16 first and
// channel 3 then gets 8.
void DetailEditWindow::applyPartChoices()
{
    const SectionChecker checker(m_core);
    const std::array<uint8_t, 16> chosen = m_parts->getChosenParts();
    for (int ch = 0; ch < kRows; ++ch) {
        const uint8_t part = chosen[static_cast<size_t>(ch)];
        if (part == kNoPart)
            continue;
        for (int kind = 0; kind < SectionChecker::kKindCount; ++kind) {
            if (!checker.isSectionPresent(kind))
                continue;
            const auto slot = static_cast<uint32_t>(kind);
            int32_t other = -1;
            uint8_t reason = 0;
            discard(m_core->findChannelWithPart(slot, static_cast<uint8_t>(ch), part, other), "unchecked");
            // The preset -1 fails this test, so nothing is cleared when the search leaves it
            // untouched.
            if (isChannel(other))
                discard(m_core->assignPart(slot, static_cast<uint8_t>(other), kNoPart, 1, reason), "unchecked");
            if (checker.hasTrackAttribute(kind, ch))
                discard(m_core->assignPart(slot, static_cast<uint8_t>(ch), part, 1, reason), "unchecked");
        }
    }
}

void DetailEditWindow::onTapOkButton()
{
    // Closing the window clears m_isOpen, so a second OK stops here and cannot record the step
    // twice.
    if (!m_isOpen || !m_openSnapshot)
        return;
    EditRequest request;
    request.before = m_openSnapshot; // the live mixer edits since the opening are part of this step
    request.change = [this] {
        // The choices must be applied before the table reset, because the reset reinitialises the
        // part model they are read from.
        applyPartChoices();
        resetPartAssignTable();
        return EditOutcome::done();
    };
    request.record = [this](Packed before, Packed after) {
        return new UpdateDetailEditWindowCommand(std::move(before), std::move(after), this);
    };
    // OK with nothing altered closes the window like a recorded change.
    const EditResult result = performEdit(*m_undoStack, *m_core, std::move(request));
    // For the other results the window stays open, with its models reloaded from the core so that
    // they show what the document now holds.
    if (result != EditResult::Recorded && result != EditResult::Unchanged) {
        updateModels();
        return;
    }
    setIsOpen(false);
    logUsageEventKeyValue(QStringLiteral("detail_edit_on_tap_ok"), QStringLiteral("Method"),
                          QStringLiteral("DetailEditWindow::onTapOKButton"));
}

void DetailEditWindow::onTapCancelButton()
{
    setIsOpen(false);
    emit signalCancelButton();
}

UpdateDetailEditWindowCommand::UpdateDetailEditWindowCommand(Packed before, Packed after, DetailEditWindow* window)
    : DetailUndoCommand(std::move(before), std::move(after), window->core()), m_window(window)
{
}

void UpdateDetailEditWindowCommand::stopPlayers()
{
    // The zeros are placeholders that reach the log only; the call is made to stop style playback
    // before the document is replaced.
    m_window->beginEdit(0, 0);
}

// Runs once the document has been put back, so the reloaded models and the volumes read the
// restored values. The views are optional, and a missing player is handled inside
// refreshStyleVolumes.
void UpdateDetailEditWindowCommand::refresh()
{
    emit m_window->signalCancelButton();
    m_window->updateModels();
    if (SectionEditViews* views = m_window->views()) {
        views->hideSectionPanel();
        views->updatePartAndTrackLists();
    }
    refreshStyleVolumes(*m_core, m_window->player());
}

} // namespace tess::DetailEdit
