#pragma once
// The game's door to the preference store of this run (engine::Services().prefs): every
// subsystem reads and writes its keys through these static calls, so no game class has
// to carry the store around.
//
// Without a store (a test that set none up; the app stops at start-up when it cannot
// open one) reads give their defaults and each write logs an error naming the key it
// dropped. Every write is logged with its value before it reaches the store, a batch in
// one line. Main thread only, like the store itself.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"

namespace progress {

class PlayerPrefs {
  public:
    PlayerPrefs() = delete;

    // The store of the current engine; null when there is none.
    static storage::PreferenceStore* Store();

    // False when the value was not stored (the store logged why); reads keep the old one.
    static bool SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static bool SetString(const std::string& key, const std::string& value);
    // Every change stored, or none of them (one transaction); announced in one line.
    static bool Commit(const std::vector<storage::PreferenceChange>& changes);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
};

}  // namespace progress
