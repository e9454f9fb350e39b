#pragma once
// The browser's HTTP client: emscripten's fetch (the page's XMLHttpRequest). A request
// runs in the browser while the game goes on, and its callback comes on the main thread
// at a later turn of the page's event loop, never inside Get.
//
// The browser's rules apply: a request to another origin needs the server's CORS
// permission (Access-Control-Allow-Origin), or it fails like an unreachable server. The
// browser does not tell a refused connection, an unknown host, a TLS failure and a CORS
// refusal apart: each is a failure without an answer named "ConnectFailure". A request
// not ended within the total time-out fails as "Timeout"; the browser has no separate
// connect time-out.
//
// A request keeps its answer within its limit as the desktop's does: one that needs only
// the status ends once the headers are in, and a body past the limit is cut off as it
// grows ("MessageLengthLimitExceeded"). Redirects are the browser's own to follow; on an
// https page it never takes one to http (mixed content).
//
// Requests still in flight when the client goes are aborted without their callbacks.

#include <cstddef>
#include <set>
#include <string>

#include "platform/net/HttpClient.h"

struct emscripten_fetch_t;

namespace net {

struct FetchHttpOptions {
    double totalTimeoutSeconds = 30;
};

class FetchHttpClient final : public HttpClient {
  public:
    explicit FetchHttpClient(FetchHttpOptions options = {});
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void Get(const HttpRequest& request, HttpCallback done) override;

    size_t InFlight() const { return inFlight_.size(); }

  private:
    struct Request;
    static void OnSuccess(emscripten_fetch_t* fetch);
    static void OnError(emscripten_fetch_t* fetch);
    static void OnReadyStateChange(emscripten_fetch_t* fetch);
    static void OnProgress(emscripten_fetch_t* fetch);
    HttpResult TooLarge(const Request& request) const;
    void End(emscripten_fetch_t* fetch, bool succeeded);
    // Hands `result` to the request's callback and lets the fetch go; `abort` stops the
    // browser's request first, when it is still running.
    void Finish(emscripten_fetch_t* fetch, const HttpResult& result, bool abort);

    const FetchHttpOptions options_;
    std::set<emscripten_fetch_t*> inFlight_;
    bool closing_ = false;
};

}  // namespace net
