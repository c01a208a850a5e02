#pragma once
// A modal dialog around one editor widget. Finishing it first asks the
// editor to close; an editor that refuses keeps the dialog open.
#include <QDialog>
#include <QMainWindow>
#include <QPointer>

namespace DududaDezor {

class CappEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CappEditorDialog(QWidget* parent = nullptr);

    // Releases the previous editor from the dialog (it is not deleted).
    void setEditor(QWidget* editor);
    QWidget* editor() const { return m_editor.data(); }

public slots:
    void accept() override;
    void reject() override;
    void done(int result) override;

private:
    QPointer<QWidget> m_editor;
};

// A window that shows an editor as its central widget and closes only when
// the editor does.
class CappEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CappEditorWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace DududaDezor
