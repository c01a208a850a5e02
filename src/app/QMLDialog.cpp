#include "app/QMLDialog.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace tess::QMLDialog {

namespace {

constexpr int kPollMs = 100;

QPointer<QObject> g_root;
AnswerHook g_hook;
QList<Request> g_recorded;

// The dialog the page shows now, and the questions waiting for it, innermost
// last. The page has one dialog and one "dialogState": only the innermost
// waiter may read the answer, and an outer one shows its question again when
// an inner dialog closed over it.
int g_shownId = 0;
int g_nextId = 0;
std::vector<std::pair<int, Request>> g_waiters;

bool sameQuestion(const Request& a, const Request& b)
{
    return a.form == b.form && a.kind == b.kind && a.title == b.title && a.message == b.message &&
           a.buttons == b.buttons && a.stage == b.stage;
}

// A second click or key on what asked a question that still waits.
bool alreadyWaiting(const Request& request)
{
    return std::any_of(g_waiters.begin(), g_waiters.end(),
                       [&](const auto& w) { return sameQuestion(w.second, request); });
}

void closeOpenMenus(QObject* object, QSet<QObject*>& seen)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->inherits("QQuickMenu") && object->property("visible").toBool())
        QMetaObject::invokeMethod(object, "close");
    for (QObject* child : object->children())
        closeOpenMenus(child, seen);
    // Delegates of views and repeaters have a parent item but no parent object.
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            closeOpenMenus(child, seen);
}

// The dialog is drawn over the page's own window: a menu that asked the
// question must not stay painted over it, and that window comes to the top
// when another window (the detail editor, the chord palette) asked.
void bringPageForward(QObject* root)
{
    QSet<QObject*> seen;
    for (QWindow* w : QGuiApplication::allWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(w)) {
            closeOpenMenus(quick, seen);
            QQuickItem* top = quick->contentItem();
            closeOpenMenus(top && top->parentItem() ? top->parentItem() : top, seen);
        }
    }
    auto* item = qobject_cast<QQuickItem*>(root);
    QQuickWindow* own = item ? item->window() : nullptr;
    QWindow* shown = own ? QQuickRenderControl::renderWindowFor(own) : nullptr;
    if (!shown)
        shown = own;
    if (shown && shown->isVisible()) {
        shown->raise();
        shown->requestActivate();
    }
    // The keys go to the widget that shows the page, for every dialog: after
    // start or a file dialog they may sit on the window itself, where the
    // page's dialog never hears Return or Escape.
    if (own && qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* host = qobject_cast<QQuickWidget*>(widget); host && host->quickWindow() == own && host->isVisible())
                host->setFocus(Qt::ActiveWindowFocusReason);
}

int defaultIndex(const std::vector<std::string>& buttons, const std::string& defaultButton)
{
    const auto it = std::find(buttons.begin(), buttons.end(), defaultButton);
    return it == buttons.end() ? 0 : static_cast<int>(it - buttons.begin());
}

int indexOf(const std::vector<std::string>& buttons, const std::string& text)
{
    const auto it = std::find(buttons.begin(), buttons.end(), text);
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

// Shows the request on the page; false without a page.
bool openOnPage(const Request& request)
{
    QObject* root = g_root.data();
    if (!root)
        return false;
    bringPageForward(root);
    g_shownId = ++g_nextId;
    switch (request.form) {
    case Request::Form::Alert:
        QMetaObject::invokeMethod(root, "openAlertDialog", Q_ARG(QVariant, QVariant(request.kind)),
                                  Q_ARG(QVariant, QVariant(request.title)), Q_ARG(QVariant, QVariant(request.message)),
                                  Q_ARG(QVariant, QVariant(request.defaultButtonId)),
                                  Q_ARG(QVariant, QVariant(request.buttons)));
        break;
    case Request::Form::DeviceConnection:
        QMetaObject::invokeMethod(root, "openMidiDeviceConnetionDialog", Q_ARG(QVariant, QVariant(request.message)),
                                  Q_ARG(QVariant, QVariant(request.stage)));
        break;
    case Request::Form::UpdateNotification:
        QMetaObject::invokeMethod(root, "openUpdateNotificationDialog");
        break;
    }
    return true;
}

// Waits until the page closes this request's dialog and returns its
// "dialogResult"; false when the page went away first.
bool waitForPage(const Request& request, QString& result)
{
    QObject* root = g_root.data();
    if (!root)
        return false;
    root->setProperty("dialogState", 1);
    int myShown = g_shownId;
    const int token = ++g_nextId;
    g_waiters.emplace_back(token, request);

    bool answered = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPollMs);
    poll.setTimerType(Qt::PreciseTimer); // a coarse timer may check up to 5 % early
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QObject* page = g_root.data();
        if (!page) {
            loop.quit();
            return;
        }
        if (g_waiters.back().first != token)
            return; // an inner question waits; it owns the answer
        if (page->property("dialogState").toInt() != 0)
            return;
        if (g_shownId != myShown) {
            // A dialog opened over ours has closed: ours comes back.
            (void)openOnPage(request);
            myShown = g_shownId;
            page->setProperty("dialogState", 1);
            return;
        }
        qDebug("QML Dialog finished.");
        result = page->property("dialogResult").toString();
        answered = true;
        loop.quit();
    });
    poll.start();
    loop.exec();
    g_waiters.erase(std::find_if(g_waiters.begin(), g_waiters.end(), [&](const auto& w) { return w.first == token; }));
    return answered;
}

} // namespace

