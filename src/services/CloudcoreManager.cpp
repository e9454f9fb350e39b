/*
 * Counts the launch, reports the session and brings the analytics package up in a chain of steps,
 * each started by the one before. Awake does the bookkeeping in the preference store. Start asks
 * for the dependency check, whose answer leads through DependenciesChecked to InitializeCloudcore,
 * then to the remote settings: defaults, fetch, activation. A missing package, a failed check or a
 * failed fetch ends the chain at that point without a retry here. The event methods stand beside
 * the chain and ask for the player's consent on each call.
 */
#include "services/CloudcoreManager.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "services/Networking.h"
#include "services/TagManager.h"
#include "services/UsageData.h"

namespace services {

engine::Ref<CloudcoreManager> CloudcoreManager::Instance;

namespace {

using core::Log;
using progress::PlayerPrefs;
using progress::PrefKeys;

// Whole seconds of the services' clock as decimal text, the form in which both session times are
// stored.
std::string UtcNowText() {
    return std::to_string(engine::Services().clock->NowSeconds());
}

// Counters stop at the largest value they can hold: adding past it is undefined, and a
// wrapped count would read as a first launch again.
int32_t OneMore(int32_t n) {
    return n < INT32_MAX ? n + 1 : n;
}

// Works on its own copy, so the caller's text stays as it was: "shop.open.1" gives "shop_open_1".
std::string Underscored(std::string text) {
    std::replace(text.begin(), text.end(), '.', '_');
    return text;
}

}  // namespace

// Looked up anew on each call and null in a run without the package, so callers test the result
// before using it.
sdk::CloudcoreSdk* CloudcoreManager::Package() {
    return engine::Services().cloudcore;
}

void CloudcoreManager::Awake() {
    // A copy made on a later visit to the first scene must leave here, before anything is written.
    // Otherwise each return to that screen would count as another launch and report another
    // session.
    if (!engine::RegisterSingleton(Instance, *this)) return;
    setDomainId();
    setPlayerSession();
    PlayerPrefs::SetInt(PrefKeys::kGameOpenCounter,
                        OneMore(PlayerPrefs::GetInt(PrefKeys::kGameOpenCounter, 0)));
}

void CloudcoreManager::setDomainId() {
    // Zero means that no id has been drawn yet. The draw starts at 1, so a stored id is never
    // taken for a missing one and stays the same on later launches.
    if (PlayerPrefs::GetInt(PrefKeys::kDomainId, 0) != 0) return;
    core::Random random;  // seeded from the clock
    PlayerPrefs::SetInt(PrefKeys::kDomainId, random.Next(1, 5));
}

void CloudcoreManager::setPlayerSession() {
    // The count is read once, before it is raised, because both the first-time date and the event
    // name depend on its old value. With 0 stored, the date is written, the count becomes 1 and
    // "WelcomeOkTap" is sent. The next launch reads 1, leaves the date alone, stores 2 and sends
    // "GameStart".
    const int32_t n = PlayerPrefs::GetInt(PrefKeys::kNumberOfSessionPlayed, 0);
    if (n == 0) PlayerPrefs::SetString(PrefKeys::kFristTimePlayedDateStr, UtcNowText());
    PlayerPrefs::SetInt(PrefKeys::kNumberOfSessionPlayed, OneMore(n));
    PlayerPrefs::SetString(PrefKeys::kSessionStartTimeStamp, UtcNowText());
    Networking::getInstance().sendUserActivity(n == 0 ? "WelcomeOkTap" : "GameStart");
}

void CloudcoreManager::Start() {
    // Only the registered instance goes on, so a copy that lost the registration in Awake starts
    // no second dependency check.
    if (Instance.Get() != this) return;
    sdk::CloudcoreSdk* package = Package();
    if (!package) return;  // no package in this run: the remote settings keep their defaults
    // The answer may come after this component has gone, so the callback holds a reference it can
    // test instead of a bare `this`.
    engine::Ref<CloudcoreManager> self(this);
    dependencyCheck_ = package->CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        engine::World().MainThread(), [self](const sdk::Task<sdk::DependencyStatus>& check) {
            if (self) self->DependenciesChecked(check);
        });
}

void CloudcoreManager::DependenciesChecked(const sdk::Task<sdk::DependencyStatus>& check) {
    // A check that could not finish tells no status; the initial one stands.
    if (check.IsCompleted()) dependencyStatus = check.Result();
    // Completion is tested again because the status alone may be an old one. An unfinished check
    // falls through to the error line, which then names the status that stood before it.
    if (check.IsCompleted() && dependencyStatus == sdk::DependencyStatus::Available) {
        InitializeCloudcore();
        return;
    }
    Log::Errorf("CloudcoreManager -> Could not resolve all Cloudcore dependencies: {}",
                sdk::DependencyStatusName(dependencyStatus));
}

