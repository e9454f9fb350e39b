#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// A request that keeps its answer's body (a megabyte at most, as remote values do).
net::HttpRequest Kept(std::string url, size_t limit = 1u << 20) {
    net::HttpRequest request;
    request.url = std::move(url);
    request.bodyLimit = limit;
    return request;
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

TEST_P(CurlAnswers, EveryStatusIsAnAnswerWithItsBody) {
    LoopbackServer server;
    server.Answer(GetParam().status, GetParam().body);
    Outcomes outcomes;
    CurlHttpClient client(Quick());
    client.Get(Kept(server.Root() + "table?udid=1&a=b"), outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));

    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].answered);
    EXPECT_EQ(results[0].status, GetParam().status);
    EXPECT_EQ(results[0].body, GetParam().body);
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
        CurlHttpClient client(Quick(0.3));
        client.Get(Kept(c.url), outcomes.Callback());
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
        client.Get(Kept(silent.Root() + "slow" + std::to_string(i)), outcomes.Callback());
    for (int i = 0; i < 10; ++i)
        client.Get(Kept(server.Root() + "fast" + std::to_string(i)), outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return outcomes.Results().size() >= 10; }));
    EXPECT_EQ(client.InFlight(), 5u);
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
    client.Get(Kept(server.Root() + "first"),
               [](const HttpResult&) { throw std::runtime_error("boom"); });
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    client.Get(Kept(server.Root() + "second"), outcomes.Callback());
    ASSERT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    EXPECT_EQ(outcomes.Results().size(), 1u);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Error, "boom"));
}

// Quitting: a request that asked to finish gets the short wait until its request is out
// (a TLS handshake that never ends keeps it from getting out), then is abandoned; one
// that is out, or that did not ask, is abandoned at once. No callback of any runs.
TEST(CurlHttpClient, AtExitRequestsInFlightGetABoundedWaitThenAreAbandoned) {
    net_test::SilentServer silent;
    net_test::MisbehavingServer hanging;
    std::string silentTls = silent.Root();
    silentTls.replace(0, 4, "https");
    const struct {
        std::string name, url;
        bool finish, waited;
    } cases[] = {
        {"asked to finish, never out", silentTls + "never", true, true},
        {"asked to finish, out", hanging.Root() + "hang", true, false},
        {"abandoned at once", silentTls + "never", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::LogCapture log;
        std::atomic<int> calls{0};
        CurlHttpOptions options = Quick();
        options.totalTimeoutSeconds = 60;  // far beyond the wait at exit
        options.exitWaitSeconds = 0.5;
        std::optional<CurlHttpClient> client(std::in_place, options);
        net::HttpRequest request = Kept(c.url);
        request.finishAtExit = c.finish;
        client->Get(request, [&](const HttpResult&) { ++calls; });
        if (!c.waited && c.finish) {
            ASSERT_TRUE(WaitUntil([&] { return !hanging.Targets().empty(); }));
        }
        const auto start = std::chrono::steady_clock::now();
        client.reset();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(calls.load(), 0);
        EXPECT_TRUE(log.Contains("1 request(s) still running at exit were abandoned"));
        if (c.waited) {
            EXPECT_GE(seconds, 0.45);
        } else {
            EXPECT_LT(seconds, 0.45);
        }
        EXPECT_LT(seconds, 5.0);  // the wait at exit, never the request's own time-out
    }
}

// A report asked for just before the game quits still gets out to the server.
TEST(CurlHttpClient, AtExitAReportAskedForJustBeforeStillGetsOut) {
    LoopbackServer server;
    {
        CurlHttpOptions options = Quick();
        options.exitWaitSeconds = 5;
        CurlHttpClient client(options);
        net::HttpRequest request{server.Root() + "late"};
        request.finishAtExit = true;
        client.Get(request, [](const HttpResult&) {});
    }
    EXPECT_TRUE(WaitUntil([&] { return server.Targets().size() == 1; }));
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/late"});
}

// A certificate for 127.0.0.1 made for the test and signed by itself. As it is, no
// authority the system trusts; `asAuthority` makes it one a client can be told to trust
// (an authority that names the address it serves).
void WriteLoopbackCertificate(const std::string& certFile, const std::string& keyFile,
                              bool asAuthority) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), asAuthority ? 2 : 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    if (asAuthority) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(CurlHttpClient, AServerWhoseCertificateIsNotTrustedIsNeverAnswered) {
    storage_test::TempFolder folder;
    const std::string cert = folder.Path() + "/cert.pem", key = folder.Path() + "/key.pem";
    WriteLoopbackCertificate(cert, key, /*asAuthority=*/false);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> handled{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++handled;
        response.set_content("secret", "text/plain");
    });
    std::thread thread;
    const int port = net_test::ListenOnLoopback(server, thread);

    Outcomes outcomes;
    {
        CurlHttpClient client(Quick());
        client.Get(Kept("https://127.0.0.1:" + std::to_string(port) + "/remote.json"),
                   outcomes.Callback());
        EXPECT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    }
    server.stop();
    thread.join();
    const std::vector<HttpResult> results = outcomes.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].answered);
    EXPECT_EQ(results[0].failureName, "TrustFailure") << results[0].failure;
    EXPECT_TRUE(results[0].body.empty());
    EXPECT_EQ(handled.load(), 0);
}

}  // namespace

