/*
 * Fetches a URL over its own socket and parses the HTTP/1.x reply by hand. boundedHttpGet makes a
 * fresh Exchange for each hop, and run drives it from a local event loop: the socket's signals
 * call take, which passes pieces to feed, a state machine that goes from the head through a plain
 * or chunked body to Done. Exchange writes body, error and flags straight into the caller's
 * HttpGetResult, and over() reads these and the stage to tell when to stop. Redirects and error
 * statuses are judged only once run has returned true.
 */
#include "services/BoundedHttpGet.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tess::services {

namespace {

using Error = QNetworkReply::NetworkError;

// Taken from the socket at a time: what a cap can overshoot by.
constexpr qint64 kReadChunk = 16 * 1024;
// A chunk-size line is a hex number and maybe an extension.
constexpr qsizetype kMaxChunkLine = 1024;

// A remote close does not reach this from run, which lets streamEnded decide whether the close was
// a proper end. Errors not listed become UnknownNetworkError.
Error fromSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The manager's reading of an answer that is no success.
Error fromStatus(int status)
{
    switch (status) {
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// 300 and 304 are left out, so they end as errors through fromStatus.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One connection: sends the GET and takes the answer up to the caps.
class Exchange {
public:
    Exchange(const HttpGetLimits& limits, HttpGetResult& result) : m_limits(limits), m_result(result) {}

    // False when it failed or the deadline came; the status and the body
    // are then not to be used.
    bool run(const QUrl& url, const QNetworkRequest& request, QDeadlineTimer deadline);

    int status = 0;
    QByteArray reason;
    QByteArray location;

private:
    // Head leads to Body, to ChunkLine or straight to Done. ChunkLine and ChunkData alternate
    // until a chunk of size zero gives Done.
    enum class Stage { Head, Body, ChunkLine, ChunkData, Done };

    void take(QSslSocket& socket);
    void feed(QByteArray bytes);
    void headEnded(const QByteArray& head);
    void appendBody(const QByteArray& bytes);
    void streamEnded();
    void fail(Error error, const QString& text);
    // Covers every reason to stop reading except the deadline, which run checks by itself. A body
    // over its cap counts here although it sets no error.
    bool over() const
    {
        return m_stage == Stage::Done || m_result.error != QNetworkReply::NoError || m_result.bodyTooLarge;
    }

    const HttpGetLimits& m_limits;
    HttpGetResult& m_result;
    Stage m_stage = Stage::Head;
    QByteArray m_pending;    // head or chunk bytes not yet used
    qint64 m_length = -1;    // Content-Length; -1: to the end of the stream
    qint64 m_chunkLeft = 0;  // data bytes, then the CRLF, of the current chunk
};

QByteArray requestBytes(const QUrl& url, const QNetworkRequest& request)
{
    // A URL without a path but with the query a=1 asks for "/?a=1"; the fragment is not sent.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray out = "GET " + target + " HTTP/1.1\r\nHost: " +
                     url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1() + "\r\n";
    for (const QByteArray& name : request.rawHeaderList())
        out += name + ": " + request.rawHeader(name) + "\r\n";
    // Asking the server to close lets a body with neither length nor chunks end with the stream.
    return out + "Connection: close\r\n\r\n";
}

// Runs one hop to its end. The signals are connected before the socket starts connecting, so that
// an early failure is recorded too.
bool Exchange::run(const QUrl& url, const QNetworkRequest& request, QDeadlineTimer deadline)
{
    const bool secure = url.scheme() == QLatin1String("https");
    if (!secure && url.scheme() != QLatin1String("http")) {
        fail(QNetworkReply::ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(url.scheme()));
        return false;
    }
    QSslSocket socket;
    // Bounds what the socket itself buffers; without it Qt would keep reading ahead of take,
    // whatever the caps say.
    socket.setReadBufferSize(kReadChunk);
    socket.setSslConfiguration(request.sslConfiguration());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [this, &loop] {
        m_result.timedOut = true;
        loop.quit();
    });
    const QByteArray bytes = requestBytes(url, request);
    // With https the request waits for encrypted, because at connected the TLS handshake is still
    // to come.
    QObject::connect(&socket, secure ? &QSslSocket::encrypted : &QAbstractSocket::connected, &loop,
                     [&socket, &bytes] { socket.write(bytes); });
    QObject::connect(&socket, &QIODevice::readyRead, &loop, [this, &socket, &loop] {
        take(socket);
        if (over())
            loop.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop,
                     [this, &socket, &loop](QAbstractSocket::SocketError error) {
                         // Bytes that came before the error are used first: if they complete the
                         // reply, over() holds and the error is not recorded.
                         take(socket);
                         if (error == QAbstractSocket::RemoteHostClosedError)
                             streamEnded();
                         else if (!over())
                             fail(fromSocket(error), socket.errorString());
                         loop.quit();
                     });
    // May follow the error handler for the same close. By then over() holds, so streamEnded
    // changes nothing the second time.
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, [this, &socket, &loop] {
        take(socket);
        streamEnded();
        loop.quit();
    });
    const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
    if (secure)
        socket.connectToHostEncrypted(url.host(), port);
    else
        socket.connectToHost(url.host(), port);
    // Each hop gets what is left of the shared deadline: with 10 s allowed and 7 s spent, a
    // redirect's timer runs for 3 s.
    timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    // A failure raised while connecting has called quit already, which has no effect before exec;
    // entering the loop then would wait for the timer.
    if (!over())
        loop.exec();
    // Must come before abort, which can emit disconnected: after a timeout streamEnded would then
    // mark a half-read body as Done or record a closed connection.
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();
    return m_stage == Stage::Done && m_result.error == QNetworkReply::NoError && !m_result.timedOut;
}

// Empties the socket's buffer piece by piece, and leaves the rest unread once the exchange is
// over.
void Exchange::take(QSslSocket& socket)
{
    while (!over() && socket.bytesAvailable() > 0)
        feed(socket.read(kReadChunk));
}

// Takes bytes cut at any point. Whatever follows the head in the same piece goes on to the body
// stages below.
void Exchange::feed(QByteArray bytes)
{
    if (m_stage == Stage::Head) {
        // The blank line may be split between two reads, so the search steps back three bytes:
        // with 100 bytes pending it starts at 97.
        const qsizetype from = std::max<qsizetype>(0, m_pending.size() - 3);
        m_pending += bytes;
        const qsizetype end = m_pending.indexOf("\r\n\r\n", from);
        // The cap includes the blank line: at 32768 bytes, an end found at 32764 passes and one at
        // 32765 fails. The first test stops a head that never ends.
        if ((end < 0 && m_pending.size() > m_limits.maxHeadBytes) || end + 4 > m_limits.maxHeadBytes) {
            fail(QNetworkReply::ProtocolFailure,
                 QStringLiteral("The reply's head is over %1 bytes").arg(m_limits.maxHeadBytes));
            return;
        }
        if (end < 0)
            return;
        const QByteArray head = m_pending.left(end);
        bytes = m_pending.mid(end + 4);
        // Emptied because the next user starts afresh: a real head after a 1xx one, or the first
        // chunk line.
        m_pending.clear();
        headEnded(head);
        if (over())
            return;
        if (m_stage == Stage::Head) // a 1xx answer: its head is followed by the real one
            return feed(bytes);
    }
    if (m_stage == Stage::Body) {
        // Bytes past the stated length are dropped: with a length of 10 and 7 held, a piece of 5
        // adds only 3.
        appendBody(m_length < 0 ? bytes : bytes.left(m_length - m_result.body.size()));
        if (m_length >= 0 && m_result.body.size() >= m_length)
            m_stage = Stage::Done;
        return;
    }
    m_pending += bytes;
    while (!over() && !m_pending.isEmpty()) {
        if (m_stage == Stage::ChunkLine) {
            const qsizetype end = m_pending.indexOf("\r\n");
            // A line without its CRLF yet waits in m_pending for the next piece, unless it is too
            // long already.
            if (end < 0 || end > kMaxChunkLine) {
                if (end > kMaxChunkLine || m_pending.size() > kMaxChunkLine)
                    fail(QNetworkReply::ProtocolFailure, QStringLiteral("A chunk's size line is malformed"));
                return;
            }
            bool ok = false;
            // The size is hexadecimal and anything after ";" is ignored: "1A;x=1" gives 26.
            const qint64 size = m_pending.left(end).split(';').value(0).trimmed().toLongLong(&ok, 16);
            m_pending.remove(0, end + 2);
            if (!ok || size < 0) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("A chunk's size line is malformed"));
                return;
            }
            if (size == 0) { // the trailer is not wanted
                m_stage = Stage::Done;
                return;
            }
            // A size past the body's cap ends as a body too large; taken whole
            // it could also overflow with its CRLF added.
            m_chunkLeft = std::min<qint64>(size, m_limits.maxBodyBytes + 1) + 2;
            // With a cap of 65536, a size of 1000000 is counted as 65537 plus 2, still enough for
            // appendBody to set bodyTooLarge.
            m_stage = Stage::ChunkData;
        } else {
            const qint64 n = std::min<qint64>(m_chunkLeft, m_pending.size());
            // The last two of m_chunkLeft are the CRLF and stay out of the body. A 5-byte chunk
            // starts at 7: if 6 bytes are there, 5 are appended, 6 removed and 1 is left; the next
            // round appends nothing and ends the chunk.
            appendBody(m_pending.left(std::max<qint64>(0, std::min(n, m_chunkLeft - 2))));
            m_pending.remove(0, n);
            m_chunkLeft -= n;
            if (m_chunkLeft == 0)
                m_stage = Stage::ChunkLine;
        }
    }
}

