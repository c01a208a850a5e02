// The program: one running copy, the application object, the window.
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <memory>

#include "app/BuiltInResources.h"
#include "app/DropAcceptApplication.h"
#include "app/MainWindow.h"
#include "app/SingleInstanceGuard.h"

int main(int argc, char** argv)
{
    tess::registerBuiltInResources();
    auto guard = std::make_unique<tess::SingleInstanceGuard>(
        QString::fromLocal8Bit(argc > 0 ? argv[0] : "tessaline"));
    if (guard->anotherCopyRuns()) {
        // No window and nothing handed on; one line so a start from a shell
        // does not seem to do nothing.
        std::fputs("Tessaline is already running: this start ends, and the files given to it are not opened.\n",
                   stderr);
        return 0;
    }

    int result = 0;
    {
        tess::DropAcceptApplication app(argc, argv);
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        tess::useDesignedControlsStyle();
        (void)tess::registerWaveTableResource(QCoreApplication::applicationDirPath());
        {
            tess::MainWindow window;
            app.setMainWindow(&window);
            window.show();
            result = app.exec();
            app.setMainWindow(nullptr);
        }
    }
    guard.reset();
    return result;
}
