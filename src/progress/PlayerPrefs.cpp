#include "progress/PlayerPrefs.h"

#include "platform/core/Log.h"

namespace storage {
namespace {

PreferenceStore* store = nullptr;

void LogDropped(const std::string& key) {
    core::Log::Errorf("PlayerPrefs: no preference store is open; key \"{}\" was not saved", key);
}

}  // namespace

void PlayerPrefs::Use(PreferenceStore* newStore) { store = newStore; }

PreferenceStore* PlayerPrefs::Store() { return store; }

void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    if (!store) return LogDropped(key);
    store->SetInt(key, value);
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) { return store ? store->GetInt(key, def) : def; }

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    if (!store) return LogDropped(key);
    store->SetString(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    return store ? store->GetString(key, def) : def;
}

bool PlayerPrefs::HasKey(const std::string& key) { return store && store->HasKey(key); }

}  // namespace storage
