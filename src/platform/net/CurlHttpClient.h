#pragma once
// The desktop's HTTP client: libcurl's multi interface driven by one worker thread.
// Get only queues the request and wakes the worker, so the main thread never waits on
// the network; the worker runs every transfer and calls each callback when its
// exchange ends. Certificates and host names are verified; every request has a
// connect time-out and a total time-out, so a dead server cannot keep one open.
//
// libcurl itself is loaded by the worker when the first request comes (CurlLibrary), so a
// run that sends nothing never maps it. Without it, every request ends as a failure
// that names the library.
//
// Each request keeps at most its own limit of the answer (HttpRequest::bodyLimit) and
// follows its redirects here, one hop at a time, so that no hop goes from https to http.
//
// At destruction (the game quitting) every transfer still running is abandoned at once
// without its callback, but for those that asked to finish at exit: they get a bounded
// wait (exitWaitSeconds) until their request is out, so the game still leaves within its
// two seconds whatever a server does.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"

namespace net {

struct CurlLibrary;

struct CurlHttpOptions {
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
    double exitWaitSeconds = 1;
    // A file of the certificate authorities trusted instead of the system's (a deployment's
    // own server); empty: the system's.
    std::string certificateAuthorities;
};

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Get(const HttpRequest& request, HttpCallback done) override;

    // Requests started whose callback has not returned yet.
    size_t InFlight() const { return inFlight_.load(); }

    // One request on the worker, from its first hop to its answer (libcurl's callbacks
    // see it too).
    struct Transfer;

  private:
    struct Request {
        HttpRequest request;
        HttpCallback done;
    };

    void Run();
    // Sets up the transfer of `transfer->url` and adds it to the multi handle; false (and
    // the callback called) when no transfer can be made.
    bool Begin(Transfer& transfer);
    // What a transfer that libcurl has ended comes to; false when it goes on to the next
    // hop of a redirect instead.
    bool End(Transfer& transfer, int code, HttpResult& result);
    // Until the first request: then libcurl is loaded, and false when it cannot be.
    bool WaitForFirstRequest();
    void FailEverything(const std::string& why);

    const CurlHttpOptions options_;
    std::mutex mutex_;
    // Wakes the worker until it has libcurl; from then on curl_multi_wakeup does.
    std::condition_variable wake_;
    // CURLM*, used by the worker only (but for its wake-up); set once libcurl is up.
    void* multi_ = nullptr;
    const CurlLibrary* curl_ = nullptr;
    // A deque grows by small blocks: however many requests wait, a Get never copies them
    // all to a larger buffer.
    std::deque<Request> incoming_;
    bool stopping_ = false;
    std::atomic<size_t> inFlight_{0};
    std::thread worker_;
};

}  // namespace net
