/*
 * Keeps a melody mark and a take-part mark per channel and analyses the song again with them as
 * one undoable step. The marks live in two models that QML reads; a tap copies them into the
 * core's track flags and then starts the analysis, both inside the change callback handed to
 * performEdit(). The command made for the step calls back into the window: beginEdit() stops the
 * players, and update() reloads the marks from the core.
 */
#include "editing/ReanalyzeSettingWindow.h"

#include <QDebug>
#include <QQmlContext>

#include "editing/DetailColumns.h"
#include "editing/DocumentEdit.h"
#include "editing/TrackFlagModels.h"
#include "engine/VelbrookCore.h"
#include "viewmodels/AppSeams.h"
#include "viewmodels/PlayerController.h"

namespace tess::DetailEdit {

ReanalyzeSettingWindow::ReanalyzeSettingWindow(QQmlContext* context, QUndoStack* undoStack,
                                               PlayerController* playerController, VelbrookCore* core)
    : m_undoStack(undoStack), m_player(playerController), m_core(core)
{
    if (context)
        context->setContextProperty(QStringLiteral("reanalyzeSettingWindow"), this);
    m_melody = std::make_unique<MelodyPartModel>(core);
    m_assign = std::make_unique<AssignPartModel>(core);
    if (context) {
        context->setContextProperty(QStringLiteral("reanalyzeSettingWindow_melodyPartModel"), m_melody.get());
        context->setContextProperty(QStringLiteral("reanalyzeSettingWindow_assignPartModel"), m_assign.get());
    }
}

// Defined here because the unique_ptr members need the complete model types, which the header only
// forward-declares.
ReanalyzeSettingWindow::~ReanalyzeSettingWindow() = default;

namespace {
// Changes a copy of the list and hands the whole list back, so the model gets one complete new
// value. Only the upper end is checked, so callers must pass a channel of 0 or more.
void setMark(TrackFlagModel& model, int channel, bool on)
{
    QList<bool> marks = model.validities();
    if (channel >= marks.size())
        return;
    marks[channel] = on;
    model.setValidities(marks);
}
} // namespace

void ReanalyzeSettingWindow::update()
{
    m_melody->update();
    m_assign->update();
    const QList<bool>& melody = m_melody->validities();
    // value() gives false past the end of the take-part list, so lists of different length do no
    // harm here.
    for (int ch = 0; ch < melody.size(); ++ch)
        if (melody.at(ch) && m_assign->validities().value(ch))
            setMark(*m_assign, ch, false);
}

void ReanalyzeSettingWindow::setMelodyMark(int channel, bool on)
{
    if (!isChannel(channel))
        return;
    setMark(*m_melody, channel, on);
    // Switching a melody mark off does not bring back the take-part mark it cleared.
    if (on)
        setMark(*m_assign, channel, false);
}

void ReanalyzeSettingWindow::setAssignMark(int channel, bool on)
{
    if (isChannel(channel))
        setMark(*m_assign, channel, on);
}

// onTapReanalyeButton() does not ask this itself, so the question has to come before that call.
bool ReanalyzeSettingWindow::isReanalyzeOK()
{
    return askYesNo(QStringLiteral("This operation will delete your edit. Do you continue?"));
}

// Both arguments only reach the debug log; the stopping is the same for every value.
void ReanalyzeSettingWindow::beginEdit(int editType, int inSectionID)
{
    qDebug() << "beginEdit" << editType << inSectionID;
    if (m_player)
        m_player->stylePlayStop();
    (void)appSeams().smfStop(); // 0 always
}

void ReanalyzeSettingWindow::onTapReanalyeButton()
{
    emit signalStartReanalyze();
    EditRequest request;
    request.change = [this] {
        // The analysis remakes the song image the song player walks: both
        // players stop before anything changes.
        beginEdit(0, 0);
        const QList<bool>& melody = m_melody->validities();
        const QList<bool>& assign = m_assign->validities();
        // Every row is written, not only the marked ones, so flags from an earlier run are
        // cleared. A channel past the end of a list counts as unmarked.
        for (int ch = 0; ch < kRows; ++ch) {
            discard(m_core->setTrackMelody(ch, ch < melody.size() && melody.at(ch)), "trackless");
            discard(m_core->setTrackEnabled(ch, ch < assign.size() && assign.at(ch)), "trackless");
        }
        // A nonzero result from reanalyze() means failure and makes the whole edit fail.
        return m_core->reanalyze() ? EditOutcome::failed(QStringLiteral("error in analyzing process"))
                                   : EditOutcome::done();
    };
    request.record = [this](Packed before, Packed after) {
        return new UpdateDetailEditCommand(std::move(before), std::move(after), this);
    };
    // Without a recorded step the marks are read back from the core, so the check boxes show the
    // flags it really holds.
    if (performEdit(*m_undoStack, *m_core, std::move(request)) != EditResult::Recorded) {
        update();
        emit signalFinishReanalyze(); // the progress display started above ends
        return;
    }
    logUsageEventKeyValue(QStringLiteral("reanalyze_on_tap_reanalyze"), QStringLiteral("Method"),
                          QStringLiteral("ReanalyzeSettingWindow::onTapReanalyeButton"));
}

UpdateDetailEditCommand::UpdateDetailEditCommand(Packed before, Packed after, ReanalyzeSettingWindow* window)
    : DetailUndoCommand(std::move(before), std::move(after), window->core()), m_window(window)
{
}

void UpdateDetailEditCommand::stopPlayers()
{
    m_window->beginEdit(0, 0);
}

// The marks are reloaded before the signal, so its listeners already find the restored ones.
void UpdateDetailEditCommand::refresh()
{
    m_window->update();
    emit m_window->signalFinishReanalyze();
}

} // namespace tess::DetailEdit
