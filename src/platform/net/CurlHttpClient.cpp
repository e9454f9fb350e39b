#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"
#include "platform/net/CurlLibrary.h"

namespace net {

struct CurlHttpClient::Transfer {
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    HttpRequest request;
    HttpCallback done;
    // The hop being fetched: the request's URL, then where its redirects lead.
    std::string url;
    int redirectsLeft = 0;
    std::string body;
    // Why the write or header callback stopped the transfer, when it did.
    bool tooLarge = false;
    bool statusIn = false;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
bool IsHttps(const std::string& url) {
    return Lower(url.substr(0, 8)) == "https://";
}
bool IsHttp(const std::string& url) {
    return Lower(url.substr(0, 7)) == "http://" || IsHttps(url);
}
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The body as it comes, up to the request's limit: past it the transfer stops here, and a
// server that streams without end costs no more than the limit.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    if (transfer->body.size() + bytes > transfer->request.bodyLimit) {
        transfer->tooLarge = true;
        return 0;  // any other count than `bytes` aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// A request that needs only the status ends at the blank line after the headers, before a
// byte of the body is read (a hop that will be followed still needs its Location).
size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<CurlHttpClient::Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->request.bodyLimit > 0 || bytes > 2 || (data[0] != '\r' && data[0] != '\n'))
        return bytes;
    long status = 0;
    transfer->curl->easyGetinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) return bytes;  // an interim answer: the real one follows
    if (IsRedirect(status) && transfer->redirectsLeft > 0) return bytes;
    transfer->statusIn = true;
    return 0;
}

// curl reads 0 as "no time-out": never hand it one.
long Milliseconds(double seconds) {
    // 10 s gives 10000; 0.0004 s and negative values give 1. The cap of one day is applied before
    // the cast, so a huge setting cannot overflow the long.
    const double ms = seconds * 1000.0;
    return ms < 1 ? 1L : ms > 86400000.0 ? 86400000L : static_cast<long>(ms);
}

// What the failure was, never a bad URL for a good one: the URL's own scheme is checked
// before libcurl sees it, so libcurl's "unsupported protocol" can only be the server's
// answer (HTTP/0.9, or no HTTP at all).
const char* FailureName(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "Timeout";
        case CURLE_COULDNT_CONNECT:
            return "ConnectFailure";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "NameResolutionFailure";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "ProxyNameResolutionFailure";
        case CURLE_PEER_FAILED_VERIFICATION:
            return "TrustFailure";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return "SecureChannelFailure";
        case CURLE_SEND_ERROR:
            return "SendFailure";
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return "ReceiveFailure";
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return "ServerProtocolViolation";
        case CURLE_FILESIZE_EXCEEDED:
            return "MessageLengthLimitExceeded";
        case CURLE_URL_MALFORMAT:
            return "InvalidUrl";
        default:
            return "UnknownError";
    }
}

void Call(const HttpCallback& done, const HttpResult& result) {
    // A callback that throws must not take the worker, and every later request, down.
    try {
        // An empty callback throws std::bad_function_call here and is logged like any other
        // failure.
        done(result);
    } catch (const std::exception& e) {
        core::Log::Errorf("HttpClient -> a response callback failed: {}", e.what());
    } catch (...) {
        core::Log::Error("HttpClient -> a response callback failed");
    }
}

HttpResult Failure(std::string name, std::string why) {
    HttpResult result;
    result.failureName = std::move(name);
    result.failure = std::move(why);
    return result;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : options_(options) {
    worker_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Read under the same lock that sets the flag: if it is still null, the worker has yet to
        // take the mutex again or is waiting on the condition variable, and sees the flag either
        // way.
        multi = multi_;
    }
    if (multi)
        curl_->multiWakeup(multi);
    else
        wake_.notify_one();
    // The worker may still be using the multi handle, so it is freed only after the join.
    worker_.join();
    if (multi_) curl_->multiCleanup(multi_);
}

void CurlHttpClient::Get(const HttpRequest& request, HttpCallback done) {
    bool wake = false;
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // Requests already waiting have woken the worker, which takes them all at once.
        wake = incoming_.empty();
        incoming_.push_back({request, std::move(done)});
        ++inFlight_;
        multi = multi_;
    }
    if (!wake) return;
    if (multi)
        curl_->multiWakeup(multi);
    else
        wake_.notify_one();
}

