#pragma once
// The detail-edit window's controller ("detailEditWindow"): for all 16 song
// channels at once, which style part each plays and its voice and volume.
// Everything changed between open and OK becomes one undo step; Cancel puts
// the mixer back and drops the pending part choices. It owns the page's six
// models. GUI thread.
#include <QObject>
#include <QUndoStack>

#include <memory>

#include "document/CXmlTree.h"
#include "editing/DetailEditProtocol.h"

class QQmlContext;

namespace tess {

class AssignPartModel;
class MelodyPartModel;
class PartAssignTableModel;
class PartChSettingModel;
class PlayerController;
class SectionEditViews;
class VelbrookCore;

namespace DetailEdit {

class SMFMixerModel;
class SectionPlayerModel;

class DetailEditWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen_ READ isOpen WRITE setIsOpen NOTIFY openCloseChanged)

public:
    // The views are the section label lane and the screen arrangement the
    // command's refresh updates. Nothing is owned but the models.
    DetailEditWindow(QQmlContext* context, QUndoStack* undoStack, PlayerController* playerController,
                     SectionEditViews* views, VelbrookCore* core);
    ~DetailEditWindow() override;

    bool isOpen() const { return m_isOpen; }
    // Stores and always signals.
    void setIsOpen(bool open);

    // Takes the open snapshot and the mixer copy; nothing when open.
    void open();
    // Every model reloaded from the core.
    void updateModels();
    // The part models only (melody, assign, choices, table).
    void updatePartModels();
    // 0 when the file became the voice list, 1 otherwise.
    int importVoiceList(const QString& path);

    Q_INVOKABLE void beginEdit(int editType, int inSectionID);
    Q_INVOKABLE void resetPartAssignTable();
    // The section kind of a section column 0..14 (-1 for others).
    Q_INVOKABLE int sectionKindOfColumn(int column) const;

    MelodyPartModel* melodyModel() const { return m_melody.get(); }
    AssignPartModel* assignModel() const { return m_assign.get(); }
    PartAssignTableModel* tableModel() const { return m_table.get(); }
    PartChSettingModel* partModel() const { return m_parts.get(); }
    SectionPlayerModel* sectionPlayerModel() const { return m_sectionPlayer.get(); }
    SMFMixerModel* mixerModel() const { return m_mixer.get(); }
    VelbrookCore* core() const { return m_core; }
    PlayerController* player() const { return m_player; }
    SectionEditViews* views() const { return m_views; }

public slots:
    void onSignalEdit(char ch, char kind, char val1, char val2, char val3);
    void onSignalClickTbl(int column, int row);
    // The commit of the page's OK; nothing while the window is closed, so
    // one key press commits once.
    void onTapOkButton();
    void onTapCancelButton();

signals:
    void signalEdit(char ch, char kind, char val1, char val2, char val3);
    void signalClickTbl(int row, int column);
    void openCloseChanged();
    // Cancelled, or a detail-edit step applied, undone or redone.
    void signalCancelButton();

private:
    void applyPartChoices();

    QUndoStack* m_undoStack;
    PlayerController* m_player;
    SectionEditViews* m_views;
    VelbrookCore* m_core;
    std::unique_ptr<MelodyPartModel> m_melody;
    std::unique_ptr<AssignPartModel> m_assign;
    std::unique_ptr<PartAssignTableModel> m_table;
    std::unique_ptr<PartChSettingModel> m_parts;
    std::unique_ptr<SectionPlayerModel> m_sectionPlayer;
    std::unique_ptr<SMFMixerModel> m_mixer;
    Packed m_openSnapshot; // the document at the last open
    bool m_isOpen = false;
};

class UpdateDetailEditWindowCommand : public DetailUndoCommand {
public:
    UpdateDetailEditWindowCommand(Packed before, Packed after, DetailEditWindow* window);
    void refresh() override;

protected:
    void stopPlayers() override;

private:
    DetailEditWindow* m_window; // outlives every command
};

} // namespace DetailEdit
} // namespace tess
