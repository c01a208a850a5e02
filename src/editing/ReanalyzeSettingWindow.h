#pragma once
// The re-analysis popup's controller ("reanalyzeSettingWindow"): per song
// channel a melody mark and a take-part mark, then the song analysed again
// with them as one undo step. GUI thread; the analysis runs synchronously
// and the engine's progress hook keeps the event loop running meanwhile.
#include <QObject>
#include <QUndoStack>

#include <memory>

#include "editing/DetailEditProtocol.h"

class QQmlContext;

namespace tess {

class AssignPartModel;
class MelodyPartModel;
class PlayerController;
class VelbrookCore;

namespace DetailEdit {

class ReanalyzeSettingWindow : public QObject {
    Q_OBJECT
public:
    ReanalyzeSettingWindow(QQmlContext* context, QUndoStack* undoStack, PlayerController* playerController,
                           VelbrookCore* core);
    ~ReanalyzeSettingWindow() override;

    // Both marks reloaded from the core's track flags; a melody channel's
    // take-part mark is cleared.
    Q_INVOKABLE void update();
    // The page's check boxes: a melody mark clears the channel's take-part
    // mark. Channels outside 0..15 are ignored.
    Q_INVOKABLE void setMelodyMark(int channel, bool on);
    Q_INVOKABLE void setAssignMark(int channel, bool on);
    // "This operation will delete your edit. Do you continue?": true for YES.
    Q_INVOKABLE bool isReanalyzeOK();
    Q_INVOKABLE void onTapReanalyeButton();
    // Stops the style and the song.
    Q_INVOKABLE void beginEdit(int editType, int inSectionID);

    MelodyPartModel* melodyModel() const { return m_melody.get(); }
    AssignPartModel* assignModel() const { return m_assign.get(); }
    VelbrookCore* core() const { return m_core; }

signals:
    void openCloseChanged();
    void signalStartReanalyze();
    // A re-analysis ended (with or without a step), or its step was undone
    // or redone.
    void signalFinishReanalyze();

private:
    QUndoStack* m_undoStack;
    PlayerController* m_player;
    VelbrookCore* m_core;
    std::unique_ptr<MelodyPartModel> m_melody;
    std::unique_ptr<AssignPartModel> m_assign;
};

class UpdateDetailEditCommand : public DetailUndoCommand {
public:
    UpdateDetailEditCommand(Packed before, Packed after, ReanalyzeSettingWindow* window);
    void refresh() override;

protected:
    void stopPlayers() override;

private:
    ReanalyzeSettingWindow* m_window; // outlives every command
};

} // namespace DetailEdit
} // namespace tess