bool CurlHttpClient::WaitForFirstRequest() {
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
        if (incoming_.empty()) return false;  // gone before anything was asked
    }
    std::string error;
    // Loading happens without the lock, so a Get made meanwhile does not wait for it.
    const CurlLibrary* curl = CurlLibrary::Load(error);
    CURLM* multi = curl ? curl->multiInit() : nullptr;
    if (!multi) {
        if (curl) error = "curl_multi_init failed";
        core::Log::Warningf("HttpClient -> no request can be sent: {}", error);
        // Returns only at shutdown; until then the worker stays here answering requests with the
        // failure.
        FailEverything("the HTTP client cannot start: " + error);
        return false;
    }
    // Requests from now on wake the worker through libcurl; those already waiting are
    // taken at the first turn of its loop.
    std::lock_guard lock(mutex_);
    curl_ = curl;
    multi_ = multi;
    return true;
}

void CurlHttpClient::FailEverything(const std::string& why) {
    const HttpResult result = Failure("UnknownError", why);
    std::deque<Request> failing;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
            if (incoming_.empty()) return;
            failing.swap(incoming_);
        }
        for (Request& request : failing) {
            Call(request.done, result);
            --inFlight_;
        }
        failing.clear();
    }
}

bool CurlHttpClient::Begin(Transfer& transfer) {
    const CurlLibrary& curl = *curl_;
    transfer.curl = curl_;
    transfer.body.clear();
    transfer.tooLarge = transfer.statusIn = false;
    transfer.error[0] = '\0';
    if (!IsHttp(transfer.url)) {
        Call(transfer.done, Failure("InvalidUrl", transfer.url + " is no http(s) URL"));
        return false;
    }
    transfer.easy = curl.easyInit();
    if (!transfer.easy) {
        Call(transfer.done,
             Failure("UnknownError", "no transfer could be set up for " + transfer.url));
        return false;
    }
    CURL* easy = transfer.easy;
    curl.easySetopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.certificateAuthorities.empty())
        curl.easySetopt(easy, CURLOPT_CAINFO, options_.certificateAuthorities.c_str());
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options_.connectTimeoutSeconds));
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options_.totalTimeoutSeconds));
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Leaving must not wait for a name lookup still running.
    curl.easySetopt(easy, CURLOPT_QUICK_EXIT, 1L);
    // An announced length past the limit is refused before its first byte.
    if (transfer.request.bodyLimit > 0)
        curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                        static_cast<curl_off_t>(transfer.request.bodyLimit));
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, &Header);
    curl.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, transfer.error);
    curl.easySetopt(easy, CURLOPT_PRIVATE, &transfer);
    curl.multiAddHandle(multi_, easy);
    return true;
}

bool CurlHttpClient::End(Transfer& transfer, int ended, HttpResult& result) {
    const CurlLibrary& curl = *curl_;
    const auto code = static_cast<CURLcode>(ended);
    long status = 0;
    curl.easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.statusIn)) {
        const char* location = nullptr;
        curl.easyGetinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
        if (transfer.request.maxRedirects > 0 && IsRedirect(status) && location) {
            const std::string next = location;
            if (transfer.redirectsLeft == 0) {
                result = Failure("TooManyRedirects",
                                 fmt::format("{} redirects to {}: more than {} redirects in a row",
                                             transfer.url, next, transfer.request.maxRedirects));
            } else if (!IsHttp(next)) {
                // The request's URL was good: this is the server's answer, not ours.
                result = Failure("ServerProtocolViolation",
                                 fmt::format("{} redirects to {}: only http and https are "
                                             "followed",
                                             transfer.url, next));
            } else if (IsHttps(transfer.url) && !IsHttps(next)) {
                result = Failure("InsecureRedirect",
                                 fmt::format("{} redirects to {}: a redirect from https to "
                                             "anything but https is refused",
                                             transfer.url, next));
            } else {
                curl.multiRemoveHandle(multi_, transfer.easy);
                curl.easyCleanup(transfer.easy);
                transfer.easy = nullptr;
                transfer.url = next;
                --transfer.redirectsLeft;
                return false;
            }
            return true;
        }
        result.answered = true;
        result.status = static_cast<int>(status);
        result.body = std::move(transfer.body);
        return true;
    }
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result = Failure("MessageLengthLimitExceeded",
                         fmt::format("the answer of {} is larger than {} bytes: cut off there",
                                     transfer.url, transfer.request.bodyLimit));
        return true;
    }
    result =
        Failure(FailureName(code), transfer.error[0] ? transfer.error : curl.easyStrerror(code));
    return true;
}

