#include "platform/net/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/NetTestSupport.h"
#include "platform/core/Log.h"

namespace {

using net::CurlHttpClient;
using net::CurlHttpOptions;
using net::HttpResult;
using net_test::LoopbackServer;
using net_test::WaitUntil;

// Short time-outs: a test that reaches one ends in a fraction of a second.
CurlHttpOptions Quick() {
    CurlHttpOptions options;
    options.connectTimeoutSeconds = 2;
    options.totalTimeoutSeconds = 0.3;
    options.exitWaitSeconds = 0.2;
    return options;
}

// Collects what callbacks receive, from the worker thread.
class Outcomes {
public:
    net::HttpCallback Callback() {
        return [this](const HttpResult& result) {
            std::lock_guard lock(mutex_);
            results_.push_back(result);
        };
    }
    std::vector<HttpResult> Results() const {
        std::lock_guard lock(mutex_);
        return results_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<HttpResult> results_;
};

struct AnswerCase {
    int status;
    std::string body;
};

class CurlAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CurlAnswers, EveryStatusIsAnAnswerWithItsBody) {
    LoopbackServer server;
    server.Answer(GetParam().status, GetParam().body);
    Outcomes outcomes;
    CurlHttpClient client(Quick());
    client.Get(server.Root() + "table?udid=1&a=b", outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));

    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].answered);
    EXPECT_EQ(results[0].status, GetParam().status);
    EXPECT_EQ(results[0].body, GetParam().body);
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/table?udid=1&a=b"});
}

INSTANTIATE_TEST_SUITE_P(Statuses, CurlAnswers,
                         ::testing::Values(AnswerCase{200, R"({"a": 1})"}, AnswerCase{404, "missing"},
                                           AnswerCase{500, "broken"}),
                         [](const auto& c) { return std::to_string(c.param.status); });


TEST(CurlFailures, ADeadServerEndsInATimeOutAndARefusedConnectionAtOnce) {
    net_test::SilentServer silent;
    const struct {
        std::string url;
        const char* failureName;
    } cases[] = {{silent.Root() + "never", "Timeout"},
                 {net_test::RefusingRoot() + "refused", "ConnectFailure"},
                 {"http://127.0.0.1:notaport/", "InvalidUrl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Outcomes outcomes;
        CurlHttpClient client(Quick());
        client.Get(c.url, outcomes.Callback());
        // Get only queued the request: nothing has ended yet on this thread.
        EXPECT_EQ(client.InFlight(), 1u);
        ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
        const std::vector<HttpResult> results = outcomes.Results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0].answered);
        EXPECT_EQ(results[0].failureName, c.failureName);
        EXPECT_FALSE(results[0].failure.empty());
    }
}

TEST(CurlHttpClient, ManyRequestsRunAtOnceAndEachEndsOnce) {
    LoopbackServer server;
    net_test::SilentServer silent;
    Outcomes outcomes;
    CurlHttpOptions options = Quick();
    options.totalTimeoutSeconds = 2;  // room for a busy machine to answer the others first
    CurlHttpClient client(options);
    // The dead server's requests are in flight while the others are answered.
    for (int i = 0; i < 5; ++i) client.Get(silent.Root() + "slow" + std::to_string(i), outcomes.Callback());
    for (int i = 0; i < 10; ++i) client.Get(server.Root() + "fast" + std::to_string(i), outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 15u);
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].answered, i < 10) << i;
        if (i >= 10) {
            EXPECT_EQ(results[i].failureName, "Timeout");
        }
    }
}

TEST(CurlHttpClient, ACallbackThatThrowsLeavesTheWorkerRunning) {
    LoopbackServer server;
    core::LogCapture log;
    Outcomes outcomes;
    CurlHttpClient client(Quick());
    client.Get(server.Root() + "first", [](const HttpResult&) { throw std::runtime_error("boom"); });
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    client.Get(server.Root() + "second", outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    EXPECT_EQ(outcomes.Results().size(), 1u);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Error, "boom"));
}

TEST(CurlHttpClient, AtExitRequestsInFlightGetABoundedWaitThenAreAbandoned) {
    net_test::SilentServer silent;
    core::LogCapture log;
    std::atomic<int> calls{0};
    CurlHttpOptions options = Quick();
    options.totalTimeoutSeconds = 60;  // far beyond the wait at exit
    options.exitWaitSeconds = 0.2;
    const auto start = std::chrono::steady_clock::now();
    {
        CurlHttpClient client(options);
        client.Get(silent.Root() + "never", [&](const HttpResult&) { ++calls; });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);  // the wait at exit, not the request's own time-out
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(log.Contains("1 request(s) still running at exit were abandoned"));
}

TEST(CurlHttpClient, AtExitARequestAboutToBeAnsweredStillEnds) {
    LoopbackServer server;
    std::atomic<int> calls{0};
    {
        CurlHttpOptions options = Quick();
        options.exitWaitSeconds = 5;
        CurlHttpClient client(options);
        client.Get(server.Root() + "late", [&](const HttpResult& r) { calls += r.answered ? 1 : 100; });
    }
    EXPECT_EQ(calls.load(), 1);
}

}  // namespace
