#pragma once
// One GET that ends by its deadline whatever the server sends: the head and
// the body are taken only up to their caps, redirects are followed inside
// the same deadline, and at the deadline the connection is dropped. A local
// event loop runs the calling thread's events while it waits.
//
// Not QNetworkAccessManager: it hands a head of any size to the caller's
// thread in one piece and its destruction waits up to 5 s for its own
// thread, so neither the wait nor the memory would be ours to bound.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>

namespace tess::services {

struct HttpGetLimits {
    qint64 maxHeadBytes = 32 * 1024; // status line and header lines
    qint64 maxBodyBytes = 64 * 1024;
    int maxRedirects = 5;
};

struct HttpGetResult {
    // As the network access manager names them, so the log reads the same.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body; // empty unless the answer came whole and in time
    bool timedOut = false;    // no error, no body: the deadline came first
    bool bodyTooLarge = false; // the body went past maxBodyBytes (and is not kept)
};

// The request's URL and raw headers are sent, with its SSL configuration.
[[nodiscard]] HttpGetResult boundedHttpGet(const QNetworkRequest& request, QDeadlineTimer deadline,
                                           const HttpGetLimits& limits = {});

} // namespace tess::services
