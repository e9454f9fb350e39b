/*
 * Queues HTTP GETs from callers and carries them out on one worker thread, where the callbacks
 * also run. The mutex guards the queue, the stop flag and the publishing of the libcurl handle;
 * callbacks run without it, so they may call Get again. Until that handle is published, the worker
 * sleeps on the condition variable; afterwards it sleeps in libcurl's poll, and callers choose the
 * matching wake-up. Each turn of the loop takes the queue, starts its transfers, reports those
 * that ended and sleeps. Stopping sets a deadline, after which the remaining transfers are dropped
 * and the destructor can join the worker.
 */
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
#include "platform/net/CurlLibrary.h"

namespace net {

// libcurl keeps raw pointers to the body, the error buffer and the struct itself, so it must stay
// at one address until its handle is cleaned up; the worker holds it by unique_ptr for that
// reason.
struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    HttpCallback done;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

using Clock = std::chrono::steady_clock;

// libcurl may deliver a body in several pieces, none of them null-terminated. Returning any other
// count than the one received would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// curl reads 0 as "no time-out": never hand it one.
long Milliseconds(double seconds) {
    // 10 s gives 10000; 0.0004 s and negative values give 1. The cap of one day is applied before
    // the cast, so a huge setting cannot overflow the long.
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
        // An empty callback throws std::bad_function_call here and is logged like any other
        // failure.
        done(result);
    } catch (const std::exception& e) {
        core::Log::Errorf("HttpClient -> a response callback failed: {}", e.what());
    } catch (...) {
        core::Log::Error("HttpClient -> a response callback failed");
    }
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

void CurlHttpClient::Get(const std::string& url, HttpCallback done) {
    bool wake = false;
    CURLM* multi = nullptr;
    {
        std::lock_guard lock(mutex_);
        // During shutdown the request is dropped and its callback does not run.
        if (stopping_) return;
        // Requests already waiting have woken the worker, which takes them all at once.
        wake = incoming_.empty();
        incoming_.push_back({url, std::move(done)});
        // Counted before the lock is released: the worker could otherwise finish the request first
        // and take the unsigned counter below zero.
        ++inFlight_;
        multi = multi_;
    }
    if (!wake) return;
    // A non-null handle means curl_ is set too, as both are published under one lock. libcurl
    // remembers a wake-up sent between polls, so the next poll returns at once.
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

// multi_ stays null in this mode, so Get and the destructor keep using the condition variable that
// this loop waits on.
void CurlHttpClient::FailEverything(const std::string& why) {
    HttpResult result;
    result.failure = why;
    result.failureName = "UnknownError";
    std::deque<Request> failing;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
            // Stopping alone does not end the loop: requests already queued still get their
            // failure callback.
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

void CurlHttpClient::Run() {
#ifdef SCHED_BATCH
    // Woken by Get, the worker must not take the CPU from the main thread that woke it
    // (a batch thread never preempts on wake-up). Best effort: without it, all still works.
    sched_param batch{};
    batch.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
#endif
    if (!WaitForFirstRequest()) return;
    // Only this thread writes these two members, and it is done writing, so they can be read
    // without the lock from here on.
    const CurlLibrary& curl = *curl_;
    CURLM* multi = multi_;
    std::vector<std::unique_ptr<Transfer>> active;
    std::optional<Clock::time_point> deadline;

    // The handle goes first, while the buffers it points to still exist. The count drops last, so
    // InFlight includes a request whose callback is still running.
    auto finish = [&](Transfer* transfer, HttpResult& result) {
        curl.multiRemoveHandle(multi, transfer->easy);
        curl.easyCleanup(transfer->easy);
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
            // Swapping keeps the lock short; setting up the transfers happens outside it.
            started.swap(incoming_);
            stopping = stopping_;
        }
        for (Request& request : started) {
            auto transfer = std::make_unique<Transfer>();
            transfer->done = std::move(request.done);
            transfer->easy = curl.easyInit();
            if (!transfer->easy) {
                HttpResult result;
                result.failure = "no transfer could be set up for " + request.url;
                result.failureName = "UnknownError";
                Call(transfer->done, result);
                --inFlight_;
                continue;
            }
            CURL* easy = transfer->easy;
            // libcurl copies the URL string, so the request may be discarded afterwards.
            curl.easySetopt(easy, CURLOPT_URL, request.url.c_str());
            curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
            curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
            curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                            Milliseconds(options_.connectTimeoutSeconds));
            curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options_.totalTimeoutSeconds));
            curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Leaving must not wait for a name lookup still running.
            curl.easySetopt(easy, CURLOPT_QUICK_EXIT, 1L);
            curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
            curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer->body);
            curl.easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
            // Lets the completion loop get from a bare easy handle back to its transfer. The later
            // move into the vector leaves this address unchanged.
            curl.easySetopt(easy, CURLOPT_PRIVATE, transfer.get());
            curl.multiAddHandle(multi, easy);
            active.push_back(std::move(transfer));
        }

        if (stopping) {
            // Set once, on the first turn that sees the stop, so later turns do not extend the
            // wait.
            if (!deadline)
                deadline =
                    Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(options_.exitWaitSeconds));
            if (active.empty() || Clock::now() >= *deadline) break;
        }

        int running = 0;
        curl.multiPerform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl.multiInfoRead(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with its handle: read it first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            Transfer* transfer = nullptr;
            curl.easyGetinfo(easy, CURLINFO_PRIVATE, &transfer);
            HttpResult result;
            // Success means that a response arrived, whatever its status: a 404 is answered, with
            // status 404.
            if (code == CURLE_OK) {
                long status = 0;
                curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                result.answered = true;
                result.status = static_cast<int>(status);
                result.body = std::move(transfer->body);
            } else {
                // The buffer usually has more detail than the generic text, but libcurl may leave
                // it empty.
                result.failure = transfer->error[0] ? transfer->error : curl.easyStrerror(code);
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
            // With 350 ms left the poll lasts at most 350 ms; a deadline already passed gives 0.
            // Socket activity or a wake-up ends it sooner.
            waitMs = static_cast<int>(std::clamp<long long>(left, 0, 1000));
        }
        curl.multiPoll(multi, nullptr, 0, waitMs, nullptr);
    }

    // Handles must leave the multi handle before the destructor cleans that up. The callbacks are
    // destroyed without being run.
    for (const auto& transfer : active) {
        curl.multiRemoveHandle(multi, transfer->easy);
        curl.easyCleanup(transfer->easy);
        --inFlight_;
    }
    if (!active.empty())
        core::Log::Infof("HttpClient -> {} request(s) still running at exit were abandoned",
                         active.size());
}

}  // namespace net
