#pragma once
// The services bootstrap, a singleton on the first scene. Created, it counts the
// launch, draws the installation's domain id once, records the session's times in the
// preference store and reports the session to the telemetry server. Started, it brings
// up the analytics package: the dependency check, then collection, the session
// timeout, the app-open event and the remote settings (registered, fetched, activated).
// It also offers the game a few analytics events.
//
// The package's check and fetch end later; their continuations run on the main thread
// and die with this component.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/sdk/CloudcoreSdk.h"

namespace services {

class CloudcoreManager : public engine::ComponentOf<CloudcoreManager> {
  public:
    static engine::Ref<CloudcoreManager> Instance;

    // Written on the main thread only, when the dependency check has answered.
    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;
    bool cloudcoreInitialized = false;

    CloudcoreManager() = default;
    // A copy starts as a new bootstrap would: nothing checked, nothing pending.
    CloudcoreManager(const CloudcoreManager& other) : ComponentOf(other) {}

    // Analytics events offered to the game
    void Analytics_LevelFinished(const std::string& levelCounter);
    void Analytics_LevelFailed(const std::string& levelCounter);
    void Analytics_Login();
    // Silent until the package is initialised; every "." becomes "_".
    void LogAnalyticsEvent(const std::string& eventName);
    void LogAnalyticsEvent(const std::string& eventName, const std::string& paramName,
                           const std::string& paramValue);

    // Remote settings
    void InitializeRemoteConfigData();
    sdk::Task<> FetchDataAsync();
    void FetchComplete(const sdk::Task<>& fetchTask);
    void SetFetchedData();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void setDomainId();
    void setPlayerSession();
    void InitializeCloudcore();
    void DependenciesChecked(const sdk::Task<sdk::DependencyStatus>& check);
    void LogLevelEnd(const std::string& levelCounter, const char* success, const char* prefix);
    static sdk::CloudcoreSdk* Package();

    sdk::Continuation dependencyCheck_;
    sdk::Continuation fetch_;
};

}  // namespace services
