// The dialog bridge: what the page receives, which answer comes back, and
// the faults it must not have (no page, nested dialogs, unlisted answers).
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/BuiltInResources.h"
#include "app/QMLDialog.h"

namespace tess {
namespace {

using Buttons = std::vector<std::string>;
// The order matters: the bridge answers with an index into the caller's list, so Save is 0, Don't
// Save is 1 and Cancel is 2. The tests below rely on these numbers.
const Buttons kSaveQuestion{"Save", "Don't Save", "Cancel"};

// QMLDialog keeps its answer hook, its recorded requests and its page as static state, so whatever
// one test sets would still be there for the next. TearDown puts all three back.
class DialogBridgeHookTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The hooks set in these tests capture locals of the test body by reference. They must be
        // gone before another dialog call could run them.
        QMLDialog::setAnswerHook({});
        QMLDialog::clearRecordedRequests();
        QMLDialog::setRootObject(nullptr);
    }
};

// The hook plays the user here, with no page involved. The page gets the default button moved to
// the end, yet the result is still an index into the caller's own order.
TEST_F(DialogBridgeHookTest, AnswersMapToTheCallersButtons)
{
    struct Case {
        Buttons buttons;
        std::string defaultButton;
        QStringList page;
        // Equals the caller's button count minus one in these rows, not the position on the page.
        // With OK, Skip, OK the page shows two buttons, but the id is 3 - 1 = 2.
        int defaultId;
        QString pressed;
        // Index into `buttons`, not into `page`: "Don't Save" stands at 0 on the page but must
        // come back as 1.
        unsigned expected;
    };
    // The last rows show the fallback order for an unlisted answer. "Maybe" gives Cancel (2) where
    // there is one, and "?" on Open and Skip, which has neither Cancel nor No, gives the default
    // Open (0).
    const Case cases[] = {
        {kSaveQuestion, "Save", {"Don't Save", "Cancel", "Save"}, 2, "Don't Save", 1},
        {kSaveQuestion, "Save", {"Don't Save", "Cancel", "Save"}, 2, "Cancel", 2},
        {kSaveQuestion, "Save", {"Don't Save", "Cancel", "Save"}, 2, "Save", 0},
        // No equal entry: the first is the default.
        {{"YES", "NO"}, "", {"NO", "YES"}, 1, "YES", 0},
        {{"YES", "NO"}, "", {"NO", "YES"}, 1, "NO", 1},
        // A repeat of the default's text shows once.
        {{"OK", "Skip", "OK"}, "OK", {"Skip", "OK"}, 2, "OK", 0},
        // An answer the page never offered counts as Escape.
        {kSaveQuestion, "Save", {"Don't Save", "Cancel", "Save"}, 2, "Maybe", 2},
        {{"YES", "NO"}, "YES", {"NO", "YES"}, 1, "", 1},
        {{"Open", "Skip"}, "Open", {"Skip", "Open"}, 1, "?", 0},
    };
    for (const Case& c : cases) {
        // Requests pile up across calls, so the list is emptied for each row. Otherwise the count
        // of one below would hold for the first row alone.
        QMLDialog::clearRecordedRequests();
        QMLDialog::setAnswerHook([&](const QMLDialog::Request&) { return c.pressed; });
        EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Q?", c.buttons, c.defaultButton),
                  c.expected)
            << c.pressed.toStdString();
        const auto shown = QMLDialog::recordedRequests();
        // Fatal on purpose, because the next lines index the first entry.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].buttons, c.page);
        EXPECT_EQ(shown[0].defaultButtonId, c.defaultId);
    }
}