// Reads the status line and the three headers that matter, then picks the stage that follows.
void Exchange::headEnded(const QByteArray& head)
{
    // Splitting at LF leaves a CR on each line, which the trimming below removes.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    bool ok = false;
    status = first.value(1).toInt(&ok);
    if (!first.value(0).startsWith("HTTP/1.") || !ok || status < 100 || status > 999) {
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The reply's status line is malformed"));
        return;
    }
    // The stage stays Head, by which feed knows that another head follows; that one overwrites
    // status.
    if (status < 200)
        return;
    // The phrase may have several words: "HTTP/1.1 404 Not Found" gives "Not Found".
    reason = lines.value(0).trimmed().split(' ').mid(2).join(' ');
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length") {
            m_length = value.toLongLong(&ok);
            if (!ok || m_length < 0) {
                fail(QNetworkReply::ProtocolFailure, QStringLiteral("The reply's length is malformed"));
                return;
            }
        } else if (name == "transfer-encoding") {
            chunked = value.toLower().contains("chunked");
        } else if (name == "location") {
            location = value;
        }
    }
    // These answers carry no body, though a 304 may state the length of one; waiting for it would
    // last until the close or the deadline.
    if (status == 204 || status == 304)
        m_length = 0;
    // Chunked coding wins over a stated length, since the chunks mark their own end.
    if (chunked)
        m_stage = Stage::ChunkLine;
    else
        m_stage = m_length == 0 ? Stage::Done : Stage::Body;
    // A length above the cap ends the exchange before any body byte is kept.
    if (m_length > m_limits.maxBodyBytes)
        m_result.bodyTooLarge = true;
}

