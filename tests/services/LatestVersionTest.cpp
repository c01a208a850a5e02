// The latest-version query against documents served by a local HTTPS server.
#include <gtest/gtest.h>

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
    EXPECT_EQ(LatestVersionGetter().getLatestVersion(info), 4);
    EXPECT_EQ(log.lines(), QStringList{"json is not array"});
    TestHttpsServer::spin(200);
    EXPECT_LT(server.streamed(), qint64{32} << 20);
    services::setLatestVersionDocumentUrl(QString());
    services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
}

} // namespace
} // namespace tess::test
