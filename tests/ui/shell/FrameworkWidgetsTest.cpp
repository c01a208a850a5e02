// The framework's on-off button, drop field and editor dialog.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "app/framework/CappEditorDialog.h"
#include "app/framework/CappMainWindowBase.h"
#include "app/framework/COnOffButton.h"
#include "app/framework/CTextEditDrop.h"

namespace DududaDezor {
namespace {

// Sends one half of a click, so a test can look at the button between press and release. The held
// buttons differ: a press reports the left button as down, a release reports none. The point (2,
// 2) lies inside the 40 by 20 buttons used below.
void click(QWidget* widget, QEvent::Type type)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The trigger decides which half of a click flips the button. With ButtonPush the press already
// gives 100 and the release must not flip it back; with ButtonRelease the value stays 0 until the
// release.
TEST(COnOffButtonTest, ValueFollowsTheCheckedState)
{
    struct Step {
        const char* what;
        QEvent::Type type; // None: toggle()
        bool checked;
        double value;
    };
    for (const auto trigger : {COnOffButton::ButtonRelease, COnOffButton::ButtonPush}) {
        COnOffButton button;
        button.resize(40, 20);
        button.setCheckable(true);
        button.setStateTrigger(trigger);
        // A new button is unchecked, and its value has to agree with that before any event
        // arrives.
        EXPECT_EQ(button.getValue(), 0.0);
        EXPECT_EQ(button.getRangeType(), COnOffButton::RangeNormalized);
        const bool onPress = trigger == COnOffButton::ButtonPush;
        const Step steps[] = {
            {"press", QEvent::MouseButtonPress, onPress, onPress ? 100.0 : 0.0},
            {"release", QEvent::MouseButtonRelease, true, 100.0},
            {"toggle", QEvent::None, false, 0.0},
            {"press again", QEvent::MouseButtonPress, onPress, onPress ? 100.0 : 0.0},
            {"release again", QEvent::MouseButtonRelease, true, 100.0},
        };
        // The steps share one button and build on each other: the toggle brings it back to 0, so
        // the second click starts from the same state as the first.
        for (const Step& step : steps) {
            if (step.type == QEvent::None)
                button.toggle();
            else
                click(&button, step.type);
            EXPECT_EQ(button.isChecked(), step.checked) << step.what << " trigger " << trigger;
            EXPECT_EQ(button.getValue(), step.value) << step.what << " trigger " << trigger;
        }
    }
}

// The button is not checkable here, so the signal depends on the press alone. Press, release,
// press gives two signals, not three.
TEST(COnOffButtonTest, TriggerSignalOnEveryPress)
{
    COnOffButton button;
    button.resize(40, 20);
    int triggered = 0;
    QObject::connect(&button, &COnOffButton::signalsOfTriggered, [&] { ++triggered; });
    click(&button, QEvent::MouseButtonPress);
    click(&button, QEvent::MouseButtonRelease);
    click(&button, QEvent::MouseButtonPress);
    EXPECT_EQ(triggered, 2);
}

// The range is 0 to 100 and the comparison is strict: 50.0 stays off while 50.5 is on. The last
// row goes from on to off, so the update is tested in both directions.
TEST(COnOffButtonTest, CheckedFromValueUsesTheMiddle)
{
    COnOffButton button;
    button.setCheckable(true);
    const std::pair<double, bool> cases[] = {{50.0, false}, {50.5, true}, {100.0, true}, {0.0, false}};
    for (const auto& [value, checked] : cases) {
        // Setting the value and bringing the checked state in line with it are separate steps, in
        // this order.
        button.setValue(value);
        button.updateCheckedFromValue();
        EXPECT_EQ(button.isChecked(), checked) << value;
    }
}

// The image is cut into equal strips and the button's state picks one. Off_On has two strips and
// the other two named orders have four, which makes 400 / 2 = 200 or 400 / 4 = 100 pixels each.
TEST(COnOffButtonTest, StripOfTheCombinedImage)
{
    struct Case {
        COnOffButton::CombinedImageOrder order;
        bool checked;
        bool down;
        bool enabled;
        int left;  // -1: nothing drawn
        int width;
    };
    // In the PushOn order, unchecked and up is strip 0, checked and down 1, unchecked and down 2,
    // checked and up 3. In the Disable order, being disabled adds two strips: checked and disabled
    // is 1 + 2 = 3, so the left edge is 300. The row cast from 3 must give an empty strip.
    const Case cases[] = {
        {COnOffButton::Off_On, false, false, true, 0, 200},
        {COnOffButton::Off_On, false, true, true, 200, 200},
        {COnOffButton::Off_PushOn_PushOff_On, false, false, true, 0, 100},
        {COnOffButton::Off_PushOn_PushOff_On, true, true, true, 100, 100},
        {COnOffButton::Off_PushOn_PushOff_On, false, true, true, 200, 100},
        {COnOffButton::Off_PushOn_PushOff_On, true, false, true, 300, 100},
        {COnOffButton::Off_On_DisableOff_DisableOn, true, false, true, 100, 100},
        {COnOffButton::Off_On_DisableOff_DisableOn, false, false, false, 200, 100},
        {COnOffButton::Off_On_DisableOff_DisableOn, true, false, false, 300, 100},
        {static_cast<COnOffButton::CombinedImageOrder>(3), true, false, true, -1, 0},
    };
    QImage image(400, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const Case& c : cases) {
        COnOffButton button;
        button.setCheckable(true);
        button.setCombinedImage(image);
        button.setCombinedImageOrder(c.order);
        button.setChecked(c.checked);
        // Sets the pressed look directly, without a mouse event, so the checked state set above is
        // not flipped.
        button.setDown(c.down);
        button.setEnabled(c.enabled);
        // The choice of strip can be read without painting, so the button need not be shown.
        const QRect strip = button.currentStrip();
        if (c.left < 0) {
            EXPECT_TRUE(strip.isEmpty());
            continue;
        }
        EXPECT_EQ(strip, QRect(c.left, 0, c.width, 30)) << c.order << " " << c.checked << c.down << c.enabled;
    }
}

// Hands a drop straight to the field, as a drag over it would end.
class DropProbe : public CTextEditDrop {
public:
    // dropEvent is protected in the base class, and deriving from it is what lets the test call
    // it.
    void deliver(QDropEvent* event) { dropEvent(event); }
};

// Suffixes match regardless of case, so song.MID passes for "mid". One acceptable path in the list
// is enough, folders count only when allowed, and a path that does not exist is refused even with
// a known suffix.
TEST(CTextEditDropTest, AcceptsKnownSuffixesAndFoldersWhenAllowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath(QStringLiteral("song.MID"));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // The files have to exist for the check. Opening them for writing creates them empty, and they
    // are closed when `file` goes out of scope.
    for (const QString& path : {song, text}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QStringList paths;
        bool folders;
        bool accepted;
    };
    const Case cases[] = {
        {{song}, false, true},
        {{text}, false, false},
        {{text, song}, false, true},
        {{dir.path()}, false, false},
        {{dir.path()}, true, true},
        {{dir.filePath(QStringLiteral("missing.mid"))}, true, false},
        {{}, true, false},
    };
    for (const Case& c : cases) {
        DropProbe field;
        for (const char* suffix : {"mid", "midi", "zqp", "zqpl", "xml"})
            field.appendAcceptSuffix(QString::fromLatin1(suffix));
        field.setAcceptFolder(c.folders);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : c.paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        // canTake and the drop itself are compared with the same expectation, since a field that
        // shows it would accept a drop must then really take it.
        EXPECT_EQ(field.canTake(&data), c.accepted) << c.paths.join(',').toStdString();

        int dropped = 0;
        QObject::connect(&field, &CTextEditDrop::acceptDrop, [&](const QMimeData*) { ++dropped; });
        // The event only points to `data`, so the data must outlive the delivery, which here is a
        // direct call.
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        field.deliver(&drop);
        EXPECT_EQ(dropped, c.accepted ? 1 : 0);
    }
}

// An editor that may refuse to close.
class RefusingEditor : public QWidget {
public:
    bool allowClose = false;

protected:
    // An ignored close event makes QWidget::close() return false and leaves the widget open, which
    // is how an editor can veto the closing of its dialog.
    void closeEvent(QCloseEvent* event) override
    {
        if (allowClose)
            event->accept();
        else
            event->ignore();
    }
};

// The same dialog is accepted twice. The first try must have no effect because the editor refuses,
// and the second must close the dialog and set its result.
TEST(CappEditorDialogTest, RefusingEditorKeepsTheDialogOpen)
{
    CappEditorDialog dialog;
    auto* editor = new RefusingEditor;
    editor->resize(300, 200);
    dialog.setEditor(editor);
    // The dialog takes over the size the editor had when it was handed in, so the editor is
    // resized first.
    EXPECT_EQ(dialog.size(), QSize(300, 200));
    // Shown before accept(), or the check that the refusal keeps it visible would mean nothing.
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    editor->allowClose = true;
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The constructor argument picks the strategy: without one the window manages sub-windows in an
// area, with 0 it holds a single editor.
TEST(CappMainWindowBaseTest, StrategyFollowsTheMode)
{
    registerFrameworkMetaTypes();
    CappMainWindowBase mdi;
    // Fatal, because the static_casts further down are valid only if the strategy really has this
    // type.
    ASSERT_NE(dynamic_cast<CappMainWindowPrivate_mdi*>(mdi.strategy()), nullptr);
    mdi.show();
    EXPECT_EQ(mdi.centralWidget(), static_cast<CappMainWindowPrivate_mdi*>(mdi.strategy())->area());
    auto* page = new QWidget;
    page->setFixedSize(120, 80);
    // Must add the page as a sub-window of the area instead of replacing the central widget, hence
    // the count of 1.
    mdi.doOpenWindow(page);
    EXPECT_EQ(static_cast<CappMainWindowPrivate_mdi*>(mdi.strategy())->area()->subWindowList().size(), 1);

    CappMainWindowBase sdi(0);
    ASSERT_NE(dynamic_cast<CappMainWindowPrivate_sdi*>(sdi.strategy()), nullptr);
    auto* editor = new QWidget;
    sdi.doOpenEditorWindow(editor, QStringLiteral("first"));
    EXPECT_EQ(sdi.centralWidget(), editor); // no central widget yet: the window itself
    // The window must still agree to close with an editor inside it.
    EXPECT_TRUE(sdi.close());
}

} // namespace
} // namespace DududaDezor