namespace {

using net_test::MisbehavingServer;
using net_test::RawServer;

HttpResult GetOne(CurlHttpClient& client, const net::HttpRequest& request) {
    Outcomes outcomes;
    client.Get(request, outcomes.Callback());
    EXPECT_TRUE(WaitUntil([&] { return client.InFlight() == 0; }));
    const std::vector<HttpResult> results = outcomes.Results();
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? HttpResult{} : results[0];
}

// A server cannot fill the memory: a body past the request's limit is cut off where it
// passes it and the request fails, naming the URL and the limit; one that needs only the
// status ends as soon as the headers are in, however the body would go on.
TEST(CurlLimits, AnAnswerPastItsLimitIsCutOffAndARequestForTheStatusReadsNoBody) {
    MisbehavingServer server;
    CurlHttpClient client(Quick(5));
    const size_t limit = 1u << 20;
    const struct {
        std::string name;
        net::HttpRequest request;
        bool answered;
        const char* failureName;
        size_t body;
    } cases[] = {
        {"endless", Kept(server.Root() + "endless", limit), false, "MessageLengthLimitExceeded", 0},
        {"huge", Kept(server.Root() + "huge/52428800", limit), false, "MessageLengthLimitExceeded",
         0},
        {"within", Kept(server.Root() + "huge/1000", limit), true, "", 1000},
        {"endless, status only", {server.Root() + "endless"}, true, "", 0},
        {"huge, status only", {server.Root() + "huge/52428800"}, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sentBefore = server.BytesSent();
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = GetOne(client, c.request);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.answered, c.answered) << result.failure;
        EXPECT_EQ(result.failureName, c.failureName) << result.failure;
        EXPECT_EQ(result.body.size(), c.body);
        if (!c.answered) {
            EXPECT_NE(result.failure.find(c.request.url), std::string::npos) << result.failure;
            EXPECT_NE(result.failure.find("1048576 bytes"), std::string::npos) << result.failure;
        } else {
            EXPECT_EQ(result.status, 200);
        }
        // Cut off at once, not at the time-out; what the server got out is what the
        // socket buffers hold, far from the 50 MB it offered.
        EXPECT_LT(seconds, 4.0);
        EXPECT_LT(server.BytesSent() - sentBefore, 16u << 20);
    }
}

// What arrived on the wire, and a failure named for what happened: an answer that is no
// HTTP is a protocol violation and a reset a receive failure, never a bad URL.
TEST(CurlFailures, AJunkAnswerOrAResetIsNamedForWhatHappened) {
    const struct {
        std::string name;
        std::string reply;
        bool reset;
        const char* failureName;
    } cases[] = {
        {"no HTTP at all", "junk, not an answer\r\n", false, "ServerProtocolViolation"},
        {"binary", std::string("\x00\xff\x13\x37 garbage\r\n\r\n", 16), false,
         "ServerProtocolViolation"},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", false,
         "ServerProtocolViolation"},
        {"reset", "", true, "ReceiveFailure"},
        {"closed without a word", "", false, "ReceiveFailure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.reply, c.reset);
        CurlHttpClient client(Quick(5));
        const HttpResult result = GetOne(
            client, Kept(server.Root() + "send_unpaid_user_session_activity?udid=ab%20c&x=1"));
        EXPECT_FALSE(result.answered);
        EXPECT_EQ(result.failureName, c.failureName) << result.failure;
        EXPECT_FALSE(result.failure.empty());
        EXPECT_EQ(server.RequestLines(),
                  std::vector<std::string>{
                      "GET /send_unpaid_user_session_activity?udid=ab%20c&x=1 HTTP/1.1"});
    }
}

TEST(CurlFailures, AUrlThatIsNoHttpUrlIsRefusedBeforeAnythingIsSent) {
    CurlHttpClient client(Quick());
    for (const char* url : {"ftp://127.0.0.1/remote.json", "file:///etc/passwd", "remote.json"}) {
        SCOPED_TRACE(url);
        const HttpResult result = GetOne(client, Kept(url));
        EXPECT_FALSE(result.answered);
        EXPECT_EQ(result.failureName, "InvalidUrl");
    }
}

// An https server of the test's own, trusted by the client through its authorities file.
class TrustedServer {
  public:
    explicit TrustedServer(const std::string& folder)
        : cert_(folder + "/cert.pem"), key_(folder + "/key.pem") {
        WriteLoopbackCertificate(cert_, key_, /*asAuthority=*/true);
        server_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key_.c_str());
        server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
            }
            if (auto it = redirects_.find(request.path); it != redirects_.end()) {
                response.status = 302;
                response.set_header("Location", it->second);
            } else {
                response.set_content(MisbehavingServer::Body(), "application/json");
            }
        });
        port_ = net_test::ListenOnLoopback(*server_, thread_);
    }
    ~TrustedServer() {
        server_->stop();
        thread_.join();
    }
    std::string Root() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::string& Authorities() const { return cert_; }
    // Set before the first request.
    std::map<std::string, std::string> redirects_;
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

  private:
    std::string cert_, key_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
};

