/*
 * Answers typed reads from one map of int-or-string values: std::get_if gives null when the key
 * holds the other type, so a mismatch falls back to the caller's default instead of throwing.
 */
#include "platform/storage/MemoryPreferenceStore.h"

namespace storage {

std::string PreferenceEntry::Text() const {
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    return std::get<std::string>(value);
}

int32_t MemoryPreferenceStore::GetInt(const std::string& key, int32_t def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* number = std::get_if<int32_t>(&it->second);
    return number ? *number : def;
}

std::string MemoryPreferenceStore::GetString(const std::string& key, const std::string& def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : def;
}

std::vector<PreferenceEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PreferenceEntry> entries;
    entries.reserve(values_.size());
    // The map iterates in key order, so the list comes out sorted without a separate sort.
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    return entries;
}

}  // namespace storage
