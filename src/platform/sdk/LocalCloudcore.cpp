/*
 * Appends analytics events to a local file and serves configuration values that a fetch has read
 * from a file or a URL. A fetch does its reading and parsing on another thread and leaves the
 * values in a record shared between that thread and the package. They stay invisible to reads
 * until ActivateFetched moves them into the active set, so the order is fetch, wait for its task
 * to complete, activate, read. A read tries the active set first, then the defaults.
 */
#include "platform/sdk/LocalCloudcore.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/JsonRecord.h"

namespace sdk {
namespace {

using core::Log;

bool IsUrl(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

}  // namespace

LocalCloudcore::LocalCloudcore(LocalCloudcoreOptions options, net::HttpClient* http,
                               const core::UtcClock& clock)
    : options_(std::move(options)), http_(http), clock_(clock) {}

LocalCloudcore::~LocalCloudcore() {
    StopFetch();
}

// The flag goes up before the join, so a parse still going can give up instead of being waited for
// in full. The join is needed because destroying or assigning over a joinable std::thread ends the
// program. A request over HTTP is not waited for; its callback holds its own share of the record
// and finds the flag there.
void LocalCloudcore::StopFetch() {
    if (fetched_) fetched_->stop = true;
    if (reader_.joinable()) reader_.join();
}

Task<DependencyStatus> LocalCloudcore::CheckAndFixDependenciesAsync() {
    // The desktop has all the package needs; the answer still comes as a continuation.
    return Task<DependencyStatus>::FromResult(DependencyStatus::Available);
}

std::string LocalCloudcore::EventsPath() const {
    return storage::Files::PathJoin(options_.dataFolder, kEventsFile);
}

void LocalCloudcore::LogEvent(const std::string& name,
                              const std::vector<EventParameter>& parameters) {
    if (!collecting_) return;
    nlohmann::ordered_json event = nlohmann::ordered_json::object();
    event["name"] = name;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // A parameter name given twice keeps the later value.
    for (const EventParameter& p : parameters) values[p.name] = p.value;
    event["parameters"] = std::move(values);
    event["time"] = clock_.NowSeconds();
    // Indent -1 keeps the event on one line, and line breaks inside texts are escaped, so one line
    // is one event. With the replace handler, invalid UTF-8 becomes a replacement character; the
    // default handler would throw.
    const std::string line =
        event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::string error;
    if (!storage::Files::AppendText(EventsPath(), line, error)) {
        // Said once: a full disk would otherwise fill the log instead.
        if (!writeFailed_) Log::Warningf("Cloudcore -> the events are not kept: {}", error);
        writeFailed_ = true;
        return;
    }
    // A successful write arms the warning again, so each new run of failures is reported once.
    writeFailed_ = false;
}

// Replaces the whole earlier set. Numbers are kept as text: a default of 1 becomes "1", which
// BooleanValue reads as true.
void LocalCloudcore::SetDefaults(const std::vector<std::pair<std::string, int>>& defaults) {
    defaults_.clear();
    for (const auto& [key, value] : defaults) defaults_[key] = std::to_string(value);
}

bool LocalCloudcore::ParseValues(const std::string& text, Values& values, std::string& problem,
                                 const std::atomic<bool>* stop) {
    nlohmann::json root;
    if (!storage::ParseJson(text, root, problem, nullptr, stop)) return false;
    if (!root.is_object()) {
        problem = std::string("should hold one JSON object of keys and values, found ") +
                  root.type_name();
        return false;
    }
    // For example {"a": 3, "b": "yes", "c": true} gives "3", "yes" and "true"; dump alone would
    // leave quotes around yes.
    for (const auto& [key, value] : root.items())
        values[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return true;
}

// Runs on the reader thread or the HTTP client's, so it is static and works only on what it is
// handed, never on the package's members.
void LocalCloudcore::EndFetch(Fetched& fetched, TaskSource<>& source, const std::string& text,
                              const std::string& from) {
    Values values;
    std::string problem;
    if (!ParseValues(text, values, problem, &fetched.stop)) {
        // A package that has gone has nobody left to tell.
        if (fetched.stop) {
            source.SetCanceled();
            return;
        }
        Log::Warningf("Cloudcore -> remote configuration from {}: {}", from, problem);
        source.SetFaulted();
        return;
    }
    {
        // Parsing is done by now, so the lock covers just the handover and ActivateFetched never
        // waits for a parse.
        std::lock_guard lock(fetched.mutex);
        fetched.values = std::move(values);
        fetched.ready = true;
    }
    // Comes after the values are stored: a continuation that activates at once must find them
    // ready.
    source.SetResult({});
}

void LocalCloudcore::ReadFile(Fetched& fetched, TaskSource<>& source, const std::string& path) {
    storage::Files::ReadLimits limits;
    limits.maxBytes = kMostSourceBytes;
    std::string text, error;
    if (!storage::Files::ReadText(path, text, error, limits)) {
        Log::Warningf("Cloudcore -> remote configuration: {}", error);
        source.SetFaulted();
        return;
    }
    EndFetch(fetched, source, text, path);
}

Task<> LocalCloudcore::FetchAsync(std::chrono::seconds) {
    // Nothing is cached here: every fetch reads the source again.
    StopFetch();
    auto fetched = std::make_shared<Fetched>();
    // Each fetch gets a record of its own, so a late answer to an earlier one cannot mix with this
    // one. Values fetched before but not yet activated are dropped here.
    fetched_ = fetched;
    TaskSource<> source;
    const std::string& from = options_.remoteSource;
    if (options_.cancel) {
        source.SetCanceled();
    } else if (from.empty()) {
        Log::Info("Cloudcore -> no remote configuration source is set (remoteConfig.source)");
        source.SetFaulted();
    } else if (IsUrl(from)) {
        if (!http_) {
            Log::Warningf("Cloudcore -> remote configuration from {}: no HTTP client in this run",
                          from);
            source.SetFaulted();
        } else {
            net::HttpRequest request;
            request.url = from;
            request.bodyLimit = kMostSourceBytes;
            request.maxRedirects = kMostRedirects;
            // Ends on the HTTP client's thread; the task hands the rest to the main thread.
            http_->Get(request, [fetched, source, from](const net::HttpResult& result) mutable {
                if (fetched->stop) {
                    source.SetCanceled();  // the package has gone: nobody is left to tell
                } else if (!result.answered) {
                    Log::Warningf("Cloudcore -> remote configuration from {}: {} ({})", from,
                                  result.failure, result.failureName);
                    source.SetFaulted();
                } else if (result.status != 200) {
                    Log::Warningf(
                        "Cloudcore -> remote configuration from {}: the server answered {}", from,
                        result.status);
                    source.SetFaulted();
                } else {
                    EndFetch(*fetched, source, result.body, from);
                }
            });
        }
    } else {
        // A large file on a slow disk would hold the frame it is read in.
        reader_ =
            std::thread([fetched, source, from]() mutable { ReadFile(*fetched, source, from); });
    }
    // The task may have ended already, as when canceled or without a source; a continuation
    // attached later is still posted.
    return source.GetTask();
}

bool LocalCloudcore::ActivateFetched() {
    if (!fetched_) return false;
    std::lock_guard lock(fetched_->mutex);
    if (!fetched_->ready) return false;
    // The new values replace the active set as a whole: a key absent from this fetch falls back to
    // its default, not to its previous value.
    active_ = std::move(fetched_->values);
    // Makes a second call without a new fetch return false, leaving the active values alone.
    fetched_->ready = false;
    return true;
}

ConfigValue LocalCloudcore::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return {it->second};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second};
    return {};
}

}  // namespace sdk
