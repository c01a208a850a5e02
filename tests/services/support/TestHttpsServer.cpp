#include "services/support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace tess::test {

namespace {

struct Credentials {
    QSslCertificate certificate;
    QSslKey key;
};

// One certificate per test process, for 127.0.0.1.
const Credentials& credentials()
{
    // Made once, on first use. The temporary directory goes when the lambda returns, so both files
    // are read into memory here. If either cannot be opened, certificate and key stay null.
    static const Credentials made = [] {
        Credentials c;
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem");
        const QString key = dir.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1"});
        openssl.waitForFinished(30000);
        QFile certFile(cert);
        QFile keyFile(key);
        if (certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly)) {
            c.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
            c.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        }
        return c;
    }();
    return made;
}

} // namespace

// Held by shared pointer from the test's object, the thread and the socket callbacks, so it lives
// as long as the last of them. The mutex guards every other field but the condition variable.
struct TestHttpsServer::Shared {
    mutable std::mutex mutex;
    std::condition_variable ready;
    quint16 port = 0;
    bool started = false;
    Script script;
    std::vector<Request> requests;
    int abandoned = 0;
    qint64 streamed = 0;
};

namespace {

// Writes `count` bytes of `chunk` repeated, then `tail`, then closes: as fast
// as the client takes them, about 1 MB in flight; counts what has gone out.
void pump(const QPointer<QSslSocket>& guard, const QByteArray& chunk, qint64 count, const QByteArray& tail,
          const std::shared_ptr<TestHttpsServer::Shared>& shared)
{
    // On the heap because the lambda is copied into the connection and also called directly: both
    // copies must count down the same number.
    auto left = std::make_shared<qint64>(count);
    const auto more = [guard, chunk, left, tail, shared] {
        // Counts plain bytes still to be encrypted and encrypted bytes still to be sent, so memory
        // stays bounded with a slow client. Whole chunks are written, so the total rounds up:
        // 100000 bytes in chunks of 65536 become 131072 and leave -31072, which is why the end is
        // tested with <= 0.
        while (guard && *left > 0 && guard->encryptedBytesToWrite() + guard->bytesToWrite() < (1 << 20)) {
            guard->write(chunk);
            *left -= chunk.size();
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->streamed += chunk.size();
        }
        // disconnectFromHost takes the socket out of the connected state, so a later signal for
        // bytes still draining cannot write the tail a second time.
        if (guard && *left <= 0 && guard->state() == QAbstractSocket::ConnectedState) {
            guard->write(tail);
            guard->disconnectFromHost();
        }
    };
    // The direct call fills the first megabyte; after that, each batch that goes out triggers the
    // refill. With the socket as context the connection ends when the socket does.
    QObject::connect(guard.data(), &QSslSocket::encryptedBytesWritten, guard.data(), more);
    more();
}

// Serves one connection: reads one request, records it, answers per script.
void serve(QSslSocket* socket, const std::shared_ptr<TestHttpsServer::Shared>& shared)
{
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    // A close before an answer was begun counts as abandoned, including one from a client that
    // never sent a full request.
    QObject::connect(socket, &QSslSocket::disconnected, socket, [socket, shared, answered] {
        if (!*answered) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            ++shared->abandoned;
        }
        socket->deleteLater();
    });
    // A request may come in several pieces. Until it is whole the handler returns and keeps the
    // buffer, and the next piece parses it again from the start.
    QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, shared, buffer, answered] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        TestHttpsServer::Request request;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With the headers ending at 100 and a length of 20,
        // the request is whole at 124 bytes.
        if (buffer->size() < end + 4 + length)
            return;
        request.body = buffer->mid(end + 4, length);
        request.arrived = std::chrono::steady_clock::now();
        TestHttpsServer::Script script;
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            // Index and entry are taken under one lock, so the index a script gets is the
            // request's place in requests(), counted from 0 over all connections. The script is
            // copied to be called after the lock is released: one that asked the server for its
            // requests would otherwise deadlock.
            index = static_cast<int>(shared->requests.size());
            shared->requests.push_back(request);
            script = shared->script;
        }
        const TestHttpsServer::Response response = script ? script(index, request) : TestHttpsServer::Response{};
        QPointer<QSslSocket> guard(socket);
        // A timer and not a sleep, so other connections are served during the delay. The socket as
        // context cancels the answer if the client leaves first.
        QTimer::singleShot(response.delayMs, socket, [guard, response, answered, shared] {
            if (!guard)
                return;
            // The flag is set before abort because abort emits disconnected at once, and the drop
            // would then be counted as abandoned.
            if (response.drop) {
                *answered = true;
                guard->abort();
                return;
            }
            if (!response.whole.isEmpty()) {
                *answered = true;
                guard->write(response.whole);
                if (!response.hold)
                    guard->disconnectFromHost();
                return;
            }
            const QByteArray reason = response.status == 200 ? "OK" : response.status == 302 ? "Found" : "Not Found";
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason + "\r\n";
            *answered = true;
            // Sends one byte per tick: the status line, then filler headers without end. The blank
            // line never comes, so the client stays in the headers until it gives up. The timer is
            // a child of the socket and stops with it.
            if (response.trickleMs > 0) {
                auto sent = std::make_shared<qint64>(0);
                auto* timer = new QTimer(guard.data());
                QObject::connect(timer, &QTimer::timeout, guard.data(), [guard, out, sent, shared] {
                    static const QByteArray filler = "X-Filler: " + QByteArray(200, 'a') + "\r\n";
                    // "HTTP/1.1 200 OK\r\n" has 17 bytes and the filler 212, so byte 17 is the
                    // filler's first, and at 229 the filler starts again.
                    const qint64 at = *sent < out.size() ? *sent : (*sent - out.size()) % filler.size();
                    const QByteArray& from = *sent < out.size() ? out : filler;
                    guard->write(from.constData() + at, 1);
                    ++*sent;
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    ++shared->streamed;
                });
                timer->start(response.trickleMs);
                return;
            }
            if (response.headerBytes > 0) {
                // Made of whole lines of 1012 bytes, 65 of them, or 65780 bytes. A repeated chunk
                // thus ends at a line end, and the Content-Length in the tail starts a header line
                // of its own.
                static const QByteArray filler = [] {
                    QByteArray filled;
                    while (filled.size() < 64 * 1024)
                        filled += "X-Filler: " + QByteArray(1000, 'a') + "\r\n";
                    return filled;
                }();
                guard->write(out);
                pump(guard, filler, response.headerBytes,
                     "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body,
                     shared);
                return;
            }
            // Sends the body, then spaces, which may follow a JSON text without changing it. There
            // is no Content-Length: the body ends when the connection closes.
            if (response.streamBytes > 0) {
                static const QByteArray spaces(64 * 1024, ' ');
                guard->write(out + "Content-Type: application/json\r\nConnection: close\r\n\r\n" + response.body);
                pump(guard, spaces, response.streamBytes, {}, shared);
                return;
            }
            out += "Content-Type: application/json\r\n" + response.headers;
            if (!response.raw.isEmpty()) {
                out += "Connection: close\r\n\r\n" + response.raw;
            } else if (response.chunked) {
                out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
                // A body of 12 bytes goes out in pieces of 5, 5 and 2. Each size is in hexadecimal
                // and carries an extension, and a trailer follows the last chunk, so the client
                // must cope with both.
                for (qsizetype at = 0; at < response.body.size(); at += 5) {
                    const QByteArray piece = response.body.mid(at, 5);
                    out += QByteArray::number(piece.size(), 16) + ";x=y\r\n" + piece + "\r\n";
                }
                out += "0\r\nX-Trailer: t\r\n\r\n";
            } else {
                out += "Content-Length: " + QByteArray::number(response.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + response.body;
            }
            guard->write(out);
            // Closes only after the pending bytes have been written.
            guard->disconnectFromHost();
        });
        // Without this, more bytes on the same connection would record the same request again.
        buffer->clear();
    });
}

