#pragma once
// A local HTTPS server for the services' tests: QSslServer on 127.0.0.1,
// port 0, in a thread of its own, with a certificate made at test time by
// `openssl req -x509` that only the test trusts. It records each request
// (method, path, headers, body, time of arrival) and answers as scripted:
// a delay, a status, a body, or dropping the connection.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace tess::test {

class TestHttpsServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        std::chrono::steady_clock::time_point arrived;
    };
    struct Response {
        int delayMs = 0;
        int status = 200;
        QByteArray body = "null";
        bool drop = false; // close without answering
        // After the body, this many more spaces, written as fast as the client
        // takes them, without a length: a reply that streams on and on.
        qint64 streamBytes = 0;
        // More header lines, each ending in CRLF (a Location, say).
        QByteArray headers{};
        // The body in chunks of five bytes, with a chunk extension and a trailer.
        bool chunked = false;
        // Instead of a head of its own: the status line, then about this many
        // bytes of filler header lines, as fast as the client takes them, then
        // the end of the head and the body.
        qint64 headerBytes = 0;
        // The status line and then filler header lines without end, one byte
        // every trickleMs.
        int trickleMs = 0;
        // Instead of a length or chunks: these bytes as they are after the
        // header lines' CRLF (the headers say how the body is framed).
        QByteArray raw{};
        // Instead of all the above: the whole answer, head included, as it
        // is; then the connection is closed, or held open when `hold`.
        QByteArray whole{};
        bool hold = false;
    };
    // The answer to the n-th request (from 0).
    using Script = std::function<Response(int index, const Request& request)>;

    TestHttpsServer();
    ~TestHttpsServer();

    // "https://127.0.0.1:<port>/"
    QString baseUrl() const;
    // The client side: trusts this server's certificate and nothing else.
    QSslConfiguration clientConfiguration() const;
    void setScript(Script script);

    std::vector<Request> requests() const;
    // Waits (running the calling thread's Qt events) until n requests came
    // in or the time is up; true when they did.
    bool waitForRequests(size_t n, int timeoutMs);
    // Connections closed by the client before an answer was written.
    int abandoned() const;
    // Bytes of streamed replies (streamBytes, headerBytes, trickleMs) the
    // client has taken so far.
    qint64 streamed() const;

    // Runs the calling thread's Qt events for about ms milliseconds.
    static void spin(int ms);

    struct Shared; // the state the server thread shares with the test

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
};

} // namespace tess::test
