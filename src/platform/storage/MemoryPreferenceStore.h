#pragma once
// Preferences held in memory only: the store of tests, and the copy from which the
// SQLite store serves its reads.

#include <functional>
#include <map>

#include "platform/storage/PreferenceStore.h"

namespace storage {

class MemoryPreferenceStore : public PreferenceStore {
  public:
    void SetInt(const std::string& key, int32_t value) override { Keep(key, value); }
    void SetString(const std::string& key, const std::string& value) override { Keep(key, value); }

    int32_t GetInt(const std::string& key, int32_t def = 0) const override;
    std::string GetString(const std::string& key, const std::string& def = "") const override;
    bool HasKey(const std::string& key) const override { return values_.contains(key); }
    std::vector<PreferenceEntry> Entries() const override;

  protected:
    using Value = std::variant<int32_t, std::string>;
    void Keep(const std::string& key, Value value) {
        values_.insert_or_assign(key, std::move(value));
    }

    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace storage
