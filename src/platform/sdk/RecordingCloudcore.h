/*
 * Keeps what it was called with in public fields for a test to read, and holds one TaskSource for
 * the dependency check and one for the fetch, which the test ends by hand. CompleteFetch sets the
 * server values aside and completes the task, ActivateFetched copies them into the active values,
 * and GetValue then finds them ahead of the defaults. Nothing here logs, opens a file or starts a
 * thread.
 */
#pragma once
// The analytics and remote-configuration package for tests: records every call, and
// leaves the dependency check and each fetch running until the test ends them
// (FinishDependencyCheck, CompleteFetch, CancelFetch, FailFetch). Values read back as
// the real package's do: activated values over the registered defaults.

#include <map>
#include <string>
#include <vector>

#include "platform/sdk/CloudcoreSdk.h"

namespace sdk {

class RecordingCloudcore final : public CloudcoreSdk {
  public:
    struct Event {
        std::string name;
        std::vector<EventParameter> parameters;
        bool operator==(const Event&) const = default;
    };

    Task<DependencyStatus> CheckAndFixDependenciesAsync() override {
        ++dependencyChecks;
        // A fresh source per check, as a task ends only once. A task from an earlier check can no
        // longer be ended from here.
        dependencyCheck_ = TaskSource<DependencyStatus>();
        return dependencyCheck_.GetTask();
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
    void SetSessionTimeoutDuration(std::chrono::seconds timeout) override {
        sessionTimeout = timeout;
    }
    using CloudcoreSdk::LogEvent;
    void LogEvent(const std::string& name, const std::vector<EventParameter>& parameters) override {
        // Kept whether or not collection is enabled, so a test can also see events sent before it
        // was turned on.
        events.push_back({name, parameters});
    }

    void SetDefaults(const std::vector<std::pair<std::string, int>>& values) override {
        defaults = values;
        for (const auto& [key, value] : values) defaultValues_[key] = std::to_string(value);
    }
    Task<> FetchAsync(std::chrono::seconds cacheExpiration) override {
        fetchExpirations.push_back(cacheExpiration);
        fetch_ = TaskSource<>();
        return fetch_.GetTask();
    }
    bool ActivateFetched() override {
        ++activations;
        // A completed fetch can be activated once; a further call gives false but is still
        // counted.
        if (!fetchedReady_) return false;
        fetchedReady_ = false;
        for (const auto& [key, value] : fetched_) active_[key] = value;
        return true;
    }
    ConfigValue GetValue(const std::string& key) const override {
        if (auto it = active_.find(key); it != active_.end()) return {it->second};
        if (auto it = defaultValues_.find(key); it != defaultValues_.end()) return {it->second};
        return {};
    }

    // Ends the last dependency check or fetch.
    void FinishDependencyCheck(DependencyStatus status) { dependencyCheck_.SetResult(status); }
    void CompleteFetch(std::map<std::string, std::string> serverValues) {
        // Values first, then the result: once the task ends, its continuation may call
        // ActivateFetched, which needs fetchedReady_ set.
        fetched_ = std::move(serverValues);
        fetchedReady_ = true;
        fetch_.SetResult({});
    }
    void CancelFetch() { fetch_.SetCanceled(); }
    void FailFetch() { fetch_.SetFaulted(); }

    int dependencyChecks = 0;
    bool collectionEnabled = false;
    // Stays zero until SetSessionTimeoutDuration is called.
    std::chrono::seconds sessionTimeout{0};
    std::vector<Event> events;
    std::vector<std::pair<std::string, int>> defaults;
    std::vector<std::chrono::seconds> fetchExpirations;
    int activations = 0;

  private:
    TaskSource<DependencyStatus> dependencyCheck_;
    TaskSource<> fetch_;
    std::map<std::string, std::string> fetched_;
    bool fetchedReady_ = false;
    std::map<std::string, std::string> defaultValues_;
    std::map<std::string, std::string> active_;
};

}  // namespace sdk
