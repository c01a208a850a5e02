#pragma once
// The program's one top-level window: the Widgets menu bar over the page
// "qrc:/qml/main_2.qml" in a Qt Quick view.
#include <QMainWindow>
#include <QQuickWidget>

namespace tess {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    QQuickWidget* quickWidget = nullptr;
};

} // namespace tess
