#pragma once
// The small values the game remembers between runs (counters, flags, unlocks, session
// data), by case-sensitive key: 32-bit integers or strings. Failures are logged, never
// thrown: a full disk must not end the game. Main thread only.
//
// The desktop keeps them in SQLite (SqlitePreferenceStore); tests that need no disk use
// MemoryPreferenceStore. The game reaches the store of its run through the engine's
// services (progress::PlayerPrefs).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace storage {

using PreferenceValue = std::variant<int32_t, std::string>;

// One stored key for a debug dump.
struct PreferenceEntry {
    std::string key;
    PreferenceValue value;

    bool IsInt() const { return std::holds_alternative<int32_t>(value); }
    // Decimal digits for an int, the text itself for a string.
    std::string Text() const;
};

// One change of a batch: a value to store under the key, or without one, the key removed.
struct PreferenceChange {
    std::string key;
    std::optional<PreferenceValue> value;
};

class PreferenceStore {
  public:
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore() = default;

    // False when the value did not reach the store: the old value stays (and is what reads
    // give), and the store has logged the key, the file and the cause.
    virtual bool SetInt(const std::string& key, int32_t value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    // Stores every change or none: one transaction, for values that only make sense
    // together (an unlock and its price). False, with every key as it was, when any of
    // them could not be stored.
    virtual bool Commit(const std::vector<PreferenceChange>& changes) = 0;

    // A missing key, or one that holds the other type, reads as the default.
    virtual int32_t GetInt(const std::string& key, int32_t def = 0) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") const = 0;
    virtual bool HasKey(const std::string& key) const = 0;

    // Every key with its value, sorted by key.
    virtual std::vector<PreferenceEntry> Entries() const = 0;
};

}  // namespace storage