void CurlHttpClient::Run() {
#ifdef SCHED_BATCH
    // Woken by Get, the worker must not take the CPU from the main thread that woke it
    // (a batch thread never preempts on wake-up). Best effort: without it, all still works.
    sched_param batch{};
    batch.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    if (!WaitForFirstRequest()) return;
    const CurlLibrary& curl = *curl_;
    CURLM* multi = multi_;
    std::vector<std::unique_ptr<Transfer>> active;
    std::optional<Clock::time_point> deadline;

    auto forget = [&](Transfer* transfer) {
        active.erase(std::find_if(active.begin(), active.end(),
                                  [&](const auto& t) { return t.get() == transfer; }));
        --inFlight_;
    };
    auto abandon = [&](Transfer* transfer) {
        curl.multiRemoveHandle(multi, transfer->easy);
        curl.easyCleanup(transfer->easy);
        forget(transfer);
    };

    size_t abandoned = 0;
    std::deque<Request> started;
    for (;;) {
        started.clear();
        bool stopping = false;
        {
            std::lock_guard lock(mutex_);
            started.swap(incoming_);
            stopping = stopping_;
        }
        for (Request& request : started) {
            if (stopping && !request.request.finishAtExit) {
                ++abandoned;
                --inFlight_;
                continue;
            }
            auto transfer = std::make_unique<Transfer>();
            transfer->request = std::move(request.request);
            transfer->done = std::move(request.done);
            transfer->url = transfer->request.url;
            transfer->redirectsLeft = std::max(transfer->request.maxRedirects, 0);
            if (!Begin(*transfer)) {
                --inFlight_;
                continue;
            }
            active.push_back(std::move(transfer));
        }

        if (stopping) {
            if (!deadline) {
                deadline =
                    Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options_.exitWaitSeconds));
                // Quitting: what is of no use once the game has gone stops now.
                for (size_t i = active.size(); i-- > 0;)
                    if (!active[i]->request.finishAtExit) {
                        ++abandoned;
                        abandon(active[i].get());
                    }
            }
            if (active.empty() || Clock::now() >= *deadline) break;
        }

        int running = 0;
        curl.multiPerform(multi, &running);
        int queued = 0;
        std::vector<Transfer*> again;
        while (CURLMsg* message = curl.multiInfoRead(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with its handle: read it first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            Transfer* transfer = nullptr;
            curl.easyGetinfo(easy, CURLINFO_PRIVATE, &transfer);
            HttpResult result;
            if (!End(*transfer, code, result)) {
                again.push_back(transfer);
                continue;
            }
            curl.multiRemoveHandle(multi, transfer->easy);
            curl.easyCleanup(transfer->easy);
            Call(transfer->done, result);
            forget(transfer);
        }
        // The next hop of a redirect, once libcurl has no message of the last one left.
        for (Transfer* transfer : again)
            if (!Begin(*transfer)) forget(transfer);
        if (stopping) {
            // A report whose request is out has done its work: its answer would only
            // reach the log of a game that has gone.
            for (size_t i = active.size(); i-- > 0;) {
                long sent = 0;
                curl.easyGetinfo(active[i]->easy, CURLINFO_REQUEST_SIZE, &sent);
                if (sent > 0) {
                    ++abandoned;
                    abandon(active[i].get());
                }
            }
            if (active.empty()) break;
        }

        int waitMs = 1000;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now())
                    .count();
            waitMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
        }
        if (!again.empty()) waitMs = 0;
        curl.multiPoll(multi, nullptr, 0, waitMs, nullptr);
    }

    abandoned += active.size();
    while (!active.empty()) abandon(active.back().get());
    if (abandoned > 0)
        core::Log::Infof("HttpClient -> {} request(s) still running at exit were abandoned",
                         abandoned);
}

}  // namespace net
