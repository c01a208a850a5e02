#pragma once
// The dialog bridge: every message and question of the program is drawn by
// the page's alert dialog. Callers pass UTF-8 texts; a question waits in a
// local event loop (the page keeps running) until the page reports the
// pressed button. GUI thread only; calls may nest.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace tess::QMLDialog {

// The alertLevel the page receives.
enum Kind : unsigned {
    kQuestion = 0,   // waits for the answer
    kDeviceError = 1,
    kNotice = 2,
    kError = 3,
};

// One dialog as the page receives it.
struct Request {
    enum class Form { Alert, DeviceConnection, UpdateNotification };
    Form form = Form::Alert;
    unsigned kind = 0;
    QString title;
    QString message;     // for the device form: the device name
    int defaultButtonId = 0;
    QStringList buttons; // page order: the default button last
    int stage = 0;       // device form only
};

// Tests answer in place of a page: while a hook is set the page is not
// touched, every request is recorded, and a waiting request gets what the
// hook returns as the page's "dialogResult" (the pressed button's text, or
// the device dialog's number as text).
using AnswerHook = std::function<QString(const Request&)>;
void setAnswerHook(AnswerHook hook);
QList<Request> recordedRequests();
void clearRecordedRequests();

// The page's root item ("mainview"); null until the page is loaded.
void setRootObject(QObject* item);
QObject* rootObject();

unsigned ShowAppDialog(unsigned kind, const std::string& title, const std::string& message,
                       const std::vector<std::string>& buttons, const std::string& defaultButton);
// One button when both texts are equal ("OK", "OK"), else first then second.
unsigned ShowMessageDialog(unsigned kind, const std::string& title, const std::string& message,
                           const std::string& firstButton, const std::string& secondButton);
unsigned ShowChoiceDialog(unsigned kind, const std::string& title, const std::string& message,
                          const std::vector<std::string>& buttons, const std::string& defaultButton);
// Stages 1 and 2 wait for the number the page reports; others return 0.
unsigned ShowMIDIDeviceConnectionDialog(const std::string& deviceName, int stage);
void ShowUpdateNotificationDialog();

// The buttons as the page shows them: the others in order, the default last.
QStringList pageButtons(const std::vector<std::string>& buttons, const std::string& defaultButton);
// What Escape presses: "Cancel", else "NO" or "No", else the default; as a
// position in the caller's list.
unsigned escapeAnswer(const std::vector<std::string>& buttons, const std::string& defaultButton);

} // namespace tess::QMLDialog
