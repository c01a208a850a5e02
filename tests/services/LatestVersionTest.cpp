// The latest-version query against documents served by a local HTTPS server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/LatestVersionGetter.h"
#include "services/ServiceEndpoints.h"
#include "services/support/MessageCapture.h"
#include "services/support/TestHttpsServer.h"

namespace tess::test {
namespace {

QByteArray entry(const char* id, int major, const char* build = "3")
{
    return QByteArray("{\"ID\":") + id + ",\"major\":" + QByteArray::number(major) +
           ",\"minor\":2,\"patch\":1,\"build\":" + build + ",\"note\":\"x\"}";
}

// The query for the cases that are not about its bound: several TLS
// handshakes under the thread checker on a busy machine can take longer than
// the program's second.
int getWithRoom(LatestVersionInfo& info)
{
    LatestVersionGetter getter;
    getter.setWaitMs(60000);
    return getter.getLatestVersion(info);
}

TEST(LatestVersion, DocumentsAndFailures)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    QByteArray huge = "[" + entry("1", 1) + "]";
    huge.append(QByteArray(70000, ' '));
    const struct {
        const char* what;
        TestHttpsServer::Response response;
        int result;
        QStringList log;
        int id;
        int major;
    } cases[] = {
        {"4 then 7", {0, 200, "[" + entry("4", 1) + "," + entry("7", 2) + "]"}, 0, {}, 7, 2},
        {"7 then 4", {0, 200, "[" + entry("7", 2) + "," + entry("4", 1) + "]"}, 0, {}, 7, 2},
        {"a tie: the first", {0, 200, "[" + entry("7", 5) + "," + entry("7", 6) + "]"}, 0, {}, 7, 5},
        {"id 0", {0, 200, "[" + entry("0", 9) + "]"}, 0, {}, 0, 9},
        {"all ids negative", {0, 200, "[" + entry("-3", 1) + "]"}, 2, {"version is not updated"}, 0, 0},
        {"an id as text", {0, 200, "[" + entry("\"7\"", 1) + "]"}, 5, {"id not found"}, 0, 0},
        {"minor missing in the second", {0, 200, "[" + entry("1", 1) + ",{\"ID\":2,\"major\":1,\"patch\":1,\"build\":1}]"},
         3, {"key not found", "key not found"}, 1, 1},
        {"build as text", {0, 200, "[" + entry("1", 1, "\"3\"") + "]"}, 4, {"value is not int", "value is not int"}, 0,
         0},
        {"a version part of 1.5", {0, 200, "[" + entry("1", 1, "1.5") + "]"}, 4, {"value is not int", "value is not int"},
         0, 0},
        {"an id of 7.5", {0, 200, "[" + entry("7.5", 1) + "]"}, 5, {"id not found"}, 0, 0},
        {"an object", {0, 200, entry("1", 1)}, 4, {"json is not array"}, 0, 0},
        {"not JSON", {0, 200, "<html>"}, 4, {"json is not array"}, 0, 0},
        {"over 64 KiB", {0, 200, huge}, 4, {"json is not array"}, 0, 0},
        {"an empty array", {0, 200, "[]"}, 2, {"json is empty"}, 0, 0},
        {"an empty body", {0, 200, ""}, 2, {"response is empty"}, 0, 0},
        {"1.5 s late", {1500, 200, "[" + entry("1", 1) + "]"}, 2, {"response is empty"}, 0, 0},
        {"not found", {0, 404, "{}"}, 1, {}, 0, 0},
        // No content is no document, whatever bytes follow the head; a 304
        // answers a conditional request never made, so it is a failure.
        {"204 with a document after it", {0, 204, "[" + entry("1", 1) + "]"}, 2, {"response is empty"}, 0, 0},
        {"304 with a document after it", {0, 304, "[" + entry("1", 1) + "]"}, 1, {}, 0, 0},
        {"connection dropped", {0, 200, "", true}, 1, {}, 0, 0},
    };
    for (const auto& c : cases) {
        server.setScript([response = c.response](int, const TestHttpsServer::Request&) { return response; });
        services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
        MessageCapture log;
        LatestVersionInfo info;
        LatestVersionGetter getter;
        EXPECT_EQ(getter.getLatestVersion(info), c.result) << c.what;
        if (c.result == 1) {
            ASSERT_FALSE(log.lines().isEmpty()) << c.what;
            EXPECT_TRUE(log.lines()[0].startsWith("network error: ")) << log.lines()[0].toStdString();
        } else {
            EXPECT_EQ(log.lines(), c.log) << c.what;
        }
        EXPECT_EQ(info.id, c.id) << c.what;
        EXPECT_EQ(info.major, c.major) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(info.minor, 2);
            EXPECT_EQ(info.patch, 1);
            EXPECT_EQ(info.build, 3);
        }
    }
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/version.json");
    // Neither a browser's name nor the user's locale goes with the query.
    for (const auto& [name, value] : requests[0].headers) {
        if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, "Tessaline");
        }
        if (name.compare("Accept-Language", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, "*");
        }
    }
    TestHttpsServer::spin(600); // the late reply's connection closes

    // No address: no request, a network-error result.
    services::setLatestVersionDocumentUrl(QString());
    const size_t before = server.requests().size();
    LatestVersionInfo info;
    LatestVersionGetter getter;
    EXPECT_EQ(getter.getLatestVersion(info), 1);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_STREQ(downloadPageUrl(), "");
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

