#pragma once
// A main window for documents with editors: single-document (editors are
// windows of their own) or multiple-document (editors live in an MDI area).
// The program registers these bases but its own window derives from
// QMainWindow directly.
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QString>

#include <memory>

namespace DududaDezor {

class CappMainWindowBase;

class CappMainWindowPrivateIF {
public:
    virtual ~CappMainWindowPrivateIF() = default;
    // Whether the window may become visible as asked.
    virtual bool prepareToShow(bool visible) = 0;
    virtual void openWindow(QWidget* window) = 0;
    virtual void openEditorWindow(QWidget* editor, const QString& title) = 0;
    virtual void openEditorTool(QWidget* editor, const QString& title) = 0;
    virtual int execEditorDialog(QWidget* editor, const QString& title) = 0;
    // True when every window agreed to close.
    virtual bool closeAll() = 0;
    virtual QWidget* activeWindow() const = 0;
};

class CappMainWindowPrivate_sdi : public CappMainWindowPrivateIF {
public:
    explicit CappMainWindowPrivate_sdi(CappMainWindowBase* owner) : m_owner(owner) {}
    bool prepareToShow(bool visible) override;
    void openWindow(QWidget* window) override;
    void openEditorWindow(QWidget* editor, const QString& title) override;
    void openEditorTool(QWidget* editor, const QString& title) override;
    int execEditorDialog(QWidget* editor, const QString& title) override;
    bool closeAll() override;
    QWidget* activeWindow() const override;

private:
    CappMainWindowBase* m_owner;
};

class CappMainWindowPrivate_mdi : public CappMainWindowPrivateIF {
public:
    explicit CappMainWindowPrivate_mdi(CappMainWindowBase* owner);
    ~CappMainWindowPrivate_mdi() override;
    bool prepareToShow(bool visible) override;
    void openWindow(QWidget* window) override;
    void openEditorWindow(QWidget* editor, const QString& title) override;
    void openEditorTool(QWidget* editor, const QString& title) override;
    int execEditorDialog(QWidget* editor, const QString& title) override;
    bool closeAll() override;
    QWidget* activeWindow() const override;
    QMdiArea* area() const { return m_area.data(); }

private:
    CappMainWindowBase* m_owner;
    QPointer<QMdiArea> m_area;
};

class CappMainWindowBase : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMultipleDocuments = 1;

    explicit CappMainWindowBase(int mode = kMultipleDocuments, QWidget* parent = nullptr,
                                Qt::WindowFlags flags = {});
    ~CappMainWindowBase() override;

    void setVisible(bool visible) override;
    CappMainWindowPrivateIF* strategy() const { return m_private.get(); }
    QWidget* activeEditorWindow() const { return m_private->activeWindow(); }

public slots:
    void doOpenWindow(QWidget* pWindow);
    void doOpenEditorWindow(QWidget* pEditor, QString strTitle);
    void doOpenEditorTool(QWidget* pEditor, QString strTitle);
    void doExecEditorDialog(QWidget* pEditor, QString strTitle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<CappMainWindowPrivateIF> m_private;
};

// Registers the framework's classes with the meta-object system.
void registerFrameworkMetaTypes();

} // namespace DududaDezor
