/*
 * Collects QML and JavaScript messages while a WarningRecord stands in as Qt's process-wide
 * message handler. Whatever arrives is still passed on to the handler it replaced.
 */
#include "PageTestSupport.h"

#include <QMutex>

namespace tess::pagetest {

namespace {
QMutex g_mutex;
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool fromQml = (context.category && (qstrcmp(context.category, "qml") == 0 ||
                                               qstrcmp(context.category, "js") == 0)) ||
                         message.contains(QLatin1String(".qml")) || message.contains(QLatin1String(".js:")) ||
                         message.contains(QLatin1String("QML_")); // a page function the program calls is missing
    if (type >= QtWarningMsg && fromQml) {
        // Released before the previous handler is called, so that handler never runs under the
        // lock.
        QMutexLocker lock(&g_mutex);
        g_warnings.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

WarningRecord::WarningRecord()
{
    g_previous = qInstallMessageHandler(&record);
}

WarningRecord::~WarningRecord()
{
    qInstallMessageHandler(g_previous);
}

QStringList WarningRecord::take()
{
    QMutexLocker lock(&g_mutex);
    // Copied and cleared under one lock, so a message from another thread lands in this batch or
    // the next, never in neither.
    QStringList out = g_warnings;
    g_warnings.clear();
    return out;
}

} // namespace tess::pagetest
