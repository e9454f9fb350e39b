/*
 * Writes land in one map in memory through Keep and KeepAll, so nothing here can fail and the
 * three writers return true. A derived store reuses the same two helpers and adds its own way of
 * making the values last.
 */
#pragma once
// Preferences held in memory only: the store of tests, and the copy from which the
// SQLite store serves its reads.

#include <functional>
#include <map>

#include "platform/storage/PreferenceStore.h"

namespace storage {

class MemoryPreferenceStore : public PreferenceStore {
  public:
    bool SetInt(const std::string& key, int32_t value) override {
        Keep(key, value);
        return true;
    }
    bool SetString(const std::string& key, const std::string& value) override {
        Keep(key, value);
        return true;
    }
    bool Commit(const std::vector<PreferenceChange>& changes) override {
        KeepAll(changes);
        return true;
    }

    int32_t GetInt(const std::string& key, int32_t def = 0) const override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    bool HasKey(const std::string& key) const override { return values_.contains(key); }
    std::vector<PreferenceEntry> Entries() const override;

  protected:
    using Value = PreferenceValue;
    // Replaces the type along with the value: a key that held the int 5 holds a string after
    // SetString(key, "5").
    void Keep(const std::string& key, Value value) {
        values_.insert_or_assign(key, std::move(value));
    }
    // Applies the batch in order, so of two changes to one key the later wins; removing a key that
    // is absent does nothing.
    void KeepAll(const std::vector<PreferenceChange>& changes) {
        for (const PreferenceChange& change : changes) {
            if (change.value)
                Keep(change.key, *change.value);
            else
                values_.erase(change.key);
        }
    }

    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace storage
