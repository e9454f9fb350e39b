/*
 * One stored switch decides whether usage data may go out, and each question reads it afresh. A
 * change is stored first, then passed to the analytics and attribution services if they are there
 * to take it. The browser's signal writes the same key, but only while it is absent. Refusals
 * share a set of names, so a service that keeps asking does not fill the log.
 */
#include "services/UsageData.h"

#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/StoredSwitch.h"
#include "services/AttrivaManager.h"
#include "services/CloudcoreManager.h"

namespace services {
namespace {

using progress::PlayerPrefs;
using progress::PrefKeys;

// What has been said since the switch was last seen on.
std::set<std::string> said;

}  // namespace

bool UsageData::Shared() {
    return progress::StoredSwitch::On(PrefKeys::kShareUsageData);
}

void UsageData::SetShared(bool on) {
    PlayerPrefs::SetInt(PrefKeys::kShareUsageData, on ? 1 : 0);
    core::Log::Infof("UsageData -> usage data {}", on ? "shared" : "not shared");
    said.clear();
    const auto& bootstrap = CloudcoreManager::Instance;
    if (sdk::CloudcoreSdk* package = engine::Services().cloudcore;
        package && bootstrap && bootstrap->cloudcoreInitialized)
        package->SetAnalyticsCollectionEnabled(on);
    if (on && AttrivaManager::Instance) AttrivaManager::Instance->StartIfNotStarted();
}

void UsageData::HonourPrivacySignal() {
    // Shared() reads an absent key as on, so only the key's presence tells a stored choice from
    // none.
    if (PlayerPrefs::HasKey(PrefKeys::kShareUsageData)) {
        core::Log::Infof(
            "UsageData -> the browser sends Global Privacy Control; the player's own choice "
            "stands (usage data {})",
            Shared() ? "shared" : "not shared");
        return;
    }
    PlayerPrefs::SetInt(PrefKeys::kShareUsageData, 0);
    core::Log::Info(
        "UsageData -> the browser sends Global Privacy Control: usage data not shared until "
        "the player turns \"Share usage data\" on");
}

bool UsageData::Allowed(const char* what) {
    if (Shared()) {
        said.clear();
        return true;
    }
    // The insertion succeeds only for a name not yet in the set.
    if (said.insert(what).second)
        core::Log::Infof("UsageData -> usage data not shared: no {}", what);
    return false;
}

}  // namespace services