TEST_F(DialogBridgeHookTest, MessagesReturnAtOnceWithTheirButtons)
{
    // Counts the hook's runs, to show that a message passes through it just as a question does,
    // even though nobody has to answer an error.
    int hookCalls = 0;
    QMLDialog::setAnswerHook([&](const QMLDialog::Request&) {
        ++hookCalls;
        return QStringLiteral("Cancel");
    });
    // "Cancel" is not among the buttons of either call, so both results come from the Escape rule:
    // OK is 0 as the sole choice, and NO is 1.
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "Broken", "OK", "OK"), 0u);
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, "Tessaline", "Go?", "YES", "NO"), 1u);
    const auto shown = QMLDialog::recordedRequests();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, 3u);
    // The same text passed twice makes one button, so the default id is 0 and not 1.
    EXPECT_EQ(shown[0].buttons, QStringList{"OK"});
    EXPECT_EQ(shown[0].defaultButtonId, 0);
    EXPECT_EQ(shown[0].message, QStringLiteral("Broken"));
    EXPECT_EQ(shown[1].buttons, (QStringList{"NO", "YES"}));
    EXPECT_EQ(shown[1].defaultButtonId, 1);
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(DialogBridgeHookTest, DeviceDialogWaitsOnlyAtTheQuestionStages)
{
    // Stage 2 gets a text that reads as a number and stage 1 one that does not. The first is
    // returned as that number, the second falls back to 1.
    QMLDialog::setAnswerHook([](const QMLDialog::Request& request) {
        return request.stage == 2 ? QStringLiteral("1") : QStringLiteral("x");
    });
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("Tavo A3", 2), 1u);
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("Tavo A3", 1), 1u); // no number: as Escape, keep
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("", 3), 0u);
    QMLDialog::ShowUpdateNotificationDialog();
    const auto shown = QMLDialog::recordedRequests();
    // The stage that does not wait and the update notice are recorded too, in call order, which is
    // why the update notice is at index 3.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].form, QMLDialog::Request::Form::DeviceConnection);
    EXPECT_EQ(shown[0].message, QStringLiteral("Tavo A3"));
    EXPECT_EQ(shown[3].form, QMLDialog::Request::Form::UpdateNotification);
}

// Neither hook nor page is set, since the fixture's TearDown cleared both. A question then has to
// return at once by the Escape rule instead of waiting for an answer that cannot come.
TEST_F(DialogBridgeHookTest, WithoutPageAQuestionAnswersAsEscape)
{
    struct Case {
        Buttons buttons;
        std::string defaultButton;
        unsigned expected;
    };
    // The rows fix the order of the Escape rule: Cancel wins even over the default, then No in
    // either spelling, then the default button. With Cancel, OK and default OK the answer is
    // therefore 0, not 1.
    const Case cases[] = {
        {kSaveQuestion, "Save", 2},       // Cancel
        {{"YES", "NO"}, "YES", 1},        // NO
        {{"Yes", "No"}, "Yes", 1},        // No
        {{"Open", "Skip"}, "Skip", 1},    // the default
        {{"Open", "Skip"}, "", 0},
        {{"Cancel", "OK"}, "OK", 0},      // Cancel first
    };
    for (const Case& c : cases) {
        // The rule is checked directly and again through the dialog call, so the two cannot drift
        // apart.
        EXPECT_EQ(QMLDialog::escapeAnswer(c.buttons, c.defaultButton), c.expected);
        EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Q?", c.buttons, c.defaultButton),
                  c.expected);
    }
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("X", 1), 1u); // Escape: "Keep"
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "E", "OK", "OK"), 0u);
}

// The real page in a Qt Quick view: the bridge opens its alert, a timer
// plays the user.
class DialogBridgePageTest : public ::testing::Test {
protected:
    // The resources must be registered before setSource, or the qrc address would not resolve. The
    // bridge gets the page last, once the root and its alert are known to exist. A fatal failure
    // here keeps the test body from running with null pointers.
    void SetUp() override
    {
        registerBuiltInResources();
        view = std::make_unique<QQuickWidget>();
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        view->resize(640, 640);
        view->setSource(QUrl(QStringLiteral("qrc:/qml/main_2.qml")));
        ASSERT_EQ(view->status(), QQuickWidget::Ready);
        root = view->rootObject();
        ASSERT_NE(root, nullptr);
        alert = root->findChild<QObject*>(QStringLiteral("alertDialog"));
        ASSERT_NE(alert, nullptr);
        QMLDialog::setRootObject(root);
    }
    // Runs before the fixture's members are destroyed, so the bridge lets go of the page before
    // `view` deletes it.
    void TearDown() override { QMLDialog::setRootObject(nullptr); }

