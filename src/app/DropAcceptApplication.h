#pragma once
// The application object: hands a copy of each file-open event from the
// desktop to the main window once the window exists; earlier ones are lost.
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tess {

class DropAcceptApplication : public QApplication {
    Q_OBJECT
public:
    DropAcceptApplication(int& argc, char** argv);

    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow.data(); }

    // A copy of a file-open event goes to the window when there is one;
    // either way the event counts as handled.
    static bool forwardFileOpen(QEvent* event, QWidget* window);

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_mainWindow; // not owned
};

} // namespace tess
