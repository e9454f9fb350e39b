#include "services/AttrivaManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/sdk/AttributionSdk.h"
#include "services/UsageData.h"

namespace services {

engine::Ref<AttrivaManager> AttrivaManager::Instance;

namespace {
// An empty string counts as blank too, since all_of is true for an empty range.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

void AttrivaManager::Awake() {
    if (engine::RegisterSingleton(Instance, *this)) InitAttriva();
}

void AttrivaManager::InitAttriva() {
    core::Log::Info("inside InitAttriva");
    if (Blank(APIKey)) APIKey = engine::World().Device().Deployment().attributionApiKey;
    // Not started at all for a player who shares no usage data; turning the switch on
    // starts it then (StartIfNotStarted).
    if (!UsageData::Allowed("attribution start")) return;
    if (sdk::AttributionSdk* sdk = engine::Services().attribution) {
        sdk->GetInstance(APIKey).Connect();
        started_ = true;
    }
}

void AttrivaManager::StartIfNotStarted() {
    if (!started_) InitAttriva();
}

}  // namespace services
