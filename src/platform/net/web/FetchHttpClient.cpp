#include "platform/net/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <cstring>
#include <vector>

namespace net {

struct FetchHttpClient::Request {
    FetchHttpClient* client;
    HttpCallback done;
    std::string url;
    double started;  // ms, the page's clock
};

FetchHttpClient::FetchHttpClient(FetchHttpOptions options) : options_(options) {}

FetchHttpClient::~FetchHttpClient() {
    closing_ = true;
    // Closing a request in flight aborts it and calls its error handler at once, which
    // drops the callback while closing_ is set.
    const std::vector<emscripten_fetch_t*> open(inFlight_.begin(), inFlight_.end());
    for (emscripten_fetch_t* fetch : open) emscripten_fetch_close(fetch);
}

void FetchHttpClient::Get(const std::string& url, HttpCallback done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options_.totalTimeoutSeconds * 1000.0);
    attr.onsuccess = &FetchHttpClient::OnSuccess;
    attr.onerror = &FetchHttpClient::OnError;
    attr.userData = new Request{this, std::move(done), url, emscripten_get_now()};
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (fetch) inFlight_.insert(fetch);
}

// A request already ended has no user data: closing one whose state the browser left
// short of done (a time-out) calls its error handler once more.
void FetchHttpClient::OnSuccess(emscripten_fetch_t* fetch) {
    if (fetch->userData) static_cast<Request*>(fetch->userData)->client->End(fetch, true);
}

void FetchHttpClient::OnError(emscripten_fetch_t* fetch) {
    if (fetch->userData) static_cast<Request*>(fetch->userData)->client->End(fetch, false);
}

void FetchHttpClient::End(emscripten_fetch_t* fetch, bool succeeded) {
    Request* request = static_cast<Request*>(fetch->userData);
    const bool closing = closing_;
    HttpResult result;
    // Status 0: no answer came (the request failed, timed out or was refused by CORS);
    // 65535: the request was aborted by its close.
    if (succeeded || (fetch->status > 0 && fetch->status < 600)) {
        result.answered = true;
        result.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0)
            result.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    } else {
        const double elapsed = emscripten_get_now() - request->started;
        const bool timedOut = options_.totalTimeoutSeconds > 0 &&
                              elapsed >= options_.totalTimeoutSeconds * 1000.0 * 0.99;
        result.failureName = timedOut ? "Timeout" : "ConnectFailure";
        result.failure = timedOut
                             ? fmt::format("GET {}: no answer within {} s", request->url,
                                           options_.totalTimeoutSeconds)
                             : "GET " + request->url +
                                   ": the browser got no answer (the server cannot be reached, "
                                   "or it does not allow this page's origin: CORS)";
    }
    HttpCallback done = std::move(request->done);
    delete request;
    fetch->userData = nullptr;
    inFlight_.erase(fetch);
    // From inside emscripten_fetch_close the request is freed by the close itself.
    if (!closing) emscripten_fetch_close(fetch);
    if (!closing && done) done(result);
}

}  // namespace net
