#pragma once
// The game-wide door to the preference store. The app opens one PreferenceStore at
// start-up and hands it over with Use(); every subsystem then reads and writes its keys
// through these static calls, so no game class has to carry the store around.
//
// Without a store (start-up failed to open one, or a test did not set one up) the game
// still runs: reads give their defaults and each write logs an error naming the key it
// dropped. Main thread only, like the store itself.

#include <cstdint>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace storage {

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    // Not owned: the caller keeps the store alive while it is in use, and calls
    // Use(nullptr) before destroying it.
    static void Use(PreferenceStore* store);
    static PreferenceStore* Store();

    static void SetInt(const std::string& key, int32_t value);
    static int32_t GetInt(const std::string& key, int32_t def = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);
};

}  // namespace storage