// The server is created inside run(), so it, its sockets and their timers belong to this thread's
// event loop. They go when exec() returns and run() ends.
class ServerThread final : public QThread {
public:
    explicit ServerThread(std::shared_ptr<TestHttpsServer::Shared> shared) : m_shared(std::move(shared)) {}

protected:
    void run() override
    {
        QSslServer server;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(credentials().certificate);
        configuration.setPrivateKey(credentials().key);
        server.setSslConfiguration(configuration);
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server, this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(static_cast<QSslSocket*>(socket), m_shared);
        });
        // Port 0 lets the system choose a free port, so test processes running side by side do not
        // collide.
        const bool listening = server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->port = listening ? server.serverPort() : 0;
            // Set even when listening failed, with the port left at 0; otherwise the constructor
            // would wait for ever.
            m_shared->started = true;
        }
        m_shared->ready.notify_all();
        exec();
    }

private:
    std::shared_ptr<TestHttpsServer::Shared> m_shared;
};

} // namespace

TestHttpsServer::TestHttpsServer() : m_shared(std::make_shared<Shared>())
{
    (void)credentials(); // made on this thread, before the server needs it
    m_thread = new ServerThread(m_shared);
    m_thread->start();
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    // The predicate covers a thread that was ready before this wait began, as well as spurious
    // wake-ups.
    m_shared->ready.wait(lock, [this] { return m_shared->started; });
}

TestHttpsServer::~TestHttpsServer()
{
    m_thread->quit();
    // A QThread must have finished before it is deleted.
    m_thread->wait();
    delete m_thread;
}

QString TestHttpsServer::baseUrl() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_shared->port);
}

QSslConfiguration TestHttpsServer::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Makes the server's own certificate the only authority, so the client's normal verification
    // stays on and passes for this server alone.
    configuration.setCaCertificates({credentials().certificate});
    return configuration;
}

// Applies to requests completed from now on; one already waiting out its delay keeps its answer.
// An empty script brings back the default Response.
void TestHttpsServer::setScript(Script script)
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->script = std::move(script);
}

std::vector<TestHttpsServer::Request> TestHttpsServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->requests;
}

int TestHttpsServer::abandoned() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->abandoned;
}

qint64 TestHttpsServer::streamed() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->streamed;
}

// Runs the caller's events while polling, since a client living on this thread could not send
// otherwise. True also when more than n have come; the check after the loop catches one that
// arrived at the very end.
bool TestHttpsServer::waitForRequests(size_t n, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            if (m_shared->requests.size() >= n)
                return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->requests.size() >= n;
}

void TestHttpsServer::spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents alone does not carry out deleteLater here, so finished network objects
        // would pile up without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
}

} // namespace tess::test
