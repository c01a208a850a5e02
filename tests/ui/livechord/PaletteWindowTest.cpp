// The chord palette in the real window: the page window and its geometry,
// clicks through to the chord text, On Bass, the detector poll on the
// window's timer, and the shortcuts the palette forwards.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "LiveChordFixture.h"
#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "devui/ChordPalette.h"
#include "engine/VelbrookCore.h"
#include "ui/shell/ShellTestSupport.h"
#include "viewmodels/ChordPaletteWindow.h"

namespace tess::test {
namespace {

// Runs the chord palette inside a real MainWindow and checks it by its visible results: QML
// context properties, the chord text field, window geometry and action triggers. Clicks go in
// through the key models or the QML root, detector reports wait for the window's own timer, and
// shortcuts pass from the palette window to MainWindow's actions. Each test gets a new window on a
// reset chord state, with dialogs and the file chooser answered by hooks instead of a user.
class PaletteWindow : public LiveChordFixture {
protected:
    void SetUp() override
    {
        freshSettings();
        LiveChordFixture::SetUp();
        LiveChord_SetChangedCallback(nullptr);
        QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
        window = std::make_unique<MainWindow>();
        // Noting the title and returning an empty name lets a test see that the chooser was asked,
        // without a file being chosen.
        window->setFileChooser([this](const QString& title, const QString&, const QString&) {
            chooserTitles << title;
            return QString();
        });
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the answer hook is still there for a dialog raised on the
        // way out and the chooser can still write to chooserTitles.
        window.reset();
        QMLDialog::setAnswerHook({});
        VelbrookCore::instance().clear();
        LiveChordFixture::TearDown();
    }
    QVariant published(const char* name) const
    {
        return window->quickWidget->engine()->rootContext()->contextProperty(QString::fromLatin1(name));
    }
    QQuickWindow* paletteWindow() const
    {
        QObject* loader = MainWindow::findQmlObject(window->quickWidget->rootObject(),
                                                    QStringLiteral("chordPaletteLoader"));
        // Null if the loader is missing, has no item yet, or made something other than a window,
        // so tests assert on the result before using it.
        return loader ? qobject_cast<QQuickWindow*>(loader->property("item").value<QObject*>()) : nullptr;
    }
    QObject* distributor() const { return published("shortCutDistributor").value<QObject*>(); }

    std::unique_ptr<MainWindow> window;
    QStringList chooserTitles;
};

TEST_F(PaletteWindow, PageWindowKeepsItsAspect)
{
    QQuickWindow* palette = paletteWindow();
    ASSERT_NE(palette, nullptr) << "made once the palette's names exist";
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(palette->minimumWidth(), 327);
    EXPECT_EQ(palette->color(), QColor("#1e2024"));
    window->chordPaletteWindow()->show();
    EXPECT_TRUE(palette->isVisible());
    // The height follows the width by integer division: 436 gives 516, 400 gives 473 (206400 / 436
    // = 473.4) and 654 gives 774. Events are processed after each change so that the height and
    // the stored width can catch up.
    for (int width : {436, 400, 654}) {
        palette->setWidth(width);
        QCoreApplication::processEvents();
        EXPECT_EQ(palette->height(), width * 516 / 436) << width;
        EXPECT_EQ(window->screenArrangement()->chordPaletteWindowWidth(), width);
    }
    palette->setHeight(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->height(), 654 * 516 / 436) << "the width decides";
    palette->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->chordPaletteWindow()->isOpen());
}

TEST_F(PaletteWindow, ClicksReachTheChordTextAndOnBass)
{
    ASSERT_NE(window->chordPaletteWindow(), nullptr);
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("CMaj"));
    window->chordPaletteWindow()->keyModel(ChordBlackKeys)->onClick(QStringLiteral("F#"));
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("F#Maj"));
    EXPECT_EQ(window->mEditChord->text(), QStringLiteral("F#Maj"));

    QObject* root = window->quickWidget->rootObject();
    // The same call switches on-bass on here and off again further down. Caller and root object
    // share a thread, so it runs at once and the result can be read without waiting.
    QMetaObject::invokeMethod(root, "onClickedOnBassButton");
    EXPECT_TRUE(published("onBassEnabled").toBool());
    window->chordPaletteWindow()->keyModel(BassWhiteKeys)->onClick(QStringLiteral("G"));
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("F#Maj/G"));
    QMetaObject::invokeMethod(root, "onClickedOnBassButton");
    EXPECT_FALSE(published("onBassEnabled").toBool());
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("F#Maj"));

    window->toggledBtnChordPalette(true);
    EXPECT_TRUE(window->widgetsChordPalette()->isVisible());
    window->toggledBtnChordPalette(false);
    EXPECT_FALSE(window->widgetsChordPalette()->isVisible());
}

