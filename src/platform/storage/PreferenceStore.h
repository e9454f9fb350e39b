#pragma once
// The small values the game remembers between runs (counters, flags, unlocks, session
// data), by case-sensitive key: 32-bit integers or strings. Failures are logged, never
// thrown: a full disk must not end the game. Main thread only.
//
// The desktop keeps them in SQLite (SqlitePreferenceStore); tests that need no disk use
// MemoryPreferenceStore. The game reaches the store of its run through the engine's
// services (progress::PlayerPrefs).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace storage {

// One stored key for a debug dump.
struct PreferenceEntry {
    std::string key;
    std::variant<int32_t, std::string> value;

    bool IsInt() const { return std::holds_alternative<int32_t>(value); }
    // Decimal digits for an int, the text itself for a string.
    std::string Text() const;
};

class PreferenceStore {
  public:
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore() = default;

    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    // A missing key, or one that holds the other type, reads as the default.
    virtual int32_t GetInt(const std::string& key, int32_t def = 0) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
    virtual bool HasKey(const std::string& key) const = 0;

    // Every key with its value, sorted by key.
    virtual std::vector<PreferenceEntry> Entries() const = 0;
};

}  // namespace storage
