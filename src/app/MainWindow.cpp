#include "app/MainWindow.h"

#include <QQuickItem>

#include "app/BuiltInResources.h"
#include "app/QMLDialog.h"

namespace tess {

MainWindow::MainWindow()
{
    registerBuiltInResources();
    setWindowTitle(QStringLiteral("Tessaline"));
    quickWidget = new QQuickWidget(this);
    quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    setCentralWidget(quickWidget);
    quickWidget->setSource(QUrl(QStringLiteral("qrc:/qml/main_2.qml")));
    QMLDialog::setRootObject(quickWidget->rootObject());
    resize(640, 662);
}

MainWindow::~MainWindow()
{
    QMLDialog::setRootObject(nullptr);
    quickWidget->setSource(QUrl(QStringLiteral("qrc:/qml/InitialView.qml")));
}

} // namespace tess
