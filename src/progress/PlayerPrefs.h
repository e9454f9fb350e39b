#pragma once
// The game's door to the preference store of this run (engine::Services().prefs): every
// subsystem reads and writes its keys through these static calls, so no game class has
// to carry the store around.
//
// Without a store (a test that set none up; the app stops at start-up when it cannot
// open one) reads give their defaults and each write logs an error naming the key it
// dropped. Every write is logged with its value before it reaches the store. Main thread
// only, like the store itself.

#include <cstdint>
#include <string>

namespace storage {
class PreferenceStore;
}

namespace progress {

class PlayerPrefs {
  public:
    PlayerPrefs() = delete;

    // The store of the current engine; null when there is none.
    static storage::PreferenceStore* Store();

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
};

}  // namespace progress
