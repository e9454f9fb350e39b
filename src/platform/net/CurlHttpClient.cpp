#include "platform/net/CurlHttpClient.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/core/Log.h"

namespace net {

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    HttpCallback done;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

using Clock = std::chrono::steady_clock;

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// curl reads 0 as "no time-out": never hand it one.
long Milliseconds(double seconds) {
    const double ms = seconds * 1000.0;
    return ms < 1 ? 1L : ms > 86400000.0 ? 86400000L : static_cast<long>(ms);
}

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
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "InvalidUrl";
        default:
            return "UnknownError";
    }
}

void Call(const HttpCallback& done, const HttpResult& result) {
    // A callback that throws must not take the worker, and every later request, down.
    try {
        done(result);
    } catch (const std::exception& e) {
        core::Log::Errorf("HttpClient -> a response callback failed: {}", e.what());
    } catch (...) {
        core::Log::Error("HttpClient -> a response callback failed");
    }
}

std::once_flag curlReady;

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpOptions options) : options_(options) {
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("the HTTP client cannot start (curl_multi_init failed)");
    worker_ = std::thread([this] { Run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    curl_multi_cleanup(multi_);
}

void CurlHttpClient::Get(const std::string& url, HttpCallback done) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // Requests already waiting have woken the worker, which takes them all at once.
        wake = incoming_.empty();
        incoming_.push_back({url, std::move(done)});
        ++inFlight_;
    }
    if (wake) curl_multi_wakeup(multi_);
}

void CurlHttpClient::Run() {
#ifdef SCHED_BATCH
    // Woken by Get, the worker must not take the CPU from the main thread that woke it
    // (a batch thread never preempts on wake-up). Best effort: without it, all still works.
    sched_param batch{};
    batch.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    CURLM* multi = multi_;
    std::vector<std::unique_ptr<Transfer>> active;
    std::optional<Clock::time_point> deadline;

    auto finish = [&](Transfer* transfer, HttpResult& result) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        Call(transfer->done, result);
        active.erase(std::find_if(active.begin(), active.end(),
                                  [&](const auto& t) { return t.get() == transfer; }));
        --inFlight_;
    };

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
            auto transfer = std::make_unique<Transfer>();
            transfer->done = std::move(request.done);
            transfer->easy = curl_easy_init();
            if (!transfer->easy) {
                HttpResult result;
                result.failure = "no transfer could be set up for " + request.url;
                result.failureName = "UnknownError";
                Call(transfer->done, result);
                --inFlight_;
                continue;
            }
            CURL* easy = transfer->easy;
            curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                             Milliseconds(options_.connectTimeoutSeconds));
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options_.totalTimeoutSeconds));
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Leaving must not wait for a name lookup still running.
            curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
            curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
            curl_multi_add_handle(multi, easy);
            active.push_back(std::move(transfer));
        }

        if (stopping) {
            if (!deadline)
                deadline =
                    Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options_.exitWaitSeconds));
            if (active.empty() || Clock::now() >= *deadline) break;
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with its handle: read it first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
            HttpResult result;
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                result.answered = true;
                result.status = static_cast<int>(status);
                result.body = std::move(transfer->body);
            } else {
                result.failure = transfer->error[0] ? transfer->error : curl_easy_strerror(code);
                result.failureName = FailureName(code);
            }
            finish(transfer, result);
        }
        if (stopping && active.empty()) break;

        int waitMs = 1000;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now())
                    .count();
            waitMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
        }
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }

    for (const auto& transfer : active) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        --inFlight_;
    }
    if (!active.empty())
        core::Log::Infof("HttpClient -> {} request(s) still running at exit were abandoned",
                         active.size());
}

}  // namespace net
