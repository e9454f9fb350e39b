/*
 * Runs CurlHttpClient against servers on the loopback address and checks how each request ends:
 * answered with status and body, failed under a failure name, or abandoned when the client is
 * destroyed. Get queues the request, a worker thread runs it and calls the callback, and the test
 * polls until the client or the record shows the expected state before it reads anything. Outcomes
 * is the record that both threads share, guarded by its mutex. In each test the record or counter
 * is declared before the client, so it outlives the callbacks that write to it.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/NetTestSupport.h"
#include "platform/core/Log.h"
#include "platform/net/CurlHttpClient.h"
#include "storage/StorageTestSupport.h"

namespace {

using net::CurlHttpClient;
using net::CurlHttpOptions;
using net::HttpResult;
using net_test::LoopbackServer;
using net_test::WaitUntil;

// A test that expects a time-out asks for a short one, so it ends in a fraction of a
// second; answers get room for a machine busy with the sanitizers.
CurlHttpOptions Quick(double totalTimeoutSeconds = 10) {
    CurlHttpOptions options;
    options.connectTimeoutSeconds = 5;
    options.totalTimeoutSeconds = totalTimeoutSeconds;
    // Bounds the client's destructor, so a test that stops early with a request pending still ends
    // soon.
    options.exitWaitSeconds = 0.2;
    return options;
}

// Collects what callbacks receive, from the worker thread.
class Outcomes {
  public:
    // The callback holds a bare pointer to this object, so the object must outlive the client.
    // Several requests may share one record; results then stand in the order they ended, not the
    // order they were sent.
    net::HttpCallback Callback() {
        return [this](const HttpResult& result) {
            std::lock_guard lock(mutex_);
            results_.push_back(result);
            threads_.push_back(std::this_thread::get_id());
        };
    }
    // Whether every callback ran on a thread other than the caller's.
    bool AllOffThisThread() const {
        // Also true when no callback has run, so callers check the number of results as well.
        std::lock_guard lock(mutex_);
        return std::find(threads_.begin(), threads_.end(), std::this_thread::get_id()) ==
               threads_.end();
    }
    // Returns a copy, which the test can examine while the worker goes on appending.
    std::vector<HttpResult> Results() const {
        std::lock_guard lock(mutex_);
        return results_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<HttpResult> results_;
    std::vector<std::thread::id> threads_;
};

struct AnswerCase {
    int status;
    std::string body;
};

class CurlAnswers : public ::testing::TestWithParam<AnswerCase> {};

// A 404 or 500 counts as answered too: only a request that got no HTTP response is a failure.
TEST_P(CurlAnswers, EveryStatusIsAnAnswerWithItsBody) {
    LoopbackServer server;
    server.Answer(GetParam().status, GetParam().body);
    Outcomes outcomes;
    CurlHttpClient client(Quick());
    client.Get(server.Root() + "table?udid=1&a=b", outcomes.Callback());
    // The results are read right after this wait, so the count may reach zero only once the
    // callback has stored its result.
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));

    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].answered);
    EXPECT_EQ(results[0].status, GetParam().status);
    EXPECT_EQ(results[0].body, GetParam().body);
    // The query arrives unaltered, and the single entry shows that the request was sent once, even
    // after a 500.
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/table?udid=1&a=b"});
}

// The status becomes the test's name, so each case needs a different one.
INSTANTIATE_TEST_SUITE_P(Statuses, CurlAnswers,
                         ::testing::Values(AnswerCase{200, R"({"a": 1})"},
                                           AnswerCase{404, "missing"}, AnswerCase{500, "broken"}),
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
        // The total limit of 0.3 s is below the 5 s for connecting, so it is the one that ends the
        // silent case.
        CurlHttpClient client(Quick(0.3));
        client.Get(c.url, outcomes.Callback());
        ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
        // Get only queued the request: it ended on the worker.
        EXPECT_TRUE(outcomes.AllOffThisThread());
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
    CurlHttpClient client(Quick(3));  // room for a busy machine to answer the others first
    // The dead server's requests stay in flight while the others are answered.
    for (int i = 0; i < 5; ++i)
        client.Get(silent.Root() + "slow" + std::to_string(i), outcomes.Callback());
    for (int i = 0; i < 10; ++i)
        client.Get(server.Root() + "fast" + std::to_string(i), outcomes.Callback());
    // Waits on the record, because the five silent requests keep the in-flight count above zero
    // until their 3 s run out.
    ASSERT_TRUE(WaitUntil([&] { return outcomes.Results().size() >= 10; }));
    EXPECT_EQ(client.InFlight(), 5u);
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 15u);
    // Results stand in order of ending: 0 to 9 are the answers, 10 to 14 the time-outs, though the
    // silent requests were queued first.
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
    client.Get(server.Root() + "first",
               [](const HttpResult&) { throw std::runtime_error("boom"); });
    // The count must fall although the callback threw. Waiting here also puts the second request
    // after the exception, so its result shows that the worker survived.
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
    // The clock spans the inner block, whose end runs the client's destructor and its wait.
    const auto start = std::chrono::steady_clock::now();
    {
        CurlHttpClient client(options);
        client.Get(silent.Root() + "never", [&](const HttpResult&) { ++calls; });
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);  // the wait at exit, not the request's own time-out
    // An abandoned request ends without its callback being called.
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
        // The client is destroyed right after queuing, so the destructor has to let the answer in.
        // The sum tells the outcomes apart: one answer gives 1, a failure 100, two answers 2.
        client.Get(server.Root() + "late",
                   [&](const HttpResult& r) { calls += r.answered ? 1 : 100; });
    }
    EXPECT_EQ(calls.load(), 1);
}

// A certificate made for the test, signed by itself: no authority the system trusts.
void WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago for an hour, so the dates give no ground for refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // The signature covers the fields set above, so signing comes after them.
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "w");
    // No cipher and no passphrase: the server can load the key without being asked for one.
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    // The certificate holds its own reference to the key, so both are freed.
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(CurlHttpClient, AServerWhoseCertificateIsNotTrustedIsNeverAnswered) {
    storage_test::TempFolder folder;
    const std::string cert = folder.Path() + "/cert.pem", key = folder.Path() + "/key.pem";
    // The files must exist before the server is constructed, since it loads them then.
    WriteSelfSignedCertificate(cert, key);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> handled{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++handled;
        response.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    // A stop() before the thread listens would be lost, and the join would wait for ever.
    EXPECT_TRUE(WaitUntil([&] { return server.is_running(); }));

    Outcomes outcomes;
    {
        CurlHttpClient client(Quick());
        client.Get("https://127.0.0.1:" + std::to_string(port) + "/remote.json",
                   outcomes.Callback());
        // EXPECT, not ASSERT: returning here would destroy a thread not yet joined, which
        // terminates the process.
        EXPECT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    }
    server.stop();
    thread.join();
    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].answered);
    EXPECT_EQ(results[0].failureName, "TrustFailure") << results[0].failure;
    EXPECT_TRUE(results[0].body.empty());
    // The handler never ran, so the connection ended before any request reached it.
    EXPECT_EQ(handled.load(), 0);
}

}  // namespace
