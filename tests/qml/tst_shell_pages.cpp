// Qt Quick tests of the shell's pages (tests/qml/shell/tst_*.qml) over the
// window's real view-models: the drop filter, the alert's keys, uiStatus.
#include <QApplication>
#include <QtQuickTest>

#include <memory>

#include "PageTestSupport.h"

namespace {

class Setup : public QObject {
    Q_OBJECT
public:
    std::unique_ptr<tess::MainWindow> window;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        if (!window)
            window = std::make_unique<tess::MainWindow>();
        tess::pagetest::publishFrom(*window, engine->rootContext(), tess::pagetest::everyContextProperty(*window));
    }
    void cleanupTestCase() { window.reset(); }
};

} // namespace

int main(int argc, char** argv)
{
    const tess::pagetest::PageProgram program(argc, argv, tess::pagetest::Screen::Offscreen);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "shell_pages", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_shell_pages.moc"
