#pragma once
// The usage-event client: while the user allows it, each event (a name and
// key/value strings) becomes one HTTPS PUT of an indented JSON object to
// <base><userId>/<event>/<local time>.json. Fire and forget: failures go to
// the debug log only.
//
// Threads: the one instance belongs to the thread that first asks for it
// (the main thread); it makes every network object there. Events sent from
// other threads are handed over by a queued call. `enabled` may be read
// from any thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QDateTime;

namespace tess {

class UsageEventClient : public QObject {
    Q_OBJECT
public:
    // A request not answered in this time is aborted (ms).
    static constexpr int kRequestTimeoutMs = 5000;
    // The blocking send waits at most this long (ms).
    static constexpr int kSyncWaitMs = 1000;

    static std::shared_ptr<UsageEventClient> getInstance();

    void setEnabled(bool enabled) { m_enabled.store(enabled); }
    bool isEnabled() const { return m_enabled.load(); }
    // Written once at start, before the first event.
    void setUserId(const QString& userId) { m_userId = userId; }
    QString userId() const { return m_userId; }

    void sendEvent(QString event, QStringList keys, QStringList values);
    void sendEventSync(QString event, QStringList keys, QStringList values);

    // The body: one member per key, later duplicates win, keys in code-unit
    // order, four-space indent, a line break after the closing brace.
    static QByteArray eventBody(const QStringList& keys, const QStringList& values);
    // base + userId + "/" + event + "/" + yyyy_MM_dd_hh_mm_ss_zzz + ".json",
    // the user id and the event name each encoded as one path segment.
    static QString eventAddress(const QString& base, const QString& userId, const QString& event,
                                const QDateTime& time);

private:
    UsageEventClient() = default;
    bool accepts(const QStringList& keys, const QStringList& values) const;
    // Into the record tests read (UsageLog.h), whether or not an address is set.
    static void record(const QString& event, const QStringList& keys, const QStringList& values, bool waited);

    QString m_userId;
    std::atomic<bool> m_enabled{false};
};

} // namespace tess