// A reply that streams on without end: the query stops taking it at its
// 64 KiB cap instead of buffering all that arrives within its second (a
// client that read on would take hundreds of megabytes here).
TEST(LatestVersion, AnEndlessReplyIsNotReadPastTheCap)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    server.setScript([](int, const TestHttpsServer::Request&) {
        TestHttpsServer::Response r;
        r.body = "[";
        r.streamBytes = qint64{4} << 30;
        return r;
    });
    services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
    MessageCapture log;
    LatestVersionInfo info;
    EXPECT_EQ(getWithRoom(info), 4);
    EXPECT_EQ(log.lines(), QStringList{"json is not array"});
    TestHttpsServer::spin(200);
    EXPECT_LT(server.streamed(), qint64{32} << 20);
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

// How late a thread of its own wakes from short sleeps, at worst, while it
// lives: what the machine's load adds to any wait, apart from the thread
// under test (whose own overrun would not show here).
class WakeLag {
public:
    WakeLag()
        : m_thread([this] {
              using namespace std::chrono;
              while (!m_stop) {
                  const auto before = steady_clock::now();
                  std::this_thread::sleep_for(2ms);
                  const auto late = duration_cast<milliseconds>(steady_clock::now() - before - 2ms).count();
                  m_worst = std::max<qint64>(m_worst, late);
              }
          })
    {
    }
    ~WakeLag()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 worstMs() const { return m_worst; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_worst{0};
    std::thread m_thread;
};

// Whatever the server sends, the query is over within its wait: the time
// is taken on the steady clock around the call, and may pass the wait by
// 100 ms plus only what the load delayed another thread's wake-ups by. (A
// query that read on took 2.8 to 6 s here.)
TEST(LatestVersion, EndsWithinItsWaitWhateverTheServerSends)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
    const QByteArray document = "[" + entry("1", 1) + "]";
    const struct {
        const char* what;
        TestHttpsServer::Response response;
        int result;
        QString log;
    } cases[] = {
        {"48 MB of header lines, then a document", {0, 200, document, false, 0, {}, false, qint64{48} << 20}, 1,
         "network error: ProtocolFailure"},
        {"header lines without end", {0, 200, document, false, 0, {}, false, qint64{4} << 30}, 1,
         "network error: ProtocolFailure"},
        {"a head at a byte per 5 ms", {0, 200, document, false, 0, {}, false, 0, 5}, 2, "response is empty"},
        {"redirects each 300 ms late", {300, 302, "", false, 0, "Location: /version.json\r\n"}, 2,
         "response is empty"},
        {"redirects without end", {0, 302, "", false, 0, "Location: /version.json\r\n"}, 1,
         "network error: TooManyRedirectsError"},
    };
    for (const auto& c : cases) {
        server.setScript([response = c.response](int, const TestHttpsServer::Request&) { return response; });
        MessageCapture log;
        LatestVersionInfo info;
        int result = -1;
        qint64 tookMs = 0;
        qint64 lagMs = 0;
        {
            WakeLag lag;
            const auto before = std::chrono::steady_clock::now();
            result = LatestVersionGetter().getLatestVersion(info);
            tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before)
                         .count();
            lagMs = lag.worstMs();
        }
        EXPECT_EQ(result, c.result) << c.what;
        ASSERT_FALSE(log.lines().isEmpty()) << c.what;
        EXPECT_TRUE(log.lines()[0].startsWith(c.log)) << c.what << ": " << log.lines()[0].toStdString();
        EXPECT_LE(tookMs, LatestVersionGetter::kWaitMs + 100 + lagMs) << c.what << ", load lag " << lagMs << " ms";
        TestHttpsServer::spin(100);
    }
    // The floods were not taken past the head's cap and what is in flight.
    EXPECT_LT(server.streamed(), qint64{16} << 20);
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

