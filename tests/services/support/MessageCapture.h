#pragma once
// Collects the debug-log lines written while it lives.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace tess::test {

class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    QStringList lines() const;
    int count(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
};

} // namespace tess::test