TEST(CurlRedirects, UpToItsLimitAreFollowedButNeverFromHttpsToHttp) {
    storage_test::TempFolder folder;
    MisbehavingServer plain;
    TrustedServer secure(folder.Path());
    secure.redirects_["/to-plain"] = plain.Root() + "remote.json";
    secure.redirects_["/to-secure"] = "/remote.json";
    plain.RedirectTo("/to-secure", secure.Root() + "to-plain");
    plain.RedirectTo("/up", secure.Root() + "to-secure");
    // The request's own URL is good: where the server sends it is the server's fault.
    plain.RedirectTo("/to-ftp", "ftp://127.0.0.1/remote.json");
    plain.RedirectTo("/to-file", "file:///etc/passwd");
    CurlHttpOptions options = Quick();
    options.certificateAuthorities = secure.Authorities();
    CurlHttpClient client(options);
    auto following = [](std::string url, int redirects) {
        net::HttpRequest request = Kept(std::move(url));
        request.maxRedirects = redirects;
        return request;
    };
    const struct {
        std::string name;
        net::HttpRequest request;
        int status;  // 0: a failure of that name
        const char* failureName;
    } cases[] = {
        {"three in a row", following(plain.Root() + "redirect/3", 3), 200, ""},
        {"four in a row", following(plain.Root() + "redirect/4", 3), 0, "TooManyRedirects"},
        {"none asked for", following(plain.Root() + "redirect/1", 0), 302, ""},
        {"http to https", following(plain.Root() + "up", 3), 200, ""},
        {"https to http", following(secure.Root() + "to-plain", 3), 0, "InsecureRedirect"},
        {"http to https to http", following(plain.Root() + "to-secure", 3), 0, "InsecureRedirect"},
        {"http to ftp", following(plain.Root() + "to-ftp", 3), 0, "ServerProtocolViolation"},
        {"http to a file", following(plain.Root() + "to-file", 3), 0, "ServerProtocolViolation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult result = GetOne(client, c.request);
        EXPECT_EQ(result.answered, c.status != 0) << result.failure;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.failureName, c.failureName) << result.failure;
        if (c.status == 200) {
            EXPECT_EQ(result.body, MisbehavingServer::Body());
        }
    }
    // Every hop arrived as sent; the plain server never got the request an https page
    // tried to send it to.
    const std::vector<std::string> targets = plain.Targets();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/remote.json"), 0);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/redirect/0"), 1);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "/redirect/4"), 1);
    const std::vector<std::string> secureTargets = secure.Targets();
    EXPECT_EQ(std::count(secureTargets.begin(), secureTargets.end(), "/remote.json"), 1);
}

}  // namespace
