/*
 * Turns usage events into HTTP PUT requests and keeps a bounded record of them. Both send paths
 * first check consent and list sizes, then record the event, then stop if no base address is set.
 * sendEvent moves to the client's own thread and leaves clean-up to its finished and time-out
 * handlers. sendEventSync stays on the calling thread and waits in a local event loop. The record
 * is shared between threads and is changed under its own mutex.
 */
#include "services/UsageEventClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <vector>

#include "services/ServiceEndpoints.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

// The record of UsageLog.h: appended on the sending thread, read on the GUI thread.
QMutex g_recordMutex;
// Oldest event first.
std::vector<UsageEvent> g_record;

std::vector<std::string> toStrings(const QStringList& list)
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(list.size()));
    for (const QString& text : list)
        out.push_back(text.toStdString());
    return out;
}

QNetworkRequest eventRequest(const QString& address)
{
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    services::setNeutralHeaders(request);
    request.setSslConfiguration(services::requestSslConfiguration());
    return request;
}

void logReply(QNetworkReply* reply)
{
    // On failure just the error text is logged and the body is left unread.
    if (reply->error() != QNetworkReply::NoError)
        qDebug().noquote() << reply->errorString();
    else
        qDebug().noquote() << QString::fromUtf8(reply->readAll());
}

} // namespace

std::shared_ptr<UsageEventClient> UsageEventClient::getInstance()
{
    // The constructor is private, so std::make_shared could not call it.
    static std::shared_ptr<UsageEventClient> instance(new UsageEventClient());
    return instance;
}

void UsageEventClient::record(const QString& event, const QStringList& keys, const QStringList& values,
                              bool waited)
{
    QMutexLocker lock(&g_recordMutex);
    // Makes room before adding: event 1025 pushes out the first one.
    if (g_record.size() >= kRecordedEvents)
        g_record.erase(g_record.begin());
    g_record.push_back(UsageEvent{event.toStdString(), toStrings(keys), toStrings(values), waited});
}

const std::vector<UsageEvent>& recordedUsageEvents()
{
    return g_record;
}

void clearRecordedUsageEvents()
{
    QMutexLocker lock(&g_recordMutex);
    g_record.clear();
}

bool UsageEventClient::accepts(const QStringList& keys, const QStringList& values) const
{
    // Keys and values pair up by index, so lists of different length drop the event without a
    // message.
    return m_enabled.load() && keys.size() == values.size();
}

QByteArray UsageEventClient::eventBody(const QStringList& keys, const QStringList& values)
{
    QJsonObject object; // keeps its keys sorted; a repeated key replaces the value
    // Bounded by the shorter list, since this static method can be called without accepts().
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        object.insert(keys[i], values[i]);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString UsageEventClient::eventAddress(const QString& base, const QString& userId, const QString& event,
                                       const QDateTime& time)
{
    // Encoded whole, so a "/", "?" or "#" in either stays inside its segment.
    const auto segment = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // No separator goes between base and user id, so base must end in its own "/". User "a/b" and
    // event "x y" give base + "a%2Fb/x%20y/" and then the time.
    return base + segment(userId) + "/" + segment(event) + "/" +
           time.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz")) + ".json";
}

void UsageEventClient::sendEvent(QString event, QStringList keys, QStringList values)
{
    // Runs again when a queued call arrives, so an event is dropped if sending was switched off in
    // between.
    if (!accepts(keys, values))
        return;
    if (QThread::currentThread() != thread()) {
        // The lists are captured by value because the caller's copies are gone by the time the
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, event, keys, values] { sendEvent(event, keys, values); }, Qt::QueuedConnection);
        // Returning here leaves recording to the queued call, so the event is recorded once.
        return;
    }
    record(event, keys, values, false);
    const QString base = services::usageEventBaseUrl();
    if (base.isEmpty())
        return;
    // One manager per event, without a parent; the finished handler frees it.
    auto* manager = new QNetworkAccessManager();
    // Becomes null once the reply is deleted, which the time-out handler tests.
    QPointer<QNetworkReply> reply =
        manager->put(eventRequest(eventAddress(base, m_userId, event, QDateTime::currentDateTime())),
                     eventBody(keys, values));
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(
        reply, &QNetworkReply::finished, this,
        [reply, manager, timer] {
            // Logged first, while the reply's data is still at hand.
            logReply(reply);
            // The timer goes with the reply, not only on time-out.
            timer->stop();
            timer->deleteLater();
            // Deletion is deferred because this code runs inside the reply's own signal.
            reply->deleteLater();
            manager->deleteLater();
        },
        Qt::DirectConnection);
    connect(
        timer, &QTimer::timeout, this,
        [reply, timer] {
            if (reply && reply->isRunning()) {
                // Aborting makes the reply emit finished, so the handler above does the freeing.
                // The timer may then get deleteLater() twice, which has no further effect.
                reply->abort();
                qDebug() << "Request timed out.";
            }
            timer->deleteLater();
        },
        Qt::DirectConnection);
    timer->start(kRequestTimeoutMs);
}

void UsageEventClient::sendEventSync(QString event, QStringList keys, QStringList values)
{
    if (!accepts(keys, values))
        return;
    record(event, keys, values, true);
    const QString base = services::usageEventBaseUrl();
    if (base.isEmpty())
        return;
    auto* manager = new QNetworkAccessManager();
    QNetworkReply* reply = manager->put(
        eventRequest(eventAddress(base, m_userId, event, QDateTime::currentDateTime())), eventBody(keys, values));
    // Whichever comes first, the reply or the timer, ends the wait.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(kSyncWaitMs);
    // A quit() sent before exec() is lost, so a reply that is already finished must skip the loop.
    if (!reply->isFinished())
        loop.exec();
    // After a time-out this logs whatever part of the body has arrived.
    logReply(reply);
    // A reply still running is abandoned with its manager.
    manager->deleteLater();
}

} // namespace tess
