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

std::string Shown(const storage::PreferenceChange& change) {
    if (!change.value) return "\"" + change.key + "\" removed";
    if (const auto* number = std::get_if<int32_t>(&*change.value))
        return "\"" + change.key + "\" = " + std::to_string(*number);
    return "\"" + change.key + "\" = \"" + std::get<std::string>(*change.value) + "\"";
}

// Said before the store is written: whenever the game stops, the log holds every value
// the store can be holding for a key, the new one and the one before it. A batch is one
// line, as it is one write.
void LogWrite(const std::vector<storage::PreferenceChange>& changes) {
    std::string line;
    for (const storage::PreferenceChange& change : changes)
        line += (line.empty() ? "" : ", ") + Shown(change);
    core::Log::Info("PlayerPrefs -> " + line);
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

bool PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    return Commit({{key, value}});
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) {
    const storage::PreferenceStore* store = Store();
    if (!store) return def;
    if (!store->HasKey(key)) return def;
    return InItsRange(key, store->GetInt(key, def));
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    return Commit({{key, value}});
}

bool PlayerPrefs::Commit(const std::vector<storage::PreferenceChange>& changes) {
    if (changes.empty()) return true;
    storage::PreferenceStore* store = Store();
    if (!store) {
        for (const storage::PreferenceChange& change : changes) LogDropped(change.key);
        return false;
    }
    LogWrite(changes);
    if (changes.size() > 1) return store->Commit(changes);
    const storage::PreferenceChange& change = changes.front();
    if (!change.value) return store->Commit(changes);
    if (const auto* number = std::get_if<int32_t>(&*change.value))
        return store->SetInt(change.key, *number);
    return store->SetString(change.key, std::get<std::string>(*change.value));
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