    // Presses a button of the open alert after `ms`.
    void pressLater(int ms, const QString& text)
    {
        // Must be scheduled before the dialog call, which blocks its caller while events go on
        // running. With `alert` as context the timer is dropped if the page goes away first. The
        // text travels as a QVariant because an untyped QML function takes its arguments that way.
        QTimer::singleShot(ms, alert, [this, text] {
            ASSERT_TRUE(alert->property("visible").toBool());
            QMetaObject::invokeMethod(alert, "press", Q_ARG(QVariant, text));
        });
    }
    QStringList shownButtons() const { return alert->property("buttons").toStringList(); }

    // Owns the page. `root` and `alert` are borrowed from it and dangle as soon as a test loads
    // another source, so such a test may not touch them afterwards.
    std::unique_ptr<QQuickWidget> view;
    QObject* root = nullptr;
    QObject* alert = nullptr;
};

TEST_F(DialogBridgePageTest, SaveQuestionRoundTrip)
{
    const std::pair<QString, unsigned> presses[] = {{"Don't Save", 1}, {"Cancel", 2}, {"Save", 0}};
    for (const auto& [text, expected] : presses) {
        QStringList seen;
        // No button has this id, so a probe that never ran shows up as a failure.
        int seenDefault = -1;
        // Reads the alert at 5 ms, before the press at 20 ms closes it. The captured locals stay
        // alive because the dialog call below returns later than both timers.
        QTimer::singleShot(5, alert, [&] {
            seen = shownButtons();
            seenDefault = alert->property("defaultButtonId").toInt();
        });
        pressLater(20, text);
        // Measures the whole wait. The press comes at 20 ms but the call returns at the 100 ms
        // check, and the lower bound of 95 leaves 5 ms for timer inaccuracy.
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Save first?", kSaveQuestion, "Save"),
                  expected);
        // Closed within 100 ms, answered only at the first check.
        EXPECT_GE(clock.elapsed(), 95);
        EXPECT_EQ(seen, (QStringList{"Don't Save", "Cancel", "Save"}));
        EXPECT_EQ(seenDefault, 2);
        // After an answer the page must be back at rest, or the next round of the loop would start
        // from a leftover state.
        EXPECT_EQ(root->property("dialogState").toInt(), 0);
        EXPECT_FALSE(alert->property("visible").toBool());
    }
}

// No press is scheduled, so a call that waited for an answer would run far past the time limit.
TEST_F(DialogBridgePageTest, MessageReturnsAtOnceAndStaysOpen)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "Broken", "OK", "OK"), 0u);
    EXPECT_LT(clock.elapsed(), 1000); // at once: no answer ever comes
    EXPECT_TRUE(alert->property("visible").toBool());
    EXPECT_EQ(shownButtons(), QStringList{"OK"});
    EXPECT_EQ(alert->property("kind").toInt(), 3);
    // Stays 0 although the alert is visible, so dialogState cannot be used to tell whether a
    // message is open.
    EXPECT_EQ(root->property("dialogState").toInt(), 0);
}

TEST_F(DialogBridgePageTest, MessageOverAWaitingQuestionDoesNotAnswerIt)
{
    // While the question waits, an error arrives and is confirmed; the
    // question must come back and take the user's real answer.
    QTimer::singleShot(30, alert, [&] {
        // Opens on the same alert object the question uses, so the question's buttons are replaced
        // until the error is confirmed.
        EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "Device lost", "OK", "OK"), 0u);
    });
    // "OK" is not a button of the question. Were it taken as the question's answer, the outer call
    // would fall back to Cancel and return 2 instead of 1.
    pressLater(60, QStringLiteral("OK"));
    QStringList reopened;
    // Read 200 ms after the OK, which gives the bridge time to put the question back, and 40 ms
    // before the real answer.
    QTimer::singleShot(260, alert, [&] { reopened = shownButtons(); });
    pressLater(300, QStringLiteral("Don't Save"));
    EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Save first?", kSaveQuestion, "Save"), 1u);
    EXPECT_EQ(reopened, (QStringList{"Don't Save", "Cancel", "Save"}));
}