// The document may come after redirects and in chunks; a redirect from
// HTTPS to plain HTTP is not followed.
TEST(LatestVersion, FollowsRedirectsAndTakesChunks)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
    const QByteArray document = "[" + entry("4", 1) + "," + entry("7", 2) + "]";
    const QByteArray base = server.baseUrl().toLatin1();
    const struct {
        const char* what;
        QByteArray firstHeaders; // of the first answer, a redirect
        bool chunked;
        int result;
        int requests;
        int status = 302;
    } cases[] = {
        {"a relative redirect", "Location: /moved.json\r\n", false, 0, 2},
        {"an absolute redirect, then chunks", "Location: " + base + "moved.json\r\n", true, 0, 2},
        {"chunks, no redirect", "", true, 0, 1},
        {"to plain HTTP", "Location: http://127.0.0.1:1/moved.json\r\n", false, 1, 1},
        {"301", "Location: /moved.json\r\n", false, 0, 2, 301},
        {"303", "Location: /moved.json\r\n", false, 0, 2, 303},
        {"307", "Location: /moved.json\r\n", false, 0, 2, 307},
        {"308", "Location: /moved.json\r\n", false, 0, 2, 308},
    };
    for (const auto& c : cases) {
        server.setScript([&c, &document](int, const TestHttpsServer::Request& request) {
            TestHttpsServer::Response r;
            r.body = document;
            r.chunked = c.chunked;
            if (request.path == "/version.json" && !c.firstHeaders.isEmpty()) {
                r.status = c.status;
                r.body.clear();
                r.headers = c.firstHeaders;
            }
            return r;
        });
        const size_t before = server.requests().size();
        MessageCapture log;
        LatestVersionInfo info;
        EXPECT_EQ(getWithRoom(info), c.result) << c.what;
        EXPECT_EQ(server.requests().size() - before, size_t(c.requests)) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(info.id, 7) << c.what;
            EXPECT_EQ(info.major, 2) << c.what;
            EXPECT_EQ(server.requests().back().path, c.requests > 1 ? "/moved.json" : "/version.json");
        } else {
            EXPECT_TRUE(log.lines().value(0).startsWith("network error: InsecureRedirectError")) << c.what;
        }
    }
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

