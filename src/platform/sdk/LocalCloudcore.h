#pragma once
// The desktop's analytics and remote-configuration package. Its dependencies are always
// there; events, once collection is on, are appended as JSON lines (name, parameters,
// UTC time) to analytics.jsonl in the data folder; remote values come from a JSON
// object in a file or at an http(s) URL (fetched through the HTTP client, following up to
// three redirects, never from https to http). A missing or unreachable source, one larger
// than 1 MiB, or one that is no JSON object, is a failed fetch; `cancel` makes every fetch
// end canceled.
//
// A source is read and parsed off the main thread: a file on a reader thread of the
// package's own, an answer on the HTTP client's worker. Destroying the package (the game
// quitting) stops a read or parse still going and waits only for that.

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdk/CloudcoreSdk.h"

namespace core {
class UtcClock;
}
namespace net {
class HttpClient;
}

namespace sdk {

struct LocalCloudcoreOptions {
    std::string dataFolder;
    std::string remoteSource;  // a file path or an http(s) URL; empty: fetches fail
    bool cancel = false;
};

class LocalCloudcore final : public CloudcoreSdk {
  public:
    static constexpr const char* kEventsFile = "analytics.jsonl";
    // The most a source of remote values may hold: four keys need a few hundred bytes, and
    // an answer past this is cut off rather than kept (a server could send without end).
    static constexpr size_t kMostSourceBytes = 1u << 20;
    static constexpr int kMostRedirects = 3;

    // `http` may be null (a URL source then fails); both must outlive this package.
    LocalCloudcore(LocalCloudcoreOptions options, net::HttpClient* http,
                   const core::UtcClock& clock);
    ~LocalCloudcore() override;
    LocalCloudcore(const LocalCloudcore&) = delete;
    LocalCloudcore& operator=(const LocalCloudcore&) = delete;

    Task<DependencyStatus> CheckAndFixDependenciesAsync() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override {
        sessionTimeout_ = timeout;
    }
    using CloudcoreSdk::LogEvent;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override;

    void SetDefaults(const std::vector<std::pair<std::string, int>>& defaults) override;
    Task<> FetchAsync(std::chrono::seconds cacheExpiration) override;
    bool ActivateFetched() override;
    ConfigValue GetValue(const std::string& key) const override;

    std::string EventsPath() const;
    std::chrono::seconds SessionTimeout() const { return sessionTimeout_; }

    using Values = std::map<std::string, std::string>;
    // Reads the text of a remote-values source into `values` (a string as it stands,
    // anything else as its JSON text); false (and `problem`) when it is no JSON object, or
    // when `stop` is set before the parse has ended.
    static bool ParseValues(const std::string& text, Values& values, std::string& problem,
                            const std::atomic<bool>* stop = nullptr);

  private:
    // What a fetch brought, filled on whichever thread the fetch ends on.
    struct Fetched {
        std::mutex mutex;
        bool ready = false;
        Values values;
        // Set when the package goes: the read or parse still going gives up.
        std::atomic<bool> stop{false};
    };

    static void EndFetch(Fetched& fetched, TaskSource<>& source, const std::string& text,
                         const std::string& from);
    static void ReadFile(Fetched& fetched, TaskSource<>& source, const std::string& path);
    // Stops the fetch still going, if any, and waits for its reader.
    void StopFetch();

    const LocalCloudcoreOptions options_;
    net::HttpClient* http_;
    const core::UtcClock& clock_;
    bool collecting_ = false;
    bool writeFailed_ = false;
    std::chrono::seconds sessionTimeout_{1800};
    Values defaults_;
    Values active_;
    std::shared_ptr<Fetched> fetched_;
    std::thread reader_;
};

}  // namespace sdk