TEST_F(PaletteWindow, TimerPollsTheDetector)
{
    QSignalSpy roots(window.get(), &MainWindow::signalsChordRoot);
    QSignalSpy types(window.get(), &MainWindow::signalsChordType);
    report(9, 10, 9, 10);
    // The test does not call LiveChord_Poll itself: this macro runs the event loop until the
    // window's timer has polled and the root signal has come.
    QTRY_COMPARE(roots.count(), 1);
    EXPECT_EQ(roots.at(0).at(0).toInt(), 9);
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).toInt(), 10);
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("Am7"));
    // Leaves time for further timer rounds, which must find the same report already taken.
    QTest::qWait(50);
    EXPECT_EQ(roots.count(), 1) << "one report, one change";
    // Type 127 is named X, so the root is signalled and the text becomes CX while the type count
    // stays at 1.
    report(0, 127, 0, 127);
    QTRY_COMPARE(roots.count(), 2);
    EXPECT_EQ(types.count(), 1) << "no palette type, no type signal";
    EXPECT_EQ(published("chordPaletteChordText").toString(), QStringLiteral("CX"));
}

TEST_F(PaletteWindow, ShortcutsActOnlyWhenEnabledAndIdle)
{
    // A disabled QAction does not emit triggered, so these counts show what ran, not what was
    // pressed.
    QSignalSpy openProject(window->actionOpenXmlZlibProject, &QAction::triggered);
    QSignalSpy saveProject(window->actionSaveXmlZlibProject, &QAction::triggered);
    QSignalSpy openDetail(window->actionOpen_Detail_Edit_Window, &QAction::triggered);
    QSignalSpy undo(window->actionUndo, &QAction::triggered);

    // Ctrl+O in the palette window opens the project dialog with no song.
    window->chordPaletteWindow()->show();
    QQuickWindow* palette = paletteWindow();
    ASSERT_NE(palette, nullptr);
    palette->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(palette));
    QTest::keyClick(palette, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openProject.count(), 1);
    EXPECT_EQ(chooserTitles, QStringList{QStringLiteral("Open Project")});

    // Disabled without a song: nothing runs.
    QTest::keyClick(palette, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(palette, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(palette, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(saveProject.count(), 0);
    EXPECT_EQ(openDetail.count(), 0);
    EXPECT_EQ(undo.count(), 0);

    // A side view open (uiStatus 3): none acts, not even an enabled one.
    window->screenArrangement()->setUiStatus(3);
    // Both ways in are tried, the distributor's method and the key itself, and the count stays at
    // 1. Once the status is back to 0 the same method call counts again, which shows that the
    // status was what held it.
    QMetaObject::invokeMethod(distributor(), "controlO");
    QTest::keyClick(palette, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openProject.count(), 1);
    window->screenArrangement()->setUiStatus(0);
    QMetaObject::invokeMethod(distributor(), "controlO");
    EXPECT_EQ(openProject.count(), 2);
}

} // namespace
} // namespace tess::test
