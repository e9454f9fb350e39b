#include "platform/net/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace net {
namespace {

// emscripten_fetch_close only forgets the browser's request: the request itself runs on,
// and its handlers would still write into the closed fetch. This stops it for good
// first, its handlers taken off so that the abort calls none of them.
EM_JS(void, orderup_fetch_abort, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});

constexpr unsigned short kHeadersReceived = 2;

}  // namespace

struct FetchHttpClient::Request {
    FetchHttpClient* client;
    HttpCallback done;
    HttpRequest request;
    double started;  // ms, the page's clock
};

FetchHttpClient::FetchHttpClient(FetchHttpOptions options) : options_(options) {}

FetchHttpClient::~FetchHttpClient() {
    closing_ = true;
    const std::vector<emscripten_fetch_t*> open(inFlight_.begin(), inFlight_.end());
    for (emscripten_fetch_t* fetch : open) {
        delete static_cast<Request*>(fetch->userData);
        fetch->userData = nullptr;
        orderup_fetch_abort(fetch->id);
        emscripten_fetch_close(fetch);
    }
}

void FetchHttpClient::Get(const HttpRequest& request, HttpCallback done) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options_.totalTimeoutSeconds * 1000.0);
    attr.onsuccess = &FetchHttpClient::OnSuccess;
    attr.onerror = &FetchHttpClient::OnError;
    // The status alone ends the request once the headers are in; a body is watched as it
    // grows, so that one past the limit is cut off.
    if (request.bodyLimit == 0)
        attr.onreadystatechange = &FetchHttpClient::OnReadyStateChange;
    else
        attr.onprogress = &FetchHttpClient::OnProgress;
    attr.userData = new Request{this, std::move(done), request, emscripten_get_now()};
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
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

void FetchHttpClient::OnReadyStateChange(emscripten_fetch_t* fetch) {
    if (!fetch->userData || fetch->readyState < kHeadersReceived || fetch->status == 0) return;
    HttpResult result;
    result.answered = true;
    result.status = fetch->status;
    static_cast<Request*>(fetch->userData)->client->Finish(fetch, result, true);
}

void FetchHttpClient::OnProgress(emscripten_fetch_t* fetch) {
    if (!fetch->userData) return;
    Request* request = static_cast<Request*>(fetch->userData);
    // Without streaming, dataOffset is what has come so far; totalBytes what the server
    // announced (0 when it did not say).
    const uint64_t size = std::max(fetch->dataOffset, fetch->totalBytes);
    if (size <= request->request.bodyLimit) return;
    request->client->Finish(fetch, request->client->TooLarge(*request), true);
}

HttpResult FetchHttpClient::TooLarge(const Request& request) const {
    HttpResult result;
    result.failureName = "MessageLengthLimitExceeded";
    result.failure = fmt::format("the answer of {} is larger than {} bytes: cut off there",
                                 request.request.url, request.request.bodyLimit);
    return result;
}

void FetchHttpClient::End(emscripten_fetch_t* fetch, bool succeeded) {
    Request* request = static_cast<Request*>(fetch->userData);
    HttpResult result;
    // Status 0: no answer came (the request failed, timed out or was refused by CORS);
    // 65535: the request was aborted by its close.
    if (succeeded || (fetch->status > 0 && fetch->status < 600)) {
        const size_t limit = request->request.bodyLimit;
        if (limit > 0 && fetch->numBytes > limit) {
            result = TooLarge(*request);
        } else {
            result.answered = true;
            result.status = fetch->status;
            if (limit > 0 && fetch->data && fetch->numBytes > 0)
                result.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
    } else {
        const double elapsed = emscripten_get_now() - request->started;
        const bool timedOut = options_.totalTimeoutSeconds > 0 &&
                              elapsed >= options_.totalTimeoutSeconds * 1000.0 * 0.99;
        result.failureName = timedOut ? "Timeout" : "ConnectFailure";
        result.failure = timedOut
                             ? fmt::format("GET {}: no answer within {} s", request->request.url,
                                           options_.totalTimeoutSeconds)
                             : "GET " + request->request.url +
                                   ": the browser got no answer (the server cannot be reached, "
                                   "or it does not allow this page's origin: CORS)";
    }
    Finish(fetch, result, false);
}

void FetchHttpClient::Finish(emscripten_fetch_t* fetch, const HttpResult& result, bool abort) {
    Request* request = static_cast<Request*>(fetch->userData);
    const bool closing = closing_;
    HttpCallback done = std::move(request->done);
    delete request;
    fetch->userData = nullptr;
    inFlight_.erase(fetch);
    if (abort) orderup_fetch_abort(fetch->id);
    // From inside emscripten_fetch_close the request is freed by the close itself.
    if (!closing) emscripten_fetch_close(fetch);
    if (!closing && done) done(result);
}

}  // namespace net
