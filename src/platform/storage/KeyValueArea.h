#pragma once
// A place that keeps whole text values by key and replaces each in one step, so a value
// read back is always one that was written, never part of one: the browser's
// localStorage (storage/web/LocalStorageArea). SnapshotStore keeps the player's progress
// in one such value.

#include <optional>
#include <string>

namespace storage {

class KeyValueArea {
  public:
    virtual ~KeyValueArea() = default;

    // False and a message in `error` when the area cannot be read; `value` is empty for a
    // key that holds nothing.
    virtual bool Read(const std::string& key, std::optional<std::string>& value,
                      std::string& error) = 0;
    // Replaces the value whole, or leaves the old one as it was and says why (full, or
    // turned off by the user).
    virtual bool Write(const std::string& key, const std::string& value, std::string& error) = 0;
    // What the area is, for messages ("the browser's localStorage").
    virtual std::string Describe() const = 0;
};

}  // namespace storage
