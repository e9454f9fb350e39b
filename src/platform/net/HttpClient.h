#pragma once
// Asynchronous HTTP GET: the game's only way onto the network. Starting a request
// never waits for the network; its outcome arrives later, once, on a thread of the
// client (CurlHttpClient: its worker), so a callback must touch nothing but what it
// owns and the log, or hand its work to the main thread.

#include <functional>
#include <string>

namespace net {

struct HttpResult {
    // True when the server sent an answer, whatever its status; false when the exchange
    // failed without one (time-out, refused connection, TLS, a URL that is no URL).
    bool answered = false;
    int status = 0;
    std::string body;
    // Without an answer: what went wrong, and the short name of that kind of failure
    // ("Timeout", "ConnectFailure", "NameResolutionFailure", "TrustFailure", ...).
    std::string failure;
    std::string failureName;
};

using HttpCallback = std::function<void(const HttpResult&)>;

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // A GET of `url` with no body and no extra headers. Returns at once; `done` is called
    // exactly once when the exchange has ended, never inside this call.
    virtual void Get(const std::string& url, HttpCallback done) = 0;
};

}  // namespace net