void CloudcoreManager::InitializeCloudcore() {
    sdk::CloudcoreSdk* package = Package();
    if (!package) return;
    // The player who shares no usage data gets the remote settings all the same, but the
    // package collects nothing and no app-open event is logged.
    const bool shared = UsageData::Allowed("analytics event");
    if (shared) Log::Info("CloudcoreManager -> Enabling data collection.");
    package->SetAnalyticsCollectionEnabled(shared);
    package->SetSessionTimeoutDuration(std::chrono::minutes(30));
    // From here on LogAnalyticsEvent lets events through. The flag is set for a player who shares
    // nothing too, since it tells only that the package is ready; consent is asked for separately
    // with each event.
    cloudcoreInitialized = true;
    if (shared) package->LogEvent(sdk::CloudcoreSdk::kEventAppOpen);
    InitializeRemoteConfigData();
}

// Sends two events for one result: the general level-end event with the level and outcome as
// parameters, and one whose name carries the level. Level "7" with the prefix "level_failed_" also
// logs "level_failed_7".
void CloudcoreManager::LogLevelEnd(const std::string& levelCounter, const char* success,
                                   const char* prefix) {
    sdk::CloudcoreSdk* package = Package();
    if (!package || !UsageData::Allowed("analytics event")) return;
    package->LogEvent(sdk::CloudcoreSdk::kEventLevelEnd,
                      {{sdk::CloudcoreSdk::kParameterLevelName, levelCounter},
                       {sdk::CloudcoreSdk::kParameterSuccess, success}});
    package->LogEvent(prefix + levelCounter);
}

void CloudcoreManager::Analytics_LevelFinished(const std::string& levelCounter) {
    LogLevelEnd(levelCounter, "Success", "level_finished_");
}

void CloudcoreManager::Analytics_LevelFailed(const std::string& levelCounter) {
    LogLevelEnd(levelCounter, "Fail", "level_failed_");
}

void CloudcoreManager::Analytics_Login() {
    if (!UsageData::Allowed("analytics event")) return;
    Log::Info("Logging a login event.");
    if (sdk::CloudcoreSdk* package = Package()) package->LogEvent(sdk::CloudcoreSdk::kEventLogin);
}

void CloudcoreManager::LogAnalyticsEvent(const std::string& eventName) {
    if (!cloudcoreInitialized || !UsageData::Allowed("analytics event")) return;
    if (sdk::CloudcoreSdk* package = Package()) package->LogEvent(Underscored(eventName));
}

void CloudcoreManager::LogAnalyticsEvent(const std::string& eventName, const std::string& paramName,
                                         const std::string& paramValue) {
    // Name, parameter and value all go through Underscored, so a value of "1.5" is logged as
    // "1_5".
    if (!cloudcoreInitialized || !UsageData::Allowed("analytics event")) return;
    if (sdk::CloudcoreSdk* package = Package())
        package->LogEvent(Underscored(eventName), Underscored(paramName), Underscored(paramValue));
}

// The defaults are registered before the fetch is started, so the settings do not depend on the
// server's answer arriving.
void CloudcoreManager::InitializeRemoteConfigData() {
    sdk::CloudcoreSdk* package = Package();
    if (!package) return;
    const std::vector<std::pair<std::string, int>> defaults = {
        {TagManager::KEY_REWARDED_INTERSTITIAL_ACTIVE,
         TagManager::VALUE_REWARDED_INTERSTITIAL_ACTIVE},
        {TagManager::KEY_GAMEPLAY_TIME, TagManager::VALUE_GAMEPLAY_TIME},
        {TagManager::KEY_INITIAL_COIN_AMOUNT, TagManager::VALUE_INITIAL_COIN_AMOUNT},
        {TagManager::KEY_REWARD_MULTIPLIER, TagManager::VALUE_REWARD_MULTIPLIER},
    };
    package->SetDefaults(defaults);
    FetchDataAsync();
}

// Returns the fetch itself, not the continuation: a caller that sees it finished cannot assume
// that FetchComplete has already run. Without a package the task comes back faulted and
// FetchComplete is not called.
sdk::Task<> CloudcoreManager::FetchDataAsync() {
    Log::Info("CloudcoreManager -> Fetching data...");
    sdk::CloudcoreSdk* package = Package();
    if (!package) return sdk::Task<>::Faulted();
    // A cache expiry of zero: every launch asks the server again.
    sdk::Task<> fetch = package->FetchAsync(std::chrono::seconds(0));
    engine::Ref<CloudcoreManager> self(this);
    fetch_ = fetch.ContinueWithOnMainThread(engine::World().MainThread(),
                                            [self](const sdk::Task<>& task) {
                                                if (self) self->FetchComplete(task);
                                            });
    return fetch;
}

// Only a fetch that was neither cancelled nor faulted gets as far as SetFetchedData; the other two
// outcomes are logged and activate nothing.
void CloudcoreManager::FetchComplete(const sdk::Task<>& fetchTask) {
    if (fetchTask.IsCanceled()) {
        Log::Info("CloudcoreManager -> Fetch canceled.");
        return;
    }
    if (fetchTask.IsFaulted()) {
        Log::Info("CloudcoreManager -> Fetch encountered an error.");
        return;
    }
    Log::Info("CloudcoreManager -> Fetch completed successfully!");
    SetFetchedData();
}

// Fetching and activating are separate steps in the package, and this is the one that puts the
// fetched values to use.
void CloudcoreManager::SetFetchedData() {
    if (sdk::CloudcoreSdk* package = Package()) package->ActivateFetched();
}

}  // namespace services