void setAnswerHook(AnswerHook hook)
{
    g_hook = std::move(hook);
}

QList<Request> recordedRequests()
{
    return g_recorded;
}

void clearRecordedRequests()
{
    g_recorded.clear();
}

void setRootObject(QObject* item)
{
    g_root = item;
}

QObject* rootObject()
{
    return g_root.data();
}

QStringList pageButtons(const std::vector<std::string>& buttons, const std::string& defaultButton)
{
    QStringList list;
    if (buttons.empty())
        return list;
    const std::string& chosen = buttons[static_cast<size_t>(defaultIndex(buttons, defaultButton))];
    for (const auto& text : buttons) {
        if (text != chosen)
            list.append(QString::fromStdString(text));
    }
    list.append(QString::fromStdString(chosen));
    return list;
}

unsigned escapeAnswer(const std::vector<std::string>& buttons, const std::string& defaultButton)
{
    for (const char* text : {"Cancel", "NO", "No"}) {
        const int found = indexOf(buttons, text);
        if (found >= 0)
            return static_cast<unsigned>(found);
    }
    return static_cast<unsigned>(defaultIndex(buttons, defaultButton));
}

unsigned ShowAppDialog(unsigned kind, const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons, const std::string& defaultButton)
{
    Request request;
    request.kind = kind;
    request.title = QString::fromStdString(title);
    request.message = QString::fromStdString(message);
    request.defaultButtonId = static_cast<int>(buttons.size()) - 1;
    request.buttons = pageButtons(buttons, defaultButton);
    const bool waits = kind == kQuestion;

    if (waits && alreadyWaiting(request)) {
        qDebug() << "QMLDialog: the same question waits already";
        return escapeAnswer(buttons, defaultButton);
    }
    QString answer;
    bool answered = false;
    if (g_hook) {
        g_recorded.append(request);
        answer = g_hook(request);
        answered = true;
    } else if (!openOnPage(request)) {
        qWarning() << "QMLDialog: no page for" << request.message;
    } else if (waits) {
        answered = waitForPage(request, answer);
    }
    if (!waits)
        return 0;

    // An answer the page did not offer, or no page at all, counts as Escape:
    // the quit and open questions must never go ahead on a wrong answer.
    int result = answered ? indexOf(buttons, answer.toStdString()) : -1;
    if (result < 0)
        result = static_cast<int>(escapeAnswer(buttons, defaultButton));
    qDebug() << "QMLDialog: ShowAppDialog result" << result;
    return static_cast<unsigned>(result);
}

unsigned ShowMessageDialog(unsigned kind, const std::string& title, const std::string& message,
                           const std::string& firstButton, const std::string& secondButton)
{
    std::vector<std::string> buttons{firstButton};
    if (secondButton != firstButton)
        buttons.push_back(secondButton);
    return ShowAppDialog(kind, title, message, buttons, std::string());
}

unsigned ShowChoiceDialog(unsigned kind, const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttons, const std::string& defaultButton)
{
    return ShowAppDialog(kind, title, message, buttons, defaultButton);
}

unsigned ShowMIDIDeviceConnectionDialog(const std::string& deviceName, int stage)
{
    Request request;
    request.form = Request::Form::DeviceConnection;
    request.message = QString::fromStdString(deviceName);
    request.stage = stage;
    const bool waits = stage == 1 || stage == 2;

    // A question nobody answered (no page, the page gone, the program
    // quitting) is answered as Escape: button 1, keep the mode.
    constexpr unsigned kUnanswered = 1;
    QString answer;
    if (g_hook) {
        g_recorded.append(request);
        answer = g_hook(request);
    } else if (!openOnPage(request)) {
        qWarning() << "QMLDialog: no page for the device dialog";
        return waits ? kUnanswered : 0;
    } else if (waits && !waitForPage(request, answer)) {
        return kUnanswered;
    }
    if (!waits)
        return 0;
    bool isNumber = false;
    const int result = answer.toInt(&isNumber);
    qDebug() << "QMLDialog: ShowMIDIDeviceConnectionDialog result" << result;
    return isNumber && result >= 0 ? static_cast<unsigned>(result) : kUnanswered;
}

void ShowUpdateNotificationDialog()
{
    Request request;
    request.form = Request::Form::UpdateNotification;
    if (g_hook) {
        g_recorded.append(request);
        (void)g_hook(request);
        return;
    }
    if (!openOnPage(request))
        qWarning("QMLDialog: no page for the update notice");
}

} // namespace tess::QMLDialog
