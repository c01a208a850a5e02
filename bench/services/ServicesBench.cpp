// The services against a local HTTPS server: how long a usage event takes
// from LF_Log_Event to the server's receipt, and one version query.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

#include "services/LatestVersionGetter.h"
#include "services/ServiceEndpoints.h"
#include "services/UsageEventClient.h"
#include "services/UsageLog.h"
#include "services/support/TestHttpsServer.h"

namespace {

using tess::test::TestHttpsServer;

void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static and not locals of the call.
    static int argc = 1;
    static char name[] = "bench_services";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so the second benchmark to run reuses the
    // first one's.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives to the end of the process
}

// Microseconds from the call to the server holding the whole request.
void BM_UsageEventToServer(benchmark::State& state)
{
    ensureApplication();
    TestHttpsServer server;
    // The address and the TLS settings are in place before the client is enabled, so the first
    // event already goes to the local server.
    tess::services::setUsageEventBaseUrl(server.baseUrl());
    tess::services::setRequestSslConfiguration(server.clientConfiguration());
    auto client = tess::UsageEventClient::getInstance();
    client->setEnabled(true);
    size_t sent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tess::LF_Log_EventKeyValue("smf_player_play", "Method", "bench");
        // The server's count runs over the whole benchmark, so iteration 1 waits for 1 request and
        // iteration 50 for 50. Each event is waited for before the next is sent, which makes
        // back() below the one just logged.
        if (!server.waitForRequests(++sent, 5000)) {
            state.SkipWithError("no request arrived");
            break;
        }
        const auto arrived = server.requests().back().arrived;
        // Uses the arrival time the server noted, so the delay until waitForRequests returns is
        // not counted. SetIterationTime takes seconds, which duration<double> gives.
        state.SetIterationTime(std::chrono::duration<double>(arrived - start).count());
    }
    // The loop waits for requests, not for their replies, so the last exchange gets some time
    // before the client is disabled.
    TestHttpsServer::spin(100);
    client->setEnabled(false);
    tess::services::setUsageEventBaseUrl(QString());
}
BENCHMARK(BM_UsageEventToServer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_LatestVersionQuery(benchmark::State& state)
{
    ensureApplication();
    TestHttpsServer server;
    // Every request gets the same reply, a list of two versions, so each query parses the same
    // document.
    server.setScript([](int, const TestHttpsServer::Request&) {
        return TestHttpsServer::Response{
            0, 200, R"([{"ID":1,"major":1,"minor":2,"patch":0,"build":5},{"ID":2,"major":1,"minor":3,"patch":0,"build":1}])"};
    });
    tess::services::setLatestVersionDocumentUrl(server.baseUrl() + "version.json");
    tess::services::setRequestSslConfiguration(server.clientConfiguration());
    for (auto _ : state) {
        tess::LatestVersionInfo info;
        tess::LatestVersionGetter getter;
        if (getter.getLatestVersion(info) != 0) {
            state.SkipWithError("the query failed");
            break;
        }
    }
    tess::services::setLatestVersionDocumentUrl(QString());
}
// Wall-clock time, because a query mostly waits on the network and CPU time would leave that out.
BENCHMARK(BM_LatestVersionQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
