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
// At destruction the worker gets a bounded wait for the requests still in flight;
// those not ended by then are abandoned without their callbacks.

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
    double exitWaitSeconds = 2;
};

class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void Get(const std::string& url, HttpCallback done) override;

    // Requests started whose callback has not returned yet.
    size_t InFlight() const { return inFlight_.load(); }

  private:
    struct Request {
        std::string url;
        HttpCallback done;
    };
    struct Transfer;

    void Run();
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
