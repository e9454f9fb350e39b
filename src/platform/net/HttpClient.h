#pragma once
// Asynchronous HTTP GET: the game's only way onto the network. Starting a request
// never waits for the network; its outcome arrives later, once, on a thread of the
// client (CurlHttpClient: its worker), so a callback must touch nothing but what it
// owns and the log, or hand its work to the main thread.
//
// A server is never trusted with the game's memory: every request says how much of the
// answer it keeps, and one that sends more is cut off.

#include <cstddef>
#include <functional>
#include <string>

namespace net {

struct HttpRequest {
    std::string url;
    // The most bytes of the answer's body that are kept. 0: the body is not read at all,
    // and the exchange ends as an answer once the status and headers are in, however long
    // the server would go on. Above 0, a body that grows past it aborts the transfer, which
    // fails as "MessageLengthLimitExceeded".
    size_t bodyLimit = 0;
    // Redirects (a 3xx answer with a Location) followed to their end, at most this many
    // in a row; never from https to http. 0: a 3xx is the answer.
    int maxRedirects = 0;
    // At exit a request still running is abandoned at once, or, with this set, is given
    // the client's short wait until it is out (a report: its answer only reaches the log).
    bool finishAtExit = false;
};

struct HttpResult {
    // True when the server sent an answer, whatever its status; false when the exchange
    // failed without one (time-out, refused connection, TLS, a URL that is no URL, an
    // answer that is no HTTP or larger than the request's limit).
    bool answered = false;
    int status = 0;
    std::string body;
    // Without an answer: what went wrong, and the short name of that kind of failure
    // ("Timeout", "ConnectFailure", "NameResolutionFailure", "TrustFailure",
    // "ServerProtocolViolation", "ReceiveFailure", "MessageLengthLimitExceeded", ...).
    std::string failure;
    std::string failureName;
};

using HttpCallback = std::function<void(const HttpResult&)>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // A GET of `request.url` with no body and no extra headers. Returns at once; `done` is
    // called exactly once when the exchange has ended, never inside this call.
    virtual void Get(const HttpRequest& request, HttpCallback done) = 0;
};

}  // namespace net