void Exchange::appendBody(const QByteArray& bytes)
{
    // The cap is tested after appending, so the body can pass it for a moment; boundedHttpGet
    // clears it.
    m_result.body += bytes;
    if (m_result.body.size() > m_limits.maxBodyBytes)
        m_result.bodyTooLarge = true;
}

void Exchange::streamEnded()
{
    if (over())
        return;
    // The close is a proper end only for a body of unstated length. In a head, a counted body or
    // chunks it means the reply was cut off.
    if (m_stage == Stage::Body && m_length < 0)
        m_stage = Stage::Done;
    else
        fail(QNetworkReply::RemoteHostClosedError, QStringLiteral("Connection closed before the reply ended"));
}

void Exchange::fail(Error error, const QString& text)
{
    // The first error stays, so that a later one, such as the close that follows it, does not hide
    // the cause.
    if (m_result.error != QNetworkReply::NoError)
        return;
    m_result.error = error;
    m_result.errorText = text;
}

} // namespace

HttpGetResult boundedHttpGet(const QNetworkRequest& request, QDeadlineTimer deadline, const HttpGetLimits& limits)
{
    HttpGetResult result;
    QUrl url = request.url();
    for (int hop = 0;; ++hop) {
        // Besides dropping the last hop's outcome, this empties the body, whose size Exchange
        // counts against the stated length and the cap.
        result = HttpGetResult{};
        Exchange exchange(limits, result);
        const bool answered = exchange.run(url, request, deadline);
        // After the deadline or a body over its cap, error can still be NoError; the flags tell
        // the caller what happened.
        if (!answered || result.bodyTooLarge) {
            // A body cut off by a failure, the deadline or the cap is no body.
            result.body.clear();
            return result;
        }
        if (isRedirect(exchange.status) && !exchange.location.isEmpty()) {
            // A relative location is resolved against the URL of this hop, not the one first asked
            // for.
            const QUrl next = url.resolved(QUrl::fromEncoded(exchange.location));
            // With maxRedirects 5, hops 0 to 4 may redirect, making six requests at most; a
            // redirect at hop 5 fails.
            if (hop >= limits.maxRedirects) {
                result.error = QNetworkReply::TooManyRedirectsError;
                result.errorText = QStringLiteral("Too many redirects");
            } else if (url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https")) {
                // Only the step down from https is refused; http may lead to https.
                result.error = QNetworkReply::InsecureRedirectError;
                result.errorText = QStringLiteral("Insecure redirect");
            } else {
                url = next;
                continue;
            }
            result.body.clear();
            return result;
        }
        // A redirect status without a location arrives here too and is reported as an error. The
        // text names the URL reached last.
        if (exchange.status >= 300) {
            result.error = fromStatus(exchange.status);
            result.errorText = QStringLiteral("Error transferring %1 - server replied: %2")
                                   .arg(url.toDisplayString(), QString::fromLatin1(exchange.reason));
            result.body.clear();
        }
        return result;
    }
}

} // namespace tess::services