// The inner question runs inside the outer one's wait, so two calls are on the stack and share one
// alert. The inner has to finish first, and its answer must not leak to the outer.
TEST_F(DialogBridgePageTest, InnerQuestionKeepsItsOwnAnswer)
{
    // Not a valid button index, so it tells an inner call that never returned from one that
    // answered.
    unsigned inner = 99;
    QTimer::singleShot(30, alert, [&] {
        // Scheduled before the inner call because that call blocks. The press for the outer
        // question is scheduled after it returns, so its 150 ms count from then and leave time for
        // the outer question to reopen.
        pressLater(50, QStringLiteral("NO"));
        inner = QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, "Tessaline", "Inner?", "YES", "NO");
        pressLater(150, QStringLiteral("Save"));
    });
    EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Outer?", kSaveQuestion, "Save"), 0u);
    EXPECT_EQ(inner, 1u);
}

TEST_F(DialogBridgePageTest, PageGoneWhileWaitingAnswersAsEscape)
{
    // Loading another page destroys the alert in the middle of the wait. The waiting call must
    // notice this and return Cancel (2). From here on `root` and `alert` are dangling, so the test
    // looks at the result alone.
    QTimer::singleShot(30, alert, [&] { view->setSource(QUrl(QStringLiteral("qrc:/qml/InitialView.qml"))); });
    EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Quit?", kSaveQuestion, "Save"), 2u);
}

// One device dialog is taken through its stages in order: stage 0 opens it without waiting, stages
// 1 and 2 wait for a number, and -1 closes it.
TEST_F(DialogBridgePageTest, DeviceDialogWaitsForItsNumber)
{
    QObject* device = root->findChild<QObject*>(QStringLiteral("deviceConnectionDialog"));
    ASSERT_NE(device, nullptr);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("", 0), 0u); // connecting: no wait
    EXPECT_LT(clock.elapsed(), 1000); // at once: no answer ever comes
    EXPECT_TRUE(device->property("visible").toBool());

    // The press hands over a number, not a button text, and that number is the result of the call.
    QTimer::singleShot(20, device, [device] { QMetaObject::invokeMethod(device, "press", Q_ARG(QVariant, 1)); });
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("Tavo A3", 1), 1u);
    EXPECT_EQ(device->property("deviceName").toString(), QStringLiteral("Tavo A3"));

    (void)QMLDialog::ShowMIDIDeviceConnectionDialog("", -1); // closes it
    EXPECT_FALSE(device->property("visible").toBool());

    // This has to come last, since `device`, `root` and `alert` are all gone once the page has
    // been replaced.
    QTimer::singleShot(30, device, [&] { view->setSource(QUrl(QStringLiteral("qrc:/qml/InitialView.qml"))); });
    EXPECT_EQ(QMLDialog::ShowMIDIDeviceConnectionDialog("Tavo A3", 2), 1u); // the page gone: as Escape, "Keep"
}

