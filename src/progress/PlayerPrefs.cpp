#include "progress/PlayerPrefs.h"

#include <algorithm>
#include <map>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/storage/PreferenceStore.h"
#include "progress/PrefKeys.h"

namespace progress {
namespace {

void LogDropped(const std::string& key) {
    core::Log::Errorf("PlayerPrefs: no preference store is open; key \"{}\" was not saved", key);
}

// Said before the store is written: whenever the game stops, the log holds every value
// the store can be holding for the key, the new one and the one before it.
void LogWrite(const std::string& key, const std::string& shown) {
    core::Log::Infof("PlayerPrefs -> \"{}\" = {}", key, shown);
}

// A stored value the game never writes (an edited or damaged store) reads as the nearest
// one it could have written; said once per key and value, not at every read.
int32_t InItsRange(const std::string& key, int32_t value) {
    static std::map<std::string, int32_t> warned;
    const PrefKey* entry = PrefKeys::Find(key);
    if (!entry || (value >= entry->intMin && value <= entry->intMax)) {
        warned.erase(key);
        return value;
    }
    const int32_t nearest = std::clamp(value, entry->intMin, entry->intMax);
    const auto [at, first] = warned.try_emplace(key, value);
    if (first || at->second != value) {
        at->second = value;
        core::Log::Warningf(
            "Preferences: \"{}\" holds {}, outside what the game stores ({} to {}); it reads "
            "as {}",
            key, value, entry->intMin, entry->intMax, nearest);
    }
    return nearest;
}

}  // namespace

storage::PreferenceStore* PlayerPrefs::Store() {
    return engine::Engine::HasCurrent() ? engine::Services().prefs : nullptr;
}

void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    storage::PreferenceStore* store = Store();
    if (!store) return LogDropped(key);
    LogWrite(key, std::to_string(value));
    store->SetInt(key, value);
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) {
    const storage::PreferenceStore* store = Store();
    if (!store) return def;
    if (!store->HasKey(key)) return def;
    return InItsRange(key, store->GetInt(key, def));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    storage::PreferenceStore* store = Store();
    if (!store) return LogDropped(key);
    LogWrite(key, "\"" + value + "\"");
    store->SetString(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    const storage::PreferenceStore* store = Store();
    return store ? store->GetString(key, def) : def;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    const storage::PreferenceStore* store = Store();
    return store && store->HasKey(key);
}

}  // namespace progress
