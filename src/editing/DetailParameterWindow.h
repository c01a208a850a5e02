#pragma once
// The detail-parameter popup's controller ("detailParameterWindow"): one
// channel of one section in depth. It keeps the document from when the popup
// opened, checks the values at OK, writes them back and records the whole
// change as one undo step. GUI thread.
#include <QObject>
#include <QUndoStack>

#include <memory>

#include "editing/DetailEditProtocol.h"

class QQmlContext;

namespace tess {

class DialogModel;
class PlayerController;
class SectionEditViews;
class VelbrookCore;

namespace DetailEdit {

class DetailEditWindow;
class DetailParameterModel;

class DetailParameterWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen_ READ isOpen WRITE setIsOpen NOTIFY openCloseChanged)

public:
    // The views are the section view-model, the label lane and the screen
    // arrangement the command's refresh updates.
    DetailParameterWindow(QQmlContext* context, SectionEditViews* views, std::shared_ptr<DetailEditWindow> detailEdit,
                          QUndoStack* undoStack, PlayerController* playerController, VelbrookCore* core);
    ~DetailParameterWindow() override;

    bool isOpen() const { return m_isOpen; }
    // Stores and always signals.
    void setIsOpen(bool open);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Nothing while the popup is closed, so one key press commits once.
    Q_INVOKABLE void onTapOKButton();
    Q_INVOKABLE void beginEdit(int editType, int inSectionID);
    // A click on part-table cell 0..239: open, the model on (cell mod 15,
    // cell div 15), the start document taken. Others are ignored.
    Q_INVOKABLE void openCell(int index);

    DetailParameterModel* model() const { return m_model.get(); }
    DialogModel* dialog() const { return m_dialog.get(); }
    DetailEditWindow* detailEditWindow() const { return m_detailEdit.get(); }
    SectionEditViews* views() const { return m_views; }
    PlayerController* player() const { return m_player; }
    VelbrookCore* core() const { return m_core; }

signals:
    void openCloseChanged();

private:
    void showError(const QString& text);

    QUndoStack* m_undoStack;
    PlayerController* m_player;
    SectionEditViews* m_views;
    VelbrookCore* m_core;
    bool m_isOpen = false;
    std::unique_ptr<DetailParameterModel> m_model;
    std::shared_ptr<DetailEditWindow> m_detailEdit;
    std::unique_ptr<DialogModel> m_dialog;
    Packed m_startDocument; // taken by beginEdit(11); null when that failed
};

class UpdateDetailParameterCommand : public DetailUndoCommand {
public:
    UpdateDetailParameterCommand(Packed before, Packed after, int sectionKind, DetailParameterWindow* window);
    void refresh() override;
    int sectionKind() const { return m_sectionKind; }

protected:
    void stopPlayers() override;

private:
    int32_t m_sectionKind;
    DetailParameterWindow* m_window; // outlives every command
};

} // namespace DetailEdit
} // namespace tess