// Real key events go through the view here instead of the alert's press function. Escape follows
// the same rule as a page that went away, and Return picks the default, so Skip as the default
// gives 1.
TEST_F(DialogBridgePageTest, EscapeAndReturnOnTheAlert)
{
    struct Case {
        Buttons buttons;
        std::string defaultButton;
        Qt::Key key;
        unsigned expected;
    };
    const Case cases[] = {
        {kSaveQuestion, "Save", Qt::Key_Escape, 2},
        {kSaveQuestion, "Save", Qt::Key_Return, 0},
        {{"YES", "NO"}, "YES", Qt::Key_Escape, 1},
        {{"Open", "Skip"}, "Open", Qt::Key_Escape, 0},
        {{"Open", "Skip"}, "Skip", Qt::Key_Return, 1},
    };
    // The view needs to be shown, active and focused first, so that a key sent to it is passed on
    // to the item with focus in the page.
    view->show();
    view->activateWindow();
    view->setFocus();
    for (const Case& c : cases) {
        QTimer::singleShot(20, view.get(), [&] {
            // The event may live on the stack because sendEvent delivers it before returning.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &press);
        });
        EXPECT_EQ(QMLDialog::ShowAppDialog(QMLDialog::kQuestion, "Tessaline", "Q?", c.buttons, c.defaultButton),
                  c.expected);
    }
}

// Both calls pass the same title, text and buttons. The second comes from inside the first one's
// wait, must return by itself without a press, and must leave the first one open.
TEST_F(DialogBridgePageTest, TheSameQuestionIsNotAskedAgainWhileItWaits)
{
    const std::string text = "This operation will delete your edit. Do you continue?";
    unsigned second = 99;
    QStringList shownDuringSecond;
    QTimer::singleShot(30, alert, [&] {
        // A second click on what asked: refused at once as Escape ("NO").
        second = QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, "Tessaline", text, "YES", "NO");
        // Taken right after the refusal, to show that the waiting question still has its buttons
        // on the page.
        shownDuringSecond = shownButtons();
    });
    // Late enough for the repeat at 30 ms to be over, so this press can answer only the first
    // question.
    pressLater(250, QStringLiteral("YES"));
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, "Tessaline", text, "YES", "NO"), 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(shownDuringSecond, (QStringList{"NO", "YES"}));
    // Once answered, the question may be asked again.
    pressLater(20, QStringLiteral("NO"));
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kQuestion, "Tessaline", text, "YES", "NO"), 1u);
}

TEST_F(DialogBridgePageTest, AQuestionClosesOpenMenusAndLiesAboveOtherPopups)
{
    // Builds a modal popup with an open menu inside it, the situation in which an alert could end
    // up hidden. The alias in the QML lets the test reach the menu as a property.
    QQmlComponent component(view->engine());
    component.setData("import QtQuick.Controls\n"
                      "Popup { z: 5; modal: true; width: 100; height: 100\n"
                      "  property alias menu: menu\n"
                      "  Menu { id: menu; MenuItem { text: \"Delete\" } } }",
                      QUrl());
    QObject* popup = component.create(view->rootContext());
    ASSERT_NE(popup, nullptr) << component.errorString().toStdString();
    // Two different parents: the QObject parent settles ownership, while the "parent" property
    // places the popup visually in the page.
    popup->setParent(root);
    popup->setProperty("parent", QVariant::fromValue(root));
    QMetaObject::invokeMethod(popup, "open");
    QObject* menu = popup->property("menu").value<QObject*>();
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(menu->property("visible").toBool());
    // An error is used because it returns at once and leaves the alert open, so everything below
    // can be checked without timers.
    EXPECT_EQ(QMLDialog::ShowMessageDialog(QMLDialog::kError, "Tessaline", "Broken", "OK", "OK"), 0u);
    EXPECT_FALSE(menu->property("visible").toBool());
    QObject* layer = root->findChild<QObject*>(QStringLiteral("alertLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->property("visible").toBool());
    // The popup has z 5, so the alert's layer must lie above 5 to be seen and pressed.
    EXPECT_GT(layer->property("z").toDouble(), popup->property("z").toDouble());
    EXPECT_TRUE(alert->property("visible").toBool());
    QMetaObject::invokeMethod(alert, "press", Q_ARG(QVariant, QStringLiteral("OK")));
    EXPECT_FALSE(layer->property("visible").toBool());
    // Deleted before the page is. Deleting a child also takes it off its parent's list, so the
    // page will not delete it a second time.
    delete popup;
}

} // namespace
} // namespace tess
