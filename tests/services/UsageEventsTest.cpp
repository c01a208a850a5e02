// Usage events: the body and address of each PUT, consent and hand-over
// from other threads, the time-outs, and the name tables; against a local
// HTTPS server.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>

#include "services/ServiceEndpoints.h"
#include "services/UsageEventClient.h"
#include "services/UsageLog.h"
#include "services/support/MessageCapture.h"
#include "services/support/TestHttpsServer.h"

namespace tess::test {
namespace {

using Clock = std::chrono::steady_clock;

// Turns Qt strings into the UTF-8 std::string lists that LF_Log_Event takes, so one table row can
// feed both it and sendEventSync.
std::vector<std::string> strings(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& text : list)
        out.push_back(text.toStdString());
    return out;
}

// Key i goes with value i, and the pairs are then written sorted by key, whatever order they came
// in. The order is by code unit and not by number: "TrkNo10" comes before "TrkNo2" because '1' is
// less than '2'. Each value must travel with its key through the sort.
TEST(UsageEvents, BodyTable)
{
    const struct {
        const char* what;
        QStringList keys;
        QStringList values;
        QByteArray body;
    } cases[] = {
        {"start", {"Method", "Version"}, {"LF_Log_Init", "1.2.0"},
         "{\n    \"Method\": \"LF_Log_Init\",\n    \"Version\": \"1.2.0\"\n}\n"},
        {"no keys", {}, {}, "{\n}\n"},
        {"code-unit order", {"TrkNo2", "TrkNo10", "Method"}, {"#0-0-1", "#0-0-2", "m"},
         "{\n    \"Method\": \"m\",\n    \"TrkNo10\": \"#0-0-2\",\n    \"TrkNo2\": \"#0-0-1\"\n}\n"},
        {"a repeated key: the later wins", {"A", "A"}, {"first", "second"}, "{\n    \"A\": \"second\"\n}\n"},
        {"quotes, backslash, control", {"Q"}, {"a\"b\\c\nd\te"}, "{\n    \"Q\": \"a\\\"b\\\\c\\nd\\te\"\n}\n"},
        {"non-ASCII as UTF-8", {"FileName"}, {QString::fromUtf8("caf\xC3\xA9 \xE2\x99\xAA.mid")},
         "{\n    \"FileName\": \"caf\xC3\xA9 \xE2\x99\xAA.mid\"\n}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsageEventClient::eventBody(c.keys, c.values), c.body) << c.what;
}

// The address is the base, the user, the event and a time stamp down to the millisecond:
// 3:04:05.006 on 2 January 2026 ends in 2026_01_02_03_04_05_006.json. A slash inside a user or
// event name becomes %2F, so "x/../y" stays one segment and its dots cannot climb to another path.
TEST(UsageEvents, AddressEncodesUserAndEventAsSegments)
{
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    EXPECT_EQ(UsageEventClient::eventAddress("https://h/", "2026_01_02", "app_start", time),
              "https://h/2026_01_02/app_start/2026_01_02_03_04_05_006.json");
    EXPECT_EQ(UsageEventClient::eventAddress("https://h/", "a/b?c#d e", "x/../y", time),
              "https://h/a%2Fb%3Fc%23d%20e/x%2F..%2Fy/2026_01_02_03_04_05_006.json");
}

// Both lookups get the same index but have names at different places: 11 has a part and no
// section, 17 a section and no part. An index without a name, such as -1 or 20, must give an empty
// text.
TEST(UsageEvents, NameTables)
{
    const struct {
        int index;
        const char* section;
        const char* part;
    } cases[] = {{0, "MainA", ""},      {3, "MainD", ""},     {8, "IntroI", "Rhythm1"}, {10, "IntroIII", "Bass"},
                 {11, "", "Chord1"},    {12, "EndingI", "Chord2"}, {15, "", "Phrase2"}, {16, "", ""},
                 {17, "Break", ""},     {18, "", ""},         {19, "", ""},             {20, "", ""},
                 {-1, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(LF_Log_SectionName(c.index), c.section) << c.index;
        EXPECT_EQ(LF_Log_StylePartName(c.index), c.part) << c.index;
    }
    // The text must have no spaces and must end in digits, a dot and digits, as "Abc12.3" does.
    EXPECT_TRUE(QRegularExpression("^\\S+\\d+\\.\\d+$").match(environmentOsText()).hasMatch())
        << environmentOsText().toStdString();
}

// Gives each test its own server on its own port, and points the client at it. The base address,
// the TLS configuration and the client's consent reach beyond the fixture, so TearDown has to put
// them back; otherwise a later test would send to a port that is gone.
class UsageEventsOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        services::setUsageEventBaseUrl(server.baseUrl());
        // The server's certificate is self-signed, so without this configuration the client would
        // refuse the connection.
        services::setRequestSslConfiguration(server.clientConfiguration());
        client = UsageEventClient::getInstance();
        client->setEnabled(true);
        client->setUserId("user");
    }
    void TearDown() override
    {
        TestHttpsServer::spin(50); // let finished replies go
        client->setEnabled(false);
        services::setUsageEventBaseUrl(QString());
        services::setRequestSslConfiguration(QSslConfiguration::defaultConfiguration());
    }

    TestHttpsServer server;
    std::shared_ptr<UsageEventClient> client;
};

TEST_F(UsageEventsOnServer, InitSendsAppStartAsOnePut)
{
    const auto before = QDateTime::currentDateTime();
    LF_Log_Init("2026_12_18_05_00_00_000", false);
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    // The wait above ends at the first request. This extra time lets a second one show up, so that
    // a size of 1 really means a single PUT.
    TestHttpsServer::spin(100);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "PUT");
    // The first segment is the id passed to LF_Log_Init and not the "user" of SetUp, so Init must
    // set the user before it sends.
    const QRegularExpression path("^/2026_12_18_05_00_00_000/app_start/(\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3})\\.json$");
    const auto match = path.match(QString::fromLatin1(r.path));
    ASSERT_TRUE(match.hasMatch()) << r.path.toStdString();
    const auto stamp = QDateTime::fromString(match.captured(1), "yyyy_MM_dd_hh_mm_ss_zzz");
    // The stamp is read back as local time and compared both ways, with 5 s of room for a slow
    // machine.
    EXPECT_LE(std::abs(stamp.msecsTo(before)), 5000);
    EXPECT_EQ(r.body, "{\n    \"Method\": \"LF_Log_Init\",\n    \"Version\": \"1.2.0\"\n}\n");
    QByteArray contentType;
    for (const auto& [name, value] : r.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value;
        for (const char* secret : {"Authorization", "Cookie", "Proxy-Authorization"})
            EXPECT_NE(name.compare(secret, Qt::CaseInsensitive), 0) << name.toStdString();
    }
    EXPECT_EQ(contentType, "text/plain");
    // Only what the request needs: nothing that tells the user's locale or
    // a browser's name (Qt's own defaults when a request sets none).
    QStringList names;
    for (const auto& [name, value] : r.headers) {
        names << QString::fromLatin1(name).toLower();
        if (name.compare("User-Agent", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, "Tessaline");
        }
        if (name.compare("Accept-Language", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(value, "*");
        }
    }
    // Lower case and sorting make the comparison independent of header order and spelling. As the
    // whole list is compared, one header more fails the test just as one missing does.
    names.sort();
    EXPECT_EQ(names, (QStringList{"accept-encoding", "accept-language", "connection", "content-length", "content-type",
                                  "host", "user-agent"}));
}

TEST_F(UsageEventsOnServer, EventsFromAnotherThreadAreSentByTheClientsThread)
{
    // The worker has no event loop and has ended before the wait begins. The request can leave
    // only if the event was handed to the thread that runs events in waitForRequests.
    std::thread worker([] { LF_Log_EventKeyValue("file_transfer_error", "Result", "send error"); });
    worker.join();
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    const auto r = server.requests().at(0);
    EXPECT_TRUE(r.path.startsWith("/user/file_transfer_error/"));
    EXPECT_EQ(r.body, "{\n    \"Result\": \"send error\"\n}\n");
}

// Each row has one reason to hold the event back: no consent, no address, or lists of unequal
// length. The first two are tried on the main thread and from a worker, since those calls take
// different ways to the client.
TEST_F(UsageEventsOnServer, NothingLeaves)
{
    const struct {
        const char* what;
        bool enabled;
        bool address;
        bool fromWorker;
        QStringList keys;
        QStringList values;
    } cases[] = {
        {"consent off", false, true, false, {"Method"}, {"x"}},
        {"consent off, from a worker", false, true, true, {"Method"}, {"x"}},
        {"no address", true, false, false, {"Method"}, {"x"}},
        {"no address, from a worker", true, false, true, {"Method"}, {"x"}},
        {"three keys, two values", true, true, false, {"A", "B", "C"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        client->setEnabled(c.enabled);
        services::setUsageEventBaseUrl(c.address ? server.baseUrl() : QString());
        if (c.fromWorker) {
            // Capturing by reference is fine here because the join comes before the row changes.
            std::thread worker([&] {
                LF_Log_Event("smf_load", strings(c.keys), strings(c.values));
                LF_Log_Init("u", true);
            });
            worker.join();
        } else {
            LF_Log_Event("smf_load", strings(c.keys), strings(c.values));
            UsageEventClient::getInstance()->sendEventSync("app_exit", c.keys, c.values);
            // LF_Log_Init builds its own well-formed event. In the row with three keys and two
            // values both consent and address are on, so it would rightly be sent and spoil the
            // count.
            if (c.keys.size() == c.values.size())
                LF_Log_Init("u", true);
        }
        TestHttpsServer::spin(200);
        // The server's list is not cleared between rows, so a request that slips out in one row
        // also fails the rows after it.
        EXPECT_EQ(server.requests().size(), 0u) << c.what;
    }
}

TEST_F(UsageEventsOnServer, AnUnansweredRequestIsAbortedOnceAfterFiveSeconds)
{
    MessageCapture log;
    // The answer is due 6 s after the request, one second behind the client's limit, so the client
    // has to be the one that ends the exchange.
    server.setScript([](int, const TestHttpsServer::Request&) { return TestHttpsServer::Response{6000}; });
    const auto start = Clock::now();
    LF_Log_EventKeyValue("smf_player_play", "Method", "test");
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    // The two waits bracket the limit: no message after about 4 s, exactly one after about 6 s.
    // The second also shows that the abort does not report the time-out twice.
    TestHttpsServer::spin(4000);
    EXPECT_EQ(log.count("Request timed out."), 0);
    TestHttpsServer::spin(2000);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 6000);
    EXPECT_EQ(log.count("Request timed out."), 1);
    // The server counts a connection as abandoned when it closes before an answer was begun, which
    // shows that the client really dropped it and did not just log a message.
    EXPECT_EQ(server.abandoned(), 1);
}

TEST_F(UsageEventsOnServer, BlockingSendGivesUpAfterOneSecond)
{
    server.setScript([](int, const TestHttpsServer::Request&) { return TestHttpsServer::Response{3000}; });
    const auto start = Clock::now();
    LF_Log_EventKeyValueSync("app_exit", "Method", "MainWindow::closeEvent");
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The lower bound is a little under 1 s to allow for coarse timers.
    EXPECT_GE(elapsed, 950);
    EXPECT_LT(elapsed, 2500); // well before the server's answer at 3 s
    // No events are run between the call and this check, so the request must have reached the
    // server while the call was blocking.
    EXPECT_EQ(server.requests().size(), 1u);

    // Answered at once: it returns as soon as the reply is in. A call that
    // always sat out its second would take 1 s every time; a busy machine
    // slows one exchange now and then, so three tries tell the two apart.
    server.setScript({});
    int64_t fastest = 0;
    // Stops at the first try under 900 ms. The attempt == 0 test is needed because fastest starts
    // at 0, which would otherwise end the loop before it began. Tries of 950 and 40 ms give a
    // fastest of 40 and no third try.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || fastest >= 900); ++attempt) {
        const auto again = Clock::now();
        LF_Log_EventKeyValueSync("app_exit", "Method", "MainWindow::closeEvent");
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - again).count();
        fastest = attempt == 0 ? ms : std::min(fastest, ms);
        // One request is left from the slow call above, so the first try makes it 2, the second 3.
        EXPECT_EQ(server.requests().size(), 2u + static_cast<size_t>(attempt));
    }
    EXPECT_LT(fastest, 900);
}

TEST_F(UsageEventsOnServer, RecordHoldsWhatPassesTheChecks)
{
    clearRecordedUsageEvents();
    // With no address nothing can be sent, yet the events below are still expected in the record:
    // recording depends on consent and matching lists, not on sending.
    services::setUsageEventBaseUrl(QString());
    LF_Log_EventKeyValue("edit_section_swap", "Method", "m");
    LF_Log_Event("dropped", {"A", "B"}, {"a"});
    std::thread worker([] { LF_Log_EventKeyValue("from_worker", "Method", "w"); });
    worker.join();
    // Gives the worker's event time to be handed over, so that it stands before app_exit in the
    // expected order.
    TestHttpsServer::spin(50);
    LF_Log_EventKeyValueSync("app_exit", "Method", "MainWindow::closeEvent");
    client->setEnabled(false);
    LF_Log_EventKeyValue("off", "Method", "m");
    std::vector<std::string> names;
    for (const UsageEvent& e : recordedUsageEvents())
        names.push_back(e.name + (e.waited ? " (waited)" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"edit_section_swap", "from_worker", "app_exit (waited)"}));
    client->setEnabled(true);
    // More events than the record keeps: its size stops at kRecordedEvents and the newest, "1099",
    // is still at the end, so it is older ones that make room.
    for (int i = 0; i < 1100; ++i)
        LF_Log_EventKeyValue("many", "N", std::to_string(i));
    EXPECT_EQ(recordedUsageEvents().size(), kRecordedEvents);
    EXPECT_EQ(recordedUsageEvents().back().values, std::vector<std::string>{"1099"});
    clearRecordedUsageEvents();
    EXPECT_TRUE(recordedUsageEvents().empty());
}

} // namespace
} // namespace tess::test
