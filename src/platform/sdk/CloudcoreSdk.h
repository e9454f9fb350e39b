#pragma once
// The analytics and remote-configuration package the game talks to: a dependency
// check, the collection switch and session timeout, events with text parameters, and
// remote values (registered defaults, a fetch, activation, reads). Main thread only;
// the two asynchronous operations end later and continue on the main thread (Task.h).
//
// LocalCloudcore is the desktop's (events to a file, values from a file or a URL);
// RecordingCloudcore lets tests end the check and the fetch when they choose.

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sdk/Task.h"

namespace sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The package's own name of a status ("Available", "UnavailableOther", ...).
std::string_view DependencyStatusName(DependencyStatus status);

struct EventParameter {
    std::string name;
    std::string value;
    bool operator==(const EventParameter&) const = default;
};

// A remote value as the package keeps it: text, which can also be read as a bool.
struct ConfigValue {
    std::string text;

    const std::string& StringValue() const { return text; }
    // "true", "1", "yes", "on" (any case) read as true; everything else as false.
    bool BooleanValue() const;
};

class CloudcoreSdk {
  public:
    // The package's standard event and parameter names.
    static constexpr const char* kEventAppOpen = "app_open";
    static constexpr const char* kEventLogin = "login";
    static constexpr const char* kEventLevelEnd = "level_end";
    static constexpr const char* kParameterLevelName = "level_name";
    static constexpr const char* kParameterSuccess = "success";

    virtual ~CloudcoreSdk() = default;

    // Analytics
    virtual Task<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetSessionTimeoutDuration(std::chrono::seconds timeout) = 0;
    virtual void LogEvent(const std::string& name,
                          const std::vector<EventParameter>& parameters) = 0;
    void LogEvent(const std::string& name) { LogEvent(name, {}); }
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) {
        LogEvent(name, {{parameterName, parameterValue}});
    }

    // Remote configuration
    // Values read for keys the server does not supply.
    virtual void SetDefaults(const std::vector<std::pair<std::string, int>>& defaults) = 0;
    // Asks the server again unless a copy younger than `cacheExpiration` is kept.
    virtual Task<> FetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // Makes the last completed fetch's values the ones reads return; false when there is
    // nothing new to activate.
    virtual bool ActivateFetched() = 0;
    // The activated value, else the default, else empty text.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
};

}  // namespace sdk