// Only the bytes the head frames are the document: past its length they
// are not, and a chunk-size line that is no size is refused with the
// client's own error, not waited on to the end of the stream.
TEST(LatestVersion, TakesOnlyTheFramedBodyAndRefusesMalformedChunkLines)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
    const QByteArray document = "[" + entry("1", 1) + "]";
    const QByteArray length = "Content-Length: " + QByteArray::number(document.size()) + "\r\n";
    const QByteArray chunked = "Transfer-Encoding: chunked\r\n";
    const QByteArray size = QByteArray::number(document.size(), 16);
    const QByteArray ending = document + "\r\n0\r\n\r\n";
    const struct {
        const char* what;
        QByteArray headers;
        QByteArray raw;
        int result;
        QString log;
    } cases[] = {
        {"a body longer than its length", length, document + ",{\"ID\":9}]garbage", 0, ""},
        {"a body cut short of its length, then closed", "Content-Length: " + QByteArray::number(document.size() + 1) + "\r\n",
         document, 1, "network error: RemoteHostClosedError"},
        {"chunks cut short, then closed", chunked, size + "\r\n" + document, 1, "network error: RemoteHostClosedError"},
        {"a length, then a second document", length, document + document, 0, ""},
        {"well-formed chunks", chunked, size + "\r\n" + ending, 0, ""},
        {"a size that is no hex number", chunked, "zz\r\n" + ending, 1, "network error: ProtocolFailure"},
        {"a negative size, then good chunks", chunked, "-5\r\n" + size + "\r\n" + ending, 1, "network error: ProtocolFailure"},
        {"an empty size line", chunked, "\r\n" + ending, 1, "network error: ProtocolFailure"},
        {"a size past 64 bits", chunked, "1" + QByteArray(20, '0') + "\r\n" + ending, 1,
         "network error: ProtocolFailure"},
        {"the largest size there is", chunked, "7fffffffffffffff\r\n" + ending, 1,
         "network error: RemoteHostClosedError"},
        {"a size line of 2000 bytes", chunked, size + ";" + QByteArray(2000, 'x') + "\r\n" + ending, 1,
         "network error: ProtocolFailure"},
        {"a size line without end", chunked, size + QByteArray(100000, ' '), 1, "network error: ProtocolFailure"},
    };
    for (const auto& c : cases) {
        server.setScript([&c](int, const TestHttpsServer::Request&) {
            TestHttpsServer::Response r;
            r.headers = c.headers;
            r.raw = c.raw;
            return r;
        });
        MessageCapture log;
        LatestVersionInfo info;
        EXPECT_EQ(getWithRoom(info), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_TRUE(log.lines().isEmpty()) << c.what << ": " << log.lines().value(0).toStdString();
            EXPECT_EQ(info.id, 1) << c.what;
        } else {
            EXPECT_TRUE(log.lines().value(0).startsWith(c.log)) << c.what << ": " << log.lines().value(0).toStdString();
        }
    }
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

// Five redirects are followed and the sixth is refused, each counted as it
// comes; a redirect that names no place to go is a failure, not a document.
TEST(LatestVersion, CountsRedirectsAndNeedsTheirLocation)
{
    TestHttpsServer server;
    services::setRequestSslConfiguration(server.clientConfiguration());
    services::setLatestVersionDocumentUrl(server.baseUrl() + "r0");
    const QByteArray document = "[" + entry("7", 2) + "]";
    const struct {
        const char* what;
        int redirects;
        bool located;
        int result;
        int requests;
        QString log;
    } cases[] = {
        {"one redirect", 1, true, 0, 2, ""},
        {"five redirects", 5, true, 0, 6, ""},
        {"six redirects", 6, true, 1, 6, "network error: TooManyRedirectsError"},
        {"a redirect without a location", 1, false, 1, 1, "network error: UnknownContentError"},
    };
    for (const auto& c : cases) {
        server.setScript([&c, &document](int, const TestHttpsServer::Request& request) {
            TestHttpsServer::Response r;
            const int at = request.path.mid(2).toInt();
            if (at < c.redirects) {
                r.status = 302;
                r.body = document; // what a redirect carries is never the document
                if (c.located)
                    r.headers = "Location: /r" + QByteArray::number(at + 1) + "\r\n";
            } else {
                r.body = document;
            }
            return r;
        });
        const size_t before = server.requests().size();
        MessageCapture log;
        LatestVersionInfo info;
        EXPECT_EQ(getWithRoom(info), c.result) << c.what;
        EXPECT_EQ(server.requests().size() - before, size_t(c.requests)) << c.what;
        if (c.result == 0) {
            EXPECT_TRUE(log.lines().isEmpty()) << c.what;
            EXPECT_EQ(info.id, 7) << c.what;
            EXPECT_EQ(server.requests().back().path, "/r" + QByteArray::number(c.redirects)) << c.what;
        } else {
            EXPECT_TRUE(log.lines().value(0).startsWith(c.log)) << c.what << ": " << log.lines().value(0).toStdString();
            EXPECT_EQ(info.id, 0) << c.what;
        }
    }
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

} // namespace
} // namespace tess::test
